/*
 * Packs one character or one setting into a zip archive and reads such an archive back into a
 * database. Export runs Serialize into a temporary folder and zips the result; Import unzips into
 * a temporary folder, runs Deserialize on it and then stamps the new row. Both directions end in
 * TransferCharacter or TransferBackground, which insert the main row and point its edit rows at
 * the new id. The transform is what differs: it moves the picture files and gives the paths to
 * store. The checks of a received item's rows and pictures stand in Deserialize, ahead of the
 * transfer, which itself checks nothing.
 */
#include "data/share/character_serializer.h"

#include <filesystem>

#include "data/db/character_methods.h"
#include "data/db/db.h"
#include "data/share/serialize_tool.h"
#include "data/share/temp_directory.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using SQLite::SQLiteConnection;
using Vorlo::Core::FileUtils::FileUtils;

namespace {

// Returns the exception instead of throwing it, so that the throw stands visibly at each refusal.
engine::InvalidOperationException Refused(const std::string& why) {
  return engine::InvalidOperationException("refused the item: " + why);
}

// Import finds known items by this identifier. If empty ones were let in, the first such import
// would be stored under the empty text and each later one would match it and be skipped.
void RequireRemoteIdent(const std::string& remoteIdent) {
  if (remoteIdent.empty()) throw engine::ArgumentException("an imported item needs a remote identifier; it is empty");
}

// A stock row: what the catalog merge wrote, not a user's or an import.
template <typename Row>
bool IsStockBundle(SQLiteConnection& dst, const Text& bundleName) {
  // A row without a bundle name can't vouch for anything, so null and empty are answered before
  // any query.
  if (!bundleName || bundleName->empty()) return false;
  // Import gives each row it makes a non-empty RemoteIdent, so this filter keeps an imported item
  // from making its own bundle count as stock for the next import.
  auto q = dst.Table<Row>().Where(&Row::BundleName, *bundleName).Where(&Row::RemoteIdent, Text{});
  // Only characters are filtered by IsCustom here; for another row type the branch is discarded at
  // compile time.
  if constexpr (std::is_same_v<Row, Character>) q = q.Where(&Character::IsCustom, false);
  return q.Count() > 0;
}

// Makes a known item visible again; otherwise extracts the archive and
// runs `deserialize` and the row's finish in one savepoint. On any failure
// the transform deletes what it copied; the temporary folder goes in every
// case.
template <typename Row>
int Import(const std::string& zipPath, SQLiteConnection& dst, const std::string& remoteIdent,
           CartoonSerializer::IAssetTransform* given,
           const std::function<int(const std::string&, CartoonSerializer::IAssetTransform&)>& deserialize,
           const std::function<void(Row&)>& finish) {
  RequireRemoteIdent(remoteIdent);
  // A second import of the same identifier ends here: the archive isn't opened, `finish` doesn't
  // run, and the caller gets the id of the row already there.
  if (auto known = dst.Table<Row>().Where(&Row::RemoteIdent, remoteIdent).FirstOrDefault()) {
    known->IsHidden = false;
    dst.Update(*known);
    return known->Id;
  }
  TempDirectory temp;
  // The default way in, from the temporary folder to the data folder. It is built even when the
  // caller gives a transform, but then goes unused.
  SerializeTool::CopyingAssetTransform copying(temp.Path(), FileUtils::PersistentDataPath(), /*freshNames=*/true);
  CartoonSerializer::IAssetTransform& transform = given ? *given : copying;
  int id = 0;
  try {
    // Extraction stands inside the try, so CleanUpOnError can be called before a single Transform.
    // A transform passed in must cope with having nothing to undo.
    Vorlo::Zip::UnzipDirectory(zipPath, temp.Path(), SerializeTool::ItemZipLimits());
    // An exception in here undoes the rows, while the catch below undoes the files; both halves
    // are needed for a failed import to leave nothing.
    dst.RunInTransaction([&] {
      id = deserialize(temp.Path(), transform);
      // Reads the row as it was inserted under its new id. The identifier set next replaces
      // whatever the item carried in that column.
      auto row = *dst.Find<Row>(id);
      row.RemoteIdent = remoteIdent;
      row.IsHidden = false;  // also when it left hidden
      // Must come before the Update, which is what stores the changes `finish` makes to the row.
      finish(row);
      dst.Update(row);
    });
  } catch (...) {
    transform.CleanUpOnError();
    throw;
  }
  return id;
}

// Zips only after `serialize` has returned, so a failed export never starts on the file at
// `zipPath`. The default transform runs the opposite way to Import's: from the data folder into
// the temporary one.
void Export(const std::string& zipPath, CartoonSerializer::IAssetTransform* given,
            const std::function<void(const std::string&, CartoonSerializer::IAssetTransform&)>& serialize) {
  TempDirectory temp;
  SerializeTool::CopyingAssetTransform copying(FileUtils::PersistentDataPath(), temp.Path());
  serialize(temp.Path(), given ? *given : copying);
  Vorlo::Zip::ZipDirectory(temp.Path(), zipPath, 1);
}

}  // namespace

