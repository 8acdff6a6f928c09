#pragma once
// What a test compares of a library before and after a refused import
// (every table's row count and every file of the data folder), and a
// statement run on a folder's database to damage it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/sqlite/connection.h"

namespace Cartoons::testing {

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file below a folder (the app database aside, whose rows are
// counted) with a digest of its bytes.
inline std::map<std::string, std::size_t> Files(const std::filesystem::path& dir) {
  std::map<std::string, std::size_t> out;
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(e.path(), dir).generic_string();
    if (!e.is_directory() && name != "database.db") out[name] = std::hash<std::string>{}(ReadText(e.path()));
  }
  return out;
}

// The row count of every table.
inline std::map<std::string, std::int64_t> Counts(SQLite::SQLiteConnection& c) {
  std::map<std::string, std::int64_t> out;
  for (const auto& row : c.Query("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")) {
    const auto& name = std::get<std::string>(row[0]);
    out[name] = *c.ExecuteScalarInt("select count(*) from " + SQLite::QuoteName(name));
  }
  return out;
}

// Runs one statement on the "database.db" of an item or cartoon folder.
inline void Sql(const std::filesystem::path& folder, const std::string& sql) {
  SQLite::SQLiteConnection c(folder / "database.db");
  c.Execute(sql);
}

}  // namespace Cartoons::testing
