#pragma once
// DB: the app database "database.db" in the data folder and its schema.
// Connection() opens it at the first call (creating or upgrading the 20
// tables, recording the installation, seeding the default music theme) and
// returns that one connection for the rest of the run. Main thread only.
// An open that fails before set-up (a database of a newer version, a cache
// folder SQLite cannot use) keeps no connection and leaves no new file.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sqlite/connection.h"

namespace Cartoons {

class DB {
 public:
  static constexpr int Version = 1;

  static SQLite::SQLiteConnection& Connection();
  // The data folder joined with "database.db".
  static std::string DBPath();

  // Creates or upgrades the schema on any connection (the app database, or a
  // shared item's own database): the tables in their fixed order, the
  // indexes, "pragma user_version = 1;" when the version differs, in one
  // transaction. A database of a newer version is refused first
  // (CheckVersion).
  static void SetupDatabase(SQLite::SQLiteConnection& connection);
  // Throws InvalidOperationException, changing nothing, when the database's
  // user version is newer than Version.
  static void CheckVersion(SQLite::SQLiteConnection& connection);
  // Whether Connection() has opened the app database in this run.
  static bool IsOpen() { return _conn != nullptr; }
  // Inserts the Installation row of Version unless there is one.
  static void AddInstallation(SQLite::SQLiteConnection& connection);
  // Inserts the default music themes that are missing.
  static void AddMusic(SQLite::SQLiteConnection& connection);
  // Deletes every cartoon of the app database with its scenes and files.
  static void DeleteUserContent();

  // Test seeding, which nothing in the app calls (data/share builds it):
  // each sub-folder of "TestCartoons" in the read-only assets folder is
  // read as a cartoon folder unless a cartoon of its GUID exists; each
  // sub-folder of "TestCustomCharacters" holds a test character
  // ("info.yaml" and its pictures), read with LoadCustomCharacter.
  static void AddTestCartoons(SQLite::SQLiteConnection& connection);
  static void AddTestCharacters(SQLite::SQLiteConnection& connection);
  static void LoadCustomCharacter(SQLite::SQLiteConnection& connection, const std::string& folder);
  // Copies a test character's picture from its folder (Path) into
  // "Characters" in the data folder.
  class CustomCharacterAssetTransform;

  // Closes the app connection, so that the next Connection() opens the
  // database afresh (tests, which point the data folder elsewhere).
  static void CloseForTesting();

 private:
  static std::unique_ptr<SQLite::SQLiteConnection> _conn;
};

}  // namespace Cartoons
