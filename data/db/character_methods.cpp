/*
 * Turns character rows into sprites and keeps the rows in step with the picture files they name. A
 * new picture is written under a fresh name before a row points at it, and an old one is given up
 * only after its row has changed, so a stop in between leaves a spare file rather than a row
 * without its picture. The two sweeps collect such spare files by asking whether a row still names
 * them. Deletion goes from Delete to ForceDelete, which hands edit rows to the small per-row
 * classes; those whose rows name an image also release that file.
 */
#include "data/db/character_methods.h"

#include <algorithm>

#include "data/db/db.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/png.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using engine::render::Sprite;
using engine::render::Texture2D;

namespace {

// The texture must not be null, and its size is read before it is moved into the sprite. At 100
// pixels per unit a 330x440 picture becomes 3.3 by 4.4 units, with its pivot at (0, 0).
std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture2D> texture) {
  const engine::Rect rect(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  return Sprite::Create(std::move(texture), rect, engine::Vector2(0.0f, 0.0f), 100.0f);
}

// Works on its own copy of the path, so the caller's path keeps its extension: "a.png" gives
// "a.picker".
fs::path WithExtension(fs::path p, const char* extension) { return p.replace_extension(extension); }

}  // namespace

// --- Look-ups ------------------------------------------------------------------------

std::optional<Character> CharacterMethods::CharacterWithBundleName(const std::string& name) {
  // Empty when no row has the name. The query sets no order, so a name that several rows share, as
  // drawn characters share the template's, does not pick out one particular character.
  return DB::Connection().Table<Character>().Where(&Character::BundleName, name).FirstOrDefault();
}

// --- Pictures ------------------------------------------------------------------------

std::shared_ptr<Texture2D> CharacterMethods::LoadPicture(const fs::path& path, engine::render::png::MaxSize max) {
  // Decoding comes first, so a file that is refused throws before a texture exists.
  engine::render::Image image = engine::render::png::ReadFile(path.string(), max);
  // 1x1 is only a starting size. WholeSprite reads the width and height after LoadImage has put
  // the decoded picture in.
  auto texture = std::make_shared<Texture2D>(1, 1, engine::render::TextureFormat::RGBA32, false, path.filename().string());
  texture->LoadImage(std::move(image));
  return texture;
}

// A coroutine, so provider, row and name are taken by value: they live in its frame and outlast
// the caller's variables while it waits for the provider.
engine::FrameTask CharacterMethods::LoadSprite(std::shared_ptr<IAssetProvider> provider, Character ch, std::string name,
                                               SpriteCallback callback, engine::render::png::MaxSize max) {
  // Each path that returns below answers through this one object, with a sprite or with null.
  CallbackGuarantee<std::shared_ptr<Sprite>> done(std::move(callback));
  std::error_code ec;
  // Whatever is there is the picture: a file that is not one is refused.
  if (auto file = DataFilePath(name); file && fs::exists(*file, ec)) {
    try {
      done.Call(WholeSprite(LoadPicture(*file, max)));
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("unable to read the picture ") + file->string() + ": " + e.what());
      done.Call(nullptr);
    }
    // A file in the data folder settles the matter even when it could not be decoded: the provider
    // is not asked for a substitute.
    co_return;
  }
  if (!provider || name.empty()) {
    done.Call(nullptr);
    co_return;
  }
  std::shared_ptr<Texture2D> texture;
  // The lambda writes to a local by reference. That holds because the local sits in the coroutine
  // frame, which stays alive across the co_await.
  auto get = provider->Get<Texture2D>(name, [&texture](std::shared_ptr<Texture2D> t) { texture = std::move(t); });
  co_await std::move(get);
  // ReadFile checks the limit for files, but a provider's texture arrives already loaded and is
  // measured here. The limit itself is allowed: with 330x440, a texture of exactly that size
  // passes and one of 331x200 is refused.
  if (texture && (texture->width() > max.width || texture->height() > max.height)) {
    engine::Log::Error("the picture " + name + " is " + std::to_string(texture->width()) + "x" +
                       std::to_string(texture->height()) + ", larger than the " + std::to_string(max.width) + "x" +
                       std::to_string(max.height) + " allowed here");
    texture = nullptr;
  }
  done.Call(texture ? WholeSprite(texture) : nullptr);
}

