/*
 * Wraps a SQLite connection: opening and checking the file, cached statements, typed values, table
 * creation and nested transactions. Queries go through Statement, which borrows a prepared
 * statement from the connection's cache and gives it back in its destructor, so statements must be
 * gone before their connection is. SQLite errors met there become exceptions in Fail. The
 * transaction depth and the queue of after-commit work change together: queued work runs once the
 * outermost level has committed and is dropped when its level is rolled back.
 */
#include "platform/sqlite/connection.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/readable_file.h"

namespace SQLite {

// --- Values ------------------------------------------------------------

int BindValue(sqlite3_stmt* stmt, int index, const Value& value) {
  // The case numbers are positions in the Value variant: 1 is the integer, 2 the double, 3 the
  // string, and the rest binds null. Reordering the variant's types means changing these cases.
  switch (value.index()) {
    case 1: return sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(value));
    case 2: return sqlite3_bind_double(stmt, index, std::get<double>(value));
    case 3: {
      const auto& s = std::get<std::string>(value);
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go away before the
      // statement is stepped. The explicit size keeps text with NUL bytes whole.
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: return sqlite3_bind_null(stmt, index);
  }
}

Value ReadValue(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(stmt, col)};
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
    case SQLITE_NULL: return Value{};
    // Text and blobs both end up here and come back as a string.
    default: return ReadText(stmt, col);
  }
}

std::string VarcharType(int maxLength) { return "varchar(" + std::to_string(maxLength) + ")"; }

std::string ReadText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  if (!text) return {};
  // The length is asked for after the text, because sqlite3_column_text may convert the value and
  // the byte count has to be that of the converted form.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
}