// --- Characters ----------------------------------------------------------------------

int CharacterSerializer::TransferCharacter(SQLiteConnection& src, SQLiteConnection& dst, Character character,
                                           IAssetTransform& transform) {
  dst.RunInTransaction([&] {
    // Insert changes character.Id, so the old id is kept for finding the edit rows in `src`. If
    // the item's id is 3 and the insert gives 57, the rows are looked up by 3 and written with 57.
    const int oldId = character.Id;
    // Files are moved before the insert because the row must store the path Transform returns,
    // which can differ from the one it came with. A failure further on rolls back the rows but not
    // the files: undoing those is left to the caller, as Import does through CleanUpOnError.
    character.ThumbnailName = transform.Transform(character.ThumbnailName);
    character.MedallionName = transform.Transform(character.MedallionName);
    dst.Insert(character);
    for (auto row : src.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, oldId).ToList()) {
      row.CharacterId = character.Id;
      dst.Insert(row);
    }
    for (auto row : src.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, oldId).ToList()) {
      row.CharacterId = character.Id;
      row.ReplacementImagePath = transform.Transform(row.ReplacementImagePath);
      dst.Insert(row);
    }
    // These rows go through no transform; only their owner changes.
    for (auto row : src.Table<CharacterMixAndMatch>().Where(&CharacterMixAndMatch::CharacterId, oldId).ToList()) {
      row.CharacterId = character.Id;
      dst.Insert(row);
    }
    for (auto row : src.Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, oldId).ToList()) {
      row.CharacterId = character.Id;
      row.ImagePath = transform.Transform(row.ImagePath);
      dst.Insert(row);
    }
  });
  // The lambda works on `character` by reference, so this is the id given by the insert.
  return character.Id;
}

void CharacterSerializer::Serialize(SQLiteConnection& conn, int charId, const std::string& dirPath,
                                    IAssetTransform& transform) {
  const auto character = conn.Find<Character>(charId);
  // Checked before the output folder is set up, so an unknown id creates no folder.
  if (!character) throw engine::MissingException("there is no character with id " + std::to_string(charId));
  auto item = SerializeTool::SetupSerializeOutputDirectory(dirPath);
  TransferCharacter(conn, *item, *character, transform);
}

