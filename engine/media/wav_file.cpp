/*
 * Reads and writes 16-bit PCM WAV files, either whole or as a stream. One chunk parser serves both
 * a byte buffer and an open file through two small source types, and leaves the source at the
 * first sample, where the streaming reader carries on. The writer starts with a header whose sizes
 * are zero, counts the bytes it appends, and fills the sizes in when it is closed. WriteWavFile
 * builds on that writer: it completes a temporary file next to the target and then renames it, so
 * the target is replaced only by a finished file.
 */
#include "engine/media/wav_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "engine/core/readable_file.h"
#include "engine/media/write_faults.h"

namespace engine::media {

namespace {

// Only 16 bytes of a format chunk are used; this bounds how long the skipped rest may be.
constexpr std::uint32_t kMaxFormatChunk = 1024;
// Applies to reading and writing alike, so the writer makes no file that the readers would refuse
// for its channels.
constexpr int kMaxChannels = 8;

// Low byte first, whatever the host's order: 1000 is 0x03E8 and is stored as E8 03.
void PutU16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
// Each byte is widened before the shift; shifting a byte of 128 or more by 24 as a plain int would
// run into the sign bit.
std::uint32_t GetU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The text of `what` stays the same for all damage; the detail travels in the reason.
WavFormatException Damaged(std::string reason) {
  return WavFormatException(WavFormatException::Problem::Damaged, std::move(reason), "corrupt wav file");
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Where the header parser reads from: a byte buffer or an open file. Read
// takes exactly `n` bytes or fails; Skip may pass the end, after which reads
// fail.
class SpanSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t ReadSome(std::uint8_t* out, std::size_t n) {
    // `at_` never passes the end of the buffer, so this subtraction cannot wrap around.
    std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  bool Read(std::uint8_t* out, std::size_t n) { return ReadSome(out, n) == n; }
  // Stops at the end of the buffer: with 10 bytes left, skipping 4000 moves by 10, and the next
  // read comes up short.
  void Skip(std::uint64_t n) { at_ += static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - at_)); }
  std::uint64_t Position() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

class FileSource {
 public:
  // Borrows the file: nothing here closes it, and the caller sees its position moved.
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::size_t ReadSome(std::uint8_t* out, std::size_t n) { return std::fread(out, 1, n, file_); }
  bool Read(std::uint8_t* out, std::size_t n) { return ReadSome(out, n) == n; }
  // A seek past the end succeeds; the next read then fails.
  void Skip(std::uint64_t n) { std::fseek(file_, static_cast<long>(n), SEEK_CUR); }
  std::uint64_t Position() const { return static_cast<std::uint64_t>(std::ftell(file_)); }

 private:
  std::FILE* file_;
};

// RIFF, WAVE, then chunks up to "data"; "fmt " must come before it.
template <typename Source>
WavHeader Parse(Source& in) {
  std::uint8_t riff[12];
  std::size_t got = in.ReadSome(riff, sizeof riff);
  // With fewer than 4 bytes the comparison is not made, so the unfilled part of `riff` is not
  // looked at.
  if (got < 4 || std::memcmp(riff, "RIFF", 4) != 0) {
    std::string what = "unknown format:";
    // The bytes are appended as decimal numbers without separators, at most four of them; four
    // zero bytes give "0000".
    for (std::size_t i = 0; i < std::min<std::size_t>(got, 4); ++i) what += std::to_string(riff[i]);
    throw WavFormatException(WavFormatException::Problem::NotRiff, "not a RIFF/WAVE file", what);
  }
  if (got < sizeof riff) throw Damaged("the header is cut short");
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) throw Damaged("not a RIFF/WAVE file");

  WavHeader h;
  bool haveFormat = false;
  // Every pass consumes at least the 8 bytes of a chunk head or throws, so the loop ends on finite
  // input. The size in the RIFF head is not used as a limit. A second format chunk would overwrite
  // the values of the first.
  for (;;) {
    std::uint8_t chunk[8];
    if (!in.Read(chunk, sizeof chunk)) throw Damaged(haveFormat ? "no data chunk" : "no format chunk");
    const std::uint32_t size = GetU32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Checked before the body is read, since `size - 16` below is unsigned and would wrap for
      // anything smaller.
      if (size < 16 || size > kMaxFormatChunk) throw Damaged("a format chunk of " + std::to_string(size) + " bytes");
      std::uint8_t f[16];
      if (!in.Read(f, sizeof f)) throw Damaged("the format chunk is cut short");
      h.audioFormat = GetU16(f);
      h.channels = GetU16(f + 2);
      h.sampleRate = GetU32(f + 4);
      h.byteRate = GetU32(f + 8);
      h.blockAlign = GetU16(f + 12);
      h.bitsPerSample = GetU16(f + 14);
      // Moves to the next chunk head: a size of 18 skips 2 bytes, and a size of 17 skips 1 and the
      // padding byte.
      in.Skip(size - 16 + (size & 1));  // chunks are padded to even sizes
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) throw Damaged("the data comes before the format");
      // The position is just past the chunk head, at the first sample. The size is taken as
      // declared; whether that much data exists is for the caller to find out.
      h.dataOffset = in.Position();
      h.dataSize = size;
      return h;
    } else {
      // The sum is made in 64 bits because an odd size of 0xFFFFFFFF plus its padding would be 0
      // in 32 bits, and the chunk would not be skipped at all.
      in.Skip(static_cast<std::uint64_t>(size) + (size & 1));
    }
  }
}