engine::FrameTask CharacterMethods::LoadThumbnailSprite(const ApplicationData& content, Character ch,
                                                        SpriteCallback callback) {
  // Name and bundle are copied out before the row is moved into LoadSprite; the callback needs the
  // bundle name later for its log line.
  const std::string name = ch.ThumbnailName.value_or("");
  const std::string bundle = ch.BundleName.value_or("");
  // This is a plain function that returns LoadSprite's task, so `content` is read only during this
  // call and need not live until the picture arrives.
  return LoadSprite(content.CharacterAssetProvider, std::move(ch), name,
                    [bundle, cb = std::move(callback)](std::shared_ptr<Sprite> s) {
                      if (!s) engine::Log::Error("unable to load thumbnail for:" + bundle);
                      if (cb) cb(std::move(s));
                    },
                    THUMBNAIL_PICTURE_SIZE);
}

engine::FrameTask CharacterMethods::LoadMedallionSprite(const ApplicationData& content, Character ch,
                                                        SpriteCallback callback) {
  const std::string name = ch.MedallionName.value_or("");
  const std::string bundle = ch.BundleName.value_or("");
  return LoadSprite(content.AssetProvider, std::move(ch), name,
                    [bundle, cb = std::move(callback)](std::shared_ptr<Sprite> s) {
                      if (!s) engine::Log::Error("unable to load medallion for:" + bundle);
                      if (cb) cb(std::move(s));
                    },
                    MEDALLION_PICTURE_SIZE);
}

std::string CharacterMethods::GenCustomCharactersPNGRelPath() {
  const fs::path folder = fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / CUSTOM_CHARACTERS_FOLDER;
  // A folder that already exists is no error; one that cannot be made throws, and no name is
  // handed out.
  fs::create_directories(folder);
  return NewRelPath(CUSTOM_CHARACTERS_FOLDER, ".png");
}

// The caller has to store the returned name in a row. Until it does, the file counts as a leftover
// that SweepUnnamedCustomCharacterPictures deletes.
std::string CharacterMethods::WriteCustomCharacterPicture(const Texture2D& texture) {
  const std::string rel = GenCustomCharactersPNGRelPath();
  const auto file = DataFilePath(rel);
  if (!file) throw engine::IOException("no place for the picture " + rel);
  engine::render::png::WriteFile(file->string(), texture.ToImage());
  return rel;
}

int CharacterMethods::SweepUnnamedCustomCharacterPictures(SQLite::SQLiteConnection& connection) {
  const fs::path folder = fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / CUSTOM_CHARACTERS_FOLDER;
  std::error_code ec;
  // Without the folder there is nothing to sweep. The error_code form gives false here instead of
  // throwing.
  if (!fs::is_directory(folder, ec)) return 0;
  int swept = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    // Only the names this folder's pictures are given: "<GUID>.png", and
    // "<GUID>.png.part" while one is being written.
    std::string name = entry.path().filename().string();
    // A half-written "<GUID>.png.part" has 36 + 4 + 5 = 45 characters; cutting 5 leaves the 40
    // that the next check expects.
    if (name.ends_with(".part")) name.resize(name.size() - 5);
    if (!name.ends_with(".png") || name.size() != 36 + 4) continue;
    const std::string stored = std::string(CUSTOM_CHARACTERS_FOLDER) + "/" + name;
    // Rows are asked only about finished files. For a ".part" file the shortened name differs from
    // the real one, so it is deleted even if a row names the picture without that ending.
    if (entry.path().filename().string() == name && IsFileNamedByAnyRow(connection, stored)) continue;
    engine::Log::Warning("deleting " + std::string(CUSTOM_CHARACTERS_FOLDER) + "/" + entry.path().filename().string() +
                         ", which no row names");
    DeleteFileQuietly(entry.path());
    ++swept;
  }
  return swept;
}

