/*
 * Exercises the SQLite layer against real database files in a temporary folder, using one row
 * class, Note, that mixes the member types a mapping can hold. ConnectionTest opens a fresh
 * database before a test and removes it afterwards; its tests write through the mapping and often
 * read back with plain SQL to see what was stored. UntrustedTest builds on that fixture: it
 * prepares files with ordinary connections, closes or copies them, then opens them with
 * OpenUntrusted and compares their bytes. The date tests need no database.
 */
#include "platform/sqlite/connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/testing/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using SQLite::DateTime;
using SQLite::SQLiteConnection;
using SQLite::Value;

// The numbers are what the database stores; the round-trip test expects 2 in the raw column for
// Wild.
enum class Mood { Calm = 0, Busy = 1, Wild = 2 };

struct Note {
  int Id = 0;
  std::optional<std::string> Text;
  int Index = 0;  // a keyword as a column name
  bool Done = false;
  float Weight = 0.0f;
  Mood Kind = Mood::Calm;
  DateTime When = SQLite::ZeroDate;

  // The order of the Column calls fixes the order of the created columns, so the expected lists in
  // the schema tests must change along with it.
  static const SQLite::TableMapping<Note>& Mapping() {
    static const auto m = SQLite::TableMapping<Note>("Note", &Note::Id)
                              .Column("Text", &Note::Text, 32)
                              .Column("Index", &Note::Index)
                              .Column("Done", &Note::Done)
                              .Column("Weight", &Note::Weight)
                              .Column("Kind", &Note::Kind)
                              .Column("When", &Note::When);
    return m;
  }
};

// Gives a test its own folder and an open connection to an empty test.db inside it. Tests create
// their tables themselves, since some need to start from an older or different schema.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("skit_sqlite_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id may have left its folder behind; its tables and ids
    // would upset the counts expected below.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    conn_ = std::make_unique<SQLiteConnection>(dir_ / "test.db");
  }
  void TearDown() override {
    // The connection is closed before its folder goes, so nothing still holds the file when it is
    // deleted.
    conn_.reset();
    fs::remove_all(dir_);
  }
  // Id stays 0 until Insert stores the new one; the other members keep their defaults.
  Note MakeNote(std::string text, int index) {
    Note n;
    n.Text = std::move(text);
    n.Index = index;
    return n;
  }
  fs::path dir_;
  std::unique_ptr<SQLiteConnection> conn_;
};

TEST_F(ConnectionTest, CreateTableWritesDeclaredTypesInOrder) {
  EXPECT_EQ(conn_->CreateTable<Note>(), SQLite::CreateTableResult::Created);
  const auto info = conn_->GetTableInfo("Note");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Id", "integer"}, {"Text", "varchar(32)"}, {"Index", "integer"}, {"Done", "integer"},
      {"Weight", "float"}, {"Kind", "integer"}, {"When", "datetime"}};
  // This must stop the test on a mismatch, because the loop indexes `expected` by the size of
  // `info`.
  ASSERT_EQ(info.size(), expected.size());
  for (std::size_t i = 0; i < info.size(); ++i) {
    EXPECT_EQ(info[i].name, expected[i].first);
    // SQLite reports the standard type names in upper case; the stored
    // create statement keeps them as written (checked below).
    std::string type = info[i].declaredType;
    // The cast matters because tolower is undefined for a negative char.
    for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(type, expected[i].second);
    EXPECT_EQ(info[i].primaryKey, i == 0);
    EXPECT_EQ(info[i].notNull, i == 0);
  }
  // SQLite writes the leading words as CREATE TABLE in its stored statement and keeps the rest as
  // given, so this pins the exact text that the mapping produces.
  const auto sql = conn_->Query("select sql from sqlite_master where name = 'Note'");
  EXPECT_EQ(std::get<std::string>(sql[0][0]),
            "CREATE TABLE \"Note\" (\"Id\" integer primary key autoincrement not null, \"Text\" varchar(32), "
            "\"Index\" integer, \"Done\" integer, \"Weight\" float, \"Kind\" integer, \"When\" datetime)");
  // A second create changes nothing.
  EXPECT_EQ(conn_->CreateTable<Note>(), SQLite::CreateTableResult::Migrated);
  EXPECT_EQ(conn_->GetTableInfo("Note").size(), expected.size());
}

