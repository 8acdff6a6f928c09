/*
 * Makes new cartoon, scene and script rows with their starting values, and removes what unfinished
 * or unwanted recordings leave behind. The Make functions for single rows just fill an object;
 * MakeStandAloneScene also inserts. A scene's voice path decides its state: SweepInterruptedTake
 * clears leftovers when that path is unset, through ClearRecording, and SweepInterruptedTakes does
 * so for the whole table before deleting take files that no row names.
 */
#include "data/db/cartoon_tool.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "data/db/cartoon_methods.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "engine/media/wav_file.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

using SQLite::SQLiteConnection;

Cartoon CartoonTool::MakeNewCartoon(const Genre& genre) {
  Cartoon c;
  c.CreationDate = SQLite::UtcNow();
  c.ModificationDate = SQLite::UtcNow();
  c.Version = 1;
  c.GenreId = genre.Id;
  c.Guid = NewGuid();
  return c;
}

CartoonScene CartoonTool::MakeNewScene(int cartoonId, const SceneType& sceneType, int index) {
  CartoonScene s;
  s.CreationDate = SQLite::UtcNow();
  s.ModificationDate = SQLite::UtcNow();
  s.CartoonId = cartoonId;
  s.Type = sceneType.Id;
  s.Index = index;
  s.BackgroundId = 0;
  // A theme is set but the mood index of -1 makes HasMusic false, so a new scene starts without
  // music.
  s.MusicThemeId = 1;
  s.MusicMoodIndex = -1;
  s.MusicVolume = 0.0f;
  s.Intensity = sceneType.StartIntensity;
  return s;
}

CharacterScript CartoonTool::MakeNewCharacterScript(int characterId, int sceneId) {
  CharacterScript s;
  s.SceneId = sceneId;
  s.CharacterId = characterId;
  s.ScriptPath = NewRelPath("character-scripts", ".bin");
  return s;
}

std::string CartoonTool::MakeBackgroundBinRelPath() { return NewRelPath("background-scripts", ".bin"); }
std::string CartoonTool::MakeCameraBinRelPath() { return NewRelPath("camera-scripts", ".bin"); }

// Works on a copy inside the transaction, so a failure leaves the caller's scene still naming the
// files its row names. The scene row itself stays; its scripts, thumbnails, videos and three file
// paths go.
void CartoonTool::ClearRecording(SQLiteConnection& c, CartoonScene& scene) {
  CartoonScene cleared = scene;
  c.RunInTransaction([&] {
    for (const auto& script : CartoonSceneMethods::CharacterScripts(cleared)) CharacterScriptMethods::Delete(script, c);
    for (const auto& t : CartoonSceneMethods::Thumbnails(cleared)) ThumbnailMethods::Delete(t, c);
    for (const auto& v : CartoonSceneMethods::Videos(cleared)) VideoMethods::Delete(v, c);
    for (auto* column : {&cleared.AudioRecordingPath, &cleared.BackgroundScriptPath, &cleared.CameraScriptPath}) {
      if (!*column) continue;
      const auto path = *column;
      column->reset();
      // Checked after the update below: then this scene no longer names it.
      DeleteRowFileWhenUnused(c, path);
    }
    c.Update(cleared);
  });
  scene = std::move(cleared);
}

// A cartoon without any scene counts as unrecorded too and is deleted, so this must not run while
// a new cartoon still waits for its first recording.
std::vector<Cartoon> CartoonTool::GetRecordedCartoonsAndCleanup(SQLiteConnection& c) {
  auto all = [&] { return c.Table<Cartoon>().OrderByDescending(&Cartoon::CreationDate).ToList(); };
  auto cartoons = all();
  // The cartoons with a recorded scene, in one query rather than one per
  // cartoon: the library can hold hundreds.
  std::unordered_set<std::int64_t> recorded;
  for (const auto& row : c.Query("select distinct \"CartoonId\" from \"CartoonScene\" where "
                                 "\"AudioRecordingPath\" is not null")) {
    if (const auto* id = std::get_if<std::int64_t>(&row[0])) recorded.insert(*id);
  }
  // These point into `cartoons`, which must stay unchanged until the deleting loop is done; that
  // is why the list is read afresh at the end instead of being trimmed.
  std::vector<const Cartoon*> unrecorded;
  for (const auto& cartoon : cartoons) {
    if (!recorded.contains(cartoon.Id)) unrecorded.push_back(&cartoon);
  }
  if (unrecorded.empty()) return cartoons;
  for (const Cartoon* cartoon : unrecorded) {
    engine::Log::Warning("CollectionController: Deleting scene with no recorded scenes: " + std::to_string(cartoon->Id));
    CartoonMethods::Delete(*cartoon, DB::Connection());
  }
  return all();
}

// True when the file is at least as long as its header promises: with data at offset 44 and 1000
// bytes of it, 1044 bytes pass and 1043 do not. A header that cannot be read throws, which counts
// as not whole.
bool CartoonTool::HoldsWholeTake(const CartoonScene& scene) {
  if (!scene.AudioRecordingPath) return false;
  const auto file = DataFilePath(scene.AudioRecordingPath);
  if (!file) return false;
  try {
    engine::media::WavFileReader reader(file->string());
    std::error_code ec;
    const auto size = std::filesystem::file_size(*file, ec);
    // The error is tested first because a failed file_size returns the largest possible value,
    // which would pass the comparison.
    return !ec && size >= reader.header().dataOffset + reader.header().dataSize;
  } catch (const std::exception&) {
    return false;
  }
}

