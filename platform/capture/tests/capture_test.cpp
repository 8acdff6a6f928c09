/*
 * Checks captures from start to finished file by reading the MP4s back with libavformat. The
 * fixture builds an engine with a camera, a render target and a ReelCapture, then ticks it with a
 * known frame time, so the expected frame counts can be worked out by hand. Pacing, slow frames,
 * failed starts, refused pictures and a failing encoder are covered, mostly by comparing the
 * capturer's counters with the packets in the file. Fixture tests are skipped without GL; the last
 * two need neither GL nor the fixture.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <chrono>
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/media/av.h"
#include "engine/render/camera.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"
#include "platform/capture/async_capturing.h"
#include "platform/capture/reel_capture.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Reelcatch {
namespace {

namespace fs = std::filesystem;
using engine::render::Camera;
using engine::render::RenderTexture;
using engine::render::testing::EnsureGl;
using engine::testing::LogCapture;
using engine::testing::TempDir;

// Text of a stored exception, which can be read only by rethrowing it; empty for null.
std::string Message(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  }
  return {};
}

struct VideoInfo {
  int width = 0, height = 0;
  double frameRate = 0, seconds = 0;
  int packets = 0;
};

// Reads the size, rate and length from the headers, then counts the packets of the first stream
// without decoding them. An encoded frame is one packet in the file, so the count is the number of
// video frames, repeats included.
VideoInfo Probe(const std::string& path) {
  engine::media::InputFormat format;
  engine::media::AvCheck(engine::media::OpenInput(path, format), "opening " + path);
  VideoInfo info;
  AVStream* s = format->streams[0];
  info.width = s->codecpar->width;
  info.height = s->codecpar->height;
  info.frameRate = av_q2d(s->avg_frame_rate);
  // The container's duration is in AV_TIME_BASE units, a million to the second.
  info.seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format.get(), packet) >= 0) {
    if (packet->stream_index == 0) ++info.packets;
    // av_read_frame hands over a reference with each packet, which has to be dropped before the
    // packet is reused.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return info;
}

// A stage camera rendering into its own 16:9 target, capturing through
// ReelCapture, in a headless engine running at `fps`.
class CaptureTest : public ::testing::Test {
 protected:
  // Gives each tick a frame time of 1 / fps, so 180 ticks at 60 are 3 s of engine time however
  // long they take to run. Width and height size the render target only; the capture stays at 1280
  // x 720, which lets a test make the two differ.
  void Start(double fps, int width = 1280, int height = 720, bool windowed = false) {
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{!windowed, 1.0 / fps});
    engine::render::RenderSystem::Install(*engine_);
    engine::SceneObject* o = engine::SceneObject::Create("capture camera");
    camera_ = o->AddComponent<Camera>();
    camera_->SetTargetTexture(RenderTexture::Create(width, height));
    capture_ = o->AddComponent<ReelCapture>();
    // The default options are 720 x 1094, which would not match the target.
    capture_->CaptureOptions()->videoWidth = 1280;
    capture_->CaptureOptions()->videoHeight = 720;
  }
  void SetUp() override {
    if (!EnsureGl()) GTEST_SKIP() << "no headless GL here";
  }
  // The engine goes before dir_, and camera_ and capture_ must not be used afterwards.
  void TearDown() override { engine_.reset(); }

  // Frames with a sky that turns from blue to orange.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Halfway, at i = 90 of 180, t is 0.5 and the colour is (0.65, 0.6, 0.6).
      float t = static_cast<float>(i) / static_cast<float>(frames);
      camera_->SetBackgroundColor(engine::Color(0.3f + 0.7f * t, 0.6f, 1.0f - 0.8f * t, 1.0f));
      engine_->Tick();
    }
  }
  // Null until the first tick or the first StartCapturing has set up the platform capture.
  ReelPlatformCapture* Impl() { return dynamic_cast<ReelPlatformCapture*>(capture_->CaptureImpl()); }

  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  Camera* camera_ = nullptr;
  ReelCapture* capture_ = nullptr;
};

TEST_F(CaptureTest, ThreeSecondsAt60FpsMakeAThreeSecond30FpsMp4CompleteOnStop) {
  Start(60);
  engine_->Tick();  // set-up before the first frame
  // The tick has run ReelCapture::Start, so the platform capture exists before any capture is
  // asked for.
  ASSERT_NE(Impl(), nullptr);
  const std::string path = dir_.File("take.mp4");
  capture_->StartCapturing(path, FramerateLock::Unlocked);
  Run(180);
  capture_->StopCapturing();
  EXPECT_EQ(capture_->Exception(), nullptr) << Message(capture_->Exception());
  // The frame of the start is not captured; then every second one is.
  EXPECT_EQ(Impl()->capturer()->framesCaptured(), 90);

  VideoInfo v = Probe(path);
  EXPECT_EQ(v.width, 1280);
  EXPECT_EQ(v.height, 720);
  EXPECT_DOUBLE_EQ(v.frameRate, 30.0);
  EXPECT_EQ(v.packets, 90);
  // 90 frames at 30 a second are 3 s; the container may be off by one frame.
  EXPECT_NEAR(v.seconds, 3.0, 1.0 / 30.0);
}

TEST_F(CaptureTest, PacingFollowsTheFrameRateWhetherTheCameraIsFasterOrSlower) {
  struct Case {
    double fps;
    int frames, captured;
    FramerateLock lock;
  };
  // Slower than the frame rate, each picture stands for every frame time
  // gone by since the last (21 frames of 1/20 s are 1.05 s: 32 frames),
  // except offscreen, where each render is one frame of the video.
  int n = 0;
  // At 60 renders a second a picture is due at renders 1, 3, 5 and so on to 59, which makes 30. At
  // 20, odd renders stand for 2 frames and even ones for 1, so 21 renders give 11 x 2 + 10 = 32.
  for (Case c : {Case{60, 59, 30, FramerateLock::Unlocked}, Case{20, 21, 32, FramerateLock::Unlocked},
                 Case{60, 59, 30, FramerateLock::Offscreen}, Case{20, 21, 21, FramerateLock::Offscreen}}) {
    SCOPED_TRACE(std::to_string(c.fps) + " " + ToString(c.lock));
    Start(c.fps);
    const std::string path = dir_.File("pace" + std::to_string(++n) + ".mp4");
    capture_->StartCapturing(path, c.lock);
    const double start = engine::Time::time();
    Run(c.frames);
    EXPECT_EQ(Impl()->capturer()->framesCaptured(), c.captured);
    // Repeats cost no read-back: 32 frames at 20 renders a second come from 21 of them.
    EXPECT_EQ(Impl()->capturer()->readBacks(), std::min(c.frames, c.captured));
    capture_->StopCapturing();
    const VideoInfo v = Probe(path);
    EXPECT_EQ(v.packets, c.captured);
    // Offscreen at 20 renders a second, 21 frames make 0.7 s of video for 1.05 s of engine time,
    // so the lengths are not meant to agree.
    if (c.lock == FramerateLock::Unlocked) {
      EXPECT_NEAR(v.seconds, engine::Time::time() - start, 1.0 / 30.0 + 0.001);
    }
    // The old engine has to be gone before the next Start, which would otherwise build the new one
    // beside it.
    engine_.reset();
  }
}

// A window run on a busy machine: every frame takes 70 ms of the wall clock
// (a frame hook that sleeps), so the camera renders about 14 times a second
// against a 30 fps capture. The video still lasts as long as the capture ran.
TEST_F(CaptureTest, SlowFramesOfAWindowRunAreRepeatedSoTheVideoLastsAsLongAsTheCapture) {
  Start(60, 1280, 720, /*windowed=*/true);
  const engine::Connection sleeper = engine_->AddPhaseHook(
      engine::FramePhase::Animate, [] { std::this_thread::sleep_for(std::chrono::milliseconds(70)); });
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  auto tick = [&] {
    const Clock::time_point now = Clock::now();
    // The frame time is the wall time since the previous tick began, so it includes that tick's
    // sleep.
    engine_->Tick(std::chrono::duration<double>(now - last).count());
    last = now;
  };
  // Sets last, so that the first captured frame already has a full 70 ms behind it.
  tick();
  const std::string path = dir_.File("busy.mp4");
  capture_->StartCapturing(path, FramerateLock::Unlocked);
  const double start = engine::Time::time();
  for (int i = 0; i < 30; ++i) {
    camera_->SetBackgroundColor(engine::Color(i / 30.0f, 0.6f, 0.4f, 1.0f));
    tick();
  }
  capture_->StopCapturing();
  const double seconds = engine::Time::time() - start;
  engine_->RemovePhaseHook(engine::FramePhase::Animate, sleeper);
  EXPECT_EQ(capture_->Exception(), nullptr) << Message(capture_->Exception());
  // 30 ticks, each at least 70 ms after the one before, are at least 2.1 s.
  EXPECT_GT(seconds, 30 * 0.07);
  // 70 ms is more than two frame times of 33.3 ms, so each render is due and is read back once,
  // standing for 2 or 3 frames.
  EXPECT_EQ(Impl()->capturer()->readBacks(), 30);

  const VideoInfo v = Probe(path);
  EXPECT_DOUBLE_EQ(v.frameRate, 30.0);
  EXPECT_EQ(v.packets, Impl()->capturer()->framesCaptured());
  // The last picture may reach up to one frame time past the end of the capture; the extra
  // millisecond is for rounding.
  EXPECT_NEAR(v.seconds, seconds, 1.0 / 30.0 + 0.001);
}

