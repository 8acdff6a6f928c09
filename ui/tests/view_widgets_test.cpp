/*
 * Runs three widgets against real engine objects: a looping video segment, the bars around the
 * recorded area and a quad that fills a camera's view. Each fixture leaves out the global UI and
 * builds the objects its widget needs. The tests then set values, run frames or ask for a layout
 * directly, and read the result back from the player's clock, the bar rectangles or the quad's
 * scale. The video tests play a file written for the occasion, so they first wait for its
 * metadata.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/video/media_player.h"
#include "platform/video/testing/test_video.h"
#include "ui/tests/toolkit_fixture.h"
#include "ui/widgets/view_widgets.h"


namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;
using platform::video::MediaPlayer;

// Writes `seconds` of grey 32x32 video.
void WriteGreyVideo(const std::string& path, double seconds) {
  // The picture is one flat grey because the tests read the player's clock and never its image.
  platform::video::testing::WriteTestVideo(path, seconds, 32, 32,
                                           [](int, int) { return platform::video::testing::kGrey; });
}

class VideoSegmentsTest : public testing::ToolkitTest {
 protected:
  VideoSegmentsTest() : ToolkitTest(false) {
    // The process id and the test name keep runs side by side apart, which matters because the
    // destructor deletes the whole directory.
    dir_ = fs::temp_directory_path() / ("skit-segments-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~VideoSegmentsTest() override { fs::remove_all(dir_); }

  // A player with the segment component on one object, opened on a video of
  // `seconds`.
  VideoSegments* Open(double seconds, int startFrom, int startLoopFrom, int endAt) {
    // `seconds` is the length of the video, while the three segment values are in milliseconds.
    // The function returns without waiting for the video, so a caller that reads the clock waits
    // for HasMetaData first.
    const std::string path = (dir_ / "clip.mp4").string();
    WriteGreyVideo(path, seconds);
    auto* o = engine::SceneObject::Create("Video");
    player = o->AddComponent<MediaPlayer>();
    auto* segments = o->AddComponent<VideoSegments>();
    segments->SetMediaPlayer(player);
    // The limits are set before the video is opened, so they are in place by the time its metadata
    // arrives.
    segments->StartFrom = startFrom;
    segments->StartLoopFrom = startLoopFrom;
    segments->EndAt = endAt;
    player->OpenVideoFromFile(MediaPlayer::FileLocation::AbsolutePath, path);
    return segments;
  }

  fs::path dir_;
  MediaPlayer* player = nullptr;
};

TEST_F(VideoSegmentsTest, PlaysTheIntroOnceThenLoopsTheSegment) {
  Open(2.0, 300, 1000, 1500);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return player->HasMetaData(); }, 30));
  EXPECT_TRUE(player->Loop());
  // Two frames are about 33 ms, so a start at 300 stays well below the 400 checked here.
  engine::testing::RunFrames(2);
  EXPECT_GE(player->CurrentTimeMs(), 300) << "the opening before StartFrom is skipped";
  EXPECT_LT(player->CurrentTimeMs(), 400);

  // Through the intro, up to the loop's end, then back to its start, several times.
  std::int64_t lowest = 1 << 30, highest = 0;
  int wraps = 0;
  std::int64_t last = player->CurrentTimeMs();
  // At 60 frames a second this is four seconds. The first pass from 300 to 1500 takes 1200 ms and
  // each later round from 1000 to 1500 takes 500 ms, so about six wraps fit and the three required
  // leave slack.
  for (int frame = 0; frame < 60 * 4; ++frame) {
    engine::testing::RunFrames(1);
    const std::int64_t t = player->CurrentTimeMs();
    if (t < last) ++wraps;
    // The lowest time counts only after the first wrap, because the intro rightly plays from 300,
    // below StartLoopFrom.
    if (wraps > 0) lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    last = t;
  }
  EXPECT_GE(wraps, 3);
  EXPECT_GE(lowest, 1000) << "after the intro the loop never goes back before StartLoopFrom";
  // The clock moves a frame at a time, so it can overshoot the end by one frame: 16.7 ms, rounded
  // up to 17.
  EXPECT_LE(highest, 1500 + 17) << "nothing past EndAt is played for more than a frame";
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoSegmentsTest, AnEndPastTheVideoLoopsTheWholeVideoFromStartFrom) {
  // EndAt is never reached in a video of 1000 ms, so the end of the video itself sends playback
  // round. It must come back to 200 and not to 0.
  Open(1.0, 200, 200, 60000);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return player->HasMetaData(); }, 30));
  std::int64_t lowest = 1 << 30;
  // Unlike the test above, this one tracks the lowest time from the first frame, so the opening
  // seek must have taken effect by then.
  for (int frame = 0; frame < 60 * 3; ++frame) {
    engine::testing::RunFrames(1);
    lowest = std::min(lowest, player->CurrentTimeMs());
  }
  EXPECT_GE(lowest, 200);
  EXPECT_FALSE(player->IsFinished()) << "the player's own loop takes it round";
}

TEST_F(VideoSegmentsTest, WaitsForAVideoAndToleratesNone) {
  auto* o = engine::SceneObject::Create("Idle");
  auto* idle = o->AddComponent<MediaPlayer>();
  auto* segments = o->AddComponent<VideoSegments>();
  segments->SetMediaPlayer(idle);
  // With a start other than zero, a seek made too early would show in the clock.
  segments->StartFrom = 500;
  engine::testing::RunFrames(3);
  EXPECT_EQ(idle->CurrentTimeMs(), 0) << "nothing to seek before a video is loaded";
  EXPECT_TRUE(idle->Loop());

  auto* lone = engine::SceneObject::Create("Lone")->AddComponent<VideoSegments>();
  (void)lone;
  // No expectation follows: the test passes if the updates run with no player set.
  engine::testing::RunFrames(2);  // no player at all
}

class RecordBorderTest : public testing::ToolkitTest {
 protected:
  RecordBorderTest() : ToolkitTest(false) {
    scaler = canvas->sceneObject()->AddComponent<engine::ui::CanvasScaler>();
    // The expected bar sizes are in these reference units, not in the pixels of the 1280 by 800
    // screen.
    scaler->SetReferenceResolution(Vector2(1600.0f, 900.0f));
    full = engine::SceneObject::Create("FullCamera")->AddComponent<engine::render::Camera>();
    full->SetOrthographic(true);
    record = engine::SceneObject::Create("RecordCamera")->AddComponent<engine::render::Camera>();
    record->SetOrthographic(true);
    for (auto*& bar : bars) {
      auto* o = engine::SceneObject::Create("bar", canvas->sceneObject());
      // A starting size of 10 by 10 lets a test tell an untouched bar from one that was laid out.
      o->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(Vector2(10.0f));
      bar = o->AddComponent<engine::ui::Image>();
    }
    border = engine::SceneObject::Create("Border", canvas->sceneObject())->AddComponent<RecordBorder>();
    border->SetBars(bars[0], bars[1], bars[2], bars[3]);
    border->SetCameras(full, record);
  }
  Vector2 Size(int i) const { return bars[i]->rectTransform()->sizeDelta(); }
  Vector2 At(int i) const { return bars[i]->rectTransform()->anchoredPosition(); }

  engine::ui::CanvasScaler* scaler = nullptr;
  engine::render::Camera* full = nullptr;
  engine::render::Camera* record = nullptr;
  engine::ui::Image* bars[4] = {};  // left, right, top, bottom
  RecordBorder* border = nullptr;
};

TEST_F(RecordBorderTest, BarsFrameWhatTheRecordCameraSees) {
  struct Case {
    float fullSize, recordSize;
    float side, cap;  // side bar width, top and bottom bar height
  };
  // With r = recordSize / fullSize, a side bar is 1600 * (1 - r) / 2 wide and a cap 900 * (1 - r)
  // / 2 high. For r = 0.8 that is 160 and 90, for r = 0.25 it is 600 and 337.5. For r = 1.2 the
  // formula gives -160 and -90, and the expected sizes stop at zero.
  const Case cases[] = {
      {5.0f, 4.0f, 160.0f, 90.0f},  // r = 0.8
      {5.0f, 5.0f, 0.0f, 0.0f},     // the same view: no bars
      {4.0f, 1.0f, 600.0f, 337.5f},  // r = 0.25
      {5.0f, 6.0f, 0.0f, 0.0f},     // a wider record view leaves nothing to cover
  };
  for (const Case& c : cases) {
    full->SetOrthographicSize(c.fullSize);
    record->SetOrthographicSize(c.recordSize);
    ASSERT_TRUE(border->LayOut());
    const float w = 1600.0f, h = 900.0f;
    EXPECT_NEAR(Size(0).x, c.side, 1e-3f) << c.recordSize;
    EXPECT_NEAR(Size(0).y, h, 1e-3f);
    EXPECT_NEAR(Size(1).x, c.side, 1e-3f);
    // The caps fit between the side bars and do not overlap them: 1600 - 2 * 160 = 1280 for the
    // first case.
    EXPECT_NEAR(Size(2).x, w - 2.0f * c.side, 1e-3f);
    EXPECT_NEAR(Size(2).y, c.cap, 1e-3f);
    EXPECT_NEAR(Size(3).y, c.cap, 1e-3f);
    // Positions are bar centres measured from the middle of the canvas. In the first case the left
    // bar sits at -(1600 - 160) / 2 = -720, so its inner edge is at -720 + 80 = -640, which is
    // also the left end of a cap 1280 wide.
    EXPECT_NEAR(At(0).x, -(w - c.side) / 2.0f, 1e-3f);
    EXPECT_NEAR(At(1).x, (w - c.side) / 2.0f, 1e-3f);
    EXPECT_NEAR(At(2).y, (h - c.cap) / 2.0f, 1e-3f);
    EXPECT_NEAR(At(3).y, -(h - c.cap) / 2.0f, 1e-3f);
    EXPECT_EQ(At(0).y, 0.0f);
    EXPECT_EQ(At(2).x, 0.0f);
    // The inner edges of the side bars meet the ends of the top and bottom bars.
    EXPECT_NEAR(At(0).x + Size(0).x / 2.0f, At(2).x - Size(2).x / 2.0f, 1e-3f);
  }
}

TEST_F(RecordBorderTest, LaysOutBeforeTheFirstFrame) {
  full->SetOrthographicSize(5.0f);
  record->SetOrthographicSize(4.0f);
  // LayOut is not called here, so the bars can get their size only from the component's own work
  // in this frame.
  Frame();
  EXPECT_NEAR(Size(0).x, 160.0f, 1e-3f);
  // Later changes of the cameras are not followed.
  record->SetOrthographicSize(2.5f);
  // Following the change would give r = 2.5 / 5 = 0.5 and a side bar of 400.
  Frame();
  EXPECT_NEAR(Size(0).x, 160.0f, 1e-3f);
}

TEST_F(RecordBorderTest, MissingPartsLeaveTheBarsAlone) {
  engine::testing::LogCapture log;
  full->SetOrthographicSize(0.0f);
  EXPECT_FALSE(border->LayOut()) << "a full view of no size";
  // A valid size again, so the next refusal is not due to the full view.
  full->SetOrthographicSize(5.0f);
  // Immediate destruction matters, because no frame runs before the next LayOut looks for the
  // scaler.
  engine::Object::DestroyImmediate(scaler);
  EXPECT_FALSE(border->LayOut()) << "no canvas scaler";
  border->SetCameras(full, nullptr);
  EXPECT_FALSE(border->LayOut()) << "no record camera";
  // No frame has run in this test, so 10 by 10 is still the size from the fixture: a refused
  // layout writes nothing to the bar. The three refusals log one warning each.
  EXPECT_EQ(Size(0), Vector2(10.0f));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 3);
}

class FillCameraTest : public testing::ToolkitTest {
 protected:
  FillCameraTest() : ToolkitTest(false) {
    camera = engine::SceneObject::Create("Camera")->AddComponent<engine::render::Camera>();
    camera->SetOrthographic(true);
  }
  engine::render::Camera* camera = nullptr;
};

TEST_F(FillCameraTest, QuadCoversTheOrthographicView) {
  struct Case {
    float size, aspect;
    Vector3 scale;
  };
  // The orthographic size is half the height of the view, so the quad is 2 * size high and that
  // times the aspect wide. For size 2.5 and aspect 0.75 this gives 5 high and 3.75 wide.
  const Case cases[] = {{5.0f, 16.0f / 9.0f, {2.0f * 5.0f * (16.0f / 9.0f), 10.0f, 1.0f}},
                        {3.0f, 1.0f, {6.0f, 6.0f, 1.0f}},
                        {2.5f, 0.75f, {3.75f, 5.0f, 1.0f}}};
  auto* quad = engine::SceneObject::Create("Quad")->AddComponent<FillCamera>();
  quad->SetCamera(camera);
  for (const Case& c : cases) {
    camera->SetOrthographicSize(c.size);
    camera->SetAspect(c.aspect);
    // The camera changes in each round and the quad has to follow within one frame, unlike the
    // record border, which keeps its first layout.
    Frame();
    const Vector3 s = quad->transform()->localScale();
    EXPECT_FLOAT_EQ(s.x, c.scale.x) << c.size;
    EXPECT_FLOAT_EQ(s.y, c.scale.y) << c.size;
    EXPECT_FLOAT_EQ(s.z, 1.0f);
  }
  // Without a camera the scale stays as it was.
  quad->SetCamera(nullptr);
  // The last case left the scale at (3.75, 5, 1), so a further write by the component would differ
  // from this value.
  quad->transform()->SetLocalScale(Vector3(1.0f));
  Frame();
  EXPECT_EQ(quad->transform()->localScale(), Vector3(1.0f));
}

}  // namespace
}  // namespace Skitmaster
