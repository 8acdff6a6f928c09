#pragma once
// SQLiteConnection: one open database file and the object-relational
// operations on it. Every value reaches SQL as a bound parameter; table and
// column names come only from the row classes' mappings. Every query has a
// defined row order: the order asked for, then "Id"; without one, "Id"
// ascending.
//
// Transactions: BeginTransaction/Commit/Rollback hold one transaction per
// connection (a second begin is refused); RunInTransaction runs an action in
// a savepoint, which nests inside either. AfterCommit defers work (deleting
// files, say) until the outermost transaction has been committed, and drops
// it when that work is rolled back.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/exception.h"
#include "platform/sqlite/table_mapping.h"
#include "platform/sqlite/value.h"

namespace SQLite {

class SQLiteException : public engine::Exception {
 public:
  SQLiteException(int code, const std::string& message) : engine::Exception(message), code_(code) {}
  // The SQLite result code (extended).
  int Code() const { return code_; }

 private:
  int code_;
};

class SQLiteConnection;

// A prepared statement borrowed from the connection's cache; reset when it
// goes out of scope.
class Statement {
 public:
  Statement(SQLiteConnection& conn, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const Value& value);
  Statement& BindAll(const std::vector<Value>& values);
  // Steps once: true while a row is ready; an error throws.
  bool Step();
  // Steps to the end; returns the number of rows changed.
  int Run();
  sqlite3_stmt* Handle() const { return stmt_; }

 private:
  SQLiteConnection& conn_;
  sqlite3_stmt* stmt_ = nullptr;
  bool cached_ = false;
  std::string sql_;
};

struct ColumnInfo {
  std::string name;
  std::string declaredType;
  bool notNull = false;
  bool primaryKey = false;
};

enum class CreateTableResult { Created, Migrated };

// What a database from elsewhere may hold at most (OpenUntrusted).
struct UntrustedLimits {
  std::uint64_t maxFileBytes = std::uint64_t{16} << 20;
  // The longest text, blob or row SQLite will read or make.
  int maxValueBytes = 64 << 10;
};

template <typename T>
class TableQuery;

class SQLiteConnection {
 public:
  // How long a statement waits for another connection's lock before it
  // fails with SQLITE_BUSY.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens `path` for reading and writing, creating it when missing. A file
  // that is not a SQLite database is refused with a SQLiteException.
  explicit SQLiteConnection(const std::filesystem::path& path);
  // Opens a database file that came from elsewhere (a shared item) to read
  // only, trusting nothing in it. Only a regular file (no link) with the
  // SQLite header and within the size limit is opened; it is opened
  // immutable, so no journal or WAL beside it is ever read or applied and
  // nothing is written beside it; defensive mode is on, the schema is not
  // trusted (no functions with side effects from it), triggers and views
  // are off, attaching is off, values are capped in length; and the whole
  // file must pass SQLite's integrity check. Every refusal is a
  // SQLiteException naming the file and the reason.
  static std::unique_ptr<SQLiteConnection> OpenUntrusted(const std::filesystem::path& path,
                                                         const UntrustedLimits& limits = {});
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  const std::filesystem::path& DatabasePath() const { return path_; }
  sqlite3* Handle() const { return db_; }

  // Runs one statement that returns no rows; the number of rows changed.
  int Execute(std::string_view sql, const std::vector<Value>& args = {});
  // All rows of a statement, each as its column values.
  std::vector<std::vector<Value>> Query(std::string_view sql, const std::vector<Value>& args = {});
  // The first column of the first row, or nothing.
  std::optional<std::int64_t> ExecuteScalarInt(std::string_view sql, const std::vector<Value>& args = {});

  // Columns of a table as SQLite reports them, in table order.
  std::vector<ColumnInfo> GetTableInfo(const std::string& table);
  bool TableExists(const std::string& table);

  // Creates the table of a row class; when it exists, adds the columns it
  // lacks (compared without regard to letter case), in column order.
  CreateTableResult CreateTable(const TableSchema& schema);
  template <typename T>
  CreateTableResult CreateTable() { return CreateTable(T::Mapping().Schema()); }

