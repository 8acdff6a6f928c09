/*
 * WAV bytes are built by hand or with EncodeWavHeader, then passed to the buffer parser, the
 * streaming reader and writer, and the whole-file functions. Healthy files have to give back the
 * exact samples, and damaged ones a particular exception with a particular text. The later tests
 * look at the folder as well as the file, because a save must neither lose the old file nor leave
 * a temporary one behind. Offsets patched in the tests, such as 22 for the channels or 34 for the
 * bits a sample, are those of the 44-byte header.
 */
#include "engine/media/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"

namespace engine::media {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

using engine::testing::ReadBytes;
using engine::testing::SetU32;
using engine::testing::WriteBytes;

// The size field holds the length without the padding: a 3-byte body is stored with size 3 but
// takes 8 + 3 + 1 = 12 bytes. `id` must have at least four characters.
std::vector<std::uint8_t> Chunk(const char* id, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> c(id, id + 4);
  c.resize(8);
  SetU32(c, 4, static_cast<std::uint32_t>(body.size()));
  c.insert(c.end(), body.begin(), body.end());
  if (body.size() % 2) c.push_back(0);
  return c;
}

TEST(WavFileTest, WritesTheCanonicalHeaderAndReadsItBack) {
  TempDir dir;
  // Six values in two channels are 12 bytes of data. They include both ends of the 16-bit range,
  // where a sign or byte-order mistake would show.
  const std::vector<std::int16_t> values = {0, 1000, -1000, 32767, -32768, 7};
  WriteWavFile(dir.File("s.wav"), values, 2, 22050);
  const auto bytes = ReadBytes(dir.File("s.wav"));
  // The sizes follow from the data: 48 is 36 + 12, 0x5622 is 22050, and 0x15888 is the byte rate
  // 22050 * 2 * 2 = 88200.
  const std::vector<std::uint8_t> header = {
      'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
      0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0};
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 44), header);
  EXPECT_EQ(EncodeWavHeader(2, 22050, 12), header);
  EXPECT_EQ(bytes[46], 0xE8);  // 1000, low byte first
  EXPECT_EQ(bytes[47], 0x03);

  const WavData wav = ReadWav(bytes);
  EXPECT_TRUE(wav.header.IsCanonical());
  EXPECT_EQ(wav.header.channels, 2);
  EXPECT_EQ(wav.header.sampleRate, 22050u);
  EXPECT_EQ(wav.header.byteRate, 88200u);
  EXPECT_EQ(wav.samples, values);
  EXPECT_EQ(ReadWavFile(dir.File("s.wav")).samples, values);

  // Streamed, in blocks that do not divide the data.
  WavFileReader reader(dir.File("s.wav"));
  std::vector<std::int16_t> back, block(4);
  // With a block of 4 the reads return 4, 2 and then 0 values, so the second one is a short but
  // successful read.
  for (std::size_t n; (n = reader.Read(block)) > 0;) back.insert(back.end(), block.begin(), block.begin() + n);
  EXPECT_EQ(back, values);
  // `consumed` counts bytes, not samples.
  EXPECT_EQ(reader.consumed(), 12u);
  EXPECT_EQ(reader.Read(block), 0u);
}

TEST(WavFileTest, ReadsOtherWellFormedLayouts) {
  // A LIST chunk of odd size (padded) before an 18-byte format chunk, then
  // the data.
  const auto header = EncodeWavHeader(1, 8000, 4);
  // Bytes 20 to 35 of the header are the body of its format chunk; two more zero bytes make it 18
  // long, which the parser has to skip over.
  std::vector<std::uint8_t> fmt(header.begin() + 20, header.begin() + 36);
  fmt.insert(fmt.end(), {0, 0});
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& chunk : {Chunk("LIST", {'a', 'b', 'c'}), Chunk("fmt ", fmt), Chunk("data", {1, 0, 0xFF, 0xFF})}) {
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  SetU32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  const WavData wav = ReadWav(b);
  EXPECT_FALSE(wav.header.IsCanonical());
  // The chunks add up to 12 + 12 + 26 + 12 = 62 bytes, so the data starts at 58 and not at the
  // usual 44.
  EXPECT_EQ(wav.header.dataOffset, b.size() - 4);
  EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{1, -1}));
}

