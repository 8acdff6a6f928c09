/*
 * Joins small made-up videos and tones, then takes the resulting MP4 apart to check its streams,
 * lengths, box order and loudness. Inputs are written to one folder and joined files to another,
 * so any leftover of a failed or stopped join shows up as an extra name in the output folder. The
 * first tests call JoinClips directly; the last two run the same work through AsyncVideoJoiner and
 * its thread.
 */
#include "platform/joiner/video_joiner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/testing/sound_levels.h"
#include "engine/core/exception.h"
#include "engine/media/av.h"
#include "engine/media/mp4_writer.h"
#include "engine/media/wav_file.h"
#include "engine/testing/test_files.h"
#include "platform/video/testing/test_video.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::joiner {
namespace {

using engine::testing::Rms;
using engine::testing::TempDir;
using platform::video::testing::Colour;
using platform::video::testing::WriteTestVideo;
namespace fs = std::filesystem;

constexpr int kRate = 44100;

// A clip of one flat colour. The default size matters: clips that keep it match each other, so
// their video can be copied without encoding it again.
void Clip(const std::string& path, double seconds, int w = 96, int h = 54, Colour c = {200, 40, 40}) {
  WriteTestVideo(path, seconds, w, h, [c](int, int) { return c; });
}

// A mono tone of `hz` at amplitude 0.5.
void Tone(const std::string& path, double seconds, double hz) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    // 16000 of 32768 is about 0.49, and a sine's RMS is its peak over the square root of two, so
    // one tone alone measures about 0.35. The loudness limits in the tests rest on that.
    s[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
  }
  engine::media::WriteWavFile(path, s, 1, kRate);
}

// What the tests need to know of a file. The defaults mean "not found"; -99 is FFmpeg's own value
// for an unknown profile.
struct Probe {
  int videoStreams = 0, audioStreams = 0;
  AVCodecID videoCodec = AV_CODEC_ID_NONE, audioCodec = AV_CODEC_ID_NONE;
  int width = 0, height = 0, sampleRate = 0, channels = 0, profile = -99;
  double frameRate = 0, baseFrameRate = 0, videoSeconds = 0, audioSeconds = 0;
};

double StreamSeconds(const AVStream& s) {
  // A stream's duration counts ticks of its time base. A stream that states none gives 0, which
  // the length checks then reject.
  return s.duration != AV_NOPTS_VALUE ? static_cast<double>(s.duration) * av_q2d(s.time_base) : 0.0;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that does
// not open gives the defaults. With several streams of one kind the last one's values remain, so
// the tests check the counts too.
Probe ProbeFile(const std::string& path) {
  Probe p;
  engine::media::InputFormat f;
  EXPECT_EQ(engine::media::OpenInput(path, f), 0) << path;
  if (!f) return p;
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    const AVStream& s = *f->streams[i];
    if (s.codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++p.videoStreams;
      p.videoCodec = s.codecpar->codec_id;
      p.width = s.codecpar->width;
      p.height = s.codecpar->height;
      // The average rate falls when a frame is held for longer, while the base rate keeps the
      // spacing of the ordinary frames.
      p.frameRate = av_q2d(s.avg_frame_rate);
      p.baseFrameRate = av_q2d(s.r_frame_rate);
      p.videoSeconds = StreamSeconds(s);
    } else if (s.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++p.audioStreams;
      p.audioCodec = s.codecpar->codec_id;
      p.sampleRate = s.codecpar->sample_rate;
      p.channels = s.codecpar->ch_layout.nb_channels;
      p.profile = s.codecpar->profile;
      p.audioSeconds = StreamSeconds(s);
    }
  }
  return p;
}

