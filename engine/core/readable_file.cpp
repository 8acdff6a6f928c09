/*
 * Opens files for reading, refuses what is not a regular file, and hands the rest on as a
 * descriptor, a stdio stream or a whole byte buffer. A ReadableFile owns its descriptor, and -1 in
 * fd_ means it holds none; moves and ToStream set that value so that the descriptor is not closed
 * twice. ReadWholeFile builds on Open and adds a size limit, checked against the size at opening
 * and again while reading.
 */
#include "engine/core/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace engine {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

ReadableFile ReadableFile::Open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Building the message can change errno, so it is saved first.
    const int err = errno;
    const std::string why = "cannot open '" + path + "': " + std::strerror(err);
    if (err == ENOENT || err == ENOTDIR) throw FileNotFoundException(why);
    throw IOException(why);
  }
  struct stat st {};
  // Asking the open descriptor rather than the path describes the very file that will be read,
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw IOException("cannot read '" + path + "': " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    const std::string why = std::string("refused '") + path + "': it is " + KindOf(st.st_mode) + ", not a regular file";
    Log::Error(why);
    throw IOException(why);
  }
  // Reads of a regular file block as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return ReadableFile(fd, static_cast<std::uint64_t>(st.st_size));
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Callable on an rvalue only, since it empties this object. If fdopen fails, fd_ still owns the
// descriptor and the destructor closes it.
ReadableFile::Stream ReadableFile::ToStream() && {
  std::FILE* f = ::fdopen(fd_, "rb");
  if (!f) throw IOException(std::string("cannot read a file: ") + std::strerror(errno));
  fd_ = -1;
  return Stream(f);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
  ReadableFile file = ReadableFile::Open(path);
  auto tooLarge = [&] {
    // The default limit of 1 << 30 reads as "1024 MiB", and a limit of 1000 as "1000 bytes".
    const std::string limit = maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB"
                                                         : std::to_string(maxBytes) + " bytes";
    return IOException("refused '" + path + "': it is larger than " + limit);
  };
  if (file.size() > maxBytes) throw tooLarge();
  // One byte past the size, to see the end (or a file that grew).
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()) + 1);
  std::size_t used = 0;
  for (;;) {
    // A full buffer means the file outgrew its recorded size, and a read into no space would
    // return 0 and pass for the end. For a 10-byte file the 11-byte buffer grows to 4118 bytes,
    // capped at maxBytes + 1: the one byte over is enough to show that the limit is passed.
    if (used == bytes.size()) {
      if (used > maxBytes) throw tooLarge();
      bytes.resize(std::min<std::uint64_t>(maxBytes + 1, used * 2 + 4096));
    }
    const ssize_t n = ::read(file.fd(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      // A signal broke in before any byte was read, so the same read is tried again.
      if (errno == EINTR) continue;
      throw IOException("cannot read '" + path + "': " + std::strerror(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > maxBytes) throw tooLarge();
  bytes.resize(used);
  return bytes;
}

}  // namespace engine