// `field` selects the column, so thumbnail and medallion share one order of steps. The new picture
// never overwrites the old file, which other rows may still name.
void CharacterMethods::UpdatePicture(Character& ch, Text Character::*field, const Texture2D& texture) {
  const std::string rel = WriteCustomCharacterPicture(texture);  // throws before the row changes
  auto& c = DB::Connection();
  // Kept before the column is overwritten, as it is then the only record of which file to release.
  const Text old = ch.*field;
  ch.*field = rel;
  // The row has to be saved before the old file is released; until then this row would still name
  // it.
  c.Update(ch);
  // A stock picture name, or the picture of the character this one was
  // copied from, is still named by its row and stays.
  DeleteRowFileWhenUnused(c, old);
}

void CharacterMethods::UpdateThumbnail(Character& newChar, const Texture2D& texture) {
  UpdatePicture(newChar, &Character::ThumbnailName, texture);
}

void CharacterMethods::UpdateMedallion(Character& newChar, const Texture2D& texture) {
  UpdatePicture(newChar, &Character::MedallionName, texture);
}

// The row has no usable Id until it is inserted; SaveCustomCharacter reads it back after Insert.
Character CharacterMethods::NewCustomCharacter(const Text& bundleName, const Text& thumbnailName,
                                                const Text& medallionName, const Text& humanReadableName) {
  Character ch;
  ch.BundleName = bundleName;
  ch.ThumbnailName = thumbnailName;
  ch.MedallionName = medallionName;
  ch.HumanReadableName_en = humanReadableName;
  ch.IsCustom = true;
  ch.IsHidden = false;
  return ch;
}

int CharacterMethods::SaveCustomCharacter(const std::string& bundleName, const std::string& thumbnailName,
                                          const std::string& medallionName, const std::string& humanReadableName,
                                          const std::string& inReplacementPath) {
  engine::Log::Info("add custom character");
  auto& c = DB::Connection();
  // Both are declared outside the lambda because they are needed after it: the id as the result,
  // the copied name for the clean-up when something throws.
  int id = 0;
  std::string copied;
  try {
    c.RunInTransaction([&] {
      Character ch = NewCustomCharacter(bundleName, thumbnailName, medallionName, humanReadableName);
      c.Insert(ch);
      // Insert has filled in the Id, which the replacement row below needs to refer to its
      // character.
      id = ch.Id;
      const std::string rel = GenCustomCharactersPNGRelPath();
      fs::copy_file(inReplacementPath, *DataFilePath(rel));
      // Set only once the copy has succeeded. If an earlier step throws, it is still empty and the
      // handler deletes nothing.
      copied = rel;
      CharacterTextureReplace replace;
      replace.CharacterId = id;
      replace.ReplacementImagePath = rel;
      c.Insert(replace);
    });
  } catch (...) {
    // Nothing of a failed save stays: its rows rolled back, its copy goes.
    if (auto file = DataFilePath(copied); !copied.empty() && file) DeleteFileQuietly(*file);
    // The caller gets the original exception after the clean-up, so an id is returned only for a
    // save that committed.
    throw;
  }
  return id;
}

// --- Deletion ------------------------------------------------------------------------

void CharacterMethods::Delete(Character& character, SQLite::SQLiteConnection& c) {
  // One script row is enough to keep the character. It is then only hidden, and its edit rows and
  // pictures stay, so the take can still show it.
  if (c.Table<CharacterScript>().Where(&CharacterScript::CharacterId, character.Id).Count() > 0) {
    character.IsHidden = true;
    c.Update(character);
    return;
  }
  ForceDelete(character, c);
}

