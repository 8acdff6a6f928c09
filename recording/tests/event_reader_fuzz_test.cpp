// Random and mutated bytes as event files: the reader must read them to
// their end or stop with one of its own errors, and never read out of bounds
// or leave a file open.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "recording/events/event_files.h"
#include "recording/testing/sample_take.h"
#include "recording/tests/test_util.h"

namespace Skitmaster {
namespace {

using namespace CharacterEvents;

std::size_t OpenFileCount() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Reads the file to its end; true when it failed with a reader error.
bool ReadThrough(const std::string& path) {
  try {
    BinaryEventReader reader(path);
    for (const ICharacterEvent* e : reader.Read()) {
      if (e) (void)e->ToString();
    }
    return false;
  } catch (const EventFileFormatException&) {
    return true;
  } catch (const engine::IOException&) {
    return true;
  }
}

TEST(EventReaderFuzz, MutatedAndRandomFilesFailCleanly) {
  testing::TempDir dir;
  const std::string path = dir.File("fuzz.bin");
  const auto valid = testing::SampleTake();
  testing::WriteAll(path, valid);
  ASSERT_FALSE(ReadThrough(path));

  std::mt19937 rng(20240611u);
  const std::size_t filesBefore = OpenFileCount();
  int failures = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> bytes;
    switch (i % 4) {
      case 0: {  // flip a few bytes
        bytes = valid;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        break;
      }
      case 1:  // cut anywhere
        bytes.assign(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(rng() % valid.size()));
        break;
      case 2: {  // a valid header, then noise
        bytes.assign(valid.begin(), valid.begin() + 6);
        std::size_t n = rng() % 64;
        for (std::size_t k = 0; k < n; ++k) bytes.push_back(static_cast<std::uint8_t>(rng()));
        break;
      }
      default: {  // noise
        std::size_t n = rng() % 32;
        for (std::size_t k = 0; k < n; ++k) bytes.push_back(static_cast<std::uint8_t>(rng()));
        break;
      }
    }
    testing::WriteAll(path, bytes);
    failures += ReadThrough(path) ? 1 : 0;
  }
  EXPECT_GT(failures, 0);
  EXPECT_EQ(OpenFileCount(), filesBefore);  // failed readers closed their files
}

}  // namespace
}  // namespace Skitmaster
