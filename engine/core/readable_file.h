#pragma once
// ReadableFile: the one way the app opens a file to read. Only a regular file
// is opened: a FIFO, a device, a socket or a folder in place of a picture, a
// voice or an event file is refused with a log line naming it, at once (a
// FIFO with no writer does not hold the caller up).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ReadableFile {
 public:
  // Opens `path` to read. Throws FileNotFoundException when nothing is there,
  // IOException when it cannot be opened or is not a regular file.
  static ReadableFile Open(const std::string& path);

  ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  int fd() const { return fd_; }
  // The size when it was opened.
  std::uint64_t size() const { return size_; }

  // Hands the descriptor to a stdio stream, which closes it.
  struct StreamCloser {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  using Stream = std::unique_ptr<std::FILE, StreamCloser>;
  Stream ToStream() &&;
  // Gives up the descriptor to the caller, who closes it.
  int ReleaseFd() && {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The whole of a regular file. A file larger than `maxBytes` is refused
// before it is read (IOException), as is one that grows past it meanwhile.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes = std::uint64_t{1} << 30);

}  // namespace engine