// The order of the top-level boxes of an MP4.
std::vector<std::string> TopBoxes(const std::string& path) {
  auto b = engine::testing::ReadBytes(path);
  std::vector<std::string> boxes;
  // A box starts with a four-byte size, highest byte first, that includes the header, and then a
  // four-letter type. Eight bytes must be left for another header to be read.
  for (std::size_t at = 0; at + 8 <= b.size();) {
    std::uint64_t size = (std::uint64_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    boxes.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), 4);
    // A size of 1 means that the real size follows the type as eight bytes.
    if (size == 1) {
      size = 0;
      for (int i = 0; i < 8; ++i) size = (size << 8) | b[at + 8 + i];
    }
    // A size of 0 marks a box that runs to the end of the file, so nothing follows it. Stopping at
    // anything below the header's eight bytes also keeps the loop from standing still.
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

class VideoJoinerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("in"));
    fs::create_directories(dir.File("out"));
  }
  std::string In(const std::string& n) const { return dir.File("in/" + n); }
  std::string Out(const std::string& n = "cartoon.mp4") const { return dir.File("out/" + n); }
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("out"))) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

// Title, a scene with its voice and looped music, a scene with only a voice,
// credits: every clip from the one writer, so the video is copied.
TEST_F(VideoJoinerTest, CopiesMatchingClipsAndMixesEachClipsSoundUnderIt) {
  Clip(In("title.mp4"), 1.0);
  Clip(In("a.mp4"), 2.0, 96, 54, {40, 200, 40});
  Clip(In("b.mp4"), 1.0, 96, 54, {40, 40, 200});
  Clip(In("credits.mp4"), 1.0);
  Tone(In("a.wav"), 1.0, 440);   // padded with silence to 2 s
  Tone(In("b.wav"), 1.5, 440);   // longer than its video: its clip lasts 1.5 s
  Tone(In("music.wav"), 0.25, 220);  // looped under a

  JoinResult r = JoinClips({{In("title.mp4"), "", ""},
                            {In("a.mp4"), In("a.wav"), In("music.wav")},
                            {In("b.mp4"), In("b.wav"), ""},
                            {In("credits.mp4"), "", ""}},
                           Out());
  EXPECT_TRUE(r.copiedVideo);
  ASSERT_EQ(r.segmentSeconds.size(), 4u);
  // These are running end times, not lengths. A clip lasts as long as the longer of its video and
  // its voice: 1.0, then 2.0, then 1.5 and 1.0 add up to 1, 3, 4.5 and 5.5. The tolerance is a
  // little over one frame at 30 a second.
  EXPECT_NEAR(r.segmentSeconds[0], 1.0, 0.04);
  EXPECT_NEAR(r.segmentSeconds[1], 3.0, 0.04);
  EXPECT_NEAR(r.segmentSeconds[2], 4.5, 0.04);  // the narration is never cut
  EXPECT_NEAR(r.segmentSeconds[3], 5.5, 0.04);

  Probe p = ProbeFile(Out());
  EXPECT_EQ(p.videoStreams, 1);
  EXPECT_EQ(p.videoCodec, AV_CODEC_ID_H264);
  EXPECT_EQ(p.width, 96);
  EXPECT_EQ(p.height, 54);
  EXPECT_NEAR(p.baseFrameRate, 30.0, 0.01) << "the held frame lowers only the average";
  EXPECT_EQ(p.audioStreams, 1);
  EXPECT_EQ(p.audioCodec, AV_CODEC_ID_AAC);
  EXPECT_EQ(p.profile, 1);  // AAC-LC (FF_PROFILE_AAC_LOW)
  EXPECT_EQ(p.sampleRate, 44100);
  EXPECT_EQ(p.channels, 2);
  EXPECT_NEAR(p.videoSeconds, 5.5, 1.0 / 30 * 4);
  // The two tracks can end apart by one AAC frame of 1024 samples, about 23 ms, plus one video
  // frame, about 33 ms.
  EXPECT_NEAR(p.audioSeconds, p.videoSeconds, 1024.0 / 44100 + 1.0 / 30);

  auto boxes = TopBoxes(Out());
  auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat) << "the index goes in front of the media";

  engine::DecodedAudio sound = engine::DecodeAudioFile(Out(), 2, 44100);
  // Each window lies a little inside its part, so the blurred edges of the encoded sound do not
  // count. The first scene runs from 1 to 3 s with its voice ending at 2, the second to 4.5 s and
  // the credits to 5.5 s.
  EXPECT_LT(Rms(sound, 0.05, 0.95), 0.005) << "the title is silent";
  EXPECT_GT(Rms(sound, 1.1, 1.9), 0.3) << "voice and music under the first scene";
  EXPECT_GT(Rms(sound, 2.1, 2.9), 0.2) << "the music loops on after the voice ends";
  EXPECT_GT(Rms(sound, 3.1, 4.4), 0.25) << "the second scene's voice, to its end";
  EXPECT_LT(Rms(sound, 4.6, 5.45), 0.005) << "the credits are silent";

  // Nothing else may remain beside the result, such as a working file.
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"cartoon.mp4"});
}