DateTime ReadDate(sqlite3_stmt* s, int col) {
  // NULL, numbers and text that does not parse all give ZeroDate, so a caller cannot tell them
  // apart from a stored zero date.
  if (sqlite3_column_type(s, col) != SQLITE_TEXT) return ZeroDate;
  return ParseDate(ReadText(s, col)).value_or(ZeroDate);
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string QuoteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Same doubling for string literals: it's becomes 'it''s'.
std::string QuoteLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string ColumnSchema::Declaration() const {
  std::string d = QuoteName(name) + " " + declaredType;
  // SQLite accepts autoincrement only on an INTEGER PRIMARY KEY, so a primary key column has to be
  // declared with that type.
  if (primaryKey) d += " primary key autoincrement not null";
  return d;
}

// --- Statements --------------------------------------------------------

Statement::Statement(SQLiteConnection& conn, std::string_view sql) : conn_(conn), sql_(sql) {
  // Acquire also sets cached_, which the destructor passes back so that Release knows whether to
  // keep or finalize the statement.
  stmt_ = conn_.Acquire(sql_, cached_);
}

Statement::~Statement() { conn_.Release(stmt_, cached_); }

Statement& Statement::Bind(int index, const Value& value) {
  const int rc = BindValue(stmt_, index, value);
  if (rc != SQLITE_OK) conn_.Fail(rc, sql_);
  return *this;
}

Statement& Statement::BindAll(const std::vector<Value>& values) {
  // SQLite numbers parameters from 1, so values[0] goes to the first "?".
  for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fail throws, so a step ends in a row, in the end of the rows or in an exception.
  conn_.Fail(rc, sql_);
}

int Statement::Run() {
  while (Step()) {
  }
  // This counts the rows of the latest insert, update or delete on the connection; after another
  // kind of statement it still holds the earlier number.
  return sqlite3_changes(conn_.db_);
}

// --- Connection --------------------------------------------------------

SQLiteConnection::SQLiteConnection(const std::filesystem::path& path) : path_(path) {
  // SQLite would wait forever on a FIFO in place of the file.
  if (std::error_code ec; std::filesystem::exists(path, ec)) {
    try {
      engine::ReadableFile::Open(path.string());
    } catch (const engine::IOException& e) {
      throw SQLiteException(SQLITE_CANTOPEN, "cannot open database " + path.string() + ": " + e.what());
    }
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is copied first, and the handle is closed here because no destructor runs for a
    // constructor that throws.
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SQLiteException(rc, "cannot open database " + path.string() + ": " + msg);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another process's short read or write (a backup, a second tool) is
  // waited out rather than failing with "database is locked".
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // SQLite reads the file header lazily; read it now, so that a file that is
  // not a database is refused here with a clear message.
  char* err = nullptr;
  const int check = sqlite3_exec(db_, "pragma schema_version;", nullptr, nullptr, &err);
  if (check != SQLITE_OK) {
    // `err` belongs to SQLite's allocator, so it is copied into `msg` and then released with
    // sqlite3_free.
    std::string msg = err ? err : sqlite3_errstr(check);
    sqlite3_free(err);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SQLiteException(check, "cannot open database " + path.string() + ": " + msg);
  }
}

namespace {

// A path as a "file:" URI: every byte outside the unreserved set is
// percent-encoded, so "?" or "#" in a folder name cannot add parameters.
std::string FileUri(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  // In a folder named "a b?" the space (0x20) becomes %20 and the question mark (0x3F) %3F: the
  // high four bits pick the first digit, the low four the second.
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  // immutable=1 turns off locking and change detection, so the file must not be changed by anyone
  // while this connection is open.
  return uri + "?mode=ro&immutable=1";
}

}  // namespace

std::unique_ptr<SQLiteConnection> SQLiteConnection::OpenUntrusted(const std::filesystem::path& path,
                                                                  const UntrustedLimits& limits) {
  return std::unique_ptr<SQLiteConnection>(new SQLiteConnection(path, limits, UntrustedTag{}));
}

SQLiteConnection::SQLiteConnection(const std::filesystem::path& path, const UntrustedLimits& limits, UntrustedTag)
    : path_(path) {
  // Closes whatever is open and throws, so the code after a call can rely on the check having
  // passed. `why` is a string of its own, so a message taken from sqlite3_errmsg outlives the
  // handle closed here.
  auto refuse = [&](int code, const std::string& why) {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SQLiteException(code, "refused the database " + path.string() + ": " + why);
  };
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) refuse(SQLITE_CANTOPEN, "it is a symlink");
  {
    std::optional<engine::ReadableFile> file;
    try {
      file.emplace(engine::ReadableFile::Open(path.string()));
    } catch (const engine::IOException& e) {
      refuse(SQLITE_CANTOPEN, e.what());
    }
    // A file of exactly maxFileBytes still passes. Size and header are checked before SQLite opens
    // the file.
    if (file->size() > limits.maxFileBytes) {
      refuse(SQLITE_TOOBIG, "it is " + std::to_string(file->size()) + " bytes, more than the " +
                                std::to_string(limits.maxFileBytes) + " allowed");
    }
    static constexpr char kHeader[16] = "SQLite format 3";  // with its NUL
    char header[16] = {};
    // A file shorter than 16 bytes fails the length test, so an empty file is refused here,
    // although SQLite itself would open it as an empty database.
    if (::pread(file->fd(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, kHeader, sizeof header) != 0) {
      refuse(SQLITE_NOTADB, "it is not a SQLite database");
    }
  }
  const int rc = sqlite3_open_v2(FileUri(path).c_str(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) refuse(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db_, 1);
  int applied = 0;
  // SQLite writes the setting now in force to `applied`; comparing it catches a build that accepts
  // the call without changing the setting. The chain stops at the first option that fails.
  const bool configured = sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &applied) == SQLITE_OK && applied == 1 &&
                          sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &applied) == SQLITE_OK && applied == 0 &&
                          sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &applied) == SQLITE_OK && applied == 0 &&
                          sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &applied) == SQLITE_OK && applied == 0 &&
                          sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &applied) == SQLITE_OK;
  if (!configured) refuse(SQLITE_MISUSE, "this SQLite cannot be made defensive");
  // The limits are set before the first statement runs, so they already hold while the schema is
  // read. An attach limit of 0 makes every ATTACH fail, and 1 << 20 caps a statement's text at
  // 1048576 bytes.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, 200);
  sqlite3_limit(db_, SQLITE_LIMIT_EXPR_DEPTH, 100);
  sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
  auto run = [&](const char* sql) -> std::vector<std::string> {
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    std::vector<std::string> rows;
    if (r == SQLITE_OK) {
      while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows.emplace_back(text ? text : "");
      }
    }
    // Finalized before a possible refusal, so that no statement is left on the handle when it is
    // closed.
    sqlite3_finalize(st);
    if (r != SQLITE_DONE && r != SQLITE_OK) refuse(r, sqlite3_errmsg(db_));
    return rows;
  };
  run("pragma cell_size_check = on;");
  // Without memory mapping, an I/O error while reading comes back as an error code and not as a
  // signal.
  run("pragma mmap_size = 0;");
  run("pragma schema_version;");  // reads the header and the schema
  const auto check = run("pragma integrity_check(5);");
  // A sound database answers with the single row "ok"; otherwise there are up to five rows of
  // problems, and the message quotes the first.
  if (check.size() != 1 || check.front() != "ok") {
    refuse(SQLITE_CORRUPT, "it fails its integrity check (" + (check.empty() ? std::string("no answer") : check.front()) + ")");
  }
}

