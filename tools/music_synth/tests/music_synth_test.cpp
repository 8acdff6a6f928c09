/*
 * Checks the music synthesizer from the mood table to the finished files: clip length, level, loop
 * seam, spectral balance, error texts, and the WAV and MP3 output. Several tests read clips from
 * one shared map that is filled on first use, then judge them with MeasureClip or by walking the
 * interleaved samples. Tests that write files use a folder that is removed when its scope ends.
 * The MP3 test decodes its file through libavformat and libavcodec to compare it with the clip in
 * memory.
 */
#include "tools/music_synth/music_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/media/av.h"
#include "engine/media/wav_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tools::music {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// The floor keeps the logarithm finite: an rms of 0 becomes -240 dB and fails a level check with a
// readable number.
double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

// The table is static, so returned references stay valid between calls; a test that needs a
// changed mood copies it first.
const MoodStyle& Mood(const std::string& name) {
  static const std::vector<MoodStyle> moods = DefaultMoods();
  for (const MoodStyle& m : moods)
    if (m.name == name) return m;
  throw std::runtime_error("no mood " + name);
}

// Every clip of every mood, rendered once per test process.
const std::map<std::string, std::vector<float>>& AllClips() {
  // The lambda runs once, on the first call, so the first test to ask pays for the rendering.
  // Samples are moved out of the result of SynthesizeAll, and later calls hand back the same map.
  static const std::map<std::string, std::vector<float>> clips = [] {
    std::map<std::string, std::vector<float>> out;
    for (RenderedClip& clip : SynthesizeAll(DefaultMoods(), kRate, kChannels)) out[clip.name] = std::move(clip.samples);
    return out;
  }();
  return clips;
}

// The process id and the test name keep parallel test processes from sharing a folder, and the
// destructor also runs when an ASSERT returns early.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("music_synth_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal without throwing filesystem_error, which
    // would end the process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

TEST(MusicSynthTest, MoodsAreDistinctAndWellFormed) {
  std::vector<MoodStyle> moods = DefaultMoods();
  ASSERT_GE(moods.size(), 5u);
  std::set<std::string> names, clips;
  for (const MoodStyle& mood : moods) {
    EXPECT_TRUE(names.insert(mood.name).second) << mood.name;
    EXPECT_NE(mood.name, "NO MUSIC");
    EXPECT_GE(mood.levels, 2) << mood.name;
    EXPECT_LE(mood.levels, 3) << mood.name;
    // Clip names must be unique over all moods, because AllClips uses them as map keys and a
    // repeated name would replace an earlier clip.
    for (int level = 0; level < mood.levels; ++level) EXPECT_TRUE(clips.insert(ClipName(mood, level)).second);
  }
  EXPECT_EQ(ClipName(Mood("CALM"), 0), "calm-1");
  EXPECT_GT(Mood("ACTION").bpm, Mood("HAPPY").bpm);
  EXPECT_GT(Mood("HAPPY").bpm, Mood("SAD").bpm);
}

TEST(MusicSynthTest, SameInputGivesTheSameSamples) {
  const MoodStyle& mood = Mood("HAPPY");
  std::vector<float> a = Synthesize(mood, 2, kRate, kChannels);
  std::vector<float> b = Synthesize(mood, 2, kRate, kChannels);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(AllClips().at("happy-3") == a) << "rendering on threads must not change the samples";
  MoodStyle reseeded = mood;
  reseeded.seed += 1;
  EXPECT_FALSE(Synthesize(reseeded, 2, kRate, kChannels) == a) << "the tune should come from the seed";
}

