#include "recording/events/binary_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/tasks/thread_pool.h"
#include "recording/events/spares.h"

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

// Write buffers that writers are done with, for the writers after them (a
// take's seven files would fault in four megabytes afresh each time):
// enough for a take's files, each with a buffer or two on its way.
using Buffer = std::unique_ptr<std::uint8_t[]>;
using SpareBuffers = Spares<Buffer, 32>;

Buffer TakeBuffer() {
  // Left uninitialised, as the writer fills each byte it hands on.
  return SpareBuffers::Take([] { return Buffer(new std::uint8_t[BinaryWriter::kBufferSize]); });
}

}  // namespace

// --- BinaryWriter ---

BinaryWriter::BinaryWriter() : buffer_(TakeBuffer()) {}

BinaryWriter::BinaryWriter(const std::string& path) : buffer_(TakeBuffer()), path_(path) {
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
  // A file that is empty already is left as it is: emptying it would make
  // the file system write it out at once when it is closed, as it does for
  // a file replaced by emptying it.
  struct stat st {};
  const bool empty = ::fstat(fd_, &st) == 0 && st.st_size == 0;
  if (!empty && ::ftruncate(fd_, 0) != 0) {
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw engine::IOException("cannot empty " + path + ": " + ErrnoText(err));
  }
}

BinaryWriter::~BinaryWriter() {
  if (open_) {
    try {
      Close();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }
  if (buffer_) SpareBuffers::Give(std::move(buffer_));
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) WriteByte(b);
}

// The buffers a writer in the background has handed on, and the writing of
// them: by one thread at a time, in the order they were handed on.
struct BinaryWriter::Background {
  struct Buffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    Finish finish;
  };

  Background(engine::ThreadPool& pool, int fd, std::string path) : pool(pool), fd(fd), path(std::move(path)) {}

  // Writes the waiting buffers (or, for `one`, the first of them), unless
  // another thread is writing them.
  void Drain(bool one = false) {
    std::unique_lock<std::mutex> lock(mutex);
    if (writing) return;
    writing = true;
    for (bool first = true; !waiting.empty() && (first || !one); first = false) {
      Buffer buffer = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      std::exception_ptr error;
      try {
        if (buffer.finish) buffer.finish({buffer.bytes.get(), buffer.size});
        WriteAll(fd, buffer.bytes.get(), buffer.size, path);
      } catch (...) {
        error = std::current_exception();
      }
      buffer.finish = nullptr;
      lock.lock();
      if (error && !failure) failure = error;
      if (buffer.bytes) SpareBuffers::Give(std::move(buffer.bytes));
      changed.notify_all();
    }
    writing = false;
    changed.notify_all();
    // The workers asked to write what is left may have found this thread
    // at it and gone.
    if (one && !waiting.empty()) {
      lock.unlock();
      pool.Enqueue([self = self.lock()] {
        if (self) self->Drain();
      });
    }
  }

  // Returns once at most `most` buffers wait (and, for none, none is being
  // written), writing one at a time on this thread while no other thread
  // writes them.
  void WaitForAtMost(std::size_t most) {
    std::unique_lock<std::mutex> lock(mutex);
    while (waiting.size() > most || (most == 0 && writing)) {
      if (writing) {
        changed.wait(lock);
      } else {
        lock.unlock();
        Drain(true);
        lock.lock();
      }
    }
  }

  // Queues a copy of the `size` bytes at `bytes`. The caller keeps its own
  // buffer: one that came back from the thread that wrote it has its cache
  // lines on that thread's core, and filling it again a field at a time
  // waits for each line to move back, which costs several times the copy.
  void HandOn(const std::uint8_t* bytes, std::size_t size, Finish finish) {
    WaitForAtMost(kMostWaiting - 1);
    std::unique_ptr<std::uint8_t[]> copy = TakeBuffer();
    std::memcpy(copy.get(), bytes, size);
    {
      std::lock_guard<std::mutex> lock(mutex);
      waiting.push_back({std::move(copy), size, std::move(finish)});
    }
    pool.Enqueue([self = self.lock()] {
      if (self) self->Drain();
    });
  }

  // The first failure not yet passed on, thrown once.
  void ThrowFailure() {
    std::exception_ptr error;
    {
      std::lock_guard<std::mutex> lock(mutex);
      error = std::exchange(failure, nullptr);
    }
    if (error) std::rethrow_exception(error);
  }

  engine::ThreadPool& pool;
  const int fd;
  const std::string path;
  std::weak_ptr<Background> self;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Buffer> waiting;
  bool writing = false;
  std::exception_ptr failure;
};

void BinaryWriter::WriteInBackground(engine::ThreadPool& pool) {
  if (!open_ || fd_ < 0) throw engine::InvalidOperationException("only an open file is written in the background");
  if (background_) return;
  Flush();
  background_ = std::make_shared<Background>(pool, fd_, path_);
  background_->self = background_;
}

void BinaryWriter::Flush() {
  if (!open_) throw engine::InvalidOperationException("the binary writer is closed");
  if (used_ > 0) {
    Finish finish = flushHook_ ? flushHook_() : Finish();
    // Whatever happens, the buffer is handed on once: a failed write is not
    // retried with the same bytes in front of later ones.
    const std::size_t n = std::exchange(used_, 0);
    if (background_) {
      background_->HandOn(buffer_.get(), n, std::move(finish));
    } else {
      if (finish) finish({buffer_.get(), n});
      if (fd_ >= 0) {
        WriteAll(fd_, buffer_.get(), n, path_);
      } else {
        memory_.insert(memory_.end(), buffer_.get(), buffer_.get() + n);
      }
    }
  }
  if (background_) background_->ThrowFailure();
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
  if (background_) {
    background_->WaitForAtMost(0);
    try {
      background_->ThrowFailure();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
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
