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
  // Stored before set-up: a failed set-up is not run again by later calls.
  _conn = std::make_unique<SQLiteConnection>(path);
  _conn->Execute("PRAGMA temp_store_directory = " + SQLite::QuoteLiteral(FileUtils::TemporaryCachePath()) + ";");
  // Reads go through a memory map rather than copies into the page cache;
  // listing the library scans the scene table once per cartoon.
  _conn->Execute("PRAGMA mmap_size = 67108864;");
  SetupDatabase(*_conn);
  AddMusic(*_conn);
  return *_conn;
}

void DB::CloseForTesting() { _conn.reset(); }

void DB::SetupDatabase(SQLiteConnection& c) {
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
  c.Execute("pragma user_version = 1;");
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
