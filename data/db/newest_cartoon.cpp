/*
 * Builds one query that yields at most one id, then loads that row through the typed Find, so the
 * columns are listed in the Cartoon mapping alone and not here.
 */
#include "data/db/newest_cartoon.h"

#include "data/db/db.h"

namespace Cartoons {

std::optional<Cartoon> NewestCartoon(bool recordedOnly) {
  auto& c = DB::Connection();
  const char* recorded =
      " where \"Id\" in (select \"CartoonId\" from \"CartoonScene\" where \"AudioRecordingPath\" is not null)";
  const std::string sql = std::string("select \"Id\" from \"Cartoon\"") + (recordedOnly ? recorded : "") +
                          " order by \"CreationDate\" desc, \"Id\" desc limit 1";
  for (const auto& row : c.Query(sql)) {
    if (const auto* id = std::get_if<std::int64_t>(&row[0])) return c.Find<Cartoon>(static_cast<int>(*id));
  }
  return std::nullopt;
}

}  // namespace Cartoons