SQLiteConnection::~SQLiteConnection() {
  // Cached statements go first, because sqlite3_close_v2 keeps the connection alive until its last
  // statement is finalized.
  for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
  cache_.clear();
  if (db_) {
    // An open transaction is rolled back by closing.
    sqlite3_close_v2(db_);
  }
}

void SQLiteConnection::Fail(int code, std::string_view sql) const {
  // sqlite3_errmsg describes the most recent call on the connection, so Fail has to come right
  // after the call that failed.
  std::string msg = sqlite3_errmsg(db_);
  throw SQLiteException(code, "SQLite error " + std::to_string(code) + " (" + msg + ") in: " + std::string(sql));
}

sqlite3_stmt* SQLiteConnection::Acquire(const std::string& sql, bool& cached) {
  auto it = cache_.find(sql);
  // An entry in use cannot be shared, since two users would move the same cursor and overwrite
  // each other's parameters. The text must match exactly, so queries that pass values as
  // parameters are the ones that find their statement again.
  if (it != cache_.end() && !it->second.inUse) {
    it->second.inUse = true;
    cached = true;
    return it->second.stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    Fail(rc, sql);
  }
  // The first use of a text is stored and already marked as in use. If a loop over a query runs
  // the same text inside its body, the entry exists but is busy, and the inner statement is
  // finalized on release.
  if (it == cache_.end()) {
    cache_.emplace(sql, CacheEntry{stmt, true});
    cached = true;
  } else {
    cached = false;  // the cached one is busy (a nested use): this one is temporary
  }
  return stmt;
}

void SQLiteConnection::Release(sqlite3_stmt* stmt, bool cached) {
  if (!cached) {
    sqlite3_finalize(stmt);
    return;
  }
  // The reset ends the read, so an idle cached statement holds no lock. Its return value would
  // only repeat the last step's error, and since a reset keeps the parameters, they are cleared
  // separately.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (auto& [sql, entry] : cache_) {
    if (entry.stmt == stmt) {
      entry.inUse = false;
      return;
    }
  }
}

int SQLiteConnection::Execute(std::string_view sql, const std::vector<Value>& args) {
  Statement st(*this, sql);
  st.BindAll(args);
  return st.Run();
}

std::vector<std::vector<Value>> SQLiteConnection::Query(std::string_view sql, const std::vector<Value>& args) {
  Statement st(*this, sql);
  st.BindAll(args);
  std::vector<std::vector<Value>> rows;
  const int n = sqlite3_column_count(st.Handle());
  while (st.Step()) {
    auto& row = rows.emplace_back();
    // ReadValue copies each value out, because SQLite's own buffers last only until the next step.
    for (int i = 0; i < n; ++i) row.push_back(ReadValue(st.Handle(), i));
  }
  return rows;
}