int CharacterSerializer::Deserialize(const std::string& dirPath, SQLiteConnection& dstConn,
                                     IAssetTransform& transform) {
  // The schemas of the tables read here and in TransferCharacter. A table added to the copy
  // belongs in this list too.
  auto item = SerializeTool::LoadDatabase(
      dirPath, {&Character::Mapping().Schema(), &CharacterCustomColor::Mapping().Schema(),
                &CharacterTextureReplace::Mapping().Schema(), &CharacterMixAndMatch::Mapping().Schema(),
                &DrawnCharacter::Mapping().Schema()});
  const auto character = SerializeTool::LoadOnlyEntry<Character>(*item);
  // The drawn template passes without a lookup; any other bundle must be stock in the destination.
  // A null bundle name fails both tests and is shown as empty text in the message.
  if (character.BundleName != Character::TEMPLATE_BUNDLENAME && !IsStockBundle<Character>(dstConn, character.BundleName)) {
    throw Refused("its character is of the bundle \"" + character.BundleName.value_or("") +
                  "\", which is neither the drawn template nor a stock character");
  }
  // The item's id as stored, all 64 bits: the row's own id is what the
  // app's rows hold, and an id beyond them would name another one.
  const std::int64_t storedId =
      item->ExecuteScalarInt("select \"Id\" from " + SQLite::QuoteName(Character::Mapping().Name()) + " limit 1")
          .value_or(0);
  // For example, a stored 4294967297 cut to 32 bits would read as 1, and the checks and the copy
  // could then look at the edit rows of different characters.
  if (storedId != character.Id) {
    throw Refused("its character's id " + std::to_string(storedId) + " is out of the range of the app's ids");
  }
  const std::int64_t id = storedId;
  // The counts are limited before the ToList calls below and in the transfer load these rows into
  // memory.
  SerializeTool::RequireFewEditRows(*item, "CharacterCustomColor", "CharacterId", id);
  SerializeTool::RequireFewEditRows(*item, "CharacterTextureReplace", "CharacterId", id);
  SerializeTool::RequireFewEditRows(*item, "CharacterMixAndMatch", "CharacterId", id);
  SerializeTool::RequireFewEditRows(*item, "DrawnCharacter", "CharacterId", id);
  // Zero rows would pass the upper limit above, so a drawn character without a drawing needs its
  // own refusal.
  if (CharacterMethods::IsDrawn(character) &&
      item->Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, id).Count() == 0) {
    throw Refused("its character is drawn, but it holds no drawing");
  }
  // The folder rule comes first, so that the picture check is reached only with a path that has
  // passed it.
  auto picture = [&](const Text& path, const char* folder, const char* what, engine::render::png::MaxSize max = {}) {
    SerializeTool::RequireInFolder(path, folder, what);
    SerializeTool::RequirePicture(dirPath, path, max);
  };
  // Thumbnail and medallion each have their own size limit; replacement images and drawings below
  // use the default one.
  picture(character.ThumbnailName, SerializeTool::CUSTOM_CHARACTERS_FOLDER, "thumbnail",
          CharacterMethods::THUMBNAIL_PICTURE_SIZE);
  picture(character.MedallionName, SerializeTool::CUSTOM_CHARACTERS_FOLDER, "medallion",
          CharacterMethods::MEDALLION_PICTURE_SIZE);
  for (const auto& row : item->Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, id).ToList()) {
    picture(row.ReplacementImagePath, SerializeTool::CUSTOM_CHARACTERS_FOLDER, "replacement image");
  }
  for (const auto& row : item->Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, id).ToList()) {
    picture(row.ImagePath, SerializeTool::DRAWN_CHARACTERS_FOLDER, "drawing");
  }
  // Reached only when every check has passed, so a refused item has neither moved a file nor
  // inserted a row.
  return TransferCharacter(*item, dstConn, character, transform);
}

void CharacterSerializer::VorloExport(SQLiteConnection& conn, int charId, const std::string& zipPath,
                                      IAssetTransform* transform) {
  Export(zipPath, transform, [&](const std::string& dir, IAssetTransform& t) { Serialize(conn, charId, dir, t); });
}

void CharacterSerializer::VorloExportFromApp(int charId, const std::string& zipPath) {
  VorloExport(DB::Connection(), charId, zipPath);
}

int CharacterSerializer::VorloImportToApp(const std::string& zipPath, const std::string& remoteIdent) {
  return VorloImport(zipPath, DB::Connection(), remoteIdent, nullptr);
}

int CharacterSerializer::VorloImport(const std::string& zipPath, SQLiteConnection& dst, const std::string& remoteIdent,
                                     IAssetTransform* transform) {
  // Both lambdas run inside Import's savepoint, so a playset created here also disappears if the
  // import fails.
  return Import<Character>(
      zipPath, dst, remoteIdent, transform,
      [&](const std::string& dir, IAssetTransform& t) { return Deserialize(dir, dst, t); },
      [&](Character& row) {
        row.AddedTime = SQLite::UtcNow();
        // Looked up by its English name. The first import creates the playset, and later ones find
        // it and add only a membership.
        auto playset = dst.Table<Playset>().Where(&Playset::HumanReadableName_en, std::string(IMPORT_PLAYSET)).FirstOrDefault();
        if (!playset) {
          playset = Playset{};
          playset->HumanReadableName_en = IMPORT_PLAYSET;
          dst.Insert(*playset);
        }
        CharacterPlaysetMembership membership;
        membership.CharacterId = row.Id;
        membership.PlaySetId = playset->Id;
        dst.Insert(membership);
      });
}