// Kept apart from Parse, so that the functions that only parse a header return these values
// unchecked.
void CheckShape(const WavHeader& h) {
  if (h.channels < 1 || h.channels > kMaxChannels) throw Damaged(std::to_string(h.channels) + " channels");
  if (h.sampleRate < 1) throw Damaged("a sample rate of " + std::to_string(h.sampleRate));
}

// Little-endian 16-bit values as the host reads them, in place.
void SwapOnBigEndianHosts(std::span<std::int16_t> values) {
  // The branch is compiled only where the host is not little-endian; elsewhere the samples stay as
  // they were read.
  if constexpr (std::endian::native != std::endian::little) {
    for (auto& v : values) {
      const auto u = static_cast<std::uint16_t>(v);
      v = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
    }
  }
}

using File = ReadableFile::Stream;

File OpenForReading(const std::string& path) { return ReadableFile::Open(path).ToStream(); }

}  // namespace

// The base class is IOException, so a caller that handles that type catches format errors as well.
WavFormatException::WavFormatException(Problem problem, std::string reason, const std::string& what)
    : IOException(what), problem_(problem), reason_(std::move(reason)) {}

std::vector<std::uint8_t> EncodeWavHeader(int channels, int sampleRate, std::uint32_t dataSize) {
  std::vector<std::uint8_t> h(kWavHeaderSize);
  std::memcpy(h.data(), "RIFF", 4);
  // 36 is the part of the 44-byte header that follows this field; 12 bytes of data give 48. The
  // sum is 32 bits wide, so `dataSize` has to stay at least 36 below the limit.
  PutU32(h.data() + 4, 36 + dataSize);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutU32(h.data() + 16, 16);
  PutU16(h.data() + 20, 1);
  PutU16(h.data() + 22, static_cast<std::uint16_t>(channels));
  PutU32(h.data() + 24, static_cast<std::uint32_t>(sampleRate));
  // Bytes a second: 22050 Hz in 2 channels of 2 bytes is 88200.
  PutU32(h.data() + 28, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels) * 2);
  PutU16(h.data() + 32, static_cast<std::uint16_t>(channels * 2));
  PutU16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  PutU32(h.data() + 40, dataSize);
  return h;
}

WavHeader ParseWavHeader(std::span<const std::uint8_t> bytes) {
  SpanSource in(bytes);
  return Parse(in);
}

// Leaves the file at the first data byte, which WavFileReader relies on when it starts to read.
WavHeader ReadWavHeader(std::FILE* file) {
  FileSource in(file);
  return Parse(in);
}

