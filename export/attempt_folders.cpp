/*
 * Sweeps and creates export folders, using an in-memory set of paths to tell running attempts from
 * leftovers.
 */
#include "export/attempt_folders.h"

#include <system_error>

#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Skitmaster {

namespace fs = std::filesystem;

fs::path ExportAttemptFolders::Begin(const fs::path& root, const std::string& name) {
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(root.string());
  std::error_code ec;
  // A missing root skips the sweep; create_directories below then makes it along with the
  // attempt's folder.
  if (fs::is_directory(root, ec)) {
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      // Matches by path spelling, not by file identity: a folder begun under "./cache" is not
      // recognised when sweeping "cache".
      if (_running.contains(entry.path())) continue;
      std::error_code removed;
      fs::remove_all(entry.path(), removed);
      if (removed) engine::Log::Error("cannot remove '" + entry.path().string() + "': " + removed.message());
    }
  }
  const fs::path folder = root / name;
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(folder.string());
  fs::create_directories(folder);
  _running.insert(folder);
  return folder;
}

bool ExportAttemptFolders::End(const fs::path& folder) { return _running.erase(folder) > 0; }

// Being static, this cannot consult the running set, so callers must End the attempt first.
void ExportAttemptFolders::Remove(const fs::path& folder) {
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(folder.string());
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) engine::Log::Error("cannot remove '" + folder.string() + "': " + ec.message());
}

}  // namespace Skitmaster
