#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/video/media_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace Platform::Video {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Event = MediaPlayer::EventType;

// Writes `seconds` of 64x48 video at 30 frames a second (MPEG-4 part 2 in
// MP4): red for the first half, blue for the second.
void WriteTestVideo(const std::string& path, double seconds) {
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()), 0);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  ASSERT_NE(codec, nullptr);
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = 64;
  enc->height = 48;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, 30};
  enc->framerate = AVRational{30, 1};
  enc->gop_size = 10;
  enc->bit_rate = 400000;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ASSERT_GE(avcodec_open2(enc, codec, nullptr), 0);
  avcodec_parameters_from_context(st->codecpar, enc);
  st->time_base = enc->time_base;
  st->avg_frame_rate = enc->framerate;
  ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = enc->width;
  frame->height = enc->height;
  av_frame_get_buffer(frame, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  const int count = static_cast<int>(seconds * 30);
  for (int i = 0; i < count; ++i) {
    av_frame_make_writable(frame);
    const bool red = i < count / 2;
    // Y, U, V of pure red and pure blue.
    const int y = red ? 81 : 41, u = red ? 90 : 240, v = red ? 240 : 110;
    for (int row = 0; row < 48; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, 64);
    for (int row = 0; row < 24; ++row) {
      std::memset(frame->data[1] + row * frame->linesize[1], u, 32);
      std::memset(frame->data[2] + row * frame->linesize[2], v, 32);
    }
    frame->pts = i;
    avcodec_send_frame(enc, frame);
    drain();
  }
  avcodec_send_frame(enc, nullptr);
  drain();
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
}

class MediaPlayerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skit-video-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    engine::Application::Config cfg;
    cfg.streamingAssetsPath = dir_.string();
    cfg.headless = true;
    engine::Application::Configure(cfg);
    WriteTestVideo((dir_ / "clip.mp4").string(), 1.0);
    player_ = engine::SceneObject::Create("Video")->AddComponent<MediaPlayer>();
    player_->Events().Add([this](MediaPlayer*, Event e, MediaPlayer::ErrorCode) { events_.push_back(e); });
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool Reddish() {
    auto c = player_->Texture()->GetPixel32(32, 24);
    return c.r > 180 && c.b < 90;
  }
  bool Bluish() {
    auto c = player_->Texture()->GetPixel32(32, 24);
    return c.b > 180 && c.r < 90;
  }
  int Count(Event e) { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }

  fs::path dir_;
  MediaPlayer* player_ = nullptr;
  std::vector<Event> events_;
};

TEST_F(MediaPlayerTest, PlaysToTheEndOnTheFrameClock) {
  ASSERT_TRUE(player_->OpenVideoFromFile(MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder, "clip.mp4"));
  RunFrames(1);
  EXPECT_EQ(events_, (std::vector<Event>{Event::MetaDataReady, Event::ReadyToPlay, Event::Started,
                                         Event::FirstFrameReady}));
  EXPECT_EQ(player_->VideoWidth(), 64);
  EXPECT_EQ(player_->VideoHeight(), 48);
  EXPECT_NEAR(player_->DurationMs(), 1000, 40);
  ASSERT_NE(player_->Texture(), nullptr);
  EXPECT_TRUE(Reddish());

  RunFrames(15);  // a quarter of a second
  EXPECT_EQ(player_->CurrentTimeMs(), 250);
  EXPECT_TRUE(Reddish());
  RunFrames(30);
  EXPECT_TRUE(Bluish());
  EXPECT_TRUE(player_->IsPlaying());
  ASSERT_TRUE(RunUntil([&] { return player_->IsFinished(); }, 120));
  EXPECT_EQ(Count(Event::FinishedPlaying), 1);
  EXPECT_NEAR(player_->CurrentTimeMs(), 1000, 40);
  RunFrames(30);
  EXPECT_EQ(Count(Event::FinishedPlaying), 1) << "finishes once";
}

TEST_F(MediaPlayerTest, PauseSeekLoopAndStop) {
  ASSERT_TRUE(player_->OpenVideoFromFile(MediaPlayer::FileLocation::AbsolutePath, (dir_ / "clip.mp4").string(), false));
  RunFrames(3);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->CurrentTimeMs(), 0);
  EXPECT_EQ(Count(Event::Started), 0);

  player_->Seek(750);
  RunFrames(1);
  EXPECT_TRUE(Bluish()) << "a paused player shows the frame it was moved to";
  player_->Seek(100);
  RunFrames(1);
  EXPECT_TRUE(Reddish());

  player_->SetLoop(true);
  player_->Play();
  RunFrames(90);  // 1.5 s: past the end and round again
  EXPECT_EQ(Count(Event::FinishedPlaying), 0);
  EXPECT_TRUE(player_->IsPlaying());
  EXPECT_LT(player_->CurrentTimeMs(), 1000);

  player_->Pause();
  const auto at = player_->CurrentTimeMs();
  RunFrames(20);
  EXPECT_EQ(player_->CurrentTimeMs(), at);
  player_->Stop();
  RunFrames(1);
  EXPECT_EQ(player_->CurrentTimeMs(), 0);
  EXPECT_TRUE(Reddish());
}

TEST_F(MediaPlayerTest, MissingAndDamagedFilesRaiseTheErrorEvent) {
  std::ofstream(dir_ / "noise.mp4", std::ios::binary) << std::string(4096, '\x5a');
  {
    // A real file cut off after its first bytes.
    std::ifstream in(dir_ / "clip.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir_ / "cut.mp4", std::ios::binary) << bytes.substr(0, 200);
  }
  struct Case {
    MediaPlayer::FileLocation location;
    std::string path;
  };
  const auto rel = MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder;
  for (const Case& c : {Case{rel, "missing.mp4"}, Case{rel, "noise.mp4"}, Case{rel, "cut.mp4"},
                        Case{rel, "../clip.mp4"}, Case{rel, (dir_ / "clip.mp4").string()}, Case{rel, ""},
                        Case{MediaPlayer::FileLocation::AbsolutePath, (dir_ / "nope.mp4").string()}}) {
    events_.clear();
    player_->OpenVideoFromFile(c.location, c.path);
    RunFrames(3);
    EXPECT_EQ(Count(Event::Error), 1) << c.path;
    EXPECT_EQ(Count(Event::Started), 0) << c.path;
    EXPECT_NE(player_->LastError(), MediaPlayer::ErrorCode::None) << c.path;
    EXPECT_FALSE(player_->IsPlaying()) << c.path;
  }
  // The player still plays a good file afterwards.
  events_.clear();
  player_->OpenVideoFromFile(rel, "clip.mp4");
  RunFrames(2);
  EXPECT_EQ(Count(Event::Started), 1);
}

}  // namespace
}  // namespace Platform::Video
