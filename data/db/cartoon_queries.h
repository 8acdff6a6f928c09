#pragma once
// CartoonQueries: the cartoon and scene rows and the rows of their takes,
// read and written on one connection. Lists are in ascending id; a single
// match is the one of the smallest id.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/db/connection_view.h"
#include "data/db/rows.h"

namespace engine::render {
class Camera;
}

namespace Cartoons {

class CartoonQueries : public ConnectionView {
 public:
  using ConnectionView::ConnectionView;

  std::vector<Cartoon> All() const;
  std::optional<Cartoon> First() const;
  std::optional<Cartoon> Find(int id) const;
  std::optional<CartoonScene> FindScene(int id) const;

  // Inserts the row, logging a failed insert (CartoonTool::LoggedInsert);
  // it gets its id.
  void Add(Cartoon& row);
  void Add(CartoonScene& row);
  void Add(CharacterScript& row);
  void Save(const Cartoon& row);
  void Save(const CartoonScene& row);
  // Inserts the scenes (logged as Add does) as one change: all or none.
  void AddScenes(std::vector<CartoonScene>& scenes);
  // A scene left without a take keeps what its stage shows: its thumbnails
  // as `camera` sees it (AddSceneThumbnails) unless it has some, then a
  // character script of each of `cast` unless it has some.
  void KeepStage(const CartoonScene& scene, engine::render::Camera* camera, int height, float aspect,
                 const std::vector<int>& cast);
  // The video file of a take.
  void AddVideo(int sceneId, const std::string& relPath);
  // The scene's two thumbnails as `camera` sees it now
  // (ThumbnailMethods::SaveSceneThumbnails).
  void AddSceneThumbnails(engine::render::Camera* camera, int sceneId, int height, float aspect);

  // Whether any row of the database names the data file (IsFileNamedByAnyRow).
  bool NamesFile(const std::string& relPath) const;

  // See CartoonTool and CartoonMethods for these.
  void ClearRecording(CartoonScene& scene);
  bool SweepInterruptedTake(CartoonScene& scene);
  int SweepInterruptedTakes();
  std::vector<Cartoon> RecordedCartoonsAndCleanup();
  void Delete(const Cartoon& cartoon);
  std::optional<std::pair<Cartoon, CartoonScene>> MakeStandAloneScene(int backgroundId = 0);

  // A take's rows go in one change that stays open while its files are set
  // up: Begin, then Commit, or Rollback to undo it.
  void Begin();
  void Commit();
  void Rollback();
};

}  // namespace Cartoons
