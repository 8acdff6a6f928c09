/*
 * Checks Microphone by running whole engine frames and comparing the recorded clip with a known
 * 16-bit ramp. The fixture writes the ramp to a WAV file and makes it the scripted source. A
 * recording test then starts a clip, advances it with RunFrames and reads position and samples.
 * With 60 frames to the second, frames convert exactly to samples: 30 frames at 44100 Hz are
 * 22050.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "engine/core/exception.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace engine {
namespace {

using testing::RunFrames;

class MicrophoneTest : public testing::EngineTest {
 protected:
  MicrophoneTest() {
    // One second of a ramp, as the voice.
    for (int i = 0; i < 44100; ++i) voice_.push_back(static_cast<std::int16_t>(i % 20000 - 10000));
    // The ramp runs from -10000 to 9999 and starts again at sample 20000; sample 100, for example,
    // is -9900.
    engine::media::WriteWavFile(dir_.File("voice.wav"), voice_, 1, 44100);
    Microphone::UseScriptedSource(dir_.File("voice.wav"));
  }
  // The source is set by a static call, so it is put back here. This body runs before dir_ is
  // destroyed, while the voice file still exists.
  ~MicrophoneTest() override { Microphone::UseDefaultSource(); }

  testing::TempDir dir_;
  std::vector<std::int16_t> voice_;
};

TEST_F(MicrophoneTest, TheScriptedVoiceFillsTheClipWithTheFrameClock) {
  auto clip = Microphone::Start("", false, 3, 44100);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->samples(), 3 * 44100);
  EXPECT_TRUE(Microphone::IsRecording(""));
  RunFrames(30);
  EXPECT_EQ(Microphone::GetPosition(""), 22050);
  // 75 frames in all are 55125 samples, so index 44110, checked below, lies in the recorded part
  // after the voice.
  RunFrames(45);  // past the voice's end: silence
  Microphone::End("");
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  auto data = clip->GetData();
  // Dividing a 16-bit value by 32768, a power of two, is exact in float, so plain equality holds.
  for (int i = 0; i < 44100; i += 997) ASSERT_EQ(data[i], voice_[i] / 32768.0f) << i;
  EXPECT_EQ(data[44100 + 10], 0.0f);
}

TEST_F(MicrophoneTest, AFullClipEndsTheRecordingUnlessItLoops) {
  auto once = Microphone::Start("", false, 1, 44100);
  RunFrames(90);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(once->GetData()[44099], voice_[44099] / 32768.0f);

  auto looped = Microphone::Start("", true, 1, 44100);
  RunFrames(90);
  EXPECT_TRUE(Microphone::IsRecording(""));
  // 90 frames give 66150 samples; the first pass takes 44100 and leaves the position at 22050.
  EXPECT_EQ(Microphone::GetPosition(""), 22050);
  // The second pass (silence: the voice lasts one second) overwrote the start.
  EXPECT_EQ(looped->GetData()[100], 0.0f);
  EXPECT_EQ(looped->GetData()[30000], voice_[30000] / 32768.0f);
}

TEST_F(MicrophoneTest, AMissingVoiceFileRecordsSilenceWithAnError) {
  testing::LogCapture log;
  Microphone::UseScriptedSource(dir_.File("gone.wav"));
  auto clip = Microphone::Start("", false, 2, 44100);
  RunFrames(10);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_GT(Microphone::GetPosition(""), 0);
  EXPECT_TRUE(log.Contains(LogType::Error, "gone.wav"));
  Microphone::End("");
}

// A voice file cut short (a copy that stopped half-way) gives the samples
// that are there, then silence; the next whole file plays in full.
TEST_F(MicrophoneTest, AVoiceFileCutInHalfRecordsItsReadablePart) {
  const std::string cut = dir_.File("cut.wav");
  std::filesystem::copy_file(dir_.File("voice.wav"), cut);
  // With a 44-byte header the file has 88244 bytes and is cut to 44123. That leaves 44079 data
  // bytes: 22039 samples and one odd byte.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2 + 1);  // mid-sample too
  Microphone::UseScriptedSource(cut);
  auto clip = Microphone::Start("", false, 2, 44100);
  RunFrames(75);
  Microphone::End("");
  auto data = clip->GetData();
  // The header is 44 bytes: about 22,000 of the 44,100 samples remain.
  for (int i = 0; i < 21000; i += 997) ASSERT_EQ(data[i], voice_[i] / 32768.0f) << i;
  EXPECT_EQ(data[30000], 0.0f);

  Microphone::UseScriptedSource(dir_.File("voice.wav"));
  auto whole = Microphone::Start("", false, 2, 44100);
  RunFrames(75);
  Microphone::End("");
  EXPECT_EQ(whole->GetData()[30000], voice_[30000] / 32768.0f);
}

TEST_F(MicrophoneTest, ResampledToTheRequestedRate) {
  auto clip = Microphone::Start("", false, 1, 22050);
  RunFrames(61);
  Microphone::End("");
  EXPECT_EQ(clip->frequency(), 22050);
  // A resampled ramp stays a ramp: values rise over its first quarter.
  auto data = clip->GetData();
  // At half the rate, clip samples 100 and 4000 match voice samples 200 and 8000, about -9800 and
  // -2000, both before the ramp restarts.
  EXPECT_LT(data[100], data[4000]);
}

TEST_F(MicrophoneTest, BadArgumentsAndPermission) {
  EXPECT_THROW(Microphone::Start("", false, 0, 44100), ArgumentException);
  EXPECT_THROW(Microphone::Start("", false, 10, 0), ArgumentException);
  EXPECT_TRUE(Microphone::HasUserAuthorization());
  EXPECT_TRUE(Microphone::RequestUserAuthorization().isDone());
  Microphone::SetUserAuthorization(false);  // withdrawn, as in the system's settings
  // A finished request doesn't mean permission was given: it is done here while authorization is
  // withdrawn.
  EXPECT_TRUE(Microphone::RequestUserAuthorization().isDone());
  EXPECT_FALSE(Microphone::HasUserAuthorization());
  Microphone::SetUserAuthorization(true);
  EXPECT_EQ(Microphone::devices().size(), 1u);
}

TEST(MicrophoneHeadlessTest, WithoutAScriptTheHeadlessMicrophoneIsSilent) {
  // No fixture here: the test makes its own engine, headless by default, and the position still
  // advances while only silence is recorded.
  Engine engine;
  auto clip = Microphone::Start("", false, 1, 44100);
  RunFrames(30);
  EXPECT_EQ(Microphone::GetPosition(""), 22050);
  for (float v : clip->GetData()) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace engine
