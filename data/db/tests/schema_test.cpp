/*
 * Opens databases in temporary folders and checks what that leaves behind: tables, indexes,
 * version mark, first rows, the bytes of the file, and the errors for files that are refused. DB
 * keeps one connection for the whole process, so each test sets up its own TempDataFolder before
 * the first DB::Connection, and a test that needs a second start calls DB::CloseForTesting in
 * between. Tests that prepare or inspect a separate file use a plain SQLiteConnection. The last
 * test stores rows through the row classes and reads them back by Id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sqlite3.h>

#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "engine/testing/engine_fixture.h"

namespace Cartoons {
namespace {

using SQLite::Value;
using testing::TempDataFolder;

// A null or a number gives an empty string where std::get would throw, so an unexpected value
// shows up as a failed comparison.
std::string Text(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }

// The stored create statement of each table, in creation order.
const std::vector<std::pair<std::string, std::string>> kTables = {
    {"Installation", "\"Version\" integer, \"Date\" datetime"},
    {"Cartoon",
     "\"Title\" varchar(128), \"Director\" varchar(128), \"TotNestUUID\" varchar(36), \"Guid\" varchar(36), "
     "\"CreationDate\" datetime, \"ModificationDate\" datetime, \"Version\" integer, \"GenreId\" integer"},
    {"CartoonScene",
     "\"CreationDate\" datetime, \"ModificationDate\" datetime, \"AudioRecordingPath\" varchar(64), \"CartoonId\" "
     "integer, \"Type\" integer, \"Index\" integer, \"BackgroundId\" integer, \"BackgroundScriptPath\" varchar(128), "
     "\"CameraScriptPath\" varchar(128), \"MusicThemeId\" integer, \"MusicMoodIndex\" integer, \"MusicVolume\" "
     "float, \"Intensity\" float"},
    {"CharacterScript", "\"SceneId\" integer, \"CharacterId\" integer, \"ScriptPath\" varchar(128)"},
    {"Thumbnail", "\"SceneId\" integer, \"MipLevel\" integer, \"Path\" varchar(64)"},
    {"Video", "\"SceneId\" integer, \"Path\" varchar(140)"},
    {"Background",
     "\"BundleName\" varchar(64), \"ThumbnailName\" varchar(64), \"HumanReadableName_en\" varchar(128), "
     "\"PlaysetName\" varchar(128), \"IsHidden\" integer, \"UISortKey\" float, \"RemoteIdent\" varchar(128)"},
    {"Character",
     "\"BundleName\" varchar(64), \"ThumbnailName\" varchar(64), \"MedallionName\" varchar(64), "
     "\"HumanReadableName_en\" varchar(128), \"RemoteIdent\" varchar(128), \"IsCustom\" integer, \"IsHidden\" "
     "integer, \"UISortKey\" float, \"AddedTime\" datetime"},
    {"BackgroundEdit", "\"BackgroundId\" integer, \"ReplacementImagePath\" varchar(64)"},
    {"CharacterCustomColor",
     "\"CharacterId\" integer, \"RegionName\" varchar(64), \"Red\" integer, \"Green\" integer, \"Blue\" integer"},
    {"CharacterMixAndMatch", "\"CharacterId\" integer, \"PieceName\" varchar(64), \"SrcCharacter\" varchar(64)"},
    {"CharacterTextureReplace",
     "\"CharacterId\" integer, \"PieceName\" varchar(64), \"ReplacementImagePath\" varchar(64)"},
    {"DrawnCharacter", "\"CharacterId\" integer, \"ImagePath\" varchar(64), \"ExtrudeAmount\" float"},
    {"Genre",
     "\"BundleName\" varchar(128), \"HumanReadableTitle_en\" varchar(128), \"BackgroundLightHexColor\" "
     "varchar(16), \"BackgroundDarkHexColor\" varchar(16), \"ButtonLightHexColor\" varchar(16), "
     "\"ButtonDarkHexColor\" varchar(16), \"SceneCardLightHexColor\" varchar(16), \"UISortKey\" float"},
    {"SceneType",
     "\"HumanReadableTitle_en\" varchar(128), \"Genre\" integer, \"StartIntensity\" float, \"StartIndex\" "
     "integer, \"StoryArcCurveHexColor\" varchar(16)"},
    {"CharacterPlaysetMembership", "\"CharacterId\" integer, \"PlaySetId\" integer"},
    {"CartoonAnalytics", "\"Cartoon\" integer, \"DidTitle\" integer"},
    {"AppMomentos",
     "\"LaunchCount\" integer, \"DidAskCrashReportUploadPermissions\" integer, \"HasCrashReportUploadPermissions\" "
     "integer, \"EasyModeEnabled\" integer, \"CharacterDragScheme\" integer, \"HalfResBufferEnabled\" integer, "
     "\"SessionStartTime\" datetime, \"InitialLaunchTime\" datetime, \"NumberCreationsMade\" integer"},
    {"MusicTheme", "\"BundleName\" varchar(128)"},
    {"Playset", "\"HumanReadableName_en\" varchar(128), \"UISortKey\" float"},
};

TEST(DatabaseSchema, FirstStartCreatesTheWholeSchema) {
  TempDataFolder folder;
  // Taken before the first connection, because opening it writes the Installation row whose date
  // is checked against this.
  const auto before = SQLite::UtcNow();
  auto& c = DB::Connection();
  EXPECT_TRUE(std::filesystem::exists(folder.data() / "database.db"));

  // SQLite makes sqlite_sequence itself for autoincrement tables, so it is left out. The rowid
  // order is the order of creation, which lets row i be compared with kTables[i].
  const auto tables = c.Query("select name, sql from sqlite_master where type = 'table' and name <> "
                              "'sqlite_sequence' order by rowid");
  // Must stop the test on a mismatch, since the loop indexes kTables by the number of tables
  // found.
  ASSERT_EQ(tables.size(), kTables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(Text(tables[i][0]), kTables[i].first);
    // SQLite keeps the statement's text, so a changed type, space or column order fails here. For
    // Installation the whole text is: CREATE TABLE "Installation" ("Id" integer primary key
    // autoincrement not null, "Version" integer, "Date" datetime).
    EXPECT_EQ(Text(tables[i][1]), "CREATE TABLE \"" + kTables[i].first +
                                      "\" (\"Id\" integer primary key autoincrement not null, " + kTables[i].second +
                                      ")");
  }
  // An integer primary key is the rowid itself and gets no index of its own, so only the four
  // explicitly created indexes appear.
  const auto indexes = c.Query("select sql from sqlite_master where type = 'index' order by rowid");
  std::vector<std::string> got;
  for (auto& r : indexes) got.push_back(Text(r[0]));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "CREATE INDEX BackgroundEdit_BackgroundId on BackgroundEdit (BackgroundId)",
                     "CREATE INDEX CharacterTextureReplace_CharacterId on CharacterTextureReplace (CharacterId)",
                     "CREATE INDEX CharacterCustomColor_CharacterId on CharacterCustomColor (CharacterId)",
                     "CREATE INDEX CharacterMixAndMatch_CharacterId on CharacterMixAndMatch (CharacterId)"}));
  EXPECT_EQ(c.ExecuteScalarInt("pragma user_version"), 1);

  const auto installs = c.Table<Installation>().ToList();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].Version, 1);
  // The bound is rounded down to whole seconds so that a date stored without its fraction passes:
  // for a start at 10:00:00.7, a stored 10:00:00 is accepted.
  EXPECT_GE(installs[0].Date, std::chrono::floor<std::chrono::seconds>(before));
  const auto music = c.Table<MusicTheme>().ToList();
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].Id, 1);
  EXPECT_EQ(music[0].BundleName, "Music/Music");
  for (const auto& [name, decl] : kTables) {
    // These two are the tables that a first start fills, each with the one row checked above; the
    // others must be empty.
    if (name == "Installation" || name == "MusicTheme") continue;
    EXPECT_EQ(c.ExecuteScalarInt("select count(*) from " + SQLite::QuoteName(name)), 0) << name;
  }
  // The same connection for the rest of the run.
  EXPECT_EQ(&DB::Connection(), &c);
}

TEST(DatabaseSchema, SecondStartAddsNoRows) {
  TempDataFolder folder;
  DB::Connection();
  // Without the close, the next call would return the connection that is already open and set
  // nothing up again.
  DB::CloseForTesting();
  auto& c = DB::Connection();
  EXPECT_EQ(c.Table<Installation>().Count(), 1);
  EXPECT_EQ(c.Table<MusicTheme>().Count(), 1);
}

TEST(DatabaseSchema, OlderDatabaseGainsTheAddedColumns) {
  TempDataFolder folder;
  {
    // Builds the older file by hand where DB will look for it. The block ends the connection
    // before DB opens the same file. The table lacks RemoteIdent and AddedTime and has a column,
    // Retired, that the row class does not know.
    SQLite::SQLiteConnection old(folder.data() / "database.db");
    old.Execute(
        "create table \"Character\" (\"Id\" integer primary key autoincrement not null, \"BundleName\" "
        "varchar(64), \"ThumbnailName\" varchar(64), \"MedallionName\" varchar(64), \"HumanReadableName_en\" "
        "varchar(128), \"IsCustom\" integer, \"IsHidden\" integer, \"UISortKey\" float, \"Retired\" integer)");
    old.Execute("insert into \"Character\" (\"BundleName\", \"IsCustom\", \"UISortKey\", \"Retired\") values "
                "('characters/bob', 1, 2.5, 7)");
  }
  auto& c = DB::Connection();
  std::vector<std::string> names;
  for (const auto& col : c.GetTableInfo("Character")) names.push_back(col.name);
  // Added columns go to the end of the table, and Retired stays. The file's order now differs from
  // the class's: the sixth column is IsCustom here but RemoteIdent in a new database. Values must
  // therefore be matched to fields by column name.
  EXPECT_EQ(names, (std::vector<std::string>{"Id", "BundleName", "ThumbnailName", "MedallionName",
                                             "HumanReadableName_en", "IsCustom", "IsHidden", "UISortKey", "Retired",
                                             "RemoteIdent", "AddedTime"}));
  const auto bob = c.Find<Character>(1);
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->BundleName, "characters/bob");
  EXPECT_TRUE(bob->IsCustom);
  EXPECT_EQ(bob->UISortKey, 2.5f);
  // The row from before the change holds null in both added columns, which reads back as an empty
  // optional and, for the date, as ZeroDate.
  EXPECT_FALSE(bob->RemoteIdent.has_value());
  EXPECT_EQ(bob->AddedTime, SQLite::ZeroDate);

  Character fresh;
  fresh.BundleName = "characters/ann";
  c.Insert(fresh);
  // The old row keeps its 7, and the insert through the row class leaves the unknown column null.
  const auto retired = c.Query("select \"Retired\" from \"Character\" order by \"Id\"");
  EXPECT_EQ(std::get<std::int64_t>(retired[0][0]), 7);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(retired[1][0]));
}

TEST(DatabaseSchema, FileThatIsNotADatabaseGivesAClearError) {
  TempDataFolder folder;
  // One page's worth of bytes without the header that every SQLite file begins with.
  folder.Write("database.db", std::string(4096, 'Z'));
  try {
    DB::Connection();
    FAIL() << "opened a damaged database";
  } catch (const SQLite::SQLiteException& e) {
    // The message must name the file as well as give SQLite's own reason.
    EXPECT_NE(std::string(e.what()).find("database.db: file is not a database"), std::string::npos) << e.what();
  }
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What opening leaves in the data folder: a current database is not written
// at all (so a full disk or a read-only medium still opens it), a newer one
// is refused unchanged, and an open that fails leaves no new file.
TEST(DatabaseSchema, OpeningChangesOnlyWhatItMust) {
  // Leaves a file at the present version with no connection open, so the open under test is a real
  // second start.
  auto current = [](TempDataFolder&) {
    DB::Connection();
    DB::CloseForTesting();
  };
  // Written through a separate connection, so DB takes no part in it; the version is far above
  // DB::Version.
  auto newer = [](TempDataFolder& f) {
    SQLite::SQLiteConnection c(f.data() / "database.db");
    c.Execute("create table \"Future\" (\"Id\" integer primary key)");
    c.Execute("pragma user_version = 99;");
  };
  auto noCache = [](TempDataFolder& f) { std::filesystem::remove_all(f.cache()); };
  struct Case {
    const char* name;
    std::function<void(TempDataFolder&)> prepare;
    const char* error;  // null: it opens
    bool fileAfter;
  } cases[] = {
      {"current database", current, nullptr, true},
      {"database of a newer version", newer, "comes from a newer version of Skitmaster (database version 99", true},
      {"cache folder gone, no database yet", noCache, "cannot hold the database's temporary files", false},
      {"cache folder gone, a database", [&](TempDataFolder& f) {
         // The database has to be made first, because without the cache folder the open is
         // refused.
         current(f);
         noCache(f);
       },
       "cannot hold the database's temporary files", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataFolder folder;
    const auto path = folder.data() / "database.db";
    c.prepare(folder);
    // The state is recorded after prepare, so a difference found later comes from the open under
    // test and not from the setup.
    const bool existed = std::filesystem::exists(path);
    const std::string before = existed ? FileBytes(path) : "";
    if (c.error) {
      try {
        DB::Connection();
        ADD_FAILURE() << "opened";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      EXPECT_FALSE(DB::IsOpen()) << "a refused database is not kept open";
    } else {
      EXPECT_EQ(DB::Connection().ExecuteScalarInt("pragma user_version"), DB::Version);
      // Closed before the file is read again, so that the comparison also covers anything written
      // on closing.
      DB::CloseForTesting();
    }
    ASSERT_EQ(std::filesystem::exists(path), c.fileAfter);
    if (existed) {
      // Not EXPECT_EQ, which would print both files' binary contents on failure.
      EXPECT_TRUE(FileBytes(path) == before) << "the database file changed";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "database.db-journal"));
  }
}

TEST(DatabaseSchema, CacheFolderWithAQuoteStillOpens) {
  // A single quote ends an SQL text literal unless it is doubled, so a cache path put into a
  // statement as it stands would break the open.
  TempDataFolder folder("it's the cache");
  auto& c = DB::Connection();
  EXPECT_EQ(c.Table<MusicTheme>().Count(), 1);
}

TEST(DatabaseSchema, ItemDatabaseGetsSchemaWithoutMusic) {
  TempDataFolder folder;
  SQLite::SQLiteConnection item(folder.root() / "item.db");
  // Called on a connection of the test's own, not through DB::Connection. The tables, the version
  // mark and the Installation row come from here; the MusicTheme row is added only when the app's
  // own database is opened.
  DB::SetupDatabase(item);
  EXPECT_EQ(item.Table<Installation>().Count(), 1);
  EXPECT_EQ(item.Table<MusicTheme>().Count(), 0);
  EXPECT_EQ(item.ExecuteScalarInt("pragma user_version"), 1);
  EXPECT_TRUE(item.TableExists("Playset"));
}

// A new database is written to the disk once, not once per table: each
// commit is a wait for the disk, and a first start makes some thirty.
TEST(DatabaseSchema, NewDatabaseIsSetUpInOneCommit) {
  TempDataFolder folder;
  SQLite::SQLiteConnection item(folder.root() / "item.db");
  int commits = 0;
  // SQLite calls the hook at each commit. The result must be 0, since any other value turns the
  // commit into a rollback. The lambda captures nothing, as a C function pointer requires, so the
  // counter travels through the void pointer.
  sqlite3_commit_hook(
      item.Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
  DB::SetupDatabase(item);
  EXPECT_EQ(commits, 1);
  // The hook points at commits, which is destroyed before item, so it is taken off while the
  // counter still exists.
  sqlite3_commit_hook(item.Handle(), nullptr, nullptr);
  EXPECT_TRUE(item.TableExists("Playset"));
  EXPECT_EQ(item.Table<Installation>().Count(), 1);
}

// Every row class survives a round trip with every column set.
TEST(DatabaseSchema, RowsRoundTrip) {
  TempDataFolder folder;
  auto& c = DB::Connection();
  const SQLite::DateTime when{std::chrono::sys_days{std::chrono::year{2023} / 7 / 14} + std::chrono::hours{9}};

  // The two dates differ by a second so that swapped columns would show. The Id starts as 0 and
  // Insert replaces it with the row's number, which Find then uses.
  Cartoon cartoon{0, "Title", "Director", "uuid", "guid", when, when + std::chrono::seconds{1}, 1, 3};
  c.Insert(cartoon);
  auto cb = c.Find<Cartoon>(cartoon.Id);
  ASSERT_TRUE(cb);
  EXPECT_EQ(cb->ToString(), cartoon.ToString());
  EXPECT_EQ(cb->ModificationDate, cartoon.ModificationDate);

  // The numbers differ from field to field, so a value stored in its neighbour's column changes
  // the text that ToString gives.
  CartoonScene scene{0, when, when, "audio-recordings/a.wav", 1, 2, 3, 4, "b", "c", 5, 6, 0.75f, 0.25f};
  c.Insert(scene);
  EXPECT_EQ(c.Find<CartoonScene>(scene.Id)->ToString(), scene.ToString());

  Character ch{0, "b", "t", "m", "Bob", "remote", true, true, 1.5f, when};
  c.Insert(ch);
  auto chb = *c.Find<Character>(ch.Id);
  EXPECT_EQ(chb.ToString(), ch.ToString());
  EXPECT_EQ(chb.MedallionName, "m");
  EXPECT_EQ(chb.RemoteIdent, "remote");
  EXPECT_EQ(chb.AddedTime, when);

  Background bg{0, "bn", "tn", "Beach", "Beach Playset", true, 0.5f, "r"};
  c.Insert(bg);
  auto bgb = *c.Find<Background>(bg.Id);
  EXPECT_EQ(bgb.PlaysetName, "Beach Playset");
  EXPECT_TRUE(bgb.IsHidden);
  EXPECT_EQ(bgb.RemoteIdent, "r");

  Genre g{0, "genres/space", "Space", "#112233", "#445566", "#778899", "#AABBCC", "#DDEEFF", 4.0f};
  c.Insert(g);
  auto gb = *c.Find<Genre>(g.Id);
  EXPECT_EQ(gb.SceneCardLightHexColor, "#DDEEFF");
  EXPECT_EQ(gb.UISortKey, 4.0f);

  SceneType st{0, "Beginning", g.Id, 0.3f, 2, "#11223344"};
  c.Insert(st);
  EXPECT_EQ(c.Find<SceneType>(st.Id)->ToString(), st.ToString());

  CharacterScript cs{0, scene.Id, ch.Id, "character-scripts/x.bin"};
  c.Insert(cs);
  EXPECT_EQ(c.Find<CharacterScript>(cs.Id)->ToString(), cs.ToString());
  Thumbnail th{0, scene.Id, 1, "thumbnails/t.png"};
  c.Insert(th);
  // In a new database the first thumbnail and the first scene both have Id 1, and the MipLevel is
  // 1 as well.
  EXPECT_EQ(c.Find<Thumbnail>(th.Id)->ToString(), "thumbnail: 1 1 1 thumbnails/t.png");

  // 300 does not fit in a byte and would come back as 44 if the value were narrowed on the way.
  CharacterCustomColor cc{0, ch.Id, "Shirt", 1, 2, 300};
  c.Insert(cc);
  EXPECT_EQ(c.Find<CharacterCustomColor>(cc.Id)->Blue, 300);
  DrawnCharacter dc{0, ch.Id, "drawn-characters/d.png", 0.125f};
  c.Insert(dc);
  // 0.125 is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(c.Find<DrawnCharacter>(dc.Id)->ExtrudeAmount, 0.125f);
  CharacterMixAndMatch mm{0, ch.Id, "Hat", "Ann"};
  c.Insert(mm);
  EXPECT_EQ(c.Find<CharacterMixAndMatch>(mm.Id)->SrcCharacter, "Ann");
  CharacterTextureReplace tr{0, ch.Id, "Face", "custom-characters/f.png"};
  c.Insert(tr);
  EXPECT_EQ(c.Find<CharacterTextureReplace>(tr.Id)->PieceName, "Face");
  // No playset 9 exists. The tables declare no foreign keys, so the membership is stored all the
  // same.
  CharacterPlaysetMembership pm{0, ch.Id, 9};
  c.Insert(pm);
  EXPECT_EQ(c.Find<CharacterPlaysetMembership>(pm.Id)->PlaySetId, 9);
  Playset ps{0, "CUSTOM", 8.0f};
  c.Insert(ps);
  EXPECT_EQ(c.Find<Playset>(ps.Id)->HumanReadableName_en, "CUSTOM");
  BackgroundEdit be{0, bg.Id, "custom-backgrounds/b.png"};
  c.Insert(be);
  EXPECT_EQ(c.Find<BackgroundEdit>(be.Id)->ReplacementImagePath, "custom-backgrounds/b.png");
  Video v{0, scene.Id, "videos/v.mp4"};
  c.Insert(v);
  EXPECT_EQ(c.Find<Video>(v.Id)->Path, "videos/v.mp4");

  // Changing the clone's title must leave the original's alone.
  Cartoon copy = cartoon.ShallowClone();
  copy.Title = "Other";
  EXPECT_EQ(cartoon.Title, "Title");
}

}  // namespace
}  // namespace Cartoons