// Returns true just when something was cleared. A whole take, a take with a damaged voice and a
// scene with no leftovers all give false and stay as they are.
bool CartoonTool::SweepInterruptedTake(SQLiteConnection& c, CartoonScene& scene) {
  if (HoldsWholeTake(scene)) return false;
  if (scene.AudioRecordingPath) {
    // Naming the voice is a take's last write: the take was whole, and its
    // voice was damaged since. Its video and performance stay; it plays and
    // exports in silence where the voice cannot be read.
    engine::Log::Warning("the voice '" + *scene.AudioRecordingPath + "' of scene " + std::to_string(scene.Id) +
                         " is missing or damaged; its take is kept and plays without it");
    return false;
  }
  // Thumbnails and character scripts do not count as leftovers, since KeepStage gives them to
  // scenes that have no take.
  const bool leftovers = scene.AudioRecordingPath || scene.BackgroundScriptPath || scene.CameraScriptPath ||
                         !CartoonSceneMethods::Videos(scene).empty();
  if (!leftovers) return false;
  engine::Log::Warning("clearing the interrupted take of scene " + std::to_string(scene.Id));
  ClearRecording(c, scene);
  return true;
}

// SweepInterruptedTakes deletes unnamed files in these folders. Before adding a folder, make that
// sweep collect the names its rows hold, or their files would be deleted as strays.
const std::vector<std::string>& CartoonTool::TakeFolders() {
  static const std::vector<std::string> folders = {"audio-recordings",   "videos",         "thumbnails",
                                                   "character-scripts", "camera-scripts", "background-scripts"};
  return folders;
}

// The result adds cleared scenes and deleted stray files: one scene and three files give 4. Run it
// while no take is being saved, because a file written before its row, as thumbnails are, would
// look like a stray.
int CartoonTool::SweepInterruptedTakes(SQLiteConnection& c) {
  int swept = 0;
  for (CartoonScene& scene : c.Table<CartoonScene>().ToList()) {
    // Caught per scene, so one failure does not stop the rest. The rows of a scene that failed
    // still name its files, which protects them from the file sweep below.
    try {
      swept += SweepInterruptedTake(c, scene) ? 1 : 0;
    } catch (const std::exception& e) {
      engine::Log::Error("the interrupted take of scene " + std::to_string(scene.Id) + " stays: " + e.what());
    }
  }
  // Every name the rows give to a file of a take.
  std::unordered_set<std::string> named;
  // Normalised to match `relative` below: "videos/./a.mp4" is kept as "videos/a.mp4".
  auto name = [&named](const Text& stored) {
    if (stored) named.insert(std::filesystem::path(*stored).lexically_normal().generic_string());
  };
  // Read again, since the loop above may have cleared paths in the rows.
  for (const auto& scene : c.Table<CartoonScene>().ToList()) {
    name(scene.AudioRecordingPath);
    name(scene.BackgroundScriptPath);
    name(scene.CameraScriptPath);
  }
  for (const auto& row : c.Table<CharacterScript>().ToList()) name(row.ScriptPath);
  for (const auto& row : c.Table<Thumbnail>().ToList()) name(row.Path);
  for (const auto& row : c.Table<Video>().ToList()) name(row.Path);
  const std::filesystem::path root = Vorlo::Core::FileUtils::FileUtils::PersistentDataPath();
  for (const std::string& folder : TakeFolders()) {
    const std::filesystem::path dir = root / folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      // Subfolders are neither entered nor deleted.
      if (!entry.is_regular_file(ec)) continue;
      const std::string relative = folder + "/" + entry.path().filename().string();
      if (named.contains(relative)) continue;
      engine::Log::Warning("deleting " + relative + ", which no row names");
      DeleteFileQuietly(entry.path());
      ++swept;
    }
  }
  return swept;
}

std::optional<std::pair<Cartoon, CartoonScene>> CartoonTool::MakeStandAloneScene(SQLite::SQLiteConnection& connection,
                                                                                int backgroundId) {
  const std::vector<Genre> genres = GenreMethods::Genres();
  if (genres.empty()) {
    engine::Log::Error("CartoonTool: no genre to make a cartoon of");
    return std::nullopt;
  }
  Cartoon cartoon = MakeNewCartoon(genres.front());
  // Inserted before the scene is made, because the insert sets the id that the scene stores as its
  // CartoonId.
  LoggedInsert(connection, cartoon);
  const std::vector<SceneType> types = GenreMethods::GetSceneTypes(genres.front());
  // A genre without scene types still gets a scene, built from a default SceneType.
  CartoonScene scene = MakeNewScene(cartoon.Id, types.empty() ? SceneType{} : types.front(), 0);
  scene.BackgroundId = backgroundId;
  LoggedInsert(connection, scene);
  return std::make_pair(std::move(cartoon), std::move(scene));
}

}  // namespace Cartoons