TEST_F(ConnectionTest, RowRoundTripKeepsEveryValueForm) {
  conn_->CreateTable<Note>();
  Note n;
  n.Text = std::string(200, 'x');  // longer than declared: stored whole
  n.Index = -7;
  n.Done = true;
  // 0.1f has no exact decimal form, but a float widened to SQLite's 8-byte real and narrowed again
  // gives the same float, so exact equality holds.
  n.Weight = 0.1f;
  n.Kind = Mood::Wild;
  n.When = DateTime{sys_days{year{2024} / 2 / 29} + hours{13} + minutes{5} + seconds{9} + milliseconds{987}};
  EXPECT_EQ(conn_->Insert(n), 1);
  EXPECT_EQ(n.Id, 1);

  const auto back = conn_->Find<Note>(n.Id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Text, n.Text);
  EXPECT_EQ(back->Index, -7);
  EXPECT_TRUE(back->Done);
  EXPECT_EQ(back->Weight, 0.1f);
  EXPECT_EQ(back->Kind, Mood::Wild);
  // The stored text has whole seconds, so 13:05:09.987 comes back as 13:05:09.
  EXPECT_EQ(back->When, floor<seconds>(n.When));

  // Plain SQL bypasses the mapping's reading code and shows the storage forms themselves.
  const auto raw = conn_->Query("select typeof(\"Weight\"), \"Done\", \"When\", \"Kind\" from Note");
  EXPECT_EQ(std::get<std::string>(raw[0][0]), "real");
  EXPECT_EQ(std::get<std::int64_t>(raw[0][1]), 1);
  EXPECT_EQ(std::get<std::string>(raw[0][2]), "2024-02-29 13:05:09");
  EXPECT_EQ(std::get<std::int64_t>(raw[0][3]), 2);

  // NULL reads as the zero value; a null string stays null.
  Note empty;
  conn_->Insert(empty);
  // The int, bool and date members cannot hold a null, so the nulls have to be written with SQL.
  conn_->Execute("update Note set \"Index\" = null, \"Done\" = null, \"When\" = null where \"Id\" = ?",
                 {Value{std::int64_t{empty.Id}}});
  const auto e = conn_->Find<Note>(empty.Id);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->Text.has_value());
  EXPECT_EQ(e->Index, 0);
  EXPECT_FALSE(e->Done);
  EXPECT_EQ(e->When, SQLite::ZeroDate);

  // `n` still carries Id 1, so Update and Delete touch that row and leave the one from `empty`
  // alone.
  n.Text = std::nullopt;
  n.Index = 3;
  EXPECT_EQ(conn_->Update(n), 1);
  EXPECT_FALSE(conn_->Find<Note>(n.Id)->Text.has_value());
  EXPECT_EQ(conn_->Delete(n), 1);
  EXPECT_FALSE(conn_->Find<Note>(n.Id));
}

// The ids go 1, 2, then 3 although 2 was deleted. The key is declared autoincrement; without that,
// SQLite would take the highest existing id plus one and hand out 2 again.
TEST_F(ConnectionTest, IdsAreNeverReused) {
  conn_->CreateTable<Note>();
  Note a = MakeNote("a", 0), b = MakeNote("b", 0);
  conn_->Insert(a);
  conn_->Insert(b);
  conn_->Delete(b);
  Note c = MakeNote("c", 0);
  conn_->Insert(c);
  EXPECT_EQ(c.Id, 3);
}

