/*
 * Reads and updates the app-wide row and counts titled cartoons, where a stored analytics row is
 * the mark that a cartoon was counted before.
 */
#include "data/db/app_state_queries.h"

#include "platform/sqlite/connection.h"

namespace Cartoons {

AppMomentos AppStateQueries::Momentos() { return AppMomentos::GetMomentos(*_conn); }

std::optional<AppMomentos> AppStateQueries::StoredMomentos() { return _conn->Table<AppMomentos>().FirstOrDefault(); }

void AppStateQueries::Save(const AppMomentos& momentos) { _conn->Update(momentos); }

bool AppStateQueries::SaveTitled(const Cartoon& cartoon) {
  bool counted = false;
  _conn->RunInTransaction([&] {
    Cartoon row = cartoon;
    _conn->Update(row);
    // Leaves only the lambda: the update above still commits, `counted` stays false, and titling
    // the cartoon again can't count it twice.
    if (CartoonAnalytics::GetAnalytics(*_conn, cartoon)) return;
    CartoonAnalytics mark;
    mark.Cartoon = cartoon.Id;
    mark.DidTitle = true;
    _conn->Insert(mark);
    AppMomentos momentos = AppMomentos::GetMomentos(*_conn);
    momentos.NumberCreationsMade += 1;
    _conn->Update(momentos);
    counted = true;
  });
  return counted;
}

}  // namespace Cartoons
