/*
 * Runs a MediaPlayer through real decoding of short generated clips and checks its events,
 * playhead and picture colour. Each test gets its own folder, set as the assets folder, and a
 * player whose events are recorded in order. The engine runs headless, so the player waits for its
 * worker and the results do not hang on decoding speed. Red in the first half of the clip and blue
 * in the second tell which part is showing.
 */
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
#include "platform/video/testing/test_video.h"


namespace platform::video {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Event = MediaPlayer::EventType;

// Writes `seconds` of 64x48 video: red for the first half, blue for the second.
void WriteTestVideo(const std::string& path, double seconds) {
  // One second has 30 frames: 0 to 14 are red and 15 to 29 blue, so the colour changes at 0.5 s.
  testing::WriteTestVideo(path, seconds, 64, 48,
                          [](int i, int count) { return i < count / 2 ? testing::kRed : testing::kBlue; });
}

class MediaPlayerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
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
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(dir_.string() + "-outside");
  }

  bool Reddish() {
    // Samples the middle of the 64x48 picture. The limits are loose because lossy video does not
    // give back the exact colours.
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
  // A single Update has to bring the metadata, the start and the first picture, in this order.
  RunFrames(1);
  EXPECT_EQ(events_, (std::vector<Event>{Event::MetaDataReady, Event::ReadyToPlay, Event::Started,
                                         Event::FirstFrameReady}));
  EXPECT_EQ(player_->VideoWidth(), 64);
  EXPECT_EQ(player_->VideoHeight(), 48);
  // The tolerance is a little over one video frame of 33 ms.
  EXPECT_NEAR(player_->DurationMs(), 1000, 40);
  ASSERT_NE(player_->Texture(), nullptr);
  EXPECT_TRUE(Reddish());

  RunFrames(15);  // a quarter of a second
  EXPECT_EQ(player_->CurrentTimeMs(), 250);
  EXPECT_TRUE(Reddish());
  // Now 45 frames in, at 0.75 s, well inside the blue half.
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

  // The player is paused, so the clock cannot bring the new picture; only the seek can.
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
  // The playhead started at 0.1 s and ran for 1.5 s, so it is below 1000 only if the loop set it
  // back.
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
  // Bytes that form no video container, so opening fails in the decoder and not in the path check.
  std::ofstream(dir_ / "noise.mp4", std::ios::binary) << std::string(4096, '\x5a');
  {
    // A real file cut off after its first bytes.
    std::ifstream in(dir_ / "clip.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir_ / "cut.mp4", std::ios::binary) << bytes.substr(0, 200);
  }
  // A good video outside the assets folder, reached through links inside it.
  const fs::path outside = dir_.string() + "-outside";
  fs::create_directories(outside);
  WriteTestVideo((outside / "clip.mp4").string(), 1.0);
  fs::create_symlink(outside / "clip.mp4", dir_ / "outside.mp4");
  fs::create_directory_symlink(outside, dir_ / "linked");
  struct Case {
    MediaPlayer::FileLocation location;
    std::string path;
  };
  const auto rel = MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder;
  // The missing, noise and cut files pass the path check and fail in the worker. The climbing,
  // absolute, empty and linked paths are refused during the call, although "clip.mp4" itself
  // exists and the linked video is a good one.
  for (const Case& c : {Case{rel, "missing.mp4"}, Case{rel, "noise.mp4"}, Case{rel, "cut.mp4"},
                        Case{rel, "../clip.mp4"}, Case{rel, (dir_ / "clip.mp4").string()}, Case{rel, ""},
                        Case{rel, "outside.mp4"}, Case{rel, "linked/clip.mp4"},
                        Case{MediaPlayer::FileLocation::AbsolutePath, (dir_ / "nope.mp4").string()}}) {
    events_.clear();
    // Replacing a decoder that failed also raises Closing, so the checks below count events by
    // kind instead of comparing the whole list.
    player_->OpenVideoFromFile(c.location, c.path);
    RunFrames(3);
    // Three frames have run, so a count of one also shows that the error is not raised again on
    // each Update.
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
}  // namespace platform::video