// Length, level and the loop seam of every clip.
TEST(MusicSynthTest, EveryClipIsAWholeBarLoopBelowMinusThreeDbfs) {
  for (const MoodStyle& mood : DefaultMoods()) {
    // Four beats at 120 bpm make a 2 second bar, and eight such bars make 16 seconds or 705600
    // frames, inside the 8 to 17 second limits.
    const double barSeconds = mood.beatsPerBar * 60.0 / mood.bpm;
    const int64_t frames = LoopFrames(mood, kRate);
    EXPECT_EQ(frames, std::llround(mood.bars * barSeconds * kRate)) << mood.name;
    EXPECT_GE(frames, 8 * kRate) << mood.name;
    EXPECT_LE(frames, 17 * kRate) << mood.name;
    for (int level = 0; level < mood.levels; ++level) {
      const std::string name = ClipName(mood, level);
      const std::vector<float>& clip = AllClips().at(name);
      // The loops below index up to the last frame of each channel, so a wrong size must stop the
      // test here.
      ASSERT_EQ(clip.size(), static_cast<std::size_t>(frames) * kChannels) << name;
      // Checked before the step search because std::max(largest, NaN) returns largest, so a NaN
      // would go unnoticed there.
      ASSERT_TRUE(std::all_of(clip.begin(), clip.end(), [](float v) { return std::isfinite(v); })) << name;
      ClipStats stats = MeasureClip(clip, kRate, kChannels);
      // -3 dBFS is 10^(-3/20), about 0.70795, so the limit leaves a little room for rounding.
      EXPECT_LE(stats.peak, 0.7080) << name << " peaks above -3 dBFS";
      EXPECT_GE(Db(stats.peak), -10.0) << name << " is too quiet";

      // Looping must not click: the step from the last frame to the first is no bigger than
      // the steps inside the clip.
      for (int c = 0; c < kChannels; ++c) {
        float largest = 0.0f;
        for (int64_t i = 1; i < frames; ++i)
          largest = std::max(largest, std::fabs(clip[i * kChannels + c] - clip[(i - 1) * kChannels + c]));
        float seam = std::fabs(clip[c] - clip[(frames - 1) * kChannels + c]);
        EXPECT_LE(seam, largest) << name << " channel " << c;
      }
    }
  }
}

TEST(MusicSynthTest, HigherLevelsAreLouderBrighterAndFuller) {
  for (const MoodStyle& mood : DefaultMoods()) {
    std::vector<ClipStats> stats;
    for (int level = 0; level < mood.levels; ++level)
      stats.push_back(MeasureClip(AllClips().at(ClipName(mood, level)), kRate, kChannels));
    for (int level = 1; level < mood.levels; ++level) {
      EXPECT_GT(Db(stats[level].rms), Db(stats[level - 1].rms) + 1.5) << mood.name << " level " << level;
      // Not only louder: layers come in over the same tune, so neighbouring levels are alike
      // but far from identical.
      const std::vector<float>& a = AllClips().at(ClipName(mood, level - 1));
      const std::vector<float>& b = AllClips().at(ClipName(mood, level));
      // Normalised correlation at zero shift: 1 for the same waveform at any gain, near 0 for
      // unrelated ones. A level that only turned the volume up would therefore score 1 and fail
      // the upper limit. Both clips have the same length, since LoopFrames takes just the mood and
      // the rate.
      double ab = 0, aa = 0, bb = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
      }
      const double correlation = ab / std::sqrt(aa * bb);
      EXPECT_GT(correlation, 0.2) << mood.name << " level " << level << " lost the tune";
      EXPECT_LT(correlation, 0.95) << mood.name << " level " << level << " adds nothing";
    }
    const ClipStats& top = stats.back();
    EXPECT_GT(top.highRms, stats[0].highRms) << mood.name << " top level should be brighter";
    EXPECT_GT(top.lowRms, stats[0].lowRms * 1.5) << mood.name << " top level should carry more bass";
  }
}

TEST(MusicSynthTest, MoodsSoundDifferent) {
  auto stats = [](const std::string& clip) { return MeasureClip(AllClips().at(clip), kRate, kChannels); };
  // Taking away the overall level leaves the band's share: doubling the gain adds 6 dB to both
  // terms and cancels out, so loud and quiet moods can be compared.
  auto brightness = [](const ClipStats& s) { return Db(s.highRms) - Db(s.rms); };
  auto bassiness = [](const ClipStats& s) { return Db(s.lowRms) - Db(s.rms); };
  // Fast moods are rhythmically busy, slow ones are not.
  EXPECT_GT(stats("action-3").onsetRate, 2.0 * stats("sad-3").onsetRate);
  EXPECT_GT(stats("happy-2").onsetRate, 2.0 * stats("calm-2").onsetRate);
  // Happy and action are bright; sad and calm are soft.
  EXPECT_GT(brightness(stats("happy-3")), brightness(stats("sad-3")) + 10.0);
  EXPECT_GT(brightness(stats("action-3")), brightness(stats("calm-3")) + 6.0);
  // Spooky starts as a low drone.
  EXPECT_GT(bassiness(stats("spooky-1")), bassiness(stats("happy-1")) + 3.0);
  EXPECT_LT(stats("spooky-1").onsetRate, 0.5);
}

