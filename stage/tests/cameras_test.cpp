// The 16:9 capture camera on every screen shape, the stage quad's scale,
// and the culling-mask query.
#include "stage/cameras/cameras.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/layers.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::render::Camera;
using engine::testing::LogCapture;

class Cameras16x9 : public engine::testing::EngineTest {};

TEST_F(Cameras16x9, TheCaptureBandIsSixteenByNineOnEveryScreen) {
  // The factor is the screen's aspect over 16:9: 4:3 gives (4/3) / (16/9) = 0.75 and 21:9 gives
  // 1.3125. Above 1 the band is taller than the screen.
  struct Case {
    const char* screen;
    float aspect, factor;
  } cases[] = {{"4:3", 4.0f / 3.0f, 0.75f}, {"16:10", 1.6f, 0.9f}, {"16:9", 16.0f / 9.0f, 1.0f}, {"21:9", 7.0f / 3.0f, 1.3125f}};
  for (const auto& c : cases) {
    auto* buffer = SceneObject::Create("Buffer")->AddComponent<Camera>();
    buffer->SetAspect(c.aspect);
    auto* captureObject = SceneObject::Create("Capture");
    auto* capture = captureObject->AddComponent<Camera>();
    capture->SetOrthographic(true);
    capture->SetOrthographicSize(5.0f);
    // Scene data comes before the component wakes: copy a configured template.
    auto original = SceneObject::CreateDetached("Template");
    original->AddComponent<Camera>()->SetOrthographic(true);
    original->AddComponent<Reelcatch::ReelCapture>();
    original->AddComponent<Camera16x9>()->SetBufferCamera(buffer);
    // Opened before the copy, since the component logs the capture resolution as it wakes.
    LogCapture log;
    auto* copy = SceneObject::Instantiate(*original);
    auto* camera = copy->GetComponent<Camera>();
    EXPECT_NEAR(camera->rect().height, c.factor, 1e-5f) << c.screen << ": taller than the screen is clipped";
    // The template leaves the size alone, so this also relies on a new camera starting at 5. On
    // 4:3 the size becomes 3.75, whose half width 3.75 * 16/9 = 6.667 equals the 5 * 4/3 of the
    // full screen.
    EXPECT_NEAR(camera->orthographicSize(), 5.0f * c.factor, 1e-5f) << c.screen;
    EXPECT_EQ(camera->rect().width, 1.0f);
    const auto options = copy->GetComponent<Reelcatch::ReelCapture>()->CaptureOptions();
    EXPECT_EQ(options->videoWidth, 1280);
    EXPECT_EQ(options->videoHeight, 720);
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "capture resolution:1280 720"));
    // The same fit applied directly to a camera, with the aspect passed in and no component
    // involved.
    Camera16x9::FitTo16x9(*capture, c.aspect);
    EXPECT_NEAR(capture->orthographicSize(), 5.0f * c.factor, 1e-5f);
  }
  // The constant is a double made from a float division, so it is about 1.77777779 and comparing
  // it with 16.0 / 9.0 would fail.
  EXPECT_EQ(Camera16x9::ASPECT_RATIO, static_cast<double>(16.0f / 9.0f)) << "the float value of 16/9";
  EXPECT_EQ(Camera16x9::CalcCaptureSize(), Reelcatch::Vector2(1280, 720));
}

TEST_F(Cameras16x9, TheStageQuadFillsAnOrthographicView) {
  auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5.0f);
  camera->SetAspect(16.0f / 9.0f);
  // An orthographic size is half the height: 5 gives a quad 10 high and 10 * 1280 / 720 = 17.78
  // wide.
  const engine::Vector3 s = Camera16x9::ComputeSkitCanvasScale(*camera);
  EXPECT_NEAR(s.x, 10.0f * 1280.0f / 720.0f, 1e-4f);
  EXPECT_EQ(s.y, 10.0f);
  EXPECT_EQ(s.z, 1.0f);
}

TEST_F(Cameras16x9, AnyVisibleLayerIsTheLowestNamedOneInTheMask) {
  auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
  const int foreground = engine::render::LayerMask::NameToLayer("EnvironmentForeground");
  camera->SetCullingMask((1 << 3) | (1 << foreground));  // layer 3 has no name
  EXPECT_EQ(CameraExtensions::GrabAnyVisibleLayer(*camera), foreground);
  camera->SetCullingMask(1 << 3);
  // Layer 3 is still in the mask, but with no named layer there the answer is -1.
  EXPECT_EQ(CameraExtensions::GrabAnyVisibleLayer(*camera), -1);
}

}  // namespace
}  // namespace Skitmaster