TEST_F(ConnectionTest, ValuesCannotChangeTheStatement) {
  conn_->CreateTable<Note>();
  // Pasted into an insert statement, this text would close the literal and the value list and then
  // drop the table. Bound as a parameter it is plain data, both in Insert and in Where.
  const std::string evil = "x'); drop table Note; --\"";
  Note n = MakeNote(evil, 1);
  conn_->Insert(n);
  EXPECT_TRUE(conn_->TableExists("Note"));
  EXPECT_EQ(conn_->Table<Note>().Where(&Note::Text, evil).Count(), 1);
  EXPECT_EQ(conn_->Table<Note>().FirstOrDefault()->Text, evil);
  EXPECT_EQ(SQLite::QuoteLiteral("it's"), "'it''s'");
}

TEST_F(ConnectionTest, QueriesFilterAndOrderInsideSQLite) {
  conn_->CreateTable<Note>();
  // An index on the filtered column must not change the default order.
  conn_->Execute("create index Note_Index on Note (\"Index\")");
  // The rows get Ids 1 to 4 as listed, and the one without text gets 5; the expected strings below
  // follow from these ids.
  for (auto [text, index] : std::vector<std::pair<const char*, int>>{{"b", 2}, {"a", 1}, {"c", 2}, {"d", 1}}) {
    Note n = MakeNote(text, index);
    conn_->Insert(n);
  }
  Note nulltext;
  nulltext.Index = 2;
  conn_->Insert(nulltext);

  // Joins the texts into one string so that a row order can be compared at a glance; "-" stands
  // for a null text.
  auto texts = [](const std::vector<Note>& rows) {
    std::string s;
    for (auto& r : rows) s += r.Text.value_or("-");
    return s;
  };
  // Where and OrderBy return changed copies, so `q` stays unfiltered and can be the start of every
  // query below.
  auto q = conn_->Table<Note>();
  EXPECT_EQ(texts(q.ToList()), "bacd-");
  EXPECT_EQ(texts(q.Where(&Note::Index, 2).ToList()), "bc-");
  EXPECT_EQ(texts(q.Where(&Note::Index, 2).OrderByDescending(&Note::Id).ToList()), "-cb");
  // Equal keys fall back on the id, in the ordering's direction.
  EXPECT_EQ(texts(q.OrderBy(&Note::Index).ToList()), "adbc-");
  // Index 2 comes first with Ids 5, 3, 1, then Index 1 with Ids 4, 2, which spells "-cbda".
  EXPECT_EQ(texts(q.OrderByDescending(&Note::Index).ToList()), "-cbda");
  EXPECT_EQ(q.Where(&Note::Index, 1).FirstOrDefault()->Text, "a");
  EXPECT_EQ(q.Where(&Note::Index, 2).Where(&Note::Text, std::string("c")).Count(), 1);
  // An empty optional has to become "is null", since a comparison with = null matches no row in
  // SQL.
  EXPECT_EQ(q.Where(&Note::Text, std::optional<std::string>{}).Count(), 1);
  EXPECT_FALSE(q.Where(&Note::Index, 9).FirstOrDefault());
  // No row so far has its Id equal to its Index; the pairs run (1,2), (2,1), (3,2), (4,1), (5,2).
  EXPECT_EQ(q.WhereColumnsEqual(&Note::Id, &Note::Index).Count(), 0);
  Note six = MakeNote("six", 6);  // gets Id 6
  conn_->Insert(six);
  EXPECT_EQ(q.WhereColumnsEqual(&Note::Id, &Note::Index).FirstOrDefault()->Text, "six");
}

