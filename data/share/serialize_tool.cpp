/*
 * Makes and opens the database of a shared item, and checks an item's rows and files, rejecting
 * bad content with exceptions. LoadDatabase hands the opened database to RequireTables, so later
 * queries can count on the tables and columns the caller listed. The path, picture and row-count
 * checks stand alone and keep no state between calls. CopyingAssetTransform does keep state: its
 * map of finished paths and its list of created files grow with each copy, and its clean-up
 * empties both.
 */
#include "data/share/serialize_tool.h"

#include <cctype>

#include "data/db/data_files.h"
#include "data/db/db.h"
#include "engine/render/png.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using SQLite::SQLiteConnection;
using Vorlo::Core::FileUtils::SafePath;

namespace {

engine::InvalidOperationException Refused(const std::string& why) {
  return engine::InvalidOperationException("refused the item: " + why);
}

// SQLite matches column names without regard to ASCII case, so a column declared as "guid" has to
// satisfy a schema that says "Guid".
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because std::tolower is undefined for a negative char, which a
    // non-ASCII byte can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

Vorlo::ZipLimits SerializeTool::ItemZipLimits() {
  Vorlo::ZipLimits limits;
  limits.maxEntries = 64;
  return limits;
}

// --- Copying files -------------------------------------------------------------------

Text SerializeTool::CopyingAssetTransform::Transform(const Text& path) {
  if (!path || path->empty()) throw Refused("a row names no file");
  // Two rows may name the same file. Without this lookup the second would fail the already-exists
  // check below or, with fresh names, make a second copy under another GUID.
  if (auto it = _done.find(*path); it != _done.end()) return it->second;
  const auto from = SafePath::Resolve(_src, *path);
  if (!from) throw Refused("the path \"" + *path + "\" leaves its folder");
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link is refused here instead of its target
  // being copied.
  if (fs::symlink_status(*from, ec).type() != fs::file_type::regular) {
    throw engine::FileNotFoundException("the file \"" + *path + "\" is missing from " + _src);
  }
  std::string stored = *path;
  if (_freshNames) {
    // "custom-characters/x.png" keeps the folder "custom-characters" and gets a GUID for its file
    // name; a bare "x.png" has an empty parent and is refused.
    const fs::path folder = fs::path(*path).parent_path();
    if (folder.empty()) throw Refused("the path \"" + *path + "\" names no folder");
    stored = (folder / (NewGuid() + ".png")).generic_string();
  }
  const auto to = SafePath::Resolve(_dst, stored);
  if (!to) throw Refused("the path \"" + stored + "\" leaves its folder");
  fs::create_directories(to->parent_path());
  // A dangling link counts as existing too. This check must stay ahead of the entry in _created,
  // or clean-up would delete a file that was there before.
  if (fs::exists(fs::symlink_status(*to, ec))) {
    throw engine::IOException("the file \"" + stored + "\" already exists in " + _dst);
  }
  // Recorded before the copy: a copy cut short (a full disk) leaves a part
  // that the clean-up must remove as well.
  _created.push_back(*to);
  fs::copy_file(*from, *to, fs::copy_options::none);
  // Entered only after the copy succeeded, so a failed path is never handed out as stored.
  _done.emplace(*path, stored);
  return stored;
}

void SerializeTool::CopyingAssetTransform::CleanUpOnError() {
  for (const auto& file : _created) DeleteFileQuietly(file);
  _created.clear();
  // Forgetting the finished paths matters as well: a later Transform would otherwise return the
  // name of a file just deleted. Folders made for the copies stay.
  _done.clear();
}

// --- Item databases ------------------------------------------------------------------

std::unique_ptr<SQLiteConnection> SerializeTool::SetupSerializeOutputDirectory(const std::string& dirPath) {
  std::error_code ec;
  // A missing path and an existing folder both pass; a link is refused even when it leads to a
  // folder.
  const auto status = fs::symlink_status(dirPath, ec);
  if (fs::exists(status) && status.type() != fs::file_type::directory) {
    throw engine::ArgumentException("file already exists at path:" + dirPath);
  }
  fs::create_directories(dirPath);
  auto conn = std::make_unique<SQLiteConnection>(fs::path(dirPath) / DATABASE_NAME);
  DB::SetupDatabase(*conn);
  return conn;
}

std::unique_ptr<SQLiteConnection> SerializeTool::LoadDatabase(const std::string& dirPath,
                                                              const std::vector<const SQLite::TableSchema*>& tables) {
  const fs::path db = fs::path(dirPath) / DATABASE_NAME;
  // SQLite looks for these names beside a database: it may roll back a journal or read a WAL as
  // part of the content. The check therefore comes before the open.
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(db.string() + companion, ec))) {
      throw Refused(std::string("it holds a \"") + DATABASE_NAME + companion + "\" file beside its database");
    }
  }
  auto conn = SQLiteConnection::OpenUntrusted(db);
  // SQLite reports 0 for a database that never set its version, and an empty result counts as 0
  // too.
  const std::int64_t version = conn->ExecuteScalarInt("pragma user_version;").value_or(0);
  if (version != DB::Version) {
    throw engine::InvalidOperationException("unknown database version:" + std::to_string(version));
  }
  RequireTables(*conn, tables);
  return conn;
}

