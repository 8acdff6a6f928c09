/*
 * Checks AudioClip's sample layout, its refusal of bad shapes, and loading from WAV files both
 * directly and in the background. Files are written into a temporary directory by each test that
 * needs them, so nothing depends on assets on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/exception.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace engine {
namespace {

using testing::TempDir;

TEST(AudioClipTest, DataIsInterleavedFramesWithZeroPastTheEnd) {
  auto clip = AudioClip::Create("c", 3, 2, 8000);
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000.0f);
  const float in[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  EXPECT_EQ(clip->SetData(in + 2, 6, 1), 4u);  // frames 1..2; the rest falls off the end
  float out[6];
  // Reading starts at frame 2, the last one, so only its two values count as read and the rest of
  // the buffer is zeroed.
  EXPECT_EQ(clip->GetData(out, 6, 2), 2u);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.6f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(AudioClipTest, BadShapesAreRefused) {
  EXPECT_THROW(AudioClip::Create("c", 10, 0, 44100), ArgumentException);
  EXPECT_THROW(AudioClip::Create("c", 10, 1, 0), ArgumentException);
  EXPECT_THROW(AudioClip::Create("c", -1, 1, 44100), ArgumentException);
  // Three samples cannot be split into whole stereo frames.
  EXPECT_THROW(AudioClip::Create("c", std::vector<float>(3), 2, 44100), ArgumentException);
}

TEST(AudioClipTest, LoadsStereoWavExactly) {
  TempDir dir;
  std::vector<std::int16_t> values = {0, 16384, -32768, 32767, -1, 1, 100, -100, 7, -7};
  engine::media::WriteWavFile(dir.File("s.wav"), values, 2, 22050);
  auto clip = AudioClip::Load(dir.File("s.wav"));
  EXPECT_EQ(clip->name(), "s");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  ASSERT_EQ(clip->samples(), 5);
  auto data = clip->GetData();
  // Exact equality is fair: a 16-bit value divided by a power of two has an exact float, such as
  // -32768 giving -1.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(data[i], values[i] / 32768.0f) << i;
}

TEST(AudioClipTest, MissingOrDamagedFilesAreClearErrors) {
  TempDir dir;
  {
    // The inner scope closes the stream, so the file is written out before it is loaded.
    std::ofstream f(dir.File("junk.wav"), std::ios::binary);
    f << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  }
  for (std::string name : {"none.wav", "junk.wav"}) {
    try {
      AudioClip::Load(dir.File(name));
      ADD_FAILURE() << name << " loaded";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClipTest, AsyncLoadBecomesReadyOrFailed) {
  TempDir dir;
  engine::media::WriteWavFile(dir.File("a.wav"), std::vector<std::int16_t>(4410, 1000), 1, 44100);
  auto good = AudioClip::LoadAsync(dir.File("a.wav"));
  auto bad = AudioClip::LoadAsync(dir.File("missing.wav"));
  // Polls for at least 5 s (500 waits of 10 ms), so a load that never finishes fails the checks
  // below and does not hang the test.
  for (int i = 0; i < 500 && (good->loadState() == AudioClip::LoadState::Loading ||
                              bad->loadState() == AudioClip::LoadState::Loading);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(good->isReadyToPlay());
  EXPECT_EQ(good->samples(), 4410);
  EXPECT_EQ(bad->loadState(), AudioClip::LoadState::Failed);
  EXPECT_NE(bad->loadError().find("missing.wav"), std::string::npos);
}

}  // namespace
}  // namespace engine