TEST_F(CaptureTest, AStartThatCannotCreateItsFileFailsCleanlyAndTheNextStartWorks) {
  Start(60);
  const std::string bad = dir_.File("no-such-folder/take.mp4");
  try {
    capture_->StartCapturing(bad, FramerateLock::Unlocked);
    FAIL() << "the start succeeded";
  } catch (const engine::media::AvException& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
  // The platform capture was set up before the start failed, so Impl() is not null here.
  EXPECT_FALSE(Impl()->inProgress());
  EXPECT_FALSE(Impl()->capturer()->capturing());
  EXPECT_FALSE(fs::exists(bad));
  Run(4);
  // With _inProgress still false, the renders are not even offered to the capturer.
  EXPECT_EQ(Impl()->capturer()->framesCaptured(), 0);
  capture_->StopCapturing();  // harmless

  const std::string good = dir_.File("take.mp4");
  capture_->StartCapturing(good, FramerateLock::Unlocked);
  Run(20);
  capture_->StopCapturing();
  // 20 renders at 60 a second are 10 frames at 30.
  EXPECT_EQ(Probe(good).packets, 10);
}

// A refused picture is reported once, with its stack trace, however many
// frames the capture runs on; the next start takes pictures again.
TEST_F(CaptureTest, ARefusedFrameSetsExceptionOnceAndCaptureGoesOn) {
  Start(60, 640, 360);  // the target does not match the 1280 x 720 capture
  LogCapture log;
  capture_->StartCapturing(dir_.File("take.mp4"), FramerateLock::Unlocked);
  Run(60);
  EXPECT_EQ(Message(capture_->Exception()), "unable to capture frame");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "640 x 360"));
  // About 30 of the 60 renders would have been due; the first refusal sets _frameFailed and the
  // rest are not tried.
  EXPECT_EQ(log.CountContaining(engine::LogType::Error, "640 x 360"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogType::Exception, "unable to capture frame"), 1);
  EXPECT_TRUE(Impl()->inProgress());
  capture_->StopCapturing();
  // Stopping succeeds and leaves the stored exception in place for the caller to find.
  EXPECT_EQ(Message(capture_->Exception()), "unable to capture frame");

  camera_->SetTargetTexture(RenderTexture::Create(1280, 720));
  const std::string next = dir_.File("next.mp4");
  capture_->StartCapturing(next, FramerateLock::Unlocked);
  Run(20);
  capture_->StopCapturing();
  // The new start has cleared _frameFailed, though Exception() still holds the old failure.
  EXPECT_EQ(Probe(next).packets, 10);
}

