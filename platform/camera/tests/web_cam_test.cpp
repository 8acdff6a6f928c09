/*
 * Plays camera feeds from picture files, generated videos and fake device nodes, so no real camera
 * is needed. A test points WebCam at a file or folder of its own, plays a WebCamTexture and runs
 * engine frames until the expected picture shows, or for a fixed number of frames when none may
 * come. The source, the device folder and the authorization are class-wide settings that outlast a
 * single feed, so the fixture resets them after every test.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/render/testing/png_declaring.h"
#include "engine/testing/engine_fixture.h"
#include "platform/camera/web_cam.h"
#include "platform/video/testing/test_video.h"

namespace platform::camera {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

class WebCamTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("skit-camera-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Without these resets, the next test would start with a source or device folder inside the
    // directory deleted below, or with access still withdrawn.
    WebCam::UseSource({});
    WebCam::UseDeviceFolder({});
    WebCam::SetUserAuthorization(true);
    fs::remove_all(dir_);
  }

  // A 40 x 30 picture: red on top, blue below.
  std::string WritePicture() {
    engine::render::Texture2D t(40, 30);
    for (int y = 0; y < 30; ++y) {
      // Row 0 is the bottom row of the texture, so rows 15 to 29, the red ones, are the upper
      // half.
      for (int x = 0; x < 40; ++x) t.SetPixel(x, y, y >= 15 ? engine::Color32(255, 0, 0, 255) : engine::Color32(0, 0, 255, 255));
    }
    const auto png = t.EncodeToPNG();
    const std::string path = (dir_ / "face.png").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
  }

  fs::path dir_;
};

TEST_F(WebCamTest, APictureIsTheOneFrontCameraAndStaysAfterStop) {
  WebCam::UseSource(WritePicture());
  const auto devices = WebCamTexture::devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(devices[0].isFrontFacing);
  WebCamTexture feed(devices[0].name);
  EXPECT_EQ(feed.width(), WebCamTexture::kStartingSize);
  EXPECT_EQ(feed.height(), WebCamTexture::kStartingSize);
  feed.Play();
  // The feed keeps its starting size until a frame arrives, so a greater width means that the
  // picture is there.
  ASSERT_TRUE(RunUntil([&] { return feed.width() > 16; }, 600));
  EXPECT_EQ(feed.width(), 40);
  EXPECT_EQ(feed.height(), 30);
  // Upright, bottom row first.
  EXPECT_EQ(feed.texture()->GetPixel32(20, 2).b, 255);
  EXPECT_EQ(feed.texture()->GetPixel32(20, 28).r, 255);
  feed.Stop();
  EXPECT_FALSE(feed.isPlaying());
  // Gives the engine time to clear or replace the picture if stopping did not keep it.
  RunFrames(5);
  EXPECT_EQ(feed.width(), 40);
  EXPECT_EQ(feed.texture()->GetPixel32(20, 28).r, 255);
  // Playing again starts a new feed of the same picture.
  feed.Play();
  // The width is already 40 from the first feed, so only a rising frame count can prove that the
  // second one delivers.
  const int shown = feed.framesShown();
  ASSERT_TRUE(RunUntil([&] { return feed.framesShown() > shown; }, 600));
}

TEST_F(WebCamTest, AVideoLoops) {
  const std::string path = (dir_ / "clip.mp4").string();
  // The first half of the frames is red and the second half blue, so a return to red can only come
  // from a restart.
  video::testing::WriteTestVideo(path, 0.4, 64, 48, [](int i, int count) {
    return i < count / 2 ? video::testing::kRed : video::testing::kBlue;
  });
  WebCam::UseSource(path);
  WebCamTexture feed;
  feed.Play();
  // Red, blue, then red again: the video started over.
  int phase = 0;
  // The limit is in real time, not frames, so that a video that never loops fails the test instead
  // of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (phase < 3 && std::chrono::steady_clock::now() < until) {
    RunFrames(1);
    if (feed.width() != 64) continue;
    const auto c = feed.texture()->GetPixel32(32, 24);
    // The wide margins leave room for the colour shifts of lossy video compression.
    const bool red = c.r > 180 && c.b < 90, blue = c.b > 180 && c.r < 90;
    // `phase` counts the colours seen in order. A video that stopped at its end would stay blue
    // and leave it at 2.
    if ((phase == 0 && red) || (phase == 1 && blue) || (phase == 2 && red)) ++phase;
  }
  EXPECT_EQ(phase, 3);
}

TEST_F(WebCamTest, NoCameraAndADamagedFileDeliverNoFrame) {
  WebCam::UseSource(engine::Application::kNoCamera);
  EXPECT_TRUE(WebCamTexture::devices().empty());
  {
    WebCamTexture feed;
    feed.Play();
    // No event marks the absence of a frame, so a fixed number of engine frames gives a wrong one
    // the chance to appear.
    RunFrames(30);
    EXPECT_EQ(feed.framesShown(), 0);
    EXPECT_EQ(feed.width(), 16);
  }
  const std::string bad = (dir_ / "bad.png").string();
  // The name says PNG but the content is plain text, so the file exists and fails only when it is
  // read as a picture.
  std::ofstream(bad) << "not a picture";
  WebCam::UseSource(bad);
  WebCamTexture feed;
  feed.Play();
  RunFrames(30);
  EXPECT_EQ(feed.framesShown(), 0);
}

// A camera file whose pictures are larger than any the app takes (4096 a
// side) is refused from what it declares, before its pictures are decoded:
// as a camera that cannot be opened, it delivers no frame and logs why. The
// next camera, a good picture, shows.
TEST_F(WebCamTest, AFileWithPicturesLargerThanTheAppTakesIsRefusedAndTheNextCameraWorks) {
  const std::string picture = WritePicture();
  const auto png = [&](const std::string& name, std::uint32_t w, std::uint32_t h) {
    const std::string path = (dir_ / name).string();
    const auto bytes = engine::render::testing::PngDeclaring(w, h);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  const auto video = [&](const std::string& name, int w, int h) {
    const std::string path = (dir_ / name).string();
    // The lambda has the same name as the namespace. Before "::" the compiler considers only
    // namespaces, types and templates, so video::testing still means the namespace.
    video::testing::WriteTestVideo(path, 0.2, w, h, [](int, int) { return video::testing::kGrey; });
    return path;
  };
  // The first case is too large on both sides. The others break the limit on one side and have 64
  // on the other, so width and height are each tested alone, for pictures and for videos. 4097 is
  // the smallest size past the limit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {png("huge.png", 16000, 16000), "16000x16000"},
      {png("tall.png", 64, 4097), "64x4097"},
      {video("wide.mp4", 4112, 64), "4112x64"},
      {video("tall.mp4", 64, 4112), "64x4112"},
  };
  for (const auto& [file, size] : cases) {
    SCOPED_TRACE(file);
    // A new capture for every case, so that a message from an earlier file cannot satisfy the
    // check.
    engine::testing::LogCapture log;
    WebCam::UseSource(file);
    {
      WebCamTexture feed;
      feed.Play();
      RunFrames(30);
      EXPECT_EQ(feed.framesShown(), 0);
      EXPECT_EQ(feed.width(), WebCamTexture::kStartingSize);
      EXPECT_TRUE(log.Contains(engine::LogType::Error, size + ", larger than the 4096x4096 allowed here"));
    }
    WebCam::UseSource(picture);
    WebCamTexture next;
    next.Play();
    // Only the good picture is 40 wide, so this width shows that the refused file did not block
    // the next camera.
    ASSERT_TRUE(RunUntil([&] { return next.width() == 40; }, 600));
    EXPECT_EQ(next.texture()->GetPixel32(20, 28).r, 255);
  }
}

// A device node goes through FFmpeg's device input, which is loaded when
// the first device opens: a node that is no camera is refused by that input
// (it is found), not for want of it.
TEST_F(WebCamTest, ADeviceNodeOpensThroughTheDeviceInput) {
  const fs::path node = dir_ / "video0";
  std::ofstream(node) << "not a camera";
  WebCam::UseDeviceFolder(dir_.string());
  // A file named video0 in the device folder is listed even though it is no camera; the refusal
  // comes when it is opened.
  ASSERT_EQ(WebCamTexture::devices().size(), 1u);
  engine::testing::LogCapture log;
  {
    WebCamTexture feed(node.string());
    feed.Play();
    // Opening fails some time after Play returns, so the test waits for the error that names the
    // node before checking the details.
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
        [&] { return log.Contains(engine::LogType::Error, "camera: " + node.string()); }));
    EXPECT_EQ(feed.framesShown(), 0);
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "cannot open"));
  // These messages must be absent: they would mean that the device input itself was missing, not
  // that it turned the node down.
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "video4linux2"));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "cannot load"));
}

// Takes the rights that let root open any file away from this thread, as
// an ordinary user has none.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    // Process id 0 in the header means the calling thread. Other threads keep their rights, so the
    // guard affects only file checks made on this one.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ok_ = syscall(SYS_capget, &header, saved_) == 0;
    // Version 3 of the interface splits the capability bits over two 32-bit parts. The three
    // cleared here are all below 32, so they sit in the first.
    __user_cap_data_struct data[2] = {saved_[0], saved_[1]};
    // Only the effective set is reduced. The permitted set stays as it was, which is what lets the
    // destructor raise the rights again.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    ok_ = ok_ && syscall(SYS_capset, &header, data) == 0;
  }
  ~WithoutFileOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &header, saved_);
  }
  bool ok() const { return ok_; }

 private:
  __user_cap_data_struct saved_[2]{};
  bool ok_ = false;
};

TEST_F(WebCamTest, ADeviceThatRefusesToOpenReadsAsNoPermission) {
  const fs::path node = dir_ / "video0";
  std::ofstream(node) << "";
  // With no permission bits, an ordinary user cannot open the node, not even as its owner.
  fs::permissions(node, fs::perms::none);
  WebCam::UseDeviceFolder(dir_.string());
  // Listing must work without the right to open the node; the refusal shows up only in the
  // authorization checks.
  ASSERT_EQ(WebCamTexture::devices().size(), 1u);
  EXPECT_EQ(WebCamTexture::devices()[0].name, node.string());
  {
    // Root opens files whatever their permission bits, so without this guard the test would see
    // access granted when run as root.
    WithoutFileOverride guard;
    if (!guard.ok()) GTEST_SKIP() << "cannot drop the file-override rights here";
    // The request must be finished as soon as it returns, since no frames are run here.
    EXPECT_TRUE(WebCam::RequestUserAuthorization().isDone());
    EXPECT_FALSE(WebCam::HasUserAuthorization());
    // Granted in the system's settings.
    fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write);
    // No new request is made after the permissions change, so the answer has to come from a fresh
    // look at the node, not from the earlier refusal.
    EXPECT_TRUE(WebCam::HasUserAuthorization());
  }
  // Withdrawn by the user.
  WebCam::SetUserAuthorization(false);
  // The node can be opened now, so this refusal comes from the user's setting alone: both the
  // setting and the node must allow access.
  EXPECT_FALSE(WebCam::HasUserAuthorization());
  WebCam::SetUserAuthorization(true);
  EXPECT_TRUE(WebCam::HasUserAuthorization());
}

}  // namespace
}  // namespace platform::camera
