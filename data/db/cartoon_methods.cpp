/*
 * Works on cartoons and the rows below them: scenes in order, their scripts, thumbnails and
 * videos, and the files those rows name. Look-ups go from a cartoon to its scenes and from a scene
 * to its own rows, with a new query each time. Changes to the scene order are made on copies
 * inside a transaction and reach the caller's list only after the commit, so rows and list stay in
 * step. File paths are stored relative to the data folder and made absolute on use.
 */
#include "data/db/cartoon_methods.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/db/cartoon_tool.h"
#include "data/db/character_methods.h"
#include "data/db/character_queries.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/images/image_files.h"
#include "data/images/screenshot.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "framework/sound/wav.h"
#include "engine/render/png.h"

namespace Cartoons {

using SQLite::SQLiteConnection;

// --- CartoonMethods ----------------------------------------------------

std::optional<CartoonScene> CartoonMethods::Scene(const Cartoon& cartoon, int index) {
  return DB::Connection()
      .Table<CartoonScene>()
      .Where(&CartoonScene::CartoonId, cartoon.Id)
      .Where(&CartoonScene::Index, index)
      .FirstOrDefault();
}

std::vector<CartoonScene> CartoonMethods::Scenes(const Cartoon& cartoon) {
  auto scenes = DB::Connection()
                    .Table<CartoonScene>()
                    .Where(&CartoonScene::CartoonId, cartoon.Id)
                    .OrderBy(&CartoonScene::Index)
                    .ToList();
  // Indices should run 0, 1, 2 without gaps, because other methods use an index as a position in
  // this list. A break is only logged: indices 0 and 2 give one error, for position 1, and the
  // list still comes back whole.
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].Index != static_cast<int>(i)) {
      engine::Log::Error("cartoon (" + std::to_string(cartoon.Id) + ") has corrupt scene indices");
    }
  }
  return scenes;
}

void CartoonMethods::Delete(const Cartoon& cartoon, SQLiteConnection& connection) {
  connection.RunInTransaction([&] {
    // The scenes are read into a list first, so deleting rows doesn't disturb the loop. One
    // transaction covers them all: if a later scene throws, the rows of the earlier ones come
    // back.
    for (auto& scene : Scenes(cartoon)) {
      CartoonTool::ClearRecording(connection, scene);
      connection.Delete(scene);
    }
    connection.Delete(cartoon);
  });
}

// `scenes`, when given, must be the cartoon's full list in index order, since positions are taken
// for indices. It comes back renumbered but still holding the deleted scene, which the caller has
// to remove. When it is null the list is read here and only the rows change.
void CartoonMethods::DeleteScene(const Cartoon& cartoon, const CartoonScene& scene,
                                 std::vector<CartoonScene>* scenes) {
  std::vector<CartoonScene> read;
  if (!scenes) {
    read = Scenes(cartoon);
    scenes = &read;
  }
  const int i = scene.Index;
  auto& c = DB::Connection();
  // The list's objects change only once the whole change has committed.
  std::vector<CartoonScene> renumbered = *scenes;
  c.RunInTransaction([&] {
    CartoonScene cleared = scene;
    CartoonTool::ClearRecording(c, cleared);
    c.Delete(cleared);
    // Scenes after the deleted one move down by one: deleting index 1 of four gives positions 2
    // and 3 the indices 1 and 2.
    for (std::size_t p = static_cast<std::size_t>(std::max(i + 1, 0)); p < renumbered.size(); ++p) {
      renumbered[p].Index = static_cast<int>(p) - 1;
      c.Update(renumbered[p]);
    }
  });
  *scenes = std::move(renumbered);
}