// --- Settings ------------------------------------------------------------------------

int BackgroundSerializer::TransferBackground(SQLiteConnection& src, SQLiteConnection& dst, Background bg,
                                             IAssetTransform& transform) {
  dst.RunInTransaction([&] {
    // Same order as for characters: keep the old id, move the thumbnail, insert, then give the
    // edit rows the new id.
    const int oldId = bg.Id;
    bg.ThumbnailName = transform.Transform(bg.ThumbnailName);
    dst.Insert(bg);
    for (auto row : src.Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, oldId).ToList()) {
      row.BackgroundId = bg.Id;
      row.ReplacementImagePath = transform.Transform(row.ReplacementImagePath);
      dst.Insert(row);
    }
  });
  return bg.Id;
}

void BackgroundSerializer::Serialize(SQLiteConnection& conn, int bgId, const std::string& dirPath,
                                     IAssetTransform& transform) {
  const auto bg = conn.Find<Background>(bgId);
  // As for characters, an unknown id is refused before a folder is made.
  if (!bg) throw engine::MissingException("there is no setting with id " + std::to_string(bgId));
  auto item = SerializeTool::SetupSerializeOutputDirectory(dirPath);
  TransferBackground(conn, *item, *bg, transform);
}

int BackgroundSerializer::Deserialize(const std::string& dirPath, SQLiteConnection& dstConn,
                                      IAssetTransform& transform) {
  auto item = SerializeTool::LoadDatabase(dirPath, {&Background::Mapping().Schema(), &BackgroundEdit::Mapping().Schema()});
  const auto bg = SerializeTool::LoadOnlyEntry<Background>(*item);
  // Same rule as for characters: the template, or a bundle that is stock in the destination.
  if (bg.BundleName != Background::TEMPLATE_BUNDLENAME && !IsStockBundle<Background>(dstConn, bg.BundleName)) {
    throw Refused("its setting is of the bundle \"" + bg.BundleName.value_or("") +
                  "\", which is neither the drawn template nor a stock setting");
  }
  SerializeTool::RequireFewEditRows(*item, "BackgroundEdit", "BackgroundId", bg.Id);
  // Thumbnail and edit pictures of a setting share one folder, so unlike the character version
  // this takes no folder argument.
  auto picture = [&](const Text& path, const char* what) {
    SerializeTool::RequireInFolder(path, SerializeTool::CUSTOM_BACKGROUNDS_FOLDER, what);
    SerializeTool::RequirePicture(dirPath, path);
  };
  picture(bg.ThumbnailName, "thumbnail");
  for (const auto& row : item->Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, bg.Id).ToList()) {
    picture(row.ReplacementImagePath, "picture");
  }
  return TransferBackground(*item, dstConn, bg, transform);
}

void BackgroundSerializer::VorloExport(SQLiteConnection& conn, int bgId, const std::string& zipPath,
                                       IAssetTransform* transform) {
  Export(zipPath, transform, [&](const std::string& dir, IAssetTransform& t) { Serialize(conn, bgId, dir, t); });
}

void BackgroundSerializer::VorloExportFromApp(int bgId, const std::string& zipPath) {
  VorloExport(DB::Connection(), bgId, zipPath);
}

int BackgroundSerializer::VorloImportToApp(const std::string& zipPath, const std::string& remoteIdent) {
  return VorloImport(zipPath, DB::Connection(), remoteIdent, nullptr);
}

int BackgroundSerializer::VorloImport(const std::string& zipPath, SQLiteConnection& dst, const std::string& remoteIdent,
                                      IAssetTransform* transform) {
  // A setting joins no playset, so its finish step is empty; Import itself sets the identifier and
  // visibility.
  return Import<Background>(
      zipPath, dst, remoteIdent, transform,
      [&](const std::string& dir, IAssetTransform& t) { return Deserialize(dir, dst, t); }, [](Background&) {});
}

}  // namespace Cartoons
