#pragma once
// Values that cross into and out of SQLite, and how each member type of a
// row class is declared, bound and read.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/sqlite/date_time.h"

namespace SQLite {

// NULL, an integer, a real or a text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// Binds `value` to the 1-based parameter `index`; returns the SQLite code.
int BindValue(sqlite3_stmt* stmt, int index, const Value& value);
// The value of result column `col`.
Value ReadValue(sqlite3_stmt* stmt, int col);

// How one member type maps onto a column. A NULL read into anything but a
// string gives the type's zero value.
template <typename M, typename = void>
struct ValueTraits;

template <typename M>
struct ValueTraits<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static std::string DeclaredType(int) { return "integer"; }
  static Value ToValue(M v) { return static_cast<std::int64_t>(v); }
  static M Read(sqlite3_stmt* s, int col) { return static_cast<M>(sqlite3_column_int64(s, col)); }
};

template <>
struct ValueTraits<bool> {
  static std::string DeclaredType(int) { return "integer"; }
  static Value ToValue(bool v) { return std::int64_t{v ? 1 : 0}; }
  static bool Read(sqlite3_stmt* s, int col) { return sqlite3_column_int64(s, col) != 0; }
};

template <typename M>
struct ValueTraits<M, std::enable_if_t<std::is_enum_v<M>>> {
  using U = std::underlying_type_t<M>;
  static std::string DeclaredType(int) { return "integer"; }
  static Value ToValue(M v) { return static_cast<std::int64_t>(static_cast<U>(v)); }
  static M Read(sqlite3_stmt* s, int col) { return static_cast<M>(static_cast<U>(sqlite3_column_int64(s, col))); }
};

template <typename M>
struct ValueTraits<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static std::string DeclaredType(int) { return "float"; }
  static Value ToValue(M v) { return static_cast<double>(v); }
  static M Read(sqlite3_stmt* s, int col) { return static_cast<M>(sqlite3_column_double(s, col)); }
};

std::string VarcharType(int maxLength);
std::string ReadText(sqlite3_stmt* s, int col);

template <>
struct ValueTraits<std::string> {
  static std::string DeclaredType(int maxLength) { return VarcharType(maxLength); }
  static Value ToValue(const std::string& v) { return v; }
  static std::string Read(sqlite3_stmt* s, int col) { return ReadText(s, col); }
};

template <>
struct ValueTraits<std::optional<std::string>> {
  static std::string DeclaredType(int maxLength) { return VarcharType(maxLength); }
  static Value ToValue(const std::optional<std::string>& v) { return v ? Value{*v} : Value{}; }
  static std::optional<std::string> Read(sqlite3_stmt* s, int col) {
    if (sqlite3_column_type(s, col) == SQLITE_NULL) return std::nullopt;
    return ReadText(s, col);
  }
};

DateTime ReadDate(sqlite3_stmt* s, int col);

template <>
struct ValueTraits<DateTime> {
  static std::string DeclaredType(int) { return "datetime"; }
  static Value ToValue(DateTime v) { return FormatDate(v); }
  static DateTime Read(sqlite3_stmt* s, int col) { return ReadDate(s, col); }
};

}  // namespace SQLite