void CartoonMethods::SwapScenes(std::vector<CartoonScene>& scenes, int a, int b) {
  // at() throws for a position outside the list before any row is touched, and a negative one is
  // refused too, as it turns into a huge unsigned value. The plain indexing further down relies on
  // this.
  CartoonScene sa = scenes.at(static_cast<std::size_t>(a)), sb = scenes.at(static_cast<std::size_t>(b));
  // Each scene takes the other's index here and the other's place after the commit, so position
  // and Index still agree. If `a` equals `b`, nothing moves.
  sa.Index = b;
  sb.Index = a;
  auto& c = DB::Connection();
  c.RunInTransaction([&] {
    c.Update(sa);
    c.Update(sb);
  });
  scenes[static_cast<std::size_t>(a)] = std::move(sb);
  scenes[static_cast<std::size_t>(b)] = std::move(sa);
}

void CartoonMethods::InsertScene(std::vector<CartoonScene>& scenes, int index, CartoonScene& scene) {
  // Positions out of range are clamped, not refused: in a list of three, -1 inserts at 0 and 9
  // appends at 3.
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), scenes.size());
  std::vector<CartoonScene> renumbered = scenes;
  CartoonScene inserted = scene;
  inserted.Index = static_cast<int>(at);
  auto& c = DB::Connection();
  c.RunInTransaction([&] {
    // Later scenes make room first: inserting at 1 in a list of three gives positions 1 and 2 the
    // indices 2 and 3.
    for (std::size_t j = at; j < renumbered.size(); ++j) {
      renumbered[j].Index = static_cast<int>(j) + 1;
      c.Update(renumbered[j]);
    }
    // Throwing inside the transaction undoes the renumbering, so a failed insert leaves the rows,
    // the list and `scene` as they were.
    if (c.Insert(inserted) != 1) throw std::runtime_error("unable to insert:Cartoons.CartoonScene");
  });
  renumbered.insert(renumbered.begin() + static_cast<std::ptrdiff_t>(at), inserted);
  scenes = std::move(renumbered);
  // Written last, so the caller's object gets its final index only once the insertion has
  // committed.
  scene = inserted;
}

std::optional<Genre> CartoonMethods::Genre(const Cartoon& cartoon) {
  // The namespace is spelled out because inside this class `Genre` names the method, not the row
  // type; the same holds for other methods named after a row.
  return DB::Connection().Find<Cartoons::Genre>(cartoon.GenreId);
}

std::optional<Thumbnail> CartoonMethods::Thumbnail(const Cartoon& cartoon) {
  for (const auto& scene : Scenes(cartoon)) {
    // The first recorded scene decides. If it has no thumbnail row of level 0 the result is empty,
    // and later scenes are not tried.
    if (CartoonSceneMethods::IsRecorded(scene)) return CartoonSceneMethods::Thumbnail(scene, 0);
  }
  return std::nullopt;
}

std::shared_ptr<engine::render::Sprite> CartoonMethods::LoadThumbnailSprite(const Cartoon& cartoon) {
  const auto thumbnail = Thumbnail(cartoon);
  // Null means that no scene is recorded or that the thumbnail row is absent; a row whose path is
  // refused makes LoadSprite throw instead.
  return thumbnail ? ThumbnailMethods::LoadSprite(*thumbnail) : nullptr;
}

// The cartoon is taken by value because a coroutine can run on after its caller's object is gone,
// and a reference would then dangle.
engine::FrameTask CartoonMethods::LoadThumbnailSpriteCoroutine(Cartoon cartoon, SpriteCallback callback) {
  const auto thumbnail = Thumbnail(cartoon);
  if (!thumbnail) {
    if (callback) callback(nullptr);
    co_return;
  }
  auto load = ThumbnailMethods::LoadCoroutine(*thumbnail, std::move(callback));
  co_await std::move(load);
}

bool CartoonMethods::HasAnyRecordedScenes(const Cartoon& cartoon) {
  const auto scenes = Scenes(cartoon);
  return std::any_of(scenes.begin(), scenes.end(), CartoonSceneMethods::IsRecorded);
}

float CartoonMethods::Duration(const Cartoon& cartoon) {
  float total = 0.0f;
  for (const auto& scene : Scenes(cartoon)) total += CartoonSceneMethods::Duration(scene);
  return total;
}

