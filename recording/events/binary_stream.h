#pragma once
// Little-endian binary streams over files (or memory), buffered so that many
// small fields cost no system call each. Fields are encoded one by one, never
// as struct images, so the byte layout does not depend on the compiler.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/exception.h"

namespace engine {
class ThreadPool;
}

namespace Skitmaster {

namespace binary_stream_detail {

// `u` with its bytes in the opposite order.
template <typename U>
U ByteSwap(U u) {
  U out = 0;
  for (std::size_t i = 0; i < sizeof u; ++i) out = static_cast<U>((out << 8) | ((u >> (8 * i)) & 0xFF));
  return out;
}

// The unsigned integer of a field's size.
template <typename T>
using FieldBits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                     std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;

}  // namespace binary_stream_detail

class BinaryWriter {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  // Buffers that may wait to be written at a time in the background, beside
  // the one being filled.
  static constexpr std::size_t kMostWaiting = 8;
  // Work on a buffer's bytes before they are written, such as filling in
  // fields left blank (see SetFlushHook).
  using Finish = std::function<void(std::span<std::uint8_t>)>;

  // Writes into memory; bytes() gives what was written.
  BinaryWriter();
  // Creates `path`, or empties an existing file, and holds it exclusively:
  // a second writer on the same file fails with IOException. Throws
  // IOException when the file cannot be created (a missing folder, say).
  explicit BinaryWriter(const std::string& path);
  ~BinaryWriter();
  BinaryWriter(const BinaryWriter&) = delete;
  BinaryWriter& operator=(const BinaryWriter&) = delete;

  void WriteByte(std::uint8_t v) {
    Reserve(1);
    buffer_[used_++] = v;
  }
  void WriteInt16(std::int16_t v) { Put(static_cast<std::uint16_t>(v)); }
  void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
  void WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }
  void WriteBytes(std::span<const std::uint8_t> bytes);
  // Writes several fields (bytes, 16- and 32-bit integers, floats) in one
  // go: one check for room, and the bytes stored through a cursor of its
  // own, so that storing one field does not make the next reload where the
  // buffer stands.
  template <typename... T>
  void WriteFields(T... values) {
    constexpr std::size_t n = (sizeof(T) + ...);
    Reserve(n);
    std::uint8_t* out = buffer_.get() + used_;
    (StoreField(out, values), ...);
    used_ += n;
  }

  // Runs `write`, which writes at most `maxBytes`, so that either all it
  // wrote stays or, when it throws, none of it does.
  template <typename F>
  void WriteAtomically(std::size_t maxBytes, F&& write) {
    Reserve(maxBytes);
    const std::size_t mark = used_;
    try {
      write();
    } catch (...) {
      used_ = mark;
      throw;
    }
  }

  // Room for `n` bytes, counted as written, for the caller to store into
  // at once (with StoreFields): a flush first when the buffer lacks the
  // room, which may throw, before anything is written. Its offset in the
  // buffer the next flush hands on is BufferedBytes() before the call.
  std::uint8_t* Claim(std::size_t n) {
    Reserve(n);
    std::uint8_t* out = buffer_.get() + used_;
    used_ += n;
    return out;
  }

  // Whether `n` bytes fit in the buffer without a flush.
  bool HasRoom(std::size_t n) const { return kBufferSize - used_ >= n; }

  // Stores fields little-endian at `out`, as WriteFields does: for bytes
  // filled in after they were written.
  template <typename... T>
  static void StoreFields(std::uint8_t* out, T... values) {
    (StoreField(out, values), ...);
  }
  // Where the next byte written goes in the buffer that the next flush
  // hands on.
  std::size_t BufferedBytes() const { return used_; }
  // Called at every flush, before the bytes leave; the work it gives runs
  // on those bytes just before they are written (on the thread that writes
  // them).
  void SetFlushHook(std::function<Finish()> hook) { flushHook_ = std::move(hook); }

  // From now on the file's writes, with their finishing work, are done on
  // `pool`, one buffer after another in order, while the caller fills the
  // next one; at most a few buffers wait. A write that fails there is
  // thrown by a later Flush (and so by the write that fills the buffer) or
  // by Close; the bytes of every buffer are handed on once, as without a
  // pool. Close waits for every buffer. A waiting caller writes the waiting
  // buffers itself when no worker has taken them yet, so a busy pool only
  // costs time. A file writer only.
  void WriteInBackground(engine::ThreadPool& pool);

  // Hands the buffered bytes to the file (or the memory).
  void Flush();
  // Flushes and closes the file; the writer must not be used afterwards.
  // Throws IOException when the last bytes cannot be written.
  void Close();
  bool IsOpen() const { return open_; }

  // Everything written so far, in memory mode.
  const std::vector<std::uint8_t>& bytes();

