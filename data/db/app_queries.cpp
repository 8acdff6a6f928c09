/*
 * Asks for the connection once and builds all four views on it.
 */
#include "data/db/app_queries.h"

#include "data/db/db.h"

namespace Cartoons {

AppQueries AppDatabase() {
  SQLite::SQLiteConnection& connection = DB::Connection();
  return AppQueries{connection, connection, connection, connection};
}

}  // namespace Cartoons