std::vector<Character> CartoonMethods::Cast(const Cartoon& cartoon) {
  std::vector<int> ids;
  for (const auto& scene : Scenes(cartoon)) {
    for (int id : CartoonSceneMethods::Characters(scene)) {
      // The linear search keeps ids in order of first appearance, which a sorted set would lose:
      // scenes listing 4, 2 and then 2, 7 give 4, 2, 7.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  std::vector<Character> cast;
  for (int id : ids) {
    // An id without a character row is skipped, so the cast can be shorter than the id list.
    if (auto ch = CharacterQueries(DB::Connection()).Find(id)) cast.push_back(std::move(*ch));
  }
  return cast;
}

std::vector<std::string> CartoonMethods::Cast_en(const Cartoon& cartoon) {
  std::vector<std::string> names;
  // A character without an English name adds an empty string, so the names match Cast one for one.
  for (const auto& ch : Cast(cartoon)) names.push_back(ch.HumanReadableName_en.value_or(""));
  return names;
}

std::vector<std::string> CartoonMethods::Settings(const Cartoon& cartoon) {
  std::vector<std::string> names;
  for (const auto& scene : Scenes(cartoon)) {
    if (auto bg = CartoonSceneMethods::Background(scene)) {
      std::string name = bg->HumanReadableName_en.value_or("");
      // Compared by name, not by row: two settings with the same English name are listed once, and
      // those without a name share one empty entry.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
  }
  return names;
}

// --- CartoonSceneMethods -----------------------------------------------

std::optional<Thumbnail> CartoonSceneMethods::Thumbnail(const CartoonScene& scene, int mipLevel) {
  return DB::Connection()
      .Table<Cartoons::Thumbnail>()
      .Where(&Thumbnail::SceneId, scene.Id)
      .Where(&Thumbnail::MipLevel, mipLevel)
      .FirstOrDefault();
}

std::vector<Thumbnail> CartoonSceneMethods::Thumbnails(const CartoonScene& scene) {
  return DB::Connection().Table<Cartoons::Thumbnail>().Where(&Thumbnail::SceneId, scene.Id).ToList();
}

std::vector<Video> CartoonSceneMethods::Videos(const CartoonScene& scene) {
  return DB::Connection().Table<Video>().Where(&Video::SceneId, scene.Id).ToList();
}

std::vector<CharacterScript> CartoonSceneMethods::CharacterScripts(const CartoonScene& scene) {
  return DB::Connection().Table<CharacterScript>().Where(&CharacterScript::SceneId, scene.Id).ToList();
}

std::vector<int> CartoonSceneMethods::Characters(const CartoonScene& scene) {
  std::vector<int> ids;
  // Gives one id for each script, so a character with two scripts in the scene appears twice; Cast
  // drops the repeats.
  for (const auto& s : CharacterScripts(scene)) ids.push_back(s.CharacterId);
  return ids;
}

std::optional<Background> CartoonSceneMethods::Background(const CartoonScene& scene) {
  // An id of 0 stands for no background, so no query is made.
  if (scene.BackgroundId == 0) return std::nullopt;
  return DB::Connection().Find<Cartoons::Background>(scene.BackgroundId);
}

std::optional<SceneType> CartoonSceneMethods::SceneType(const CartoonScene& scene) {
  return DB::Connection().Find<Cartoons::SceneType>(scene.Type);
}

float CartoonSceneMethods::Duration(const CartoonScene& scene) {
  // An unrecorded scene or a refused path counts as length 0, so a cartoon's total can be summed
  // over all its scenes.
  if (!IsRecorded(scene)) return 0.0f;
  const auto path = AbsoluteAudioRecordingPath(scene);
  if (!path) return 0.0f;
  return Skitmaster::SavWav::GetLengthOrZero(path->string());
}

Path CartoonSceneMethods::AbsoluteAudioRecordingPath(const CartoonScene& s) { return DataFilePath(s.AudioRecordingPath); }
Path CartoonSceneMethods::AbsoluteBackgroundScriptPath(const CartoonScene& s) {
  return DataFilePath(s.BackgroundScriptPath);
}
Path CartoonSceneMethods::AbsoluteCameraScriptPath(const CartoonScene& s) { return DataFilePath(s.CameraScriptPath); }

void CartoonSceneMethods::ClearMusic(CartoonScene& scene) {
  engine::Log::Info("Clearing music");
  // Changes only the object in memory; the caller has to save the row. The mood index of -1 fails
  // the range check in GetMusicMood.
  scene.MusicThemeId = 0;
  scene.MusicMoodIndex = -1;
  scene.MusicVolume = 1.0f;
}

std::optional<MusicTheme> CartoonSceneMethods::GetMusicTheme(const CartoonScene& scene) {
  return DB::Connection().Find<MusicTheme>(scene.MusicThemeId);
}

std::optional<Skitmaster::MusicTheme::Mood> CartoonSceneMethods::GetMusicMood(const CartoonScene& scene) {
  const auto row = GetMusicTheme(scene);
  if (!row) return std::nullopt;
  const auto theme = MusicThemeMethods::LoadMusicTheme(*row);
  if (!theme) return std::nullopt;
  // The stored index is checked against the theme as loaded: with three moods, 0 to 2 pass, while
  // -1 and 3 give nothing.
  if (scene.MusicMoodIndex < 0 || scene.MusicMoodIndex >= theme->MoodCount()) return std::nullopt;
  return theme->GetMood(scene.MusicMoodIndex);
}

std::shared_ptr<Skitmaster::MusicTheme> MusicThemeMethods::LoadMusicTheme(const MusicTheme& row) {
  const std::string name = row.BundleName.value_or("");
  auto object = engine::Resources::Load<engine::SceneObject>(name);
  // A missing resource throws, while a resource without the component gives null, so callers have
  // two outcomes to deal with. GetMusicMood handles the null and lets the exception through.
  if (!object) throw engine::MissingException("no music theme resource named \"" + name + "\"");
  auto* theme = object->GetComponent<Skitmaster::MusicTheme>();
  if (!theme) return nullptr;
  // The component lives as long as the loaded resource does.
  return std::shared_ptr<Skitmaster::MusicTheme>(object, theme);
}

// --- Script, thumbnail and video rows -----------------------------------

Path CharacterScriptMethods::AbsScriptPath(const CharacterScript& script) { return DataFilePath(script.ScriptPath); }

bool CharacterScriptMethods::HasReferencingCharacterScripts(SQLiteConnection& c, const Character& character) {
  return c.Table<CharacterScript>().Where(&CharacterScript::CharacterId, character.Id).Count() > 0;
}

void CharacterScriptMethods::Delete(const CharacterScript& script, SQLiteConnection& c) {
  c.RunInTransaction([&] {
    auto character = c.Find<Character>(script.CharacterId);
    c.Delete(script);
    DeleteRowFileWhenUnused(c, script.ScriptPath);
    // A hidden custom character goes with its last script. The count is taken after this script's
    // row was deleted: if it was the only one the count is 0 and the character is deleted too; if
    // another remains, the character stays.
    if (character && character->IsCustom && character->IsHidden && !HasReferencingCharacterScripts(c, *character)) {
      CharacterMethods::Delete(*character, c);
    }
  });
}

Path ThumbnailMethods::AbsPath(const Cartoons::Thumbnail& t) { return DataFilePath(t.Path); }

namespace {
constexpr float kThumbnailPixelsPerUnit = 100.0f;
}  // namespace

std::shared_ptr<engine::render::Sprite> ThumbnailMethods::LoadSprite(const Cartoons::Thumbnail& t) {
  const auto path = AbsPath(t);
  // LoadCoroutine meets the same case by logging and calling back with null, so only callers of
  // this method need to catch.
  if (!path) throw engine::render::ImageFormatException("thumbnail " + std::to_string(t.Id) + " names no picture file");
  return Skitmaster::SpritePNG::Load(path->string(), engine::Vector2(0.0f), kThumbnailPixelsPerUnit);
}

engine::FrameTask ThumbnailMethods::LoadCoroutine(Cartoons::Thumbnail t, SpriteCallback callback) {
  const auto path = AbsPath(t);
  if (!path) {
    engine::Log::Error("thumbnail " + std::to_string(t.Id) + " names no picture file");
    if (callback) callback(nullptr);
    co_return;
  }
  auto load = Skitmaster::SpritePNG::LoadCoroutine(path->string(), std::move(callback), engine::Vector2(0.0f),
                                                   kThumbnailPixelsPerUnit);
  co_await std::move(load);
}

void ThumbnailMethods::Delete(const Cartoons::Thumbnail& t, SQLiteConnection& c) {
  // As with scripts and videos, the row is deleted before its file is looked at, so it doesn't
  // count as a user of that file.
  c.RunInTransaction([&] {
    c.Delete(t);
    DeleteRowFileWhenUnused(c, t.Path);
  });
}

Path VideoMethods::AbsPath(const Video& v) { return DataFilePath(v.Path); }

void VideoMethods::Delete(const Video& v, SQLiteConnection& c) {
  c.RunInTransaction([&] {
    c.Delete(v);
    DeleteRowFileWhenUnused(c, v.Path);
  });
}

// --- Names -------------------------------------------------------------

const std::string CartoonPresentableNames::DEFAULT_TITLE = "My Cartoon";
const std::string CartoonPresentableNames::DEFAULT_DIRECTOR = "Me";

std::string CartoonPresentableNames::PresentableTitle(const Cartoon& c) {
  // The dereference relies on HasTitle being true only when Title holds a value.
  return c.HasTitle() ? *c.Title : DEFAULT_TITLE;
}
std::string CartoonPresentableNames::PresentableDirector(const Cartoon& c) {
  return c.HasDirector() ? *c.Director : DEFAULT_DIRECTOR;
}

void ThumbnailMethods::SaveSceneThumbnails(SQLite::SQLiteConnection& db, engine::render::Camera* camera, int sceneId,
                                           int height, float aspect) {
  using Skitmaster::Screenshot;
  if (!camera) throw engine::MissingException("no camera to photograph the scene with");
  Screenshot* shot = camera->sceneObject()->GetComponent<Screenshot>();
  // Added at the first photograph and left on the camera's object, where later calls find it.
  if (!shot) shot = camera->sceneObject()->AddComponent<Screenshot>();
  std::shared_ptr<engine::render::Texture2D> picture;
  // Rounded to the nearest pixel: a height of 90 at an aspect of 1.7778 gives 160.002, so 160.
  const int width = static_cast<int>(std::lround(static_cast<float>(height) * aspect));
  shot->Capture(
      width, height, [&picture](std::shared_ptr<engine::render::Texture2D> t) { picture = std::move(t); }, true, false);
  // Relies on the callback having run before Capture returned; a picture delivered later would
  // count as a failure here.
  if (!picture) throw engine::Exception("the scene's picture could not be taken");
  for (const auto& mip : Skitmaster::TextureMipMapper::CreateMipMaps(picture, 1)) {
    const std::string relative = NewRelPath("thumbnails", ".png");
    const std::filesystem::path absolute = *DataFilePath(relative);
    // The folder may not exist before the first thumbnail; creating one that is already there does
    // no harm.
    std::filesystem::create_directories(absolute.parent_path());
    // The file is written before its row is inserted, so a write that throws leaves no row naming
    // a missing picture. The row gets the relative path, which AbsPath joins to the data folder
    // again.
    Skitmaster::TexturePNG::SavePNG(*mip.texture, absolute.string());
    Thumbnail row{.SceneId = sceneId, .MipLevel = mip.mipLevel, .Path = relative};
    db.Insert(row);
  }
}

}  // namespace Cartoons