void SerializeTool::RequireTables(SQLiteConnection& conn, const std::vector<const SQLite::TableSchema*>& tables) {
  for (const auto* table : tables) {
    if (!conn.TableExists(table->name)) throw Refused("its database has no table " + table->name);
    const auto have = conn.GetTableInfo(table->name);
    for (const auto& column : table->columns) {
      bool found = false;
      // Extra columns pass and declared types are not compared; only a missing column is refused.
      for (const auto& h : have) found = found || SameNoCase(h.name, column.name);
      if (!found) throw Refused("its table " + table->name + " has no column " + column.name);
    }
  }
}

// --- Checks --------------------------------------------------------------------------

void SerializeTool::RequireInFolder(const Text& path, std::string_view folder, std::string_view what, bool optional) {
  // Only a null path passes as absent. An empty string is refused below even when the path is
  // optional.
  if (optional && !path) return;
  const std::string shown = path ? "\"" + *path + "\"" : "no file";
  // Builds the exception and leaves the throw to the caller. A null path is shown as "no file",
  // without quotes.
  auto refuse = [&](const char* why) {
    return Refused("its " + std::string(what) + " names " + shown + ", " + why + " \"" + std::string(folder) + "\"");
  };
  if (!path || path->empty()) throw refuse("where it needs a file in");
  // In "custom-characters/x.png" the slash is at index 17, which leaves the name "x.png". In
  // "custom-characters/a/b.png" the name is "a/b.png", and its second slash gets it refused.
  const std::size_t slash = path->find('/');
  const std::string_view name = slash == std::string::npos ? std::string_view{} : std::string_view(*path).substr(slash + 1);
  if (slash == std::string::npos || std::string_view(*path).substr(0, slash) != folder || name.empty() ||
      name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos) {
    throw refuse("which is not a file directly in");
  }
  // As unsigned char, the bytes of a UTF-8 name lie above 0x7f and pass; as signed values they
  // would fall below 0x20 and be refused.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) throw refuse("with a control character, in");
  }
}

void SerializeTool::RequirePicture(const std::string& itemFolder, const Text& path, engine::render::png::MaxSize max) {
  const auto file = SafePath::Resolve(itemFolder, path.value_or(""));
  std::error_code ec;
  if (!file || fs::symlink_status(*file, ec).type() != fs::file_type::regular) {
    throw Refused("its picture \"" + path.value_or("") + "\" is missing or not a plain file");
  }
  try {
    // Decoded whole: a header can be sound over a cut or damaged picture.
    engine::render::png::ReadFile(file->string(), max);
  } catch (const engine::render::ImageFormatException& e) {
    // Gives callers the same exception type for an undecodable picture as for a missing one.
    throw Refused("its picture \"" + *path + "\" is not one the app reads (" + e.what() + ")");
  }
}

void SerializeTool::RequireFewEditRows(SQLiteConnection& item, const std::string& table, const std::string& column,
                                       std::int64_t id) {
  // The inner limit stops the count one row past the maximum, which is enough to tell that there
  // are too many without walking a huge table. Table and column names cannot be bound as
  // parameters, so they are quoted; the id is bound.
  const auto n = item.ExecuteScalarInt("select count(*) from (select 1 from " + SQLite::QuoteName(table) + " where " +
                                           SQLite::QuoteName(column) + " = ? limit " +
                                           std::to_string(MAX_EDIT_ROWS + 1) + ")",
                                       {SQLite::Value{id}})
                     .value_or(0);
  if (n > MAX_EDIT_ROWS) {
    throw Refused("it has more than " + std::to_string(MAX_EDIT_ROWS) + " rows in " + table);
  }
}

}  // namespace Cartoons