TEST_F(ConnectionTest, AddsMissingColumnsAndKeepsExtraOnes) {
  // An older table: "text" differs from the mapping only in letter case, so it counts as present,
  // while "Legacy" is unknown to the mapping and must survive.
  conn_->Execute(
      "create table Note (\"Id\" integer primary key autoincrement not null, \"text\" varchar(32), \"Legacy\" "
      "integer)");
  conn_->Execute("insert into Note (\"text\", \"Legacy\") values ('old', 5)");
  conn_->CreateTable<Note>();
  const auto info = conn_->GetTableInfo("Note");
  std::vector<std::string> names;
  for (auto& c : info) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Id", "text", "Legacy", "Index", "Done", "Weight", "Kind", "When"}));
  const auto old = conn_->Find<Note>(1);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Text, "old");
  // Columns added to an existing row hold NULL, which reads as zero for a number and as ZeroDate
  // for a date.
  EXPECT_EQ(old->Index, 0);
  EXPECT_EQ(old->When, SQLite::ZeroDate);
  Note fresh = MakeNote("new", 1);
  conn_->Insert(fresh);
  const auto legacy = conn_->Query("select \"Legacy\" from Note order by \"Id\"");
  EXPECT_EQ(std::get<std::int64_t>(legacy[0][0]), 5);
  // Insert names just the mapped columns, so a column that the mapping does not know is left NULL
  // in new rows.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(legacy[1][0]));
}

TEST_F(ConnectionTest, TransactionsAndSavepoints) {
  conn_->CreateTable<Note>();
  auto count = [&] { return conn_->Table<Note>().Count(); };
  // Records which deferred work has run, and in what order.
  std::vector<std::string> done;

  // A failing savepoint undoes its own work and drops its deferred work.
  EXPECT_THROW(conn_->RunInTransaction([&] {
    Note n = MakeNote("x", 0);
    conn_->Insert(n);
    conn_->AfterCommit([&] { done.push_back("x"); });
    throw engine::InvalidOperationException("stop");
  }),
               engine::InvalidOperationException);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(conn_->IsInTransaction());

  // Nested: the inner failure is undone, the outer work stays; deferred work
  // waits for the outermost commit.
  conn_->RunInTransaction([&] {
    Note a = MakeNote("a", 0);
    conn_->Insert(a);
    conn_->AfterCommit([&] { done.push_back("a"); });
    EXPECT_THROW(conn_->RunInTransaction([&] {
      Note b = MakeNote("b", 0);
      conn_->Insert(b);
      conn_->AfterCommit([&] { done.push_back("b"); });
      throw engine::InvalidOperationException("inner");
    }),
                 engine::InvalidOperationException);
    // This inner savepoint succeeds, yet its work must still wait: "c" belongs to the outer
    // transaction until that one commits.
    conn_->RunInTransaction([&] { conn_->AfterCommit([&] { done.push_back("c"); }); });
    EXPECT_TRUE(done.empty());
  });
  // Only "a" is left, as "b" was undone together with its savepoint.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(done, (std::vector<std::string>{"a", "c"}));

  // Begin is refused while one is open; savepoints nest inside it.
  conn_->BeginTransaction();
  EXPECT_THROW(conn_->BeginTransaction(), engine::InvalidOperationException);
  conn_->RunInTransaction([&] {
    Note n = MakeNote("in", 0);
    conn_->Insert(n);
  });
  conn_->AfterCommit([&] { done.push_back("rolled back"); });
  conn_->Rollback();
  // The row "in" was kept by its savepoint, but the rollback of the surrounding transaction
  // removes it too.
  EXPECT_EQ(count(), 1);
  conn_->BeginTransaction();
  Note k = MakeNote("kept", 0);
  conn_->Insert(k);
  conn_->AfterCommit([&] { done.push_back("committed"); });
  conn_->Commit();
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(done.back(), "committed");
  // The three are "a", "c" and "committed"; "x", "b" and "rolled back" were dropped with their
  // transactions.
  EXPECT_EQ(done.size(), 3u);
}