TEST(WavFileTest, DamagedBytesAreNamedNeverRead) {
  // The undamaged file is 48 bytes: the header and two samples. Each case damages its own copy, so
  // the cases do not affect each other.
  const auto valid = [] {
    auto h = EncodeWavHeader(1, 44100, 4);
    h.insert(h.end(), {1, 0, 2, 0});
    return h;
  }();
  using Problem = WavFormatException::Problem;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    Problem problem;
    const char* what;
    // An empty reason means that the reason is not compared.
    const char* reason;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }, Problem::NotRiff, "unknown format:", "not a RIFF/WAVE file"},
      {"zeros", [](auto& b) { std::fill(b.begin(), b.begin() + 44, 0); }, Problem::NotRiff, "unknown format:0000", ""},
      {"two bytes", [](auto& b) { b.resize(2); }, Problem::NotRiff, "unknown format:8273", ""},
      {"riff only", [](auto& b) { b.resize(8); }, Problem::Damaged, "corrupt wav file", "the header is cut short"},
      {"not wave", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, Problem::Damaged, "corrupt wav file",
       "not a RIFF/WAVE file"},
      {"no format", [](auto& b) { std::memcpy(b.data() + 12, "junk", 4); }, Problem::Damaged, "corrupt wav file",
       "the data comes before the format"},
      {"tiny format", [](auto& b) { SetU32(b, 16, 8); }, Problem::Damaged, "corrupt wav file",
       "a format chunk of 8 bytes"},
      {"huge format", [](auto& b) { SetU32(b, 16, 0xFFFFFFFF); }, Problem::Damaged, "corrupt wav file",
       "a format chunk of 4294967295 bytes"},
      {"format cut", [](auto& b) { b.resize(30); }, Problem::Damaged, "corrupt wav file",
       "the format chunk is cut short"},
      {"no data", [](auto& b) { std::memcpy(b.data() + 36, "LIST", 4); }, Problem::Damaged, "corrupt wav file",
       "no data chunk"},
      {"data cut", [](auto& b) { b.resize(46); }, Problem::Damaged, "corrupt wav file", "the data is cut short"},
      {"no channels", [](auto& b) { b[22] = 0; }, Problem::Damaged, "corrupt wav file", "0 channels"},
      {"nine channels", [](auto& b) { b[22] = 9; }, Problem::Damaged, "corrupt wav file", "9 channels"},
      {"no rate", [](auto& b) { SetU32(b, 24, 0); }, Problem::Damaged, "corrupt wav file", "a sample rate of 0"},
      {"float", [](auto& b) { b[20] = 3; }, Problem::Damaged, "corrupt wav file", "format 3 is not integer PCM"},
      {"eight bit", [](auto& b) { b[34] = 8; }, Problem::Damaged, "corrupt wav file", "8 bits a sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = valid;
    c.damage(bytes);
    try {
      ReadWav(bytes);
      // Reached only when the damaged bytes were accepted. An exception of another type is not
      // caught here and fails the test by itself.
      ADD_FAILURE() << "read";
    } catch (const WavFormatException& e) {
      EXPECT_EQ(e.problem(), c.problem);
      // For input that does not start with RIFF the text ends in up to four leading bytes as
      // decimal numbers: "RI" gives 8273.
      EXPECT_STREQ(e.what(), c.what);
      if (*c.reason) {
        EXPECT_EQ(e.reason(), c.reason);
      }
    }
  }
}

// Any prefix and any damaged byte of a file either reads or throws
// WavFormatException: nothing else, and no read outside the buffer.
TEST(WavFileTest, TruncatedAndScrambledBuffersNeverCrash) {
  auto valid = EncodeWavHeader(2, 8000, 8);
  valid.insert(valid.end(), {1, 0, 2, 0, 3, 0, 4, 0});
  // Every prefix shorter than the whole file has to be refused, the ones that end inside the
  // samples included, because the data size then promises more than is there.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    EXPECT_THROW(ReadWav(std::span(valid.data(), n)), WavFormatException) << n;
  }
  // The fixed seed makes each run try the same damage, so a failure can be repeated.
  std::mt19937 random(5);
  int read = 0, refused = 0;
  for (int i = 0; i < 5000; ++i) {
    auto bytes = valid;
    // Up to three bytes change; the same position may be hit twice, or a byte may get the value it
    // had.
    for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    try {
      ReadWav(bytes);
      ++read;
    } catch (const WavFormatException&) {
      ++refused;
    }
  }
  // Both outcomes have to occur, or the loop would have tested only one side of the parser. Damage
  // to sample values still reads, while damage to the chunk names does not.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