std::optional<std::int64_t> SQLiteConnection::ExecuteScalarInt(std::string_view sql, const std::vector<Value>& args) {
  Statement st(*this, sql);
  st.BindAll(args);
  // No row and a NULL in the first column both give nullopt.
  if (!st.Step() || sqlite3_column_type(st.Handle(), 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(st.Handle(), 0);
}

std::vector<ColumnInfo> SQLiteConnection::GetTableInfo(const std::string& table) {
  // pragma_table_info as a table-valued function takes the name as a parameter.
  std::vector<ColumnInfo> out;
  // A table that does not exist yields no rows and so an empty list. "pk" is the column's position
  // in the primary key, with 0 for a column outside it.
  Statement st(*this, "select \"name\", \"type\", \"notnull\", \"pk\" from pragma_table_info(?) order by \"cid\"");
  st.Bind(1, Value{table});
  while (st.Step()) {
    out.push_back({ReadText(st.Handle(), 0), ReadText(st.Handle(), 1), sqlite3_column_int(st.Handle(), 2) != 0,
                   sqlite3_column_int(st.Handle(), 3) != 0});
  }
  return out;
}

bool SQLiteConnection::TableExists(const std::string& table) {
  // count(*) gives one row even when nothing matches, so the result is 0 rather than absent.
  return ExecuteScalarInt("select count(*) from sqlite_master where type = 'table' and name = ?", {Value{table}})
             .value_or(0) > 0;
}

namespace {
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

CreateTableResult SQLiteConnection::CreateTable(const TableSchema& schema) {
  // Asked before the create statement, after which the table exists in either case.
  const bool existed = TableExists(schema.name);
  std::string sql = "create table if not exists " + QuoteName(schema.name) + " (";
  for (std::size_t i = 0; i < schema.columns.size(); ++i) sql += (i ? ", " : "") + schema.columns[i].Declaration();
  sql += ")";
  Execute(sql);
  if (!existed) return CreateTableResult::Created;

  const auto have = GetTableInfo(schema.name);
  for (const auto& col : schema.columns) {
    bool found = false;
    // SQLite ignores ASCII case in column names, so "Name" must count as present when the table
    // has "name"; adding it would fail as a duplicate.
    for (const auto& h : have) found = found || EqualsNoCase(h.name, col.name);
    // With id and name in the table and id, name and age in the schema, one alter adds age.
    // Columns are neither removed nor retyped, and SQLite refuses to add a primary key column this
    // way.
    if (!found) Execute("alter table " + QuoteName(schema.name) + " add column " + col.Declaration());
  }
  // Returned for any table that was already there, even if no column had to be added.
  return CreateTableResult::Migrated;
}

// --- Transactions ------------------------------------------------------

void SQLiteConnection::BeginTransaction() {
  if (depth_ > 0) throw engine::InvalidOperationException("a transaction is already open on this connection");
  Execute("begin transaction");
  // Set after the statement has succeeded, so a failed begin leaves the depth at 0.
  depth_ = 1;
}

void SQLiteConnection::Commit() {
  if (depth_ == 0) return;
  Execute("commit");
  // If the commit throws, for example because the database is busy, the depth and the queued work
  // stay as they are and the caller can commit again or roll back. The depth is 0 before the work
  // runs, so that work can open a transaction itself.
  depth_ = 0;
  RunAfterCommitWork();
}

void SQLiteConnection::Rollback() {
  if (depth_ == 0) return;
  depth_ = 0;
  afterCommit_.clear();
  // SQLite may have rolled back by itself after an error; autocommit is then on again and a
  // rollback statement would fail.
  if (!sqlite3_get_autocommit(db_)) Execute("rollback");
}

void SQLiteConnection::RunInTransaction(const std::function<void()>& action) {
  const std::string name = "S" + std::to_string(++savepointCounter_);
  // Remembers how much work the outer levels had queued. With 2 entries before and 3 added inside,
  // a failure cuts the queue back to 2.
  const std::size_t mark = afterCommit_.size();
  // Outside a transaction a savepoint starts one, and releasing that outermost savepoint commits.
  // Inside one it is a nested level, which can be undone alone.
  Execute("savepoint " + name);
  ++depth_;
  try {
    action();
    Execute("release " + name);
  } catch (...) {
    // SQLite may already have rolled the whole transaction back (a full disk,
    // say); then there is no savepoint left to return to.
    if (!sqlite3_get_autocommit(db_)) {
      // sqlite3_exec is called directly, because Execute could throw here and hide the original
      // exception. Rolling back to a savepoint leaves it on the stack, so the release has to
      // follow.
      sqlite3_exec(db_, ("rollback to " + name).c_str(), nullptr, nullptr, nullptr);
      sqlite3_exec(db_, ("release " + name).c_str(), nullptr, nullptr, nullptr);
    }
    --depth_;
    if (afterCommit_.size() > mark) afterCommit_.resize(mark);
    if (sqlite3_get_autocommit(db_)) {
      // With autocommit on, no outer level is left either. If this happens two levels deep, the
      // inner call sets 0, the outer one decrements to -1 as the exception passes, and this line
      // brings it back to 0.
      depth_ = 0;
      afterCommit_.clear();
    }
    throw;
  }
  --depth_;
  if (depth_ == 0) RunAfterCommitWork();
}

void SQLiteConnection::AfterCommit(std::function<void()> work) {
  // With no transaction open the work runs at once and its exceptions reach the caller; those of
  // queued work are logged instead.
  if (depth_ == 0) {
    work();
    return;
  }
  afterCommit_.push_back(std::move(work));
}

void SQLiteConnection::RunAfterCommitWork() {
  // The queue is emptied before the work runs, so work that opens a transaction and queues more
  // does not change the list being walked.
  auto work = std::move(afterCommit_);
  afterCommit_.clear();
  for (auto& w : work) {
    try {
      w();
    } catch (const std::exception& e) {
      // The data is already committed, so one failing piece of work is logged and the rest still
      // run.
      engine::Log::Exception(e);
    }
  }
}

}  // namespace SQLite
