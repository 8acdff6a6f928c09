#include "export/attempt_folders.h"

#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Skitmaster::ExportAttemptFolders {

namespace fs = std::filesystem;

namespace {

std::set<fs::path>& Running() {
  static std::set<fs::path> running;
  return running;
}

}  // namespace

fs::path Begin(const fs::path& root, const std::string& name) {
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(root.string());
  std::error_code ec;
  if (fs::is_directory(root, ec)) {
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      if (Running().contains(entry.path())) continue;
      std::error_code removed;
      fs::remove_all(entry.path(), removed);
      if (removed) engine::Log::Error("cannot remove '" + entry.path().string() + "': " + removed.message());
    }
  }
  const fs::path folder = root / name;
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(folder.string());
  fs::create_directories(folder);
  Running().insert(folder);
  return folder;
}

bool End(const fs::path& folder) { return Running().erase(folder) > 0; }

void Remove(const fs::path& folder) {
  Vorlo::Core::FileUtils::FileUtils::CheckDeletableFolder(folder.string());
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) engine::Log::Error("cannot remove '" + folder.string() + "': " + ec.message());
}

}  // namespace Skitmaster::ExportAttemptFolders
