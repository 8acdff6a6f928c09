/*
 * Answers look-ups of settings with a new query at each call on the view's own connection, and
 * passes writes straight on to it; a drawing goes through the drawn-settings code, which gives
 * back the new row's id.
 */
#include "data/db/background_queries.h"

#include "data/db/drawn_settings.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

std::vector<Background> BackgroundQueries::All() const { return _conn->Table<Background>().ToList(); }

std::optional<Background> BackgroundQueries::Find(int id) const { return _conn->Find<Background>(id); }

std::optional<Background> BackgroundQueries::WithBundleName(const std::string& bundleName) const {
  return _conn->Table<Background>().Where(&Background::BundleName, bundleName).FirstOrDefault();
}

std::vector<Background> BackgroundQueries::AllWithBundleName(const std::string& bundleName) const {
  return _conn->Table<Background>().Where(&Background::BundleName, bundleName).ToList();
}

std::optional<Background> BackgroundQueries::FirstVisible() const {
  // Empty when every setting is hidden or none is stored, so callers must allow for no result.
  return _conn->Table<Background>().Where(&Background::IsHidden, false).FirstOrDefault();
}

void BackgroundQueries::Save(const Background& row) { _conn->Update(row); }

int BackgroundQueries::AddDrawnSetting(const engine::render::Texture2D& drawing) {
  return DrawnSettings::SaveNewBackground(*_conn, drawing);
}

}  // namespace Cartoons