TEST_F(ConnectionTest, FileThatIsNotADatabaseIsRefusedClearly) {
  const auto path = dir_ / "notes.txt";
  std::ofstream(path) << "this is a shopping list, not a database, but long enough to have a header......";
  try {
    SQLiteConnection c(path);
    FAIL() << "opened a text file";
  } catch (const SQLite::SQLiteException& e) {
    EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("notes.txt"), std::string::npos) << e.what();
  }
  // SQLite creates a missing file but not a missing folder.
  EXPECT_THROW(SQLiteConnection(dir_ / "missing-folder" / "x.db"), SQLite::SQLiteException);
}

// Another connection's lock (a second tool reading or writing the file) is
// waited out, not reported as "database is locked".
TEST_F(ConnectionTest, AnotherConnectionsLockIsWaitedOut) {
  conn_->CreateTable<Note>();
  // Two ways to stand in a writer's way: an exclusive lock on the whole file, and a read lock that
  // keeps another connection from committing.
  const std::function<void(SQLiteConnection&)> locks[] = {
      [](SQLiteConnection& c) { c.Execute("begin exclusive"); },
      [](SQLiteConnection& c) {  // a reader in the middle of its transaction
        c.Execute("begin");
        // A plain "begin" takes no lock yet; this read takes it, and the open transaction holds it
        // until the commit.
        c.Query("select count(*) from \"Note\"");
      },
  };
  for (const auto& lock : locks) {
    SQLiteConnection other(dir_ / "test.db");
    lock(other);
    // Insert blocks this thread while it waits, so another thread has to end the lock. The 150 ms
    // is far below kBusyTimeoutMs, 5000 ms.
    std::thread release([&other] {
      std::this_thread::sleep_for(milliseconds(150));
      other.Execute("commit");
    });
    Note n = MakeNote("waited", 1);
    EXPECT_NO_THROW(conn_->Insert(n));
    // The thread uses `other` by reference, so it must finish before the loop body ends and
    // destroys that connection.
    release.join();
  }
  EXPECT_EQ(conn_->Table<Note>().Count(), 2);
}

TEST_F(ConnectionTest, FailingStatementNamesItsSql) {
  try {
    // The statement fails because its table does not exist; the message must carry both SQLite's
    // reason and the statement's text.
    conn_->Execute("select * from Missing");
    FAIL();
  } catch (const SQLite::SQLiteException& e) {
    EXPECT_NE(std::string(e.what()).find("no such table: Missing"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("select * from Missing"), std::string::npos) << e.what();
  }
}

TEST(DateTimeTest, FormatsAndParses) {
  EXPECT_EQ(SQLite::FormatDate(SQLite::ZeroDate), "0001-01-01 00:00:00");
  EXPECT_EQ(SQLite::ParseDate("0001-01-01 00:00:00"), SQLite::ZeroDate);
  const DateTime t{sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} + seconds{59}};
  // The fraction is cut off, not rounded; rounding 59.999 up would move the date into the year
  // 2000.
  EXPECT_EQ(SQLite::FormatDate(t + milliseconds{999}), "1999-12-31 23:59:59");
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"1999-12-31 23:59:59", true}, {"1999-12-31T23:59:59", true}, {"1999-12-31 23:59:59.123", true},
               {"1999-02-30 10:00:00", false}, {"1999-12-31 24:00:00", false}, {"1999-12-31", false},
               {"garbage", false},            {"1999-12-31 23:59:59Z", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(SQLite::ParseDate(c.text).has_value(), c.ok) << c.text;
  }
  EXPECT_EQ(SQLite::ParseDate("1999-12-31 23:59:59.5"), t);
}

}  // namespace

// A database from elsewhere is read as it stands and trusted in nothing.
class UntrustedTest : public ConnectionTest {
 protected:
  // A finished database of `n` notes at `path`.
  void MakeNotes(const fs::path& path, int n, const std::string& text = "note") {
    // Uses a connection of its own that closes on return, so callers get a file they can copy or
    // damage. The single transaction spares a commit per row.
    SQLiteConnection c(path);
    c.CreateTable<Note>();
    c.RunInTransaction([&] {
      for (int i = 0; i < n; ++i) {
        Note note = MakeNote(text + std::to_string(i), i);
        c.Insert(note);
      }
    });
  }
  // Reads the whole file in binary so that tests can show it did not change by a single byte.
  static std::string Bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
};