TEST(WavFileTest, StreamsNameWhatGoesWrong) {
  TempDir dir;
  EXPECT_THROW(WavFileReader(dir.File("missing.wav")), FileNotFoundException);
  EXPECT_THROW(ReadWavFile(dir.File("missing.wav")), FileNotFoundException);

  // The header promises 100 bytes; 20 are there.
  auto cut = EncodeWavHeader(1, 44100, 100);
  cut.resize(cut.size() + 20, 1);
  WriteBytes(dir.File("cut.wav"), cut);
  WavFileReader reader(dir.File("cut.wav"));
  std::vector<std::int16_t> block(64);
  // The reader wants 50 samples and gets 10. It counts those 20 bytes before it throws, which the
  // next line checks.
  EXPECT_THROW(reader.Read(block), EndOfStreamException);
  EXPECT_EQ(reader.consumed(), 20u);
  reader.Close();
  EXPECT_THROW(reader.Read(block), InvalidOperationException);

  // A writer never replaces a file, and refuses shapes no reader accepts.
  WriteBytes(dir.File("taken.wav"), {1, 2, 3});
  EXPECT_THROW(WavFileWriter(dir.File("taken.wav"), 1, 44100), IOException);
  EXPECT_EQ(ReadBytes(dir.File("taken.wav")).size(), 3u);
  EXPECT_THROW(WavFileWriter(dir.File("a.wav"), 0, 44100), ArgumentException);
  EXPECT_THROW(WavFileWriter(dir.File("a.wav"), 9, 44100), ArgumentException);
  EXPECT_THROW(WavFileWriter(dir.File("a.wav"), 1, 0), ArgumentException);
  // The shape is checked before the file is created, so a refused writer leaves nothing on the
  // disk.
  EXPECT_FALSE(fs::exists(dir.File("a.wav")));
}

TEST(WavFileTest, AWholeFileReplacesTheOldOneOnlyOnceComplete) {
  TempDir dir;
  const std::string path = dir.File("sound.wav");
  WriteWavFile(path, std::vector<std::int16_t>(10, 5), 1, 8000);
  WriteWavFile(path, std::vector<std::int16_t>(3, 6), 1, 8000);
  EXPECT_EQ(ReadWavFile(path).samples, (std::vector<std::int16_t>(3, 6)));
  // A failed write keeps the old file and leaves no temporary file.
  EXPECT_THROW(WriteWavFile(path, std::vector<std::int16_t>(3, 7), 0, 8000), ArgumentException);
  EXPECT_THROW(WriteWavFile(dir.File("no/folder.wav"), std::vector<std::int16_t>(3, 7), 1, 8000), IOException);
  EXPECT_EQ(ReadWavFile(path).samples, (std::vector<std::int16_t>(3, 6)));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) ++files;
  // Only `sound.wav` itself may be in the folder; a leftover temporary file would make the count
  // 2.
  EXPECT_EQ(files, 1);
}

// A save killed half-way leaves its unfinished file beside the take. The
// next program's save of the same take must not trip over it, whatever
// that file's number was.
TEST(WavFileTest, ASaveBesideTheUnfinishedFilesOfKilledSavesStillSaves) {
  TempDir dir;
  const std::string path = dir.File("take.wav");
  std::vector<std::string> leftovers;
  // Two naming patterns are occupied, the second being the one WriteWavFile uses with this
  // process's own id. The save therefore has to step over taken numbers until it finds a free one.
  for (int n = 0; n < 512; ++n) {
    leftovers.push_back(path + "." + std::to_string(n) + ".part");
    leftovers.push_back(path + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part");
  }
  for (const auto& leftover : leftovers) WriteBytes(leftover, {1, 2, 3});
  WriteWavFile(path, std::vector<std::int16_t>(3, 6), 1, 8000);
  EXPECT_EQ(ReadWavFile(path).samples, (std::vector<std::int16_t>(3, 6)));
  // The leftovers are still 3 bytes long, so the save neither reused nor removed them.
  for (const auto& leftover : leftovers) EXPECT_EQ(ReadBytes(leftover).size(), 3u) << leftover;
}

// A folder that fills up (a small tmpfs, or the writers told): the WAV that
// does not fit fails with "No space left on device", keeps the old file and
// leaves no temporary one; once the disk is an ordinary one again it fits.
TEST(WavFileTest, AFullDiskFailsTheWriteWithItsReasonAndTheNextOneWorks) {
  TempDir dir;
  const fs::path folder = fs::path(dir.File("small"));
  const std::string path = (folder / "voice.wav").string();
  const std::vector<std::int16_t> big(64 * 1024, 9);  // 128 KB
  {
    // The limit lasts as long as this object, so the write after the scope meets an ordinary disk.
    engine::testing::SmallDisk disk(folder, 64, 2);
    // This small file, 44 + 6 bytes, fits and is the old file that the failed save must leave
    // alone.
    WriteWavFile(path, std::vector<std::int16_t>(3, 6), 1, 8000);
    try {
      WriteWavFile(path, big, 1, 8000);
      ADD_FAILURE() << "a 128 KB file fitted a 64 KB disk";
    } catch (const IOException& e) {
      EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWavFile(path).samples, (std::vector<std::int16_t>(3, 6)));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1);
  }
  WriteWavFile(path, big, 1, 8000);
  EXPECT_EQ(ReadWavFile(path).samples, big);
}

}  // namespace
}  // namespace engine::media
