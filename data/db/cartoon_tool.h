#pragma once
// Making new cartoon, scene and script rows with their start values and
// fresh file names, clearing a take, and the library's clean-up of cartoons
// that were never recorded.
#include <optional>
#include <string>
#include <utility>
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

  // A take is whole once the scene row names its voice and that WAV is
  // complete on disk: naming the voice is a take's last write.
  static bool HoldsWholeTake(const CartoonScene& scene);
  // What an interrupted take left on a scene whose row names no voice yet (a
  // video row, event-file paths) is cleared as ClearRecording does. A scene
  // that names its voice holds a take that was whole: it is left alone even
  // when that voice is missing or damaged now (one line in the log names
  // it), as is a scene that only keeps its cast and thumbnails. True when it
  // swept.
  static bool SweepInterruptedTake(SQLite::SQLiteConnection& connection, CartoonScene& scene);
  // SweepInterruptedTake for every scene, then the files in the folders of
  // takes that no row names (written before their row, or half written).
  // Returns how many files and scenes were swept. For start-up, before any
  // take runs.
  static int SweepInterruptedTakes(SQLite::SQLiteConnection& connection);
  // The folders under the data folder that hold the files of takes.
  static const std::vector<std::string>& TakeFolders();

  // A screen opened on its own works on a new cartoon of the first genre
  // and its scene of the genre's first scene type at index 0, both
  // inserted; with `backgroundId` the scene has that setting. None (logged)
  // when there is no genre.
  static std::optional<std::pair<Cartoon, CartoonScene>> MakeStandAloneScene(SQLite::SQLiteConnection& connection,
                                                                             int backgroundId = 0);

  // Inserts the row; logs "unable to insert:" and the row type when the
  // insert does not report exactly one row.
  template <typename T>
  static void LoggedInsert(SQLite::SQLiteConnection& connection, T& row) {
    if (connection.Insert(row) != 1) engine::Log::Error("unable to insert:Cartoons." + T::Mapping().Name());
  }
};

}  // namespace Cartoons
