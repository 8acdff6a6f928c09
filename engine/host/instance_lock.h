#pragma once
// InstanceLock: one running app per data folder. The lock is an exclusive
// flock on the file "skitmaster.lock" in the folder, which also holds the
// process id of its holder; the system releases it when the holder ends,
// however it ends.
#include <optional>
#include <string>

namespace engine::host {

class InstanceLock {
 public:
  static constexpr const char* FILE_NAME = "skitmaster.lock";

  struct Result;

  // Takes the lock of `dataDir` without waiting.
  static Result Acquire(const std::string& dataDir);

  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct InstanceLock::Result {
  // The lock, held while it lives; empty when it could not be taken.
  std::optional<InstanceLock> lock;
  // Another process holds it, with this process id (0 when unknown).
  bool heldElsewhere = false;
  long holder = 0;
  // Why the run must not go on: the lock file is a link or not a file at all.
  std::string refusal;
  // Why there is no lock when the folder does not let one be taken (a
  // read-only medium): the run may go on without it.
  std::string warning;
};

}  // namespace engine::host
