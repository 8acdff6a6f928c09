#pragma once
// TableMapping<T>: a row class's table, declared once in code: the table
// name, then every column in order (name, declared type, member). The first
// column is the integer primary key "Id".
//
//   const SQLite::TableMapping<Note>& Note::Mapping() {
//     static const auto m = SQLite::TableMapping<Note>("Note", &Note::Id)
//                               .Column("Text", &Note::Text, 64)
//                               .Column("Created", &Note::Created);
//     return m;
//   }
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "platform/sqlite/value.h"

namespace SQLite {

// What the schema code needs of a table, whatever its row class.
struct ColumnSchema {
  std::string name;
  std::string declaredType;
  bool primaryKey = false;
  // The column's declaration as it follows "create table (" or "add column".
  std::string Declaration() const;
};

struct TableSchema {
  std::string name;
  std::vector<ColumnSchema> columns;  // "Id" first
};

// Quotes an identifier for SQL ("Index" -> "\"Index\"").
std::string QuoteName(const std::string& name);

template <typename T>
class TableMapping {
 public:
  struct Column_ {
    std::size_t key;  // the member's byte offset: how queries name a column
    std::function<Value(const T&)> get;
    std::function<void(T&, sqlite3_stmt*, int)> read;
  };

  TableMapping(std::string table, int T::*id) : id_(id) {
    schema_.name = std::move(table);
    schema_.columns.push_back({"Id", "integer", true});
    columns_.push_back({Key(id), [id](const T& r) { return Value{std::int64_t{r.*id}}; },
                        [id](T& r, sqlite3_stmt* s, int c) { r.*id = sqlite3_column_int(s, c); }});
  }

  // A column of member type M; `maxLength` sets the N of a string's varchar(N).
  template <typename M>
  TableMapping& Column(std::string name, M T::*member, int maxLength = 140) {
    schema_.columns.push_back({std::move(name), ValueTraits<M>::DeclaredType(maxLength), false});
    columns_.push_back({Key(member), [member](const T& r) { return ValueTraits<M>::ToValue(r.*member); },
                        [member](T& r, sqlite3_stmt* s, int c) { r.*member = ValueTraits<M>::Read(s, c); }});
    return *this;
  }

  const TableSchema& Schema() const { return schema_; }
  const std::string& Name() const { return schema_.name; }
  std::size_t ColumnCount() const { return columns_.size(); }
  const Column_& ColumnAt(std::size_t i) const { return columns_[i]; }
  int T::*IdMember() const { return id_; }

  // The index of the column that `member` is mapped to; an error for a
  // member that is not a column.
  template <typename M>
  std::size_t IndexOf(M T::*member) const {
    const std::size_t key = Key(member);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].key == key) return i;
    }
    throw engine::ArgumentException("the member is not a column of table " + schema_.name);
  }

  // Reads a row from a statement whose result columns are this table's, in order.
  T ReadRow(sqlite3_stmt* stmt) const {
    T row{};
    for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].read(row, stmt, static_cast<int>(i));
    return row;
  }

 private:
  template <typename M>
  static std::size_t Key(M T::*member) {
    static const T probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                    reinterpret_cast<const char*>(&probe));
  }

  TableSchema schema_;
  std::vector<Column_> columns_;
  int T::*id_;
};

}  // namespace SQLite