TEST_F(UntrustedTest, ItReadsButWritesNothingAndRunsNothingOfItsSchema) {
  const auto path = dir_ / "item.db";
  MakeNotes(path, 3);
  {
    SQLiteConnection c(path);
    c.Execute("create view \"Shown\" as select * from \"Note\"");
    c.Execute("create table \"Long\" (\"Text\" varchar(10))");
    // SQLite does not enforce the 10 of varchar(10), so the long value is stored. Its 100000 bytes
    // exceed the default maxValueBytes, 65536.
    c.Execute("insert into \"Long\" values (?)", {Value{std::string(100000, 'l')}});
  }
  // Taken after the view and the extra table were added and their connection closed, so later
  // differences could only come from OpenUntrusted.
  const std::string before = Bytes(path);
  auto c = SQLiteConnection::OpenUntrusted(path);
  EXPECT_EQ(c->Table<Note>().Count(), 3);
  EXPECT_EQ(c->Table<Note>().OrderByDescending(&Note::Index).FirstOrDefault()->Text, "note2");
  Note extra = MakeNote("extra", 9);
  EXPECT_THROW(c->Insert(extra), SQLite::SQLiteException);
  EXPECT_THROW(c->Query("select * from \"Shown\""), SQLite::SQLiteException);  // views are off
  EXPECT_THROW(c->Query("select * from \"Long\""), SQLite::SQLiteException);   // longer than the cap
  EXPECT_THROW(c->Execute("attach database ':memory:' as other"), SQLite::SQLiteException);
  // Closing comes before the comparison, so that anything written on close would show as well.
  c.reset();
  EXPECT_EQ(Bytes(path), before);
  EXPECT_FALSE(fs::exists(dir_ / "item.db-journal"));
}

TEST_F(UntrustedTest, AJournalOrWalBesideItIsNeverApplied) {
  // A hot journal: the file caught in the middle of a transaction whose
  // pages were already written, with the journal that would undo them.
  const auto src = dir_ / "src.db";
  // 400 rows of 60 characters and more fill far more pages than the cache of two set below.
  MakeNotes(src, 400, std::string(60, 'o'));
  {
    SQLiteConnection writer(src);
    // With so small a cache SQLite has to write changed pages to the file before the commit, which
    // is what makes the copied journal matter.
    writer.Execute("pragma cache_size = 2");
    writer.BeginTransaction();
    writer.Execute("update \"Note\" set \"Text\" = 'changed'");
    ASSERT_TRUE(fs::exists(dir_ / "src.db-journal"));
    for (const char* name : {"item.db", "normal.db"}) {
      fs::copy_file(src, dir_ / name);
      // SQLite looks for a journal under the database's name plus "-journal", so each copy needs
      // one named after itself.
      fs::copy_file(dir_ / "src.db-journal", dir_ / (std::string(name) + "-journal"));
    }
    writer.Rollback();
  }
  const std::string db = Bytes(dir_ / "item.db"), journal = Bytes(dir_ / "item.db-journal");
  {
    auto c = SQLiteConnection::OpenUntrusted(dir_ / "item.db");
    c->Table<Note>().Count();
  }
  EXPECT_EQ(Bytes(dir_ / "item.db"), db);
  // Playing the journal back would have restored pages in the database and removed the journal;
  // both files must be as they were.
  EXPECT_EQ(Bytes(dir_ / "item.db-journal"), journal);
  {
    // The journal is a real one: an ordinary open plays it back.
    SQLiteConnection normal(dir_ / "normal.db");
    EXPECT_EQ(normal.Table<Note>().Where(&Note::Text, std::string("changed")).Count(), 0);
  }
  // Both copies began with the same bytes, so the difference shows that the journal had something
  // to undo.
  EXPECT_NE(Bytes(dir_ / "normal.db"), db);

  // A WAL holding a row the database file lacks.
  const auto wal = dir_ / "wal.db";
  MakeNotes(wal, 2);
  {
    SQLiteConnection writer(wal);
    writer.Execute("pragma journal_mode = wal");
    // Without automatic checkpoints the new row stays in the WAL and is not moved into the
    // database file.
    writer.Execute("pragma wal_autocheckpoint = 0");
    Note late = MakeNote("from the wal", 7);
    writer.Insert(late);
    // Copied while the writer is open, because closing the last connection normally moves the WAL
    // into the database and deletes it.
    fs::copy_file(wal, dir_ / "walcopy.db");
    fs::copy_file(dir_ / "wal.db-wal", dir_ / "walcopy.db-wal");
  }
  const std::string walBytes = Bytes(dir_ / "walcopy.db-wal");
  // Two outcomes are accepted: the file is refused, or it opens without the WAL's row.
  try {
    auto c = SQLiteConnection::OpenUntrusted(dir_ / "walcopy.db");
    EXPECT_EQ(c->Table<Note>().Where(&Note::Text, std::string("from the wal")).Count(), 0);
  } catch (const SQLite::SQLiteException& e) {
    SUCCEED() << "refused: " << e.what();
  }
  EXPECT_EQ(Bytes(dir_ / "walcopy.db-wal"), walBytes);
  // SQLite keeps a shared-memory file beside a database whose WAL it uses; its absence shows that
  // the WAL was not put to work.
  EXPECT_FALSE(fs::exists(dir_ / "walcopy.db-shm"));
}

