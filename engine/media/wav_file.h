#pragma once
// WAV files: a RIFF/WAVE header, then the samples, every number
// little-endian. The one reader and writer of the format: the voice files,
// the export's compressor, the content tools and the tests all go through
// here. How floats become 16-bit values stays with each caller, since they
// round differently on purpose.
//
// Writing: the canonical 44-byte header (a 16-byte "fmt " chunk right before
// "data") and 16-bit PCM samples.
//   engine::media::WriteWavFile("beep.wav", samples, 1, 44100);  // whole, atomically
//   engine::media::WavFileWriter w("voice.wav", 2, 44100);       // streamed
//   w.Write(block); ... w.Close();                               // sizes patched
// Reading: any chunk layout (extra chunks are skipped, a longer "fmt "
// chunk is fine), from a file or a byte buffer.
//   engine::media::WavFileReader r("voice.wav");  // r.header().channels ...
//   std::size_t n = r.Read(block);                // 16-bit values, 0 at the end
//   engine::media::WavData d = engine::media::ReadWav(bytes);  // whole buffer
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/core/exception.h"

namespace engine::media {

inline constexpr std::size_t kWavHeaderSize = 44;

// The fields of a WAV header, as the file has them (nothing is checked but
// the chunk structure).
struct WavHeader {
  std::uint16_t audioFormat = 0;  // 1: integer PCM
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint64_t dataOffset = 0;  // where the first sample starts
  std::uint32_t dataSize = 0;    // sample bytes the header announces

  // The data chunk directly follows a 16-byte format chunk: the layout every
  // writer here produces.
  bool IsCanonical() const { return dataOffset == kWavHeaderSize; }
};

// Bytes that are not a WAV file. what() is "unknown format:" and the first
// four bytes in decimal when the file does not start with "RIFF", and
// "corrupt wav file" when its chunks are damaged; reason() says what is
// wrong in words.
class WavFormatException : public IOException {
 public:
  enum class Problem { NotRiff, Damaged };
  WavFormatException(Problem problem, std::string reason, const std::string& what);
  Problem problem() const { return problem_; }
  const std::string& reason() const { return reason_; }

 private:
  Problem problem_;
  std::string reason_;
};

// The canonical header of 16-bit PCM with `dataSize` bytes of samples.
std::vector<std::uint8_t> EncodeWavHeader(int channels, int sampleRate, std::uint32_t dataSize);

// The header at the start of `bytes`. Throws WavFormatException.
WavHeader ParseWavHeader(std::span<const std::uint8_t> bytes);
// The header of an open file, read from its current position (its start);
// leaves the file at the first sample. Throws WavFormatException.
WavHeader ReadWavHeader(std::FILE* file);

// A whole 16-bit file in memory.
struct WavData {
  WavHeader header;
  std::vector<std::int16_t> samples;  // interleaved by channel
};
// Reads 16-bit PCM of 1 to 8 channels from `bytes`. Throws
// WavFormatException for anything else, or for data cut short.
WavData ReadWav(std::span<const std::uint8_t> bytes);
// ReadWav of the file at `path`; FileNotFoundException when it is missing.
WavData ReadWavFile(const std::string& path);

// Writes `samples` as a 16-bit PCM WAV at `path`: to a temporary file beside
// it, renamed over `path` once complete, so that `path` only ever holds a
// whole file. The folder must exist. Throws IOException.
void WriteWavFile(const std::string& path, std::span<const std::int16_t> samples, int channels, int sampleRate);

// Streams 16-bit values out of a WAV file of 1 to 8 channels at a positive
// sample rate (any bit depth opens; Read takes the data as 16-bit values).
class WavFileReader {
 public:
  // Throws FileNotFoundException, IOException, or WavFormatException.
  explicit WavFileReader(const std::string& path);
  ~WavFileReader();
  WavFileReader(const WavFileReader&) = delete;
  WavFileReader& operator=(const WavFileReader&) = delete;

  const WavHeader& header() const { return header_; }
  // Sample bytes read so far.
  std::uint32_t consumed() const { return consumed_; }
  // Fills `out` from its start with the next values, up to the end of the
  // data; returns how many, 0 at the end. Throws EndOfStreamException when
  // the file ends before the data does (consumed() then counts what was
  // read), InvalidOperationException once closed.
  std::size_t Read(std::span<std::int16_t> out);
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  WavHeader header_;
  std::uint32_t consumed_ = 0;
};

// Streams 16-bit values into a new WAV file; the two size fields are
// patched on Close (or destruction).
class WavFileWriter {
 public:
  // Creates `path` (failing when a file is there already) and writes the
  // header with zero sizes. Throws ArgumentException for a shape outside 1 to
  // 8 channels or a rate below 1, IOException when the file cannot be made.
  WavFileWriter(const std::string& path, int channels, int sampleRate);
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Appends the values. Throws IOException when they cannot be written or
  // the file would pass the 4 GiB a WAV can describe.
  void Write(std::span<const std::int16_t> samples);
  // Patches the sizes and closes; further calls do nothing. Throws
  // IOException when the file cannot be finished.
  void Close();
  std::uint32_t dataBytes() const { return dataBytes_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint32_t dataBytes_ = 0;
  std::vector<std::uint8_t> swapped_;  // big-endian hosts only
};

}  // namespace engine::media
