#include "engine/core/readable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/exception.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace engine {
namespace {

using engine::testing::LogCapture;
using engine::testing::TempDir;

// What is not a regular file is refused at once, with a line in the log that
// names it: a FIFO with no writer must not hold the reader up.
TEST(ReadableFile, RefusesWhatIsNotARegularFileAtOnceWithALogLine) {
  TempDir dir;
  const std::string fifo = dir.File("voice.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* kind;
  } cases[] = {{fifo, "a FIFO"}, {dir.File(""), "a folder"}, {"/dev/zero", "a device"}};
  for (const auto& c : cases) {
    LogCapture log;
    try {
      ReadWholeFile(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const IOException& e) {
      EXPECT_NE(std::string(e.what()).find(c.kind), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadableFile::Open(c.path), IOException) << c.path;
    EXPECT_TRUE(log.Contains(LogType::Error, "refused '" + c.path + "': it is " + c.kind)) << c.path;
  }
  EXPECT_THROW(ReadableFile::Open(dir.File("none")), FileNotFoundException);
  EXPECT_THROW(ReadableFile::Open(dir.File("none/deeper")), FileNotFoundException);
}

TEST(ReadableFile, ReadsARegularFileWholeUpToItsLimit) {
  TempDir dir;
  const std::string path = dir.File("events");
  std::vector<std::uint8_t> bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  engine::testing::WriteBytes(path, bytes);
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_EQ(ReadWholeFile(path, bytes.size()), bytes);
  EXPECT_THROW(ReadWholeFile(path, bytes.size() - 1), IOException);
  engine::testing::WriteBytes(path, {});
  EXPECT_TRUE(ReadWholeFile(path).empty());

  // A stream of a regular file reads as usual and owns the descriptor.
  engine::testing::WriteBytes(path, {'o', 'k'});
  ReadableFile::Stream stream = ReadableFile::Open(path).ToStream();
  char text[3] = {};
  EXPECT_EQ(std::fread(text, 1, 2, stream.get()), 2u);
  EXPECT_STREQ(text, "ok");
}

}  // namespace
}  // namespace engine