TEST_F(CaptureTest, AnEncoderThatFailsMidCaptureRefusesTheNextFramesAndStopThrowsItsError) {
  Start(60);
  // Grain everywhere: frames the encoder cannot squeeze into a few bytes.
  auto picture = engine::render::Texture2D::Create(1280, 720);
  std::uint32_t seed = 1;
  // The fixed seed gives the same grain on each run. The arithmetic wraps at 32 bits, and the top
  // byte is taken because the low bits of such a generator repeat after short periods.
  for (std::uint8_t& b : picture->rawData()) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  picture->Apply(false);
  platform::capture::AsyncCapturing capturer;
  capturer.init(1280, 720, 30, 2'000'000, 0);
  const std::string full = dir_.File("full.mp4");
  LogCapture log;
  capturer.startCapturing(full);
  {
    // The limit covers the stop as well, and ends with the block so that the next capture can
    // write its file.
    engine::testing::FileSizeLimit disk(4096);
    bool refused = false;
    // The error arises on a worker thread, some frames after the picture that caused it, so frames
    // are pushed until one is refused; the bound of 300 ends the test if none is.
    for (int i = 0; i < 300 && !refused; ++i) refused = !capturer.captureFrame(picture->Bind());
    EXPECT_TRUE(refused) << "the encoder never failed";
    try {
      capturer.stopCapturing();
      // Unlike FAIL, this does not leave the test, so the checks below still run.
      ADD_FAILURE() << "the stop succeeded";
    } catch (const engine::IOException& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(full), std::string::npos) << what;
      EXPECT_NE(what.find("File too large"), std::string::npos) << what;
    }
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "capture stopped encoding"));
  // The stop has to end the capture even when it throws, or the start below would be refused.
  EXPECT_FALSE(capturer.capturing());

  const std::string next = dir_.File("next.mp4");
  capturer.startCapturing(next);
  // The capturer is called directly here, without the component's pacing, so ten calls are ten
  // frames.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(capturer.captureFrame(picture->Bind()));
  capturer.stopCapturing();
  EXPECT_EQ(Probe(next).packets, 10);
}