TEST_F(VideoJoinerTest, ReencodesClipsThatDifferIntoTheOutputSize) {
  Clip(In("wide.mp4"), 1.0, 96, 54);
  Clip(In("square.mp4"), 0.5, 64, 64, {255, 255, 255});
  Tone(In("v.wav"), 0.5, 440);
  JoinSettings settings;
  // Matches neither clip, so both have to be scaled; the two clips also differ in shape.
  settings.width = 160;
  settings.height = 90;
  settings.threads = 1;
  JoinResult r = JoinClips({{In("wide.mp4"), "", ""}, {In("square.mp4"), In("v.wav"), ""}}, Out(), settings);
  EXPECT_FALSE(r.copiedVideo);
  Probe p = ProbeFile(Out());
  EXPECT_EQ(p.videoCodec, AV_CODEC_ID_H264);
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 90);
  // Here even the average is 30: the voice is no longer than its clip, so no frame is held.
  EXPECT_NEAR(p.frameRate, 30.0, 0.01);
  EXPECT_NEAR(p.videoSeconds, 1.5, 1.0 / 30 + 1e-6);
  EXPECT_NEAR(p.audioSeconds, 1.5, 1024.0 / 44100);
  engine::DecodedAudio sound = engine::DecodeAudioFile(Out(), 2, 44100);
  EXPECT_LT(Rms(sound, 0.05, 0.95), 0.005);
  // The voice belongs to the second clip, so it starts at 1.0 s, after the silent first one.
  EXPECT_GT(Rms(sound, 1.05, 1.45), 0.25);
}

TEST_F(VideoJoinerTest, AFailedJoinLeavesNoFileAndTheNextOneWorks) {
  Clip(In("a.mp4"), 0.5);
  Tone(In("good.wav"), 0.5, 440);
  auto damaged = engine::testing::ReadBytes(In("good.wav"));
  // Shorter than the 44 bytes of a plain WAV header, so the file breaks off before any sample.
  damaged.resize(30);
  engine::testing::WriteBytes(In("damaged.wav"), damaged);
  engine::testing::WriteBytes(In("not-a-video.mp4"), {1, 2, 3, 4, 5, 6, 7, 8});

  // `says` is a piece of the expected message, so that the error points to the input that caused
  // it.
  struct Case {
    std::vector<JoinInput> inputs;
    std::string says;
  };
  // In the third case a good clip comes before the bad one. The last case has no clips at all.
  const std::vector<Case> cases = {
      {{{In("a.mp4"), In("damaged.wav"), ""}}, "voice"},
      {{{In("a.mp4"), "", In("missing.mp3")}}, "music"},
      {{{In("a.mp4"), "", ""}, {In("not-a-video.mp4"), "", ""}}, "not-a-video.mp4"},
      {{{In("missing.mp4"), "", ""}}, "missing.mp4"},
      {{}, "no clips"},
  };
  for (const Case& c : cases) {
    try {
      JoinClips(c.inputs, Out());
      ADD_FAILURE() << "joined despite " << c.says;
    } catch (const engine::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // Checked after every case, so a leftover file is blamed on the join that made it.
    EXPECT_TRUE(OutFiles().empty()) << c.says;
  }
  // Joins to the same path as the failures did, to show that none of them gets in its way.
  JoinClips({{In("a.mp4"), In("good.wav"), ""}}, Out());
  EXPECT_EQ(ProbeFile(Out()).audioStreams, 1);
}

TEST_F(VideoJoinerTest, StoppingLeavesNoFileAndAFinishedOutputIsReplacedOnlyWhole) {
  Clip(In("a.mp4"), 1.0);
  JoinClips({{In("a.mp4"), "", ""}}, Out());
  const auto before = engine::testing::ReadBytes(Out());
  int calls = 0;
  // The callback returns true at calls 1 and 2 and false at the third, which asks the join to stop
  // partway; JoinClips then leaves by throwing JoinStopped.
  EXPECT_THROW(JoinClips({{In("a.mp4"), "", ""}, {In("a.mp4"), "", ""}}, Out(), {},
                         [&](float) { return ++calls < 3; }),
               JoinStopped);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"cartoon.mp4"});
  // Comparing the bytes shows more than the name does: the stopped join neither replaced nor
  // changed the file.
  EXPECT_EQ(engine::testing::ReadBytes(Out()), before) << "the earlier file is untouched";
}

