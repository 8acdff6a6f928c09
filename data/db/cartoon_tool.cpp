#include "data/db/cartoon_tool.h"

#include <unordered_set>

#include "data/db/cartoon_methods.h"
#include "data/db/data_files.h"
#include "data/db/db.h"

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

}  // namespace Cartoons
