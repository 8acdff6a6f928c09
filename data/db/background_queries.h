#pragma once
// BackgroundQueries: the setting rows, read and written on one connection.
// Lists are in ascending id; a single match is the one of the smallest id.
#include <optional>
#include <string>
#include <vector>

#include "data/db/connection_view.h"
#include "data/db/rows.h"

namespace engine::render {
class Texture2D;
}

namespace Cartoons {

class BackgroundQueries : public ConnectionView {
 public:
  using ConnectionView::ConnectionView;

  std::vector<Background> All() const;
  std::optional<Background> Find(int id) const;
  // Exact, case-sensitive.
  std::optional<Background> WithBundleName(const std::string& bundleName) const;
  std::vector<Background> AllWithBundleName(const std::string& bundleName) const;
  // The first setting that is not hidden.
  std::optional<Background> FirstVisible() const;
  void Save(const Background& row);
  // Saves a drawing as a new drawn setting (DrawnSettings::SaveNewBackground);
  // its id.
  int AddDrawnSetting(const engine::render::Texture2D& drawing);
};

}  // namespace Cartoons
