#pragma once
// A folder that fills up: a small tmpfs mounted on it when this process may
// mount one, otherwise the media writers told to fail there from their n-th
// write on with "No space left on device" (engine/media/write_faults.h).
// Either way, the app's writes into the folder meet a full disk. Unmounted
// or disarmed with the object, or by Release.
#include <filesystem>

namespace engine::testing {

class SmallDisk {
 public:
  SmallDisk(std::filesystem::path folder, int kilobytes, int nthWrite);
  ~SmallDisk() { Release(); }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Whether a real file system was mounted (else the writers are told).
  bool Mounted() const { return mounted_; }
  // The folder is an ordinary one again (a tmpfs takes its files along).
  void Release();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  bool armed_ = false;
};

// The process may write files of at most `bytes` while this lives; a write
// past that fails with "File too large" (the signal it raises is ignored).
// Every file meets it, the database's too: a disk that is full everywhere.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit() { Release(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void Release();

 private:
  unsigned long oldCurrent_ = 0;
  void (*oldSignal_)(int) = nullptr;
  bool armed_ = false;
};

}  // namespace engine::testing
