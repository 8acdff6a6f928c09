#pragma once
// ConnectionView: what the query objects (CartoonQueries, CharacterQueries,
// BackgroundQueries, AppStateQueries) are made of: a view of one
// connection, which they do not own. A connection converts to any of them,
// so that code holding one (the data layer, tests) hands it on as it is.
namespace SQLite {
class SQLiteConnection;
}

namespace Cartoons {

class ConnectionView {
 public:
  ConnectionView(SQLite::SQLiteConnection& connection) : _conn(&connection) {}  // NOLINT: converts on purpose

 protected:
  SQLite::SQLiteConnection* _conn;
};

}  // namespace Cartoons
