/*
 * Looks up setting rows and removes them with their drawn edits, all through the app's shared
 * connection. A deletion first asks whether a scene refers to the setting, which decides between
 * hiding the row and removing it.
 */
#include "data/db/background_methods.h"

#include "data/db/data_files.h"
#include "data/db/db.h"

namespace Cartoons {

std::optional<Background> BackgroundMethods::BackgroundWithBundleName(const std::string& name) {
  return DB::Connection().Table<Background>().Where(&Background::BundleName, name).FirstOrDefault();
}

std::optional<Background> BackgroundMethods::DefaultBackground(const std::optional<std::string>& bundleName) {
  auto& c = DB::Connection();
  // A name that no row holds is no failure: the search goes on to the first visible setting. A row
  // found by name is returned even when it is hidden.
  if (bundleName) {
    if (auto row = c.Table<Background>().Where(&Background::BundleName, *bundleName).FirstOrDefault()) return row;
  }
  return c.Table<Background>().Where(&Background::IsHidden, false).FirstOrDefault();
}

std::optional<std::string> BackgroundMethods::AbsoluteThumbnailPath(const Background& bg) {
  const auto path = DataFilePath(bg.ThumbnailName);
  return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

bool BackgroundMethods::IsCustom(const Background& bg) {
  return DB::Connection().Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, bg.Id).Count() > 0;
}

bool BackgroundMethods::IsUsedInAnyScene(const Background& bg) {
  return DB::Connection().Table<CartoonScene>().Where(&CartoonScene::BackgroundId, bg.Id).Count() > 0;
}

std::vector<BackgroundEdit> BackgroundMethods::GetBackgroundEdits(const Background& bg) {
  return DB::Connection().Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, bg.Id).ToList();
}

void BackgroundMethods::Delete(Background& bg) {
  auto& c = DB::Connection();
  if (IsUsedInAnyScene(bg)) {
    bg.IsHidden = true;
    c.Update(bg);
    return;
  }
  c.RunInTransaction([&] {
    // The edits are read into a list before the first is deleted, and each deletion's own
    // transaction runs inside this one.
    for (const auto& edit : GetBackgroundEdits(bg)) BackgroundEditMethods::Delete(edit);
    c.Delete(bg);
    // A stock setting's thumbnail is a bundle, not a file: nothing lies there.
    DeleteRowFileWhenUnused(c, bg.ThumbnailName);
  });
}

void BackgroundEditMethods::Delete(const BackgroundEdit& edit) {
  auto& c = DB::Connection();
  c.RunInTransaction([&] {
    c.Delete(edit);
    // The row goes first, so it no longer counts as one that names the picture.
    DeleteRowFileWhenUnused(c, edit.ReplacementImagePath);
  });
}

}  // namespace Cartoons
