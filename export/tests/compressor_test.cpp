/*
 * Checks the compressor on single buffers against figures worked by hand, and then CompressWav
 * from file to file. The file tests write 16-bit WAVs into a temporary folder, compress them and
 * read the result back as floats, so that format, length and values can be compared. They also
 * cover chunk borders, failing input and a source that is still being saved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "export/compressor.h"
#include "framework/files/file_utils.h"
#include "framework/sound/wav.h"

namespace Skitmaster {
namespace {

using engine::testing::TempDir;

std::vector<float> ReadAll(const std::string& path, int* channels = nullptr, int* rate = nullptr) {
  WavReader reader(path);
  if (channels) *channels = reader.Channels();
  if (rate) *rate = reader.SampleRate();
  std::vector<float> all, buffer(333);
  // The last read may fill only part of the buffer, so just the n values it returned are appended.
  for (int n; (n = reader.Read(buffer)) > 0;) all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  return all;
}

TEST(CompressorTest, SettersClampAndPresetCoefficientsUseTheOwnRate) {
  Compressor c(44100.0f);
  EXPECT_EQ(c.InputGain(), 1.0f);
  EXPECT_EQ(c.Threshold(), 0.247f);
  EXPECT_EQ(c.Slope(), 1.727f);
  EXPECT_EQ(c.Attack(), 0.0001f);
  EXPECT_EQ(c.Release(), 0.68f);
  EXPECT_EQ(c.DryGain(), 0.0f);
  c.SetThreshold(1.5f);
  EXPECT_EQ(c.Threshold(), 1.0f);
  c.SetSlope(-1.0f);
  EXPECT_EQ(c.Slope(), 0.0f);
  // Not a number has no place in a range; the setter has to turn it into the lower bound, 0,
  // instead of letting it through into every sample.
  c.SetInputGain(NAN);
  EXPECT_EQ(c.InputGain(), 0.0f);
  c.SetOutputGain(9.0f);
  EXPECT_EQ(c.OutputGain(), 5.0f);

  // A rate other than 44100 shows that the coefficients follow the rate given to the constructor:
  // the attack is exp(-1 / 220.5), about 0.9955.
  Compressor preset(22050.0f);
  CompressorSettings().Apply(preset);
  EXPECT_EQ(preset.Attack(), 0.01f);
  EXPECT_EQ(preset.Release(), 0.5f);
  EXPECT_EQ(preset.Threshold(), 0.9f);
  EXPECT_EQ(preset.Slope(), 0.1f);
  EXPECT_EQ(preset.attackCoefficient(), std::exp(-1.0f / (22050.0f * 0.01f)));
  EXPECT_EQ(preset.releaseCoefficient(), std::exp(-1.0f / (22050.0f * 0.5f)));
  EXPECT_EQ(preset.envelope(), 0.0f);
}

// Worked by hand at 10 kHz with the default attack 0.0001 s (coefficient
// e^-1) and release 0.68 s (coefficient e^(-1/6800)), threshold 0.5, slope 1:
//   1.0: level 1, env 1 - e^-1 = 0.632121, gain 1 - 0.132121 = 0.867879
//   0.0: level 0, env 0.632121 x e^(-1/6800) = 0.632028, gain 0.867972, out 0
//  -0.5: level 0.25 (the squared sample), env 0.631971, gain 0.868029
TEST(CompressorTest, MonoFollowsTheHandWorkedEnvelope) {
  Compressor c(10000.0f);
  c.SetThreshold(0.5f);
  c.SetSlope(1.0f);
  std::vector<float> data = {1.0f, 0.0f, -0.5f};
  c.ProcessBuffer(data, 1);
  EXPECT_NEAR(data[0], 0.867879f, 1e-6);
  EXPECT_EQ(data[1], 0.0f);
  EXPECT_NEAR(data[2], -0.5f * 0.868029f, 1e-6);
  EXPECT_NEAR(c.envelope(), 0.631971f, 1e-6);
}

// With attack and release 0 the envelope is the level itself.
TEST(CompressorTest, StereoLevelIsTheFrameNormAndGainsCombine) {
  Compressor c(44100.0f);
  c.SetAttack(0.0f);
  c.SetRelease(0.0f);
  c.SetThreshold(0.5f);
  c.SetSlope(1.0f);
  // Both channels of a frame share one gain, so 0.6 and 0.8 are both halved and the balance
  // between them stays.
  std::vector<float> stereo = {0.6f, 0.8f, 0.3f, 0.0f};  // norms 1 and 0.3
  c.ProcessBuffer(stereo, 2);
  EXPECT_FLOAT_EQ(stereo[0], 0.3f);  // gain 1 - (1 - 0.5) = 0.5
  EXPECT_FLOAT_EQ(stereo[1], 0.4f);
  EXPECT_FLOAT_EQ(stereo[2], 0.3f);  // below the threshold
  EXPECT_EQ(stereo[3], 0.0f);

  // The same compressor goes on, but with release 0 nothing of the stereo envelope carries over.
  // The dry share is taken after the input gain: 0.5 x 0.6 = 0.3 for the first sample, not 0.15.
  c.SetInputGain(2.0f);
  c.SetDryGain(0.5f);
  c.SetOutputGain(0.5f);
  std::vector<float> mono = {0.3f, 0.4f};
  c.ProcessBuffer(mono, 1);
  // 0.3: in 0.6, level 0.36, gain 1: 0.5 x (0.6 + 0.3) = 0.45
  EXPECT_FLOAT_EQ(mono[0], 0.45f);
  // 0.4: in 0.8, level 0.64, gain 0.86: 0.5 x (0.688 + 0.4) = 0.544
  EXPECT_FLOAT_EQ(mono[1], 0.544f);
}

class CompressWavTest : public ::testing::Test {
 protected:
  std::string Wav(const std::string& name, const std::vector<std::int16_t>& values, int channels = 1,
                  int rate = 44100) {
    std::string path = dir_.File(name);
    engine::media::WriteWavFile(path, values, channels, rate);
    return path;
  }
  TempDir dir_;
};

TEST_F(CompressWavTest, QuietAndSilentVoicesComeOutUnchanged) {
  std::vector<std::int16_t> quiet;
  // 1500 values are more than one chunk of 1024, so the copy has to be right across a chunk border
  // as well.
  for (int i = 0; i < 1500; ++i) quiet.push_back(static_cast<std::int16_t>(std::lround(29490 * std::sin(i * 0.05))));
  struct Case {
    const char* name;
    std::vector<std::int16_t> values;
    int channels;
    int rate;
  } cases[] = {
      {"silent", std::vector<std::int16_t>(2000, 0), 2, 22050},
      {"quiet", quiet, 1, 44100},  // peaks of 0.9: the level stays at 0.81
      {"empty", {}, 1, 44100},
  };
  for (auto& c : cases) {
    std::string src = Wav(std::string(c.name) + ".wav", c.values, c.channels, c.rate);
    std::string dst = dir_.File(std::string(c.name) + "-out.wav");
    engine::testing::LogCapture log;
    CompressedVideoMerge::CompressWav(src, dst);
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "compress src:" + src + " dst:" + dst));
    int channels = 0, rate = 0;
    auto out = ReadAll(dst, &channels, &rate);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(rate, c.rate);
    ASSERT_EQ(out.size(), c.values.size()) << c.name;
    // Exact equality is fair: below the preset's threshold of 0.9 the gain is 1, and a 16-bit
    // value divided by 32768 fits a float without rounding.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], c.values[i] / 32768.0f) << c.name << " " << i;
    // A plain 44-byte header and two bytes for each value; the empty case is the header alone.
    EXPECT_EQ(std::filesystem::file_size(dst), 44 + 2 * c.values.size());
  }
}

TEST_F(CompressWavTest, AFullScaleSquareWaveSettlesAt099) {
  std::vector<std::int16_t> square;
  // The sign flips every 50 samples, but the squared level stays at about 1, so the envelope
  // climbs steadily towards 1. With threshold 0.9 and slope 0.1 the gain settles at 1 - 0.1 x (1 -
  // 0.9) = 0.99.
  for (int i = 0; i < 44100; ++i) square.push_back((i / 50) % 2 ? -32768 : 32767);
  std::string dst = dir_.File("sq-out.wav");
  CompressedVideoMerge::CompressWav(Wav("sq.wav", square), dst);
  auto out = ReadAll(dst);
  ASSERT_EQ(out.size(), square.size());
  float late = 0.0f;
  // Only the last tenth of a second counts, long after the 0.01 s attack has settled.
  for (std::size_t i = out.size() - 4410; i < out.size(); ++i) late = std::max(late, std::fabs(out[i]));
  EXPECT_NEAR(late, 0.99f, 2.0f / 32768.0f);
  EXPECT_GT(std::fabs(out[0]), 0.999f);  // the attack has not caught up yet
}

// Chunks hold whole frames: three channels must not be split at 1024 values.
TEST_F(CompressWavTest, ChunksNeverSplitAFrame) {
  std::vector<std::int16_t> values;
  // 1024 is 341 frames of three values and one value over, so a chunk of that size would cut a
  // frame. The values spread over -30000 to 29999, loud enough to pass the threshold.
  for (int i = 0; i < 3 * 1500; ++i) values.push_back(static_cast<std::int16_t>((i * 12345) % 60000 - 30000));
  std::string dst = dir_.File("three-out.wav");
  CompressedVideoMerge::CompressWav(Wav("three.wav", values, 3), dst);
  auto out = ReadAll(dst);

  std::vector<float> whole;
  for (auto v : values) whole.push_back(v / 32768.0f);
  Compressor c(44100.0f);
  CompressorSettings().Apply(c);
  // One call over the whole signal is the reference: the chunked run matches it only if the
  // envelope carries on from chunk to chunk.
  c.ProcessBuffer(whole, 3);
  ASSERT_EQ(out.size(), whole.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The file holds the floor of the scaled sample, not the nearest value: 100.7 becomes 100 and
    // -100.7 becomes -101.
    float expected = std::clamp(std::floor(whole[i] * 32768.0f), -32768.0f, 32767.0f) / 32768.0f;
    ASSERT_EQ(out[i], expected) << i;
  }
}

TEST_F(CompressWavTest, FailuresReachTheCaller) {
  std::string src = Wav("v.wav", std::vector<std::int16_t>(100, 7));
  std::string taken = Wav("taken.wav", {1});
  auto before = std::filesystem::file_size(taken);
  // A destination that already exists is refused and keeps its size.
  EXPECT_THROW(CompressedVideoMerge::CompressWav(src, taken), engine::IOException);
  EXPECT_EQ(std::filesystem::file_size(taken), before);
  EXPECT_THROW(CompressedVideoMerge::CompressWav(dir_.File("none.wav"), dir_.File("o1.wav")), engine::IOException);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("o1.wav")));
  // An 8-bit source: the destination is left a valid, empty WAV.
  {
    std::fstream f(src, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 34 of the header is the low byte of the bits per sample, so 16 becomes 8. The block
    // closes the stream, which writes the change out before the file is read again.
    f.seekp(34);
    f.put(8);
  }
  try {
    CompressedVideoMerge::CompressWav(src, dir_.File("o2.wav"));
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "unsupported bit depth");
  }
  EXPECT_EQ(SavWav::GetLength(dir_.File("o2.wav")), 0.0f);
}

// The export may start while the last take's voice is still being saved: the
// compressor waits for the save and reads the whole take.
TEST_F(CompressWavTest, WaitsForATakeStillBeingSaved) {
  engine::Application::Config config;
  config.dataPath = dir_.File("data");
  engine::Application::Configure(config);
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  // Thirty seconds make 1,323,000 values, enough work that the save may well be unfinished when
  // the compressor is called.
  auto take = engine::AudioClip::Create("take", std::vector<float>(30 * 44100, 0.25f), 1, 44100);
  auto job = SavWav::AsyncSave("audio-recordings/take.wav", *take, 30.0f);
  const std::string dst = dir_.File("take-out.wav");
  CompressedVideoMerge::CompressWav(SavWav::CalcAbsPath("audio-recordings/take.wav"), dst);
  EXPECT_TRUE(job->IsDone());
  EXPECT_EQ(ReadAll(dst).size(), 30u * 44100);
  // Puts the default configuration back, so later tests do not use this test's folder.
  engine::Application::Configure({});
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
}

}  // namespace
}  // namespace Skitmaster