TEST(MusicSynthTest, MonoClipsHaveOneSampleAFrame) {
  const MoodStyle& mood = Mood("SILLY");
  std::vector<float> mono = Synthesize(mood, 0, 22050, 1);
  EXPECT_EQ(mono.size(), static_cast<std::size_t>(LoopFrames(mood, 22050)));
  EXPECT_LE(MeasureClip(mono, 22050, 1).peak, 0.7080);
}

TEST(MusicSynthTest, BadArgumentsAreRefusedWithTheReason) {
  const MoodStyle& mood = Mood("CALM");
  struct Case {
    int level, rate, channels;
    const char* text;
  };
  // mood.levels is one past the last valid level, and the text "level 3" also ties CALM to three
  // levels. Each case has one bad argument, so the reason in the message is unambiguous.
  for (const Case& c : {Case{-1, kRate, 2, "level -1"}, Case{mood.levels, kRate, 2, "level 3"},
                        Case{0, 1000, 2, "sample rate"}, Case{0, kRate, 3, "channel count"}}) {
    try {
      Synthesize(mood, c.level, c.rate, c.channels);
      // Reached only when Synthesize returns normally; an exception of another type passes the
      // handler and fails the test too.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const MusicSynthError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("CALM"), std::string::npos) << e.what();
    }
  }
  MoodStyle broken = mood;
  broken.parts[0].patterns = {"1.5."};
  EXPECT_THROW(Synthesize(broken, 0, kRate, 2), MusicSynthError);
}

TEST(MusicSynthTest, WavFileHoldsTheClipAsSixteenBitPcm) {
  TempFolder folder;
  const std::vector<float>& clip = AllClips().at("calm-1");
  const std::string path = folder.File("calm-1.wav");
  WriteWav(path, clip, kRate, kChannels);

  EXPECT_EQ(std::filesystem::file_size(path), 44 + clip.size() * 2);
  const engine::media::WavData wav = engine::media::ReadWavFile(path);
  EXPECT_TRUE(wav.header.IsCanonical());
  EXPECT_EQ(wav.header.channels, kChannels);
  EXPECT_EQ(wav.header.sampleRate, uint32_t(kRate));
  ASSERT_EQ(wav.samples.size(), clip.size());
  // One 16-bit step of rounding is allowed. The stride is odd, so the checks alternate between
  // left and right samples.
  for (std::size_t i = 0; i < clip.size(); i += 997) EXPECT_NEAR(wav.samples[i] / 32767.0, clip[i], 1.0 / 32767.0) << i;
  // The same file, made in memory.
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(EncodeWav(clip, kRate, kChannels), file);
}

// Decodes a file with libavformat/libavcodec: frame count, sample rate, channels and RMS.
struct Decoded {
  int64_t frames = 0;
  int rate = 0, channels = 0;
  double rms = 0;
};
Decoded Decode(const std::string& path) {
  Decoded d;
  engine::media::InputFormat format;
  // A file that cannot be opened leaves every field at 0, so the caller's rate check fails.
  if (engine::media::OpenInput(path, format) < 0) return d;
  int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  engine::media::CodecContext ctx = engine::media::NewCodecContext(codec);
  avcodec_parameters_to_context(ctx.get(), format->streams[index]->codecpar);
  // The decoder needs the packet time base to correct timestamps when it drops samples at the
  // start of the stream.
  ctx->pkt_timebase = format->streams[index]->time_base;
  avcodec_open2(ctx.get(), codec, nullptr);
  engine::media::Packet packet = engine::media::NewPacket();
  engine::media::Frame frame = engine::media::NewFrame();
  double sum = 0;
  int64_t values = 0;
  // One packet may yield no frame or several, so the loop reads until the decoder wants more input
  // or has ended.
  auto receive = [&] {
    while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
      d.frames += frame->nb_samples;
      d.rate = frame->sample_rate;
      d.channels = frame->ch_layout.nb_channels;
      // Planar float keeps one plane per channel. Frames in another format still count towards the
      // length but not the rms, which would then stay 0 and fail the level check.
      if (frame->format == AV_SAMPLE_FMT_FLTP)
        for (int c = 0; c < d.channels; ++c)
          for (int i = 0; i < frame->nb_samples; ++i) {
            float v = reinterpret_cast<const float*>(frame->extended_data[c])[i];
            sum += double(v) * v;
            ++values;
          }
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(ctx.get(), packet.get()) == 0) receive();
    av_packet_unref(packet.get());
  }
  // A null packet starts draining; without it, frames the decoder still holds would be lost and
  // the length could come out short.
  avcodec_send_packet(ctx.get(), nullptr);
  receive();
  d.rms = values ? std::sqrt(sum / values) : 0.0;
  return d;
}

