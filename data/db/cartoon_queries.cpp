/*
 * Puts one connection, `_conn`, behind short calls: plain reads and writes go straight to its
 * tables, and work that also touches files or several tables is handed to CartoonTool,
 * CartoonMethods or ThumbnailMethods with that connection. Rows travel as the caller's own
 * objects, so a changed cartoon or scene reaches the database when it is passed to Save.
 */
#include "data/db/cartoon_queries.h"

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

std::vector<Cartoon> CartoonQueries::All() const { return _conn->Table<Cartoon>().ToList(); }

std::optional<Cartoon> CartoonQueries::First() const { return _conn->Table<Cartoon>().FirstOrDefault(); }

std::optional<Cartoon> CartoonQueries::Find(int id) const { return _conn->Find<Cartoon>(id); }

std::optional<CartoonScene> CartoonQueries::FindScene(int id) const { return _conn->Find<CartoonScene>(id); }

void CartoonQueries::Add(Cartoon& row) { CartoonTool::LoggedInsert(*_conn, row); }
void CartoonQueries::Add(CartoonScene& row) { CartoonTool::LoggedInsert(*_conn, row); }
void CartoonQueries::Add(CharacterScript& row) { CartoonTool::LoggedInsert(*_conn, row); }
void CartoonQueries::Save(const Cartoon& row) { _conn->Update(row); }
void CartoonQueries::Save(const CartoonScene& row) { _conn->Update(row); }

// The loop takes each scene by reference, so the id of its new row lands in the caller's list.
void CartoonQueries::AddScenes(std::vector<CartoonScene>& scenes) {
  _conn->RunInTransaction([&] {
    for (CartoonScene& scene : scenes) CartoonTool::LoggedInsert(*_conn, scene);
  });
}

void CartoonQueries::KeepStage(const CartoonScene& scene, engine::render::Camera* camera, int height, float aspect,
                               const std::vector<int>& cast) {
  if (CartoonSceneMethods::Thumbnails(scene).empty()) AddSceneThumbnails(camera, scene.Id, height, aspect);
  // Checked apart from the thumbnails. A single existing script is enough to leave the cast alone,
  // even when `cast` names other characters; with none, a cast of {3, 5} gives two rows, each with
  // its own script path.
  if (!CartoonSceneMethods::CharacterScripts(scene).empty()) return;
  for (int id : cast) {
    CharacterScript row = CartoonTool::MakeNewCharacterScript(id, scene.Id);
    CartoonTool::LoggedInsert(*_conn, row);
  }
}

// While the scene names no voice recording, this row makes its take count as interrupted, and
// SweepInterruptedTake then clears it.
void CartoonQueries::AddVideo(int sceneId, const std::string& relPath) {
  Video video;
  video.SceneId = sceneId;
  video.Path = relPath;
  _conn->Insert(video);
}

void CartoonQueries::AddSceneThumbnails(engine::render::Camera* camera, int sceneId, int height, float aspect) {
  ThumbnailMethods::SaveSceneThumbnails(*_conn, camera, sceneId, height, aspect);
}

bool CartoonQueries::NamesFile(const std::string& relPath) const { return IsFileNamedByAnyRow(*_conn, relPath); }

void CartoonQueries::ClearRecording(CartoonScene& scene) { CartoonTool::ClearRecording(*_conn, scene); }

bool CartoonQueries::SweepInterruptedTake(CartoonScene& scene) { return CartoonTool::SweepInterruptedTake(*_conn, scene); }

int CartoonQueries::SweepInterruptedTakes() { return CartoonTool::SweepInterruptedTakes(*_conn); }

std::vector<Cartoon> CartoonQueries::RecordedCartoonsAndCleanup() {
  return CartoonTool::GetRecordedCartoonsAndCleanup(*_conn);
}

void CartoonQueries::Delete(const Cartoon& cartoon) { CartoonMethods::Delete(cartoon, *_conn); }

std::optional<std::pair<Cartoon, CartoonScene>> CartoonQueries::MakeStandAloneScene(int backgroundId) {
  return CartoonTool::MakeStandAloneScene(*_conn, backgroundId);
}

// Unlike RunInTransaction, nothing here ends the change by itself: each way out of the caller,
// exceptions included, needs Commit or Rollback.
void CartoonQueries::Begin() { _conn->BeginTransaction(); }
void CartoonQueries::Commit() { _conn->Commit(); }
void CartoonQueries::Rollback() { _conn->Rollback(); }

}  // namespace Cartoons
