#pragma once
// Setting rows and the files they name: look-ups, whether a setting was
// drawn, the scenes that use it, its thumbnail's path, and its deletion:
// soft while a scene still uses it, and files removed only once the rows'
// change has committed and no other row names them.
//
// What puts a setting on the stage from its rows builds on these in the
// stage (stage/loading/background_methods.h).
#include <optional>
#include <string>
#include <vector>

#include "data/db/rows.h"

namespace Cartoons {

class BackgroundMethods {
 public:
  static std::optional<Background> BackgroundWithBundleName(const std::string& name);
  // The setting the stage falls back on when it has none: the one of
  // `bundleName` when a row holds it, else the first visible setting.
  static std::optional<Background> DefaultBackground(const std::optional<std::string>& bundleName);
  // The data folder joined with ThumbnailName; nothing for a path the path
  // check refuses.
  static std::optional<std::string> AbsoluteThumbnailPath(const Background& bg);
  static bool IsCustom(const Background& bg);
  static bool IsUsedInAnyScene(const Background& bg);
  static std::vector<BackgroundEdit> GetBackgroundEdits(const Background& bg);
  // Hides a setting that a scene uses; otherwise removes it with its edit
  // rows, as one change, and then the pictures that no row names any more.
  static void Delete(Background& bg);
};

class BackgroundEditMethods {
 public:
  // Removes the row; its picture goes after the commit unless another row
  // names it.
  static void Delete(const BackgroundEdit& edit);
};

}  // namespace Cartoons