// Does not look for CharacterScript rows itself. Delete and SweepUnfinished count them first, and
// a new caller must do the same or a take loses its character.
void CharacterMethods::ForceDelete(const Character& ch, SQLite::SQLiteConnection& c) {
  // One transaction, so an exception part way brings back the rows already removed.
  c.RunInTransaction([&] {
    // ToList collects the rows before the loop starts, so deleting them does not disturb a running
    // query.
    for (const auto& r : c.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, ch.Id).ToList()) {
      CharacterTextureReplaceMethods::Delete(r, c);
    }
    ForceDeleteCustomColors(ch, c);
    for (const auto& r : c.Table<CharacterMixAndMatch>().Where(&CharacterMixAndMatch::CharacterId, ch.Id).ToList()) {
      CharacterMixAndMatchMethods::Delete(r, c);
    }
    ForceDeletePlaysetMemberships(ch, c);
    for (const auto& r : c.Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, ch.Id).ToList()) {
      DrawnCharacterMethods::Delete(r, c);
    }
    c.Delete(ch);
    // Pictures that a customised copy still shares with its source stay.
    DeleteRowFileWhenUnused(c, ch.ThumbnailName);
    // The character's own row is gone by now, so it cannot be what keeps these pictures.
    DeleteRowFileWhenUnused(c, ch.MedallionName);
  });
}

void CharacterMethods::ForceDeleteCustomColors(const Character& ch, SQLite::SQLiteConnection& c) {
  for (const auto& r : c.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, ch.Id).ToList()) {
    CharacterCustomColorMethods::Delete(r, c);
  }
}

void CharacterMethods::ForceDeletePlaysetMemberships(const Character& ch, SQLite::SQLiteConnection& c) {
  for (const auto& r :
       c.Table<CharacterPlaysetMembership>().Where(&CharacterPlaysetMembership::CharacterId, ch.Id).ToList()) {
    CharacterPlaysetMembershipMethods::Delete(r, c);
  }
}

// Both conditions must hold, so only this character's overrides for the one named piece go.
// Deleting through the row class releases their images too.
void CharacterMethods::ForceDeleteFacePlaceTextureOverrides(const Character& ch, const std::string& facePlateName,
                                                            SQLite::SQLiteConnection& c) {
  for (const auto& r : c.Table<CharacterTextureReplace>()
                           .Where(&CharacterTextureReplace::CharacterId, ch.Id)
                           .Where(&CharacterTextureReplace::PieceName, facePlateName)
                           .ToList()) {
    CharacterTextureReplaceMethods::Delete(r, c);
  }
}

// Uses the shared connection. A character without edits, or an unknown id, gives three empty
// lists.
CharacterMethods::Edits CharacterMethods::EditsOf(int characterId) {
  auto& c = DB::Connection();
  Edits edits;
  edits.mixAndMatch = c.Table<CharacterMixAndMatch>().Where(&CharacterMixAndMatch::CharacterId, characterId).ToList();
  edits.customColors = c.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, characterId).ToList();
  edits.textureReplaces =
      c.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, characterId).ToList();
  return edits;
}

// Looks for an actual drawing row, whereas IsDrawn only compares the bundle name.
bool CharacterMethods::HasDrawing(int characterId) {
  return DB::Connection().Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, characterId).Count() > 0;
}

// --- Per-row utilities -----------------------------------------------------------------

engine::Color CharacterCustomColorMethods::ColorOf(const CharacterCustomColor& row) {
  // Clamping comes before the division, so the result stays within 0 to 1: 300 becomes 255 and
  // gives 1.0, -20 gives 0.0, and 51 gives 0.2.
  auto channel = [](int v) { return static_cast<float>(std::clamp(v, 0, 255)) / 255.0f; };
  return engine::Color(channel(row.Red), channel(row.Green), channel(row.Blue), 1.0f);
}

void CharacterCustomColorMethods::Delete(const CharacterCustomColor& row, SQLite::SQLiteConnection& c) { c.Delete(row); }

std::optional<CharacterTextureReplace> CharacterTextureReplaceMethods::GetCharacterTextureReplace(
    const Character& ch, const std::string& pieceName, SQLite::SQLiteConnection& c) {
  return c.Table<CharacterTextureReplace>()
      .Where(&CharacterTextureReplace::CharacterId, ch.Id)
      .Where(&CharacterTextureReplace::PieceName, pieceName)
      .FirstOrDefault();
}

OptionalPath CharacterTextureReplaceMethods::AbsReplacementImagePath(const CharacterTextureReplace& row) {
  return DataFilePath(row.ReplacementImagePath);
}

