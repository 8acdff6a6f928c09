/*
 * Makes writes fail as on a full disk, for one folder or for the whole process, and puts things
 * back on Release.
 */
#include "engine/testing/small_disk.h"

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include <string>

#include "engine/media/write_faults.h"

namespace engine::testing {

SmallDisk::SmallDisk(std::filesystem::path folder, int kilobytes, int nthWrite) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  // Mounting usually needs privileges, so failure is expected and selects the fallback; kilobytes
  // matters only here, nthWrite only there.
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) {
    engine::media::WriteFaults::FailFrom(folder_, nthWrite);
    armed_ = true;
  }
}

void SmallDisk::Release() {
  // MNT_DETACH unhooks the folder even while files in it are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  if (armed_) engine::media::WriteFaults::Clear();
  mounted_ = armed_ = false;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  oldCurrent_ = limit.rlim_cur;
  // Ignored before the limit drops, since SIGXFSZ by default kills the process.
  oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes; lowering the hard one could not be undone without privileges.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  armed_ = true;
}

void FileSizeLimit::Release() {
  if (!armed_) return;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = oldCurrent_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldSignal_);
  armed_ = false;
}

}  // namespace engine::testing
