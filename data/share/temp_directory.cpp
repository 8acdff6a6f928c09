/*
 * Names a folder under the cache for one operation and removes it on disposal or destruction, or
 * in a later sweep when a run ended before either.
 */
#include "data/share/temp_directory.h"

#include <filesystem>

#include "data/db/data_files.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using Vorlo::Core::FileUtils::FileUtils;

TempDirectory::TempDirectory() : _path((fs::path(FileUtils::TemporaryCachePath()) / NewGuid()).string()) {}

TempDirectory::~TempDirectory() { Dispose(); }

void TempDirectory::Dispose() {
  if (_disposed) return;
  // Set before the removal, so a failure is logged once and the destructor does not try again.
  _disposed = true;
  std::error_code ec;
  fs::remove_all(_path, ec);
  if (ec) engine::Log::Error("unable to delete the temporary folder " + _path + ": " + ec.message());
}

void TempDirectory::SweepLeftovers() {
  try {
    const fs::path cache = FileUtils::TemporaryCachePath();
    std::error_code ec;
    // An unreadable cache folder gives an empty loop, but stepping to the next entry can still
    // throw, which the outer catch logs.
    for (const auto& entry : fs::directory_iterator(cache, ec)) {
      std::error_code e;
      // A folder still in use looks just like a leftover, so the sweep must run while no import is
      // under way.
      if (!IsGuid(entry.path().filename().string()) || !entry.is_directory(e) ||
          !fs::is_regular_file(entry.path() / "database.db", e)) {
        continue;
      }
      engine::Log::Warning("deleting the interrupted import folder " + entry.path().string());
      fs::remove_all(entry.path(), e);
      if (e) engine::Log::Error("unable to delete the temporary folder " + entry.path().string() + ": " + e.message());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

}  // namespace Cartoons