WavData ReadWav(std::span<const std::uint8_t> bytes) {
  WavData out;
  out.header = ParseWavHeader(bytes);
  const WavHeader& h = out.header;
  if (h.audioFormat != 1) throw Damaged("format " + std::to_string(h.audioFormat) + " is not integer PCM");
  if (h.bitsPerSample != 16) throw Damaged(std::to_string(h.bitsPerSample) + " bits a sample");
  CheckShape(h);
  // A header of 44 bytes that declares 4 bytes of data needs 48; a buffer of 46 is refused here,
  // before any sample is touched.
  if (h.dataOffset + h.dataSize > bytes.size()) throw Damaged("the data is cut short");
  const std::uint8_t* at = bytes.data() + h.dataOffset;
  // With an odd data size the last single byte is dropped.
  out.samples.resize(h.dataSize / 2);
  // Putting each value together from two bytes works for any alignment and any host byte order.
  for (std::size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<std::int16_t>(GetU16(at + 2 * i));
  return out;
}

WavData ReadWavFile(const std::string& path) {
  File file = OpenForReading(path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) bytes.insert(bytes.end(), block, block + n);
  // fread returns 0 both at the end and on an error; without this check a read error would pass
  // for a shorter file.
  if (std::ferror(file.get())) throw IOException("could not read '" + path + "'");
  return ReadWav(bytes);
}

void WriteWavFile(const std::string& path, std::span<const std::int16_t> samples, int channels, int sampleRate) {
  // The unfinished file is this process's own: another program's save of
  // the same take, or what a killed one left, never holds its name.
  static std::atomic<unsigned> serial{0};
  std::string temp;
  std::error_code ec;
  // The counter is atomic, so threads that save at the same time get different numbers. Names that
  // already exist are passed over.
  do {
    temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".part";
  } while (std::filesystem::exists(temp, ec));
  try {
    WavFileWriter writer(temp, channels, sampleRate);
    writer.Write(samples);
    // Closed explicitly because the destructor drops errors, and an incomplete file would then be
    // renamed over the good one.
    writer.Close();
  } catch (...) {
    // The writer has been destroyed by now and its file closed, so only the name is left to
    // remove.
    std::filesystem::remove(temp, ec);
    throw;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The removal gets an error code of its own, so that `ec` still holds the reason of the failed
    // rename for the message.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw IOException("could not rename '" + temp + "' to '" + path + "': " + ec.message());
  }
}

// ---- WavFileReader ----

WavFileReader::WavFileReader(const std::string& path) : path_(path) {
  File file = OpenForReading(path);
  header_ = ReadWavHeader(file.get());
  CheckShape(header_);
  // Ownership passes to the member only after every check; if one throws, the local `file` closes
  // the stream, as the destructor does not run for a half-built object.
  file_ = file.release();
}

WavFileReader::~WavFileReader() { Close(); }

void WavFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::size_t WavFileReader::Read(std::span<std::int16_t> out) {
  if (!file_) throw InvalidOperationException("the wav reader of '" + path_ + "' is closed");
  // Whole samples still to come. With 12 bytes of data and 8 consumed it is 2; an odd last byte
  // counts as none.
  const std::size_t left = (header_.dataSize - consumed_) / 2;
  const std::size_t n = std::min(out.size(), left);
  // Zero means the end of the data, or that `out` was empty.
  if (n == 0) return 0;
  const std::size_t got = std::fread(out.data(), 2, n, file_);
  SwapOnBigEndianHosts(out.first(got));
  // Counted before the check below, so that `consumed` is right even when the data ends early; the
  // samples that did arrive are in `out`.
  consumed_ += static_cast<std::uint32_t>(2 * got);
  if (got != n) throw EndOfStreamException("the wav data of '" + path_ + "' ends early");
  return n;
}

// ---- WavFileWriter ----

WavFileWriter::WavFileWriter(const std::string& path, int channels, int sampleRate) : path_(path) {
  if (channels < 1 || channels > kMaxChannels || sampleRate < 1) {
    throw ArgumentException("a wav file of " + std::to_string(channels) + " channels at " +
                            std::to_string(sampleRate) + " Hz");
  }
  // The "x" makes the creation exclusive, so an existing file is not truncated even if it appears
  // just before this call.
  File file(std::fopen(path.c_str(), "wbx"));  // fails when the file exists
  if (!file) throw IOException("could not create '" + path + "': " + ErrnoText(errno));
  std::vector<std::uint8_t> header = EncodeWavHeader(channels, sampleRate, 0);
  // EncodeWavHeader has put 36 here; both sizes stay 0 until Close knows the real ones.
  PutU32(header.data() + 4, 0);
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) {
    throw IOException("could not write '" + path + "': " + ErrnoText(errno));
  }
  file_ = file.release();
}

WavFileWriter::~WavFileWriter() {
  try {
    Close();
  } catch (const std::exception&) {
    // A writer given up on: the file keeps what was written.
  }
}

void WavFileWriter::Write(std::span<const std::int16_t> samples) {
  if (!file_) throw InvalidOperationException("the wav writer of '" + path_ + "' is closed");
  if (samples.empty()) return;
  // Computed in 64 bits, so the sum itself cannot overflow. The limit also keeps 36 + `dataBytes_`
  // in Close within 32 bits.
  if (dataBytes_ + 2ull * samples.size() > 0xFFFFFFFFull - kWavHeaderSize) {
    throw IOException("'" + path_ + "' would grow past the size a wav file can have");
  }
  const void* bytes = samples.data();
  if constexpr (std::endian::native != std::endian::little) {
    // The caller's samples are const, so a host with another byte order writes from a swapped
    // copy.
    swapped_.resize(2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) PutU16(swapped_.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    bytes = swapped_.data();
  }
  // When ShouldFail says yes, fwrite is not called and nothing of this block reaches the file.
  if (WriteFaults::ShouldFail(path_) || std::fwrite(bytes, 2, samples.size(), file_) != samples.size()) {
    throw IOException("could not write '" + path_ + "': " + ErrnoText(errno));
  }
  // Only a block written in full is counted; a failed call leaves the total as it was.
  dataBytes_ += static_cast<std::uint32_t>(2 * samples.size());
}

void WavFileWriter::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared before anything can fail: if Close throws, a later call or the destructor returns at
  // once and does not close the stream twice.
  file_ = nullptr;
  std::uint8_t size[4];
  bool ok = std::fseek(f, 4, SEEK_SET) == 0;
  // Offsets 4 and 40 are the two size fields of the header; 12 bytes of data store 48 and 12.
  PutU32(size, 36 + dataBytes_);
  ok = ok && std::fwrite(size, 1, 4, f) == 4;
  ok = ok && std::fseek(f, 40, SEEK_SET) == 0;
  PutU32(size, dataBytes_);
  ok = ok && std::fwrite(size, 1, 4, f) == 4;
  // Saved now because fclose may change errno.
  const int err = errno;
  // fclose stands first so that it runs even after an earlier failure. It also flushes buffered
  // data, so a full disk may show up only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw IOException("could not finish '" + path_ + "': " + ErrnoText(err));
}

}  // namespace engine::media