TEST_F(UntrustedTest, DamagedOrStrangeFilesAreRefusedAndAGoodOneStillOpens) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // A piece of text the refusal must contain. An empty one is found in any message, so "damaged
    // pages" only has to be refused, for whatever reason.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"text", [](const fs::path& p) { std::ofstream(p) << std::string(200, 't'); }, "not a SQLite database"},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, "not a SQLite database"},
      {"missing", [](const fs::path&) {}, "cannot open"},
      {"symlink",
       [this](const fs::path& p) {
         // The target is a sound database, so only the link itself can be the cause of the
         // refusal.
         MakeNotes(dir_ / "target.db", 1);
         fs::create_symlink(dir_ / "target.db", p);
       },
       "symlink"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "FIFO"},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, "folder"},
      {"too large", [this](const fs::path& p) { MakeNotes(p, 3000, std::string(100, 'x')); }, "more than the"},
      {"damaged pages",
       [this](const fs::path& p) {
         MakeNotes(p, 300, std::string(50, 'd'));
         // Opening for both reading and writing keeps the existing content; output alone would
         // empty the file.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         // With 4096-byte pages this lands 8 bytes into the second page. The header stays intact,
         // so the damage has to be found by looking further into the file.
         f.seekp(4096 + 8);
         const std::string junk(2000, '\x7f');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       },
       ""},
  };
  SQLite::UntrustedLimits limits;
  // This is 262144 bytes: 3000 notes of 100 characters and more exceed it, while the damaged file
  // with 300 short notes stays below.
  limits.maxFileBytes = 256 << 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir_ / (std::string(c.what) + ".db");
    c.make(path);
    try {
      // The temporary connection lives until the end of the full expression, so it is still open
      // while Count runs.
      SQLiteConnection::OpenUntrusted(path, limits)->Table<Note>().Count();
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "opened";
    } catch (const SQLite::SQLiteException& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path.filename().string()), std::string::npos) << e.what();
    }
  }
  const auto good = dir_ / "good.db";
  MakeNotes(good, 2);
  // The same limits let a sound file through, so the refusals above are not caused by the limits
  // as such.
  EXPECT_EQ(SQLiteConnection::OpenUntrusted(good, limits)->Table<Note>().Count(), 2);
}