TEST_F(CaptureTest, UnsupportedLockIsRefusedBeforeAnythingStarts) {
  Start(60);
  EXPECT_THROW(capture_->StartCapturing(dir_.File("take.mp4"), static_cast<FramerateLock>(2)),
               engine::ArgumentException);
  EXPECT_FALSE(Impl()->inProgress());
  // The lock is checked before the capturer is asked to create the file.
  EXPECT_FALSE(fs::exists(dir_.File("take.mp4")));
}

TEST(ReelCaptureWithoutImpl, StopLogsThatThereIsNoImpl) {
  engine::Engine engine;
  LogCapture log;
  auto* capture = engine::SceneObject::Create("camera")->AddComponent<ReelCapture>();
  // No tick has run, so Start has not set up a platform capture yet.
  capture->StopCapturing();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "stopping capture that didn't have an impl"));
  EXPECT_EQ(capture->Exception(), nullptr);
  EXPECT_EQ(capture->CaptureOptions()->ToString(), "720 1094 30 2000000");
}

TEST(ReelFakeCaptureTest, WritesTheOptionsAndRefusesAnExistingFile) {
  engine::Engine engine;
  TempDir dir;
  auto* fake = engine::SceneObject::Create("camera")->AddComponent<ReelFakeCapture>();
  fake->CaptureOptions()->videoWidth = 1280;
  fake->CaptureOptions()->videoHeight = 720;
  const std::string path = dir.File("take.mp4");
  fake->StartCapturing(path, FramerateLock::Unlocked);
  // Closing the file flushes it, which the reading below depends on.
  fake->StopCapturing();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "videoWidth:1280\nvideoHeight:720\nvideoframerate:30\nvideobitrate:2000000\n");
  // The file from the first capture is still there, so creating it again fails.
  EXPECT_THROW(fake->StartCapturing(path, FramerateLock::Unlocked), engine::IOException);
}

}  // namespace
}  // namespace Reelcatch