  // Writes every column but "Id" and stores the new id in the row; returns
  // the number of rows inserted.
  template <typename T>
  int Insert(T& row);
  // Writes every column but "Id" into the row with the object's id.
  template <typename T>
  int Update(const T& row);
  template <typename T>
  int Delete(const T& row);
  template <typename T>
  std::optional<T> Find(int id);
  template <typename T>
  TableQuery<T> Table();

  void BeginTransaction();
  void Commit();
  void Rollback();
  bool IsInTransaction() const { return depth_ > 0; }
  void RunInTransaction(const std::function<void()>& action);
  // Runs `work` once the current transaction commits (at once outside one).
  void AfterCommit(std::function<void()> work);

 private:
  friend class Statement;
  struct UntrustedTag {};
  SQLiteConnection(const std::filesystem::path& path, const UntrustedLimits& limits, UntrustedTag);
  sqlite3_stmt* Acquire(const std::string& sql, bool& cached);
  void Release(sqlite3_stmt* stmt, bool cached);
  [[noreturn]] void Fail(int code, std::string_view sql) const;
  void RunAfterCommitWork();

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  struct CacheEntry {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  std::unordered_map<std::string, CacheEntry> cache_;
  int depth_ = 0;
  int savepointCounter_ = 0;
  std::vector<std::function<void()>> afterCommit_;
};

// Quotes a text as an SQL string literal, doubling single quotes. Only for
// statements that take no parameters (pragmas).
std::string QuoteLiteral(std::string_view text);

// A query over a row class's table: equality predicates joined with "and",
// one ordering; all of it runs inside SQLite. Results are read whole.
template <typename T>
class TableQuery {
 public:
  TableQuery(SQLiteConnection& conn, const TableMapping<T>& mapping) : conn_(&conn), mapping_(&mapping) {}

  // Rows whose column equals `value` (a null value matches NULL).
  template <typename M, typename V>
  TableQuery Where(M T::*member, const V& value) const {
    TableQuery q = *this;
    const std::string col = QuoteName(mapping_->Schema().columns[mapping_->IndexOf(member)].name);
    Value v = ValueTraits<M>::ToValue(static_cast<M>(value));
    if (std::holds_alternative<std::monostate>(v)) {
      q.where_.push_back(col + " is null");
    } else {
      q.where_.push_back(col + " = ?");
      q.args_.push_back(std::move(v));
    }
    return q;
  }
  // Rows whose two columns hold the same value.
  template <typename M1, typename M2>
  TableQuery WhereColumnsEqual(M1 T::*a, M2 T::*b) const {
    TableQuery q = *this;
    q.where_.push_back(ColName(a) + " = " + ColName(b));
    return q;
  }
  template <typename M>
  TableQuery OrderBy(M T::*member) const { return Ordered(member, "asc"); }
  template <typename M>
  TableQuery OrderByDescending(M T::*member) const { return Ordered(member, "desc"); }

  std::vector<T> ToList() const {
    Statement st(*conn_, SelectSql(false));
    st.BindAll(args_);
    std::vector<T> rows;
    while (st.Step()) rows.push_back(mapping_->ReadRow(st.Handle()));
    return rows;
  }
  std::optional<T> FirstOrDefault() const {
    Statement st(*conn_, SelectSql(true));
    st.BindAll(args_);
    if (!st.Step()) return std::nullopt;
    return mapping_->ReadRow(st.Handle());
  }
  int Count() const {
    Statement st(*conn_, "select count(*) from " + QuoteName(mapping_->Name()) + WhereSql());
    st.BindAll(args_);
    st.Step();
    return sqlite3_column_int(st.Handle(), 0);
  }