 private:
  void WriteUInt32(std::uint32_t u) { Put(u); }
  template <typename T>
  static void StoreField(std::uint8_t*& out, T value) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "a field of 1, 2 or 4 bytes");
    using U = binary_stream_detail::FieldBits<T>;
    U u = std::bit_cast<U>(value);
    if constexpr (std::endian::native == std::endian::big) u = binary_stream_detail::ByteSwap(u);
    std::memcpy(out, &u, sizeof u);
    out += sizeof u;
  }
  // Stores an unsigned integer little-endian in one go: a byte-by-byte store
  // through the buffer pointer would make the compiler reload the writer's
  // fields after every byte.
  template <typename U>
  void Put(U u) {
    Reserve(sizeof u);
    if constexpr (std::endian::native == std::endian::big) u = binary_stream_detail::ByteSwap(u);
    std::memcpy(buffer_.get() + used_, &u, sizeof u);
    used_ += sizeof u;
  }
  void Reserve(std::size_t n) {
    if (!HasRoom(n)) Flush();
  }

  struct Background;

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t used_ = 0;
  int fd_ = -1;
  bool open_ = true;
  std::string path_;
  std::vector<std::uint8_t> memory_;
  std::function<Finish()> flushHook_;
  std::shared_ptr<Background> background_;
};

class BinaryReader {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Reads a copy of `bytes`.
  explicit BinaryReader(std::span<const std::uint8_t> bytes);
  // Opens an existing file for reading, leaving others free to read and write
  // it. Throws FileNotFoundException when it does not exist, IOException when
  // it cannot be opened.
  explicit BinaryReader(const std::string& path);
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  // Each throws EndOfStreamException when the stream ends first.
  std::uint8_t ReadByte() { return *Take(1); }
  std::int16_t ReadInt16() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
  std::int32_t ReadInt32() {
    const std::uint8_t* p = Take(4);
    std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
  }
  float ReadFloat() { return std::bit_cast<float>(ReadInt32()); }
  // Reads several fields, the counterpart of BinaryWriter::WriteFields:
  // one check that they are all there (EndOfStreamException, with none of
  // them read, when the stream ends first), then each from the buffer.
  template <typename... T>
  void ReadFields(T&... values) {
    constexpr std::size_t n = (sizeof(T) + ...);
    LoadFields(Take(n), values...);
  }
  // Up to `count` bytes; the number read (fewer only at the end).
  std::size_t ReadBytes(std::uint8_t* out, std::size_t count);
  // Loads fields from bytes that are in memory already, as ReadFields reads
  // them: the counterpart of BinaryWriter::StoreFields.
  template <typename... T>
  static void LoadFields(const std::uint8_t* in, T&... values) {
    (LoadField(in, values), ...);
  }

  // The bytes in the buffer from the next one on, which can be read without
  // a system call, and passing over `n` of them once they have been taken
  // from there.
  std::span<const std::uint8_t> Ahead() const { return {next_, end_}; }
  void Skip(std::size_t n) {
    next_ += n;
    position_ += n;
  }

  std::uint64_t Position() const { return position_; }
  // The stream's length. For a file it is taken again when the position has
  // reached the length last seen, so a file that grows is read to its end.
  std::uint64_t Length();
  bool AtEnd() { return position_ < length_ ? false : position_ >= Length(); }

  void Close();
  bool IsOpen() const { return fd_ >= 0 || memoryOpen_; }
  // The file read; empty for bytes in memory.
  const std::string& path() const { return path_; }

 private:
  // Makes `n` bytes available at next_, or throws EndOfStreamException.
  const std::uint8_t* Take(std::size_t n) {
    if (static_cast<std::size_t>(end_ - next_) < n) TakeSlow(n);
    const std::uint8_t* p = next_;
    next_ += n;
    position_ += n;
    return p;
  }
  void TakeSlow(std::size_t n);
  template <typename T>
  static void LoadField(const std::uint8_t*& in, T& value) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "a field of 1, 2 or 4 bytes");
    using U = binary_stream_detail::FieldBits<T>;
    U u;
    std::memcpy(&u, in, sizeof u);
    if constexpr (std::endian::native == std::endian::big) u = binary_stream_detail::ByteSwap(u);
    value = std::bit_cast<T>(u);
    in += sizeof u;
  }
  // Moves what is left to the front and reads more; false at the end.
  bool Refill();
  [[noreturn]] void ThrowEndOfStream(std::size_t wanted) const;

  std::vector<std::uint8_t> storage_;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t position_ = 0;
  std::uint64_t length_ = 0;
  int fd_ = -1;
  bool memoryOpen_ = false;
  std::string path_;
};

}  // namespace Skitmaster
