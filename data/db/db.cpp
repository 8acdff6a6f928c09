#include "data/db/db.h"

#include "data/db/cartoon_methods.h"
#include "data/db/rows.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

using SQLite::SQLiteConnection;
using Vorlo::Core::FileUtils::FileUtils;

std::unique_ptr<SQLiteConnection> DB::_conn;

std::string DB::DBPath() { return (std::filesystem::path(FileUtils::PersistentDataPath()) / "database.db").string(); }

SQLiteConnection& DB::Connection() {
  if (_conn) return *_conn;
  const std::filesystem::path path = DBPath();
  std::filesystem::create_directories(path.parent_path());
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  std::unique_ptr<SQLiteConnection> conn;
  try {
    conn = std::make_unique<SQLiteConnection>(path);
    // A database of a newer app is neither used nor changed.
    CheckVersion(*conn);
    try {
      conn->Execute("PRAGMA temp_store_directory = " + SQLite::QuoteLiteral(FileUtils::TemporaryCachePath()) + ";");
    } catch (const SQLite::SQLiteException& e) {
      throw SQLite::SQLiteException(e.Code(), "the cache folder " + FileUtils::TemporaryCachePath() +
                                                  " cannot hold the database's temporary files: " + e.what());
    }
    // Reads go through a memory map rather than copies into the page cache;
    // listing the library scans the scene table once per cartoon.
    conn->Execute("PRAGMA mmap_size = 67108864;");
  } catch (...) {
    // A failed open leaves no new file behind.
    conn.reset();
    if (!existed) {
      std::filesystem::remove(path, ec);
      std::filesystem::remove(path.string() + "-journal", ec);
    }
    throw;
  }
  // Stored before set-up: a failed set-up is not run again by later calls.
  _conn = std::move(conn);
  // One transaction, so that a new database is written to the disk once.
  _conn->RunInTransaction([] {
    SetupDatabase(*_conn);
    AddMusic(*_conn);
  });
  return *_conn;
}

void DB::CheckVersion(SQLiteConnection& c) {
  const std::int64_t version = c.ExecuteScalarInt("pragma user_version;").value_or(0);
  if (version > Version) {
    throw engine::InvalidOperationException(
        "the database " + c.DatabasePath().string() + " comes from a newer version of Skitmaster (database version " +
        std::to_string(version) + ", this one reads up to " + std::to_string(Version) + "); it is left unchanged");
  }
}

void DB::CloseForTesting() { _conn.reset(); }

void DB::SetupDatabase(SQLiteConnection& c) {
  // All of it or none of it, and a new database is written to the disk
  // once rather than once per table.
  c.RunInTransaction([&c] {
    CheckVersion(c);
    c.CreateTable<Installation>();
    AddInstallation(c);
    c.CreateTable<Cartoon>();
    c.CreateTable<CartoonScene>();
    c.CreateTable<CharacterScript>();
    c.CreateTable<Thumbnail>();
    c.CreateTable<Video>();
    c.CreateTable<Background>();
    c.CreateTable<Character>();
    c.CreateTable<BackgroundEdit>();
    c.CreateTable<CharacterCustomColor>();
    c.CreateTable<CharacterMixAndMatch>();
    c.CreateTable<CharacterTextureReplace>();
    c.CreateTable<DrawnCharacter>();
    c.CreateTable<Genre>();
    c.CreateTable<SceneType>();
    c.CreateTable<CharacterPlaysetMembership>();
    c.CreateTable<CartoonAnalytics>();
    c.CreateTable<AppMomentos>();
    c.CreateTable<MusicTheme>();
    c.CreateTable<Playset>();
    c.Execute("create index if not exists BackgroundEdit_BackgroundId on BackgroundEdit (BackgroundId);");
    c.Execute(
        "create index if not exists CharacterTextureReplace_CharacterId on CharacterTextureReplace (CharacterId);");
    c.Execute("create index if not exists CharacterCustomColor_CharacterId on CharacterCustomColor (CharacterId);");
    c.Execute("create index if not exists CharacterMixAndMatch_CharacterId on CharacterMixAndMatch (CharacterId);");
    // Written only when it differs, so that opening a current database writes
    // nothing (a full disk or a read-only medium still opens it).
    if (c.ExecuteScalarInt("pragma user_version;").value_or(0) != Version) c.Execute("pragma user_version = 1;");
  });
}

void DB::AddInstallation(SQLiteConnection& c) {
  if (c.Table<Installation>().Where(&Installation::Version, Version).FirstOrDefault()) return;
  Installation row;
  row.Version = Version;
  row.Date = SQLite::UtcNow();
  c.Insert(row);
}

void DB::AddMusic(SQLiteConnection& c) {
  for (auto theme : DefaultMusic::GetThemes()) {
    if (c.Table<MusicTheme>().Where(&MusicTheme::BundleName, theme.BundleName).FirstOrDefault()) continue;
    c.RunInTransaction([&] { c.Insert(theme); });
  }
}

void DB::DeleteUserContent() {
  auto& c = Connection();
  for (const auto& cartoon : c.Table<Cartoon>().ToList()) CartoonMethods::Delete(cartoon, c);
}

}  // namespace Cartoons
