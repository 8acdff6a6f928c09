/*
 * Drives AudioSource through the headless engine, where time moves only with RunFrames, so
 * positions can be compared with exact frame counts. Most tests play a constant tone and check
 * time and isPlaying after a set number of frames. Two call the mixer's Render directly to look at
 * the samples themselves, and the last uses a real background load and so waits on the wall clock
 * as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using testing::RunFrames;

// A clip of `seconds` of a constant value.
std::shared_ptr<AudioClip> Tone(float seconds, int rate = 44100, float value = 0.5f, int channels = 1) {
  // Rounded, not cut off, so that a length such as 0.1 s, which has no exact float, still gives
  // the intended count.
  auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
  return AudioClip::Create("tone", std::vector<float>(frames * channels, value), channels, rate);
}

class AudioSourceTest : public testing::EngineTest {
 protected:
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
    auto* source = SceneObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
};

// The headless frame is 1/60 s, so every frame moves a source 735 samples
// of a 44.1 kHz clip.
TEST_F(AudioSourceTest, TimeFollowsTheFrameClockFromPlay) {
  auto* source = MakeSource(Tone(2.0f));
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  RunFrames(30);
  EXPECT_EQ(source->timeSamples(), 30 * 735);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, OtherClipRatesKeepTheirOwnClock) {
  // At half the output rate a frame moves the clip by 367.5 samples, so the position has to keep
  // its fraction to reach 11025 after 30 frames.
  auto* source = MakeSource(Tone(2.0f, 22050));
  source->Play();
  RunFrames(30);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  EXPECT_EQ(source->timeSamples(), 11025);
}

TEST_F(AudioSourceTest, AClipPlayedToItsEndStopsAndRewinds) {
  // 22050 samples at 735 a frame last exactly 30 frames; after 29 the time is 21315 / 44100, about
  // 0.483 s.
  auto* source = MakeSource(Tone(0.5f));
  source->Play();
  RunFrames(29);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_GT(source->time(), 0.45f);
  RunFrames(1);  // exactly the end
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  source->Play();  // plays again from the start
  RunFrames(6);
  EXPECT_FLOAT_EQ(source->time(), 0.1f);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsRound) {
  auto* source = MakeSource(Tone(0.5f));
  source->SetLoop(true);
  source->Play();
  // 45 frames are 33075 samples; less one pass of 22050 that leaves 11025, or 0.25 s.
  RunFrames(45);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndPlayOrUnPauseResume) {
  auto* source = MakeSource(Tone(2.0f));
  source->Play();
  RunFrames(12);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // These 20 frames must add nothing: the time stays at the 12 frames (0.2 s) played before the
  // pause.
  RunFrames(20);
  EXPECT_FLOAT_EQ(source->time(), 0.2f);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  RunFrames(6);
  EXPECT_FLOAT_EQ(source->time(), 0.3f);
  source->Pause();
  // Play on a paused source resumes from 0.3 s and does not rewind; only Stop, below, does.
  source->Play();
  RunFrames(6);
  EXPECT_FLOAT_EQ(source->time(), 0.4f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, SettingTheTimeClampsIntoTheClip) {
  auto* source = MakeSource(Tone(1.0f));
  source->SetTime(0.25f);
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
  EXPECT_EQ(source->timeSamples(), 11025);
  source->SetTime(-3.0f);
  EXPECT_EQ(source->time(), 0.0f);
  source->SetTime(NAN);
  EXPECT_EQ(source->time(), 0.0f);
  // Past the end clamps to the end, not to 0 as the negative and NaN values do.
  source->SetTime(7.0f);
  EXPECT_FLOAT_EQ(source->time(), 1.0f);
  source->Play();  // from the end, a play starts over
  RunFrames(3);
  EXPECT_FLOAT_EQ(source->time(), 0.05f);
}

TEST_F(AudioSourceTest, NoClipNothingPlays) {
  testing::LogCapture log;
  auto* source = MakeSource(nullptr);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_TRUE(log.Contains(LogType::Warning, "no clip"));
}

TEST_F(AudioSourceTest, ANewClipStopsTheSourceAndKeepsATimeThatFits) {
  auto* source = MakeSource(Tone(2.0f));
  source->SetTime(1.5f);
  source->Play();
  // Frame 66150 of the old clip becomes 33075 at the new rate, well inside its 66150 frames.
  source->SetClip(Tone(3.0f, 22050));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 1.5f);
  // 1.5 s would be frame 66150 here, past the 44100 that this clip has, so the time falls back to
  // 0.
  source->SetClip(Tone(1.0f));
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, ADisabledSourceIsSilentAndHoldsItsPlace) {
  auto* source = MakeSource(Tone(2.0f));
  source->Play();
  RunFrames(6);
  source->SetEnabled(false);
  // Time must stand still while disabled. No second Play follows: enabling alone carries the sound
  // on from 0.1 s.
  RunFrames(30);
  EXPECT_FLOAT_EQ(source->time(), 0.1f);
  source->SetEnabled(true);
  RunFrames(6);
  EXPECT_FLOAT_EQ(source->time(), 0.2f);
}

TEST_F(AudioSourceTest, ADestroyedSourceLeavesTheMixer) {
  auto* source = MakeSource(Tone(2.0f));
  source->Play();
  Object::Destroy(source->sceneObject());
  RunFrames(2);
  std::vector<float> out(2 * 64);
  // The tone is 0.5 throughout and far from its end, so a state still registered would show up as
  // non-zero samples.
  AudioMixer::Get().Render(out.data(), 64);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioSourceTest, TheMixAppliesVolumeAndAddsOneShots) {
  auto* music = MakeSource(Tone(1.0f, 44100, 0.5f));
  music->SetVolume(0.5f);
  music->Play();
  auto stereo = AudioClip::Create("lr", {0.25f, -0.25f, 0.25f, -0.25f}, 2, 44100);
  music->PlayOneShot(stereo, 2.0f);  // 0.5 x 2 = full level
  std::vector<float> out(2 * 4);
  // No frame runs between Play and this call, so the mix starts at the first sample of both
  // sounds. The mono tone gives 0.5 x 0.5 = 0.25 on each side, and the one-shot adds 0.25 left and
  // -0.25 right.
  AudioMixer::Get().Render(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f - 0.25f);
  // Index 4 is the left sample of the third frame, and the one-shot has just two frames.
  EXPECT_FLOAT_EQ(out[4], 0.25f);  // the one-shot is over
  EXPECT_FLOAT_EQ(out[5], 0.25f);
  music->SetVolume(3.0f);
  EXPECT_EQ(music->volume(), 1.0f);
}

TEST_F(AudioSourceTest, AClipStillLoadingHoldsTheSourceAtItsStart) {
  auto clip = AudioClip::LoadAsync("/nonexistent/voice.wav");
  auto* source = MakeSource(clip);
  source->Play();
  // The source counts as playing while its clip's data is still awaited.
  EXPECT_TRUE(source->isPlaying());
  for (int i = 0; i < 500 && clip->loadState() == AudioClip::LoadState::Loading; ++i) {
    RunFrames(1);
    // Frames pass faster than real time here, so the sleep gives the background load a chance to
    // finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The load may have failed after the last frame was mixed; one more lets the mixer see it and
  // end the play.
  RunFrames(1);
  // A clip that failed to load ends the play.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

}  // namespace
}  // namespace engine