 private:
  template <typename M>
  std::string ColName(M T::*member) const {
    return QuoteName(mapping_->Schema().columns[mapping_->IndexOf(member)].name);
  }
  template <typename M>
  TableQuery Ordered(M T::*member, const char* dir) const {
    TableQuery q = *this;
    q.order_ = ColName(member) + " " + dir;
    if (mapping_->IndexOf(member) != 0) q.order_ += std::string(", \"Id\" ") + dir;
    return q;
  }
  std::string WhereSql() const {
    std::string s;
    for (std::size_t i = 0; i < where_.size(); ++i) s += (i == 0 ? " where " : " and ") + where_[i];
    return s;
  }
  std::string SelectSql(bool first) const {
    std::string s = "select ";
    const auto& cols = mapping_->Schema().columns;
    for (std::size_t i = 0; i < cols.size(); ++i) s += (i ? ", " : "") + QuoteName(cols[i].name);
    s += " from " + QuoteName(mapping_->Name()) + WhereSql() + " order by " +
         (order_.empty() ? std::string("\"Id\" asc") : order_);
    if (first) s += " limit 1";
    return s;
  }

  SQLiteConnection* conn_;
  const TableMapping<T>* mapping_;
  std::vector<std::string> where_;
  std::vector<Value> args_;
  std::string order_;
};

// --- Row operations ----------------------------------------------------

namespace detail {
template <typename T>
struct RowSql {
  std::string insert, update, remove, find;
  explicit RowSql(const TableMapping<T>& m) {
    const auto& cols = m.Schema().columns;
    const std::string table = QuoteName(m.Name());
    std::string names, marks, sets, all;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      all += (i ? ", " : "") + QuoteName(cols[i].name);
      if (i == 0) continue;
      names += (i > 1 ? ", " : "") + QuoteName(cols[i].name);
      marks += (i > 1 ? ", ?" : "?");
      sets += (i > 1 ? ", " : "") + QuoteName(cols[i].name) + " = ?";
    }
    insert = "insert into " + table + " (" + names + ") values (" + marks + ")";
    if (cols.size() == 1) insert = "insert into " + table + " default values";
    update = "update " + table + " set " + sets + " where \"Id\" = ?";
    remove = "delete from " + table + " where \"Id\" = ?";
    find = "select " + all + " from " + table + " where \"Id\" = ?";
  }
  static const RowSql& Get() {
    static const RowSql sql(T::Mapping());
    return sql;
  }
};
}  // namespace detail

template <typename T>
int SQLiteConnection::Insert(T& row) {
  const auto& m = T::Mapping();
  Statement st(*this, detail::RowSql<T>::Get().insert);
  for (std::size_t i = 1; i < m.ColumnCount(); ++i) st.Bind(static_cast<int>(i), m.ColumnAt(i).get(row));
  const int n = st.Run();
  if (n > 0) row.*(m.IdMember()) = static_cast<int>(sqlite3_last_insert_rowid(db_));
  return n;
}

template <typename T>
int SQLiteConnection::Update(const T& row) {
  const auto& m = T::Mapping();
  if (m.ColumnCount() == 1) return 0;
  Statement st(*this, detail::RowSql<T>::Get().update);
  const int n = static_cast<int>(m.ColumnCount());
  for (int i = 1; i < n; ++i) st.Bind(i, m.ColumnAt(i).get(row));
  st.Bind(n, Value{std::int64_t{row.*(m.IdMember())}});
  return st.Run();
}

template <typename T>
int SQLiteConnection::Delete(const T& row) {
  const auto& m = T::Mapping();
  Statement st(*this, detail::RowSql<T>::Get().remove);
  st.Bind(1, Value{std::int64_t{row.*(m.IdMember())}});
  return st.Run();
}

template <typename T>
std::optional<T> SQLiteConnection::Find(int id) {
  Statement st(*this, detail::RowSql<T>::Get().find);
  st.Bind(1, Value{std::int64_t{id}});
  if (!st.Step()) return std::nullopt;
  return T::Mapping().ReadRow(st.Handle());
}

template <typename T>
TableQuery<T> SQLiteConnection::Table() {
  return TableQuery<T>(*this, T::Mapping());
}

}  // namespace SQLite
