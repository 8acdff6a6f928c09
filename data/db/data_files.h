#pragma once
// The files that rows name: fresh names for new files, and deletion that
// waits for the rows' change to commit and spares a file that another row
// still names.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/connection.h"

namespace Cartoons {

// A new random GUID from the system's random source, 36 characters,
// hyphenated, lower case.
std::string NewGuid();
// Whether `text` has NewGuid's form: 36 characters, lower-case hexadecimal
// digits with hyphens after the 8th, 12th, 16th and 20th.
bool IsGuid(std::string_view text);
// `folder` + "/" + a new GUID + `extension` (".bin", ".png"...).
std::string NewRelPath(std::string_view folder, std::string_view extension);

// The file a stored path names inside the data folder; nothing for an empty
// path or one that is refused (absolute, "..", outside the data folder),
// which is logged.
std::optional<std::filesystem::path> DataFilePath(const std::optional<std::string>& stored);

// Whether any row of the connection's database names `stored` as a file.
bool IsFileNamedByAnyRow(SQLite::SQLiteConnection& connection, const std::string& stored);

// Deletes the file at `absolute`; a missing file is not an error, any other
// failure is logged.
void DeleteFileQuietly(const std::filesystem::path& absolute);

// Deletes the data file `stored` once the current change on `connection`
// has committed (at once outside a transaction), unless some row then still
// names it; nothing when the change is rolled back.
void DeleteRowFileWhenUnused(SQLite::SQLiteConnection& connection, const std::optional<std::string>& stored,
                             std::string_view companionExtension = {});

}  // namespace Cartoons
