#pragma once
// Making new cartoon, scene and script rows with their start values and
// fresh file names, clearing a take, and the library's clean-up of cartoons
// that were never recorded.
#include <string>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/log.h"

namespace Cartoons {

class CartoonTool {
 public:
  // New rows, not yet inserted.
  static Cartoon MakeNewCartoon(const Genre& genre);
  static CartoonScene MakeNewScene(int cartoonId, const SceneType& sceneType, int index);
  static CharacterScript MakeNewCharacterScript(int characterId, int sceneId);
  static std::string MakeBackgroundBinRelPath();
  static std::string MakeCameraBinRelPath();

  // Removes the scene's take (script, thumbnail and video rows, the three
  // path columns) as one change and saves the scene; the files go once it
  // has committed. On failure nothing changes, the scene object included.
  static void ClearRecording(SQLite::SQLiteConnection& connection, CartoonScene& scene);
  // Deletes the cartoons without a recorded scene and returns the others,
  // newest first (equal creation times: the higher id first).
  static std::vector<Cartoon> GetRecordedCartoonsAndCleanup(SQLite::SQLiteConnection& connection);

  // Inserts the row; logs "unable to insert:" and the row type when the
  // insert does not report exactly one row.
  template <typename T>
  static void LoggedInsert(SQLite::SQLiteConnection& connection, T& row) {
    if (connection.Insert(row) != 1) engine::Log::Error("unable to insert:Cartoons." + T::Mapping().Name());
  }
};

}  // namespace Cartoons
