// Random and mutated bytes as event files: the reader must read them to
// their end or stop with one of its own errors, and never read out of bounds
// or leave a file open.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "recording/event_files.h"
#include "recording/tests/test_util.h"

namespace Skitmaster {
namespace {

using namespace CharacterEvents;

std::size_t OpenFileCount() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

std::vector<std::uint8_t> ValidTake() {
  BinaryWriter w;
  for (char c : BinaryEventWriter::HEADER) w.WriteByte(static_cast<std::uint8_t>(c));
  w.WriteInt16(1);
  auto add = [&](const ICharacterEvent& e) {
    w.WriteInt32(e.TypeTag());
    e.Write(w);
  };
  add(ShaderPropertyEvent(0, 0, 1, std::make_shared<FloatShaderPropertyValue>(0.5f)));
  add(ActiveEvent(1, 0, 1));
  add(SortingLayerEvent(0, 0, 2));
  add(Position2DEvent(2, 16, 1, 2));
  add(Scale2DEvent(2, 16, 1, 1));
  add(RotationEvent(2, 33, 1, 12));
  add(SpriteEvent::Make(3, 33, 4));
  add(Rotation3DEvent(3, 50, engine::quat::Euler(1, 2, 3)));
  add(Scale3DEvent(3, 50, {1, 2, 3}));
  add(Position3DEvent(3, 66, {4, 5, 6}));
  add(LightEvent());
  add(ParticleSystemEvent());
  add(OverrideAmbientLightingEvent());
  return w.bytes();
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
  const auto valid = ValidTake();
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
