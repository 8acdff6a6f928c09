#include "engine/media/write_faults.h"

#include <cerrno>
#include <mutex>

namespace engine::media {

namespace {

struct Armed {
  std::mutex mutex;
  std::string folder;  // empty: nothing armed
  int nth = 0;
  int writes = 0;
};

// Asked by writers on the thread pool, which may still run while the
// program's statics are destroyed: never destroyed itself.
Armed& State() {
  static Armed* const armed = new Armed;
  return *armed;
}

}  // namespace

void WriteFaults::FailFrom(const std::filesystem::path& folder, int nth) {
  Armed& a = State();
  std::lock_guard lock(a.mutex);
  a.folder = std::filesystem::absolute(folder).lexically_normal().string();
  if (!a.folder.empty() && a.folder.back() != '/') a.folder += '/';
  a.nth = nth;
  a.writes = 0;
}

void WriteFaults::Clear() {
  Armed& a = State();
  std::lock_guard lock(a.mutex);
  a.folder.clear();
}

bool WriteFaults::ShouldFail(const std::string& path) {
  Armed& a = State();
  std::lock_guard lock(a.mutex);
  if (a.folder.empty()) return false;
  const std::string full = std::filesystem::absolute(path).lexically_normal().string();
  if (full.compare(0, a.folder.size(), a.folder) != 0) return false;
  if (++a.writes < a.nth) return false;
  errno = ENOSPC;
  return true;
}

}  // namespace engine::media