// The joiner's thread: status and progress read while it works; a refused
// start reads as an error, never as done.
TEST_F(VideoJoinerTest, TheJoinerThreadReportsItsStatus) {
  Clip(In("a.mp4"), 1.0);
  {
    AsyncVideoJoiner joiner;
    EXPECT_EQ(joiner.getStatus(), AsyncVideoJoiner::kUnknown);
    // With no input added the start is refused at once, and the reason can be read from error().
    EXPECT_FALSE(joiner.generateConcatenatedVideo(Out()));
    EXPECT_EQ(joiner.getStatus(), AsyncVideoJoiner::kError);
    EXPECT_EQ(joiner.error(), "no clips to join");
  }
  AsyncVideoJoiner joiner;
  joiner.addInputVideoMicMusic(In("a.mp4"), "", "");
  joiner.addInputVideo(In("a.mp4"));
  ASSERT_TRUE(joiner.generateConcatenatedVideo(Out()));
  // The refusal must not disturb the join under way, which still has to reach kComplete below.
  EXPECT_FALSE(joiner.generateConcatenatedVideo(Out())) << "one join a joiner";
  // The deadline turns a join that hangs into a failed check instead of a test that never ends.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (joiner.getStatus() == AsyncVideoJoiner::kRunning && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(joiner.getStatus(), AsyncVideoJoiner::kComplete) << joiner.error();
  EXPECT_FLOAT_EQ(joiner.progress(), 1.0f);
  EXPECT_TRUE(joiner.copiedVideo());
  // Two inputs of one second each; the two ways of adding a clip lead to the same result.
  EXPECT_NEAR(ProbeFile(Out()).videoSeconds, 2.0, 0.1);
}

TEST_F(VideoJoinerTest, DestroyingARunningJoinerStopsItAndLeavesNoPartialFile) {
  Clip(In("a.mp4"), 3.0);
  for (int i = 0; i < 3; ++i) {
    auto joiner = std::make_unique<AsyncVideoJoiner>();
    for (int k = 0; k < 8; ++k) joiner->addInputVideo(In("a.mp4"));
    ASSERT_TRUE(joiner->generateConcatenatedVideo(Out("run" + std::to_string(i) + ".mp4")));
    // Waits of 0, 5 and 10 ms let the destructor meet the join at different points of its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(i * 5));
    // The destructor runs here, while the join may still be going.
    joiner.reset();
  }
  for (const std::string& name : OutFiles()) {
    EXPECT_EQ(name.find(".joining"), std::string::npos) << name;
    // A join may have finished before it was stopped, so a file is allowed but has to be complete:
    // eight clips of 3 s make 24 s. If every join was stopped in time, the folder is empty and
    // there is nothing to check.
    EXPECT_NEAR(ProbeFile(Out(name)).videoSeconds, 24.0, 0.2) << "a file that is there is whole";
  }
}

}  // namespace
}  // namespace platform::joiner