TEST(MusicSynthTest, Mp3DecodesBackToTheClipsLengthAndLevel) {
  TempFolder folder;
  const MoodStyle& mood = Mood("ACTION");
  const std::vector<float>& clip = AllClips().at("action-2");
  const std::string path = folder.File("action-2.mp3");
  WriteMp3(path, clip, kRate, kChannels);
  ASSERT_GT(std::filesystem::file_size(path), 100000u);

  Decoded d = Decode(path);
  EXPECT_EQ(d.rate, kRate);
  EXPECT_EQ(d.channels, kChannels);
  // The muxer records the encoder's delay and padding, so the decoded length is the clip's.
  EXPECT_EQ(d.frames, LoopFrames(mood, kRate));

  // MP3 is lossy, so the overall level is compared instead of single samples; 0.5 dB is about 6
  // percent.
  EXPECT_NEAR(Db(d.rms), Db(MeasureClip(clip, kRate, kChannels).rms), 0.5);
}

TEST(MusicSynthTest, UnwritablePathIsAClearError) {
  // 2000 values are 1000 whole stereo frames, a well-formed clip, so the missing folder is what
  // causes the error.
  const std::vector<float> clip(2000, 0.1f);
  const std::string missing = "/nonexistent-folder-for-music-test/clip";
  for (bool mp3 : {true, false}) {
    const std::string path = missing + (mp3 ? ".mp3" : ".wav");
    try {
      if (mp3)
        WriteMp3(path, clip, kRate, kChannels);
      else
        WriteWav(path, clip, kRate, kChannels);
      ADD_FAILURE() << "no error for " << path;
    } catch (const MusicSynthError& e) {
      std::string text = e.what();
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_NE(text.find(mp3 ? "MP3" : "WAV"), std::string::npos) << text;
      EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
  }
  TempFolder folder;
  // Three values cannot fill whole stereo frames. The refusal has to come before the file is
  // created, which the next check confirms.
  EXPECT_THROW(WriteWav(folder.File("odd.wav"), std::vector<float>(3, 0.0f), kRate, 2), MusicSynthError);
  EXPECT_FALSE(std::filesystem::exists(folder.File("odd.wav")));
}

TEST(MusicSynthTest, ApplauseIsABrightBusyCrowdThatEndsInSilence) {
  constexpr float kSeconds = 6.0f;
  const std::vector<float> applause = SynthesizeApplause(kSeconds, kRate, kChannels);
  ASSERT_EQ(applause.size(), static_cast<std::size_t>(kSeconds * kRate) * kChannels);
  EXPECT_EQ(applause, SynthesizeApplause(kSeconds, kRate, kChannels)) << "the same call gives the same samples";
  ASSERT_TRUE(std::all_of(applause.begin(), applause.end(), [](float v) { return std::isfinite(v); }));
  const ClipStats stats = MeasureClip(applause, kRate, kChannels);
  EXPECT_NEAR(stats.peak, 0.7071, 0.001) << "peak at -3 dBFS";
  EXPECT_GT(stats.onsetRate, 5.0) << "many claps a second";
  EXPECT_GT(stats.midRms + stats.highRms, 4.0 * stats.lowRms) << "hands, not drums";
  // It starts from and ends at silence; the middle is loud.
  auto level = [&](float from, float to) {
    double sum = 0.0;
    const auto a = static_cast<std::size_t>(from * kRate) * kChannels;
    const auto b = static_cast<std::size_t>(to * kRate) * kChannels;
    for (std::size_t i = a; i < b; ++i) sum += applause[i] * applause[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  };
  // The last 50 ms must stay under 2 percent of the middle's level, about 34 dB down.
  EXPECT_LT(level(kSeconds - 0.05f, kSeconds), 0.02 * level(2.0f, 4.0f));
  EXPECT_LT(std::fabs(applause[0]), 1e-3f);
  EXPECT_EQ(SynthesizeApplause(kSeconds, kRate, 1).size(), static_cast<std::size_t>(kSeconds * kRate));
  EXPECT_THROW(SynthesizeApplause(1.0f, kRate, kChannels), MusicSynthError);
  EXPECT_THROW(SynthesizeApplause(kSeconds, kRate, 3), MusicSynthError);
}

}  // namespace
}  // namespace tools::music
