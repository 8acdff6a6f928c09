#include "recording/events/binary_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/readable_file.h"

namespace Skitmaster {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

void WriteAll(int fd, const std::uint8_t* data, std::size_t n, const std::string& path) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      throw engine::IOException("cannot write " + path + ": " + ErrnoText(errno));
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

// --- BinaryWriter ---

BinaryWriter::BinaryWriter() : buffer_(new std::uint8_t[kBufferSize]) {}

BinaryWriter::BinaryWriter(const std::string& path) : buffer_(new std::uint8_t[kBufferSize]), path_(path) {
  // Opened without truncation so that a file another writer holds is not
  // emptied before the lock is refused.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw engine::IOException("cannot create " + path + ": " + ErrnoText(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) throw engine::IOException("cannot write " + path + ": another writer holds it");
    throw engine::IOException("cannot lock " + path + ": " + ErrnoText(err));
  }
  if (::ftruncate(fd_, 0) != 0) {
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw engine::IOException("cannot empty " + path + ": " + ErrnoText(err));
  }
}

BinaryWriter::~BinaryWriter() {
  if (!open_) return;
  try {
    Close();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) WriteByte(b);
}

void BinaryWriter::Flush() {
  if (!open_) throw engine::InvalidOperationException("the binary writer is closed");
  if (used_ == 0) return;
  if (fd_ >= 0) {
    // Whatever happens, the buffer is handed on once: a failed write is not
    // retried with the same bytes in front of later ones.
    std::size_t n = used_;
    used_ = 0;
    WriteAll(fd_, buffer_.get(), n, path_);
  } else {
    memory_.insert(memory_.end(), buffer_.get(), buffer_.get() + used_);
    used_ = 0;
  }
}

void BinaryWriter::Close() {
  if (!open_) return;
  std::exception_ptr failure;
  try {
    Flush();
  } catch (...) {
    failure = std::current_exception();
  }
  open_ = false;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && !failure) {
      failure = std::make_exception_ptr(engine::IOException("cannot close " + path_ + ": " + ErrnoText(errno)));
    }
    fd_ = -1;
  }
  if (failure) std::rethrow_exception(failure);
}

const std::vector<std::uint8_t>& BinaryWriter::bytes() {
  if (open_ && fd_ < 0) Flush();
  return memory_;
}

// --- BinaryReader ---

BinaryReader::BinaryReader(std::span<const std::uint8_t> bytes)
    : storage_(bytes.begin(), bytes.end()), length_(bytes.size()), memoryOpen_(true) {
  next_ = storage_.data();
  end_ = next_ + storage_.size();
}

BinaryReader::BinaryReader(const std::string& path) : storage_(kBufferSize), path_(path) {
  // Throws FileNotFoundException for a missing file, IOException for one
  // that cannot be opened or is not a regular file (a FIFO would never end).
  engine::ReadableFile file = engine::ReadableFile::Open(path);
  length_ = file.size();
  fd_ = std::move(file).ReleaseFd();
  next_ = end_ = storage_.data();
}

BinaryReader::~BinaryReader() { Close(); }

void BinaryReader::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  memoryOpen_ = false;
  next_ = end_ = storage_.data();
}

std::uint64_t BinaryReader::Length() {
  if (fd_ >= 0 && position_ >= length_) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) length_ = static_cast<std::uint64_t>(st.st_size);
  }
  return length_;
}

bool BinaryReader::Refill() {
  if (fd_ < 0) return false;
  std::uint8_t* base = storage_.data();
  std::size_t left = static_cast<std::size_t>(end_ - next_);
  if (left > 0 && next_ != base) std::memmove(base, next_, left);
  next_ = base;
  end_ = base + left;
  for (;;) {
    ssize_t r = ::read(fd_, base + left, storage_.size() - left);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw engine::IOException("cannot read " + path_ + ": " + ErrnoText(errno));
    }
    end_ = base + left + r;
    return r > 0;
  }
}

void BinaryReader::TakeSlow(std::size_t n) {
  if (!IsOpen()) throw engine::InvalidOperationException("the binary reader is closed");
  while (static_cast<std::size_t>(end_ - next_) < n) {
    if (!Refill()) ThrowEndOfStream(n);
  }
}

void BinaryReader::ThrowEndOfStream(std::size_t wanted) const {
  throw engine::EndOfStreamException("Unable to read beyond the end of the stream (" + std::to_string(wanted) +
                             " bytes wanted at byte " + std::to_string(position_) +
                             (path_.empty() ? std::string() : " of " + path_) + ")");
}

std::size_t BinaryReader::ReadBytes(std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (next_ == end_ && !Refill()) break;
    std::size_t n = std::min(count - done, static_cast<std::size_t>(end_ - next_));
    std::memcpy(out + done, next_, n);
    next_ += n;
    position_ += n;
    done += n;
  }
  return done;
}

}  // namespace Skitmaster
