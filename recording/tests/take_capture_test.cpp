// A take's two records of one performance: the camera rig's event file and
// the stage's MP4, made from the same frames of a headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/media/av.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/test_files.h"
#include "platform/capture/reel_capture.h"
#include "recording/event_files.h"
#include "recording/recordable_group.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Skitmaster {
namespace {

TEST(TakeCapture, APannedCameraIsRecordedAsEventsAndAsAVideoOfTheTakesLength) {
  if (!engine::render::testing::EnsureGl()) GTEST_SKIP() << "no headless GL here";
  engine::testing::TempDir dir;
  engine::Engine engine;  // 60 frames a second
  engine::render::RenderSystem::Install(engine);

  engine::SceneObject* rig = engine::SceneObject::Create("camera rig");
  engine::SceneObject* cameraObject = engine::SceneObject::Create("capture camera", rig);
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetTargetTexture(engine::render::RenderTexture::Create(1280, 720));
  cameraObject->AddComponent<RecordableObject>();
  auto* capture = cameraObject->AddComponent<Reelcatch::ReelCapture>();
  capture->CaptureOptions()->videoWidth = 1280;
  capture->CaptureOptions()->videoHeight = 720;
  cameraObject->transform()->SetLocalPosition({0, 0, -10});
  auto* group = rig->AddComponent<RecordableGroup>(RecordableGroup::EType::Camera);
  group->AddMissingRecordableObjectChildren();
  engine.Tick();

  BinaryEventFactory factory;
  const std::string events = dir.File("camera.bin"), video = dir.File("take.mp4");
  const double start = engine::Time::realtimeSinceStartup();
  group->AddRecorders(factory.MakeWriter(events), start);
  capture->StartCapturing(video, Reelcatch::FramerateLock::Unlocked);
  for (int frame = 1; frame <= 180; ++frame) {  // a 3-second pan
    cameraObject->transform()->SetLocalPosition({frame * 0.02f, 0, -10});
    camera->SetBackgroundColor(engine::Color(frame / 180.0f, 0.7f, 0.9f, 1));
    engine.Tick();
  }
  capture->StopCapturing();
  group->RemoveRecorders();
  const double seconds = engine::Time::realtimeSinceStartup() - start;
  EXPECT_EQ(capture->Exception(), nullptr);

  // The snapshot, then one position event for each frame that moved the camera.
  auto reader = factory.MakeReader(events);
  int positions = 0, lastTime = -1;
  float lastX = 0;
  for (const ICharacterEvent* e : reader->Read()) {
    if (!e) break;
    if (const auto* p = dynamic_cast<const CharacterEvents::Position3DEvent*>(e)) {
      ++positions;
      EXPECT_GT(p->AbsoluteTime(), lastTime);
      lastTime = p->AbsoluteTime(), lastX = p->Position.x;
    }
  }
  EXPECT_EQ(positions, 181);
  EXPECT_FLOAT_EQ(lastX, 3.6f);
  EXPECT_EQ(lastTime, RecordableGroup::EventTime(start + 3.0, start));

  engine::media::InputFormat format;
  ASSERT_GE(engine::media::OpenInput(video, format), 0);
  const AVStream* s = format->streams[0];
  EXPECT_EQ(s->codecpar->width, 1280);
  EXPECT_EQ(s->codecpar->height, 720);
  EXPECT_DOUBLE_EQ(av_q2d(s->avg_frame_rate), 30.0);
  EXPECT_NEAR(static_cast<double>(format->duration) / AV_TIME_BASE, seconds, 1.0 / 30.0);
}

}  // namespace
}  // namespace Skitmaster
