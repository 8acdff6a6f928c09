#include "engine/host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace engine::host {

namespace {

long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const std::string& dataDir) {
  Result result;
  const std::string path = (std::filesystem::path(dataDir) / FILE_NAME).string();
  bool writable = true;
  // Never through a link (the file it names would be emptied and written
  // over), and never waiting on a FIFO in its place.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (fd < 0 && errno != ELOOP) {
    // A read-only folder may still hold the file from an earlier run.
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0 && errno == ELOOP) {
    result.refusal = "the lock file '" + path + "' is a link to another file; Skitmaster does not write through it";
    return result;
  }
  if (fd < 0) {
    result.warning = "cannot make the lock file '" + path + "': " + std::strerror(errno) +
                     "; a second launch on this data folder would not be noticed";
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.refusal = "the lock file '" + path + "' is not a regular file";
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      result.heldElsewhere = true;
      result.holder = ReadHolder(fd);
    } else {
      result.warning = "cannot lock '" + path + "': " + std::strerror(error);
    }
    ::close(fd);
    return result;
  }
  if (writable) {
    // Only the message of a second launch reads it: the lock holds even when
    // the write fails.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    (void)written;
  }
  result.lock = InstanceLock(fd);
  return result;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine::host