OptionalPath CharacterTextureReplaceMethods::AbsPickerImagePath(const CharacterTextureReplace& row) {
  auto image = AbsReplacementImagePath(row);
  // Without an image path there is no mask path either; the empty result is passed on, not
  // dereferenced.
  if (!image) return std::nullopt;
  return WithExtension(*image, ".picker");
}

// `row` is the caller's copy in memory, so its image path can still be read after the database row
// is gone. The extra ".picker" releases the mask together with the image.
void CharacterTextureReplaceMethods::Delete(const CharacterTextureReplace& row, SQLite::SQLiteConnection& c) {
  c.Delete(row);
  DeleteRowFileWhenUnused(c, row.ReplacementImagePath, ".picker");
}

void CharacterMixAndMatchMethods::Delete(const CharacterMixAndMatch& row, SQLite::SQLiteConnection& c) { c.Delete(row); }

void CharacterPlaysetMembershipMethods::Delete(const CharacterPlaysetMembership& row, SQLite::SQLiteConnection& c) {
  c.Delete(row);
}

OptionalPath DrawnCharacterMethods::AbsPickerImagePath(const DrawnCharacter& row) {
  auto image = AbsImagePath(row);
  if (!image) return std::nullopt;
  return WithExtension(*image, ".picker");
}

// Same order as for replacement images: the row first, then its drawing and the mask beside it.
void DrawnCharacterMethods::Delete(const DrawnCharacter& row, SQLite::SQLiteConnection& c) {
  c.Delete(row);
  DeleteRowFileWhenUnused(c, row.ImagePath, ".picker");
}

// Must not run while a character is being drawn, since that one's row is still hidden and would
// match.
int DrawnCharacterMethods::SweepUnfinished(SQLite::SQLiteConnection& c) {
  int swept = 0;
  // A finished drawn character that Delete only hid matches as well. The script count in the loop
  // spares it while a take names it; once none does, it is removed here.
  for (const Character& ch : c.Table<Character>()
                                 .Where(&Character::BundleName, Character::TEMPLATE_BUNDLENAME)
                                 .Where(&Character::IsCustom, true)
                                 .Where(&Character::IsHidden, true)
                                 .ToList()) {
    // A deleted character that a take still names stays hidden for it.
    if (c.Table<CharacterScript>().Where(&CharacterScript::CharacterId, ch.Id).Count() > 0) continue;
    engine::Log::Info("removing the unfinished drawn character " + std::to_string(ch.Id));
    CharacterMethods::ForceDelete(ch, c);
    // Characters and files share one count: two characters and three stray files return 5.
    ++swept;
  }
  // Pictures that a save cut off before its rows committed left behind:
  // only the save's own names ("<GUID>.png", "-thumbnail.png",
  // "-medallion.png", ".picker"), and only when no row names them.
  const fs::path dir = fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / DRAWN_CHARACTERS_FOLDER;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return swept;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = entry.path().filename().string();
    // 40 is the shortest name possible, 36 characters of GUID plus ".png". The length test comes
    // first, so both 36-character cuts stay within the name.
    if (file.size() < 40 || !IsGuid(std::string_view(file).substr(0, 36))) continue;
    const std::string_view tail = std::string_view(file).substr(36);
    std::string stored = std::string(DRAWN_CHARACTERS_FOLDER) + "/" + file;
    if (tail == ".picker") {
      // Rows name the drawing, not its mask, so a mask is looked up under its picture:
      // "<GUID>.picker" stays as long as a row names "<GUID>.png".
      stored = std::string(DRAWN_CHARACTERS_FOLDER) + "/" + file.substr(0, 36) + ".png";
    } else if (tail != ".png" && tail != "-thumbnail.png" && tail != "-medallion.png") {
      // Any other ending is not one of the save's names, so the file is left alone.
      continue;
    }
    if (IsFileNamedByAnyRow(c, stored)) continue;
    engine::Log::Warning("deleting " + std::string(DRAWN_CHARACTERS_FOLDER) + "/" + file + ", which no row names");
    DeleteFileQuietly(entry.path());
    ++swept;
  }
  return swept;
}

}  // namespace Cartoons
