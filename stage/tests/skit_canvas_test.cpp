// The stage root: its camera with velocity and drag inside the setting's
// limits, screen and world conversions, the off-screen gutter, and emptying
// the stage.
#include "stage/canvas/skit_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/testing/data_fixture.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "stage/settings/background.h"
#include "stage/settings/sync_scripts.h"
#include "stage/testing/test_setting.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::testing::LogCapture;

class StageRoot : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // Must come before the stage is loaded: the stage's texture takes the size the screen has
    // then.
    engine::Screen::SetSize(1280, 720);
    stage = testing::LoadStageScene();
    ASSERT_TRUE(stage);
  }
  // Not part of SetUp, because some tests need a stage that has no setting yet.
  Background* AddSetting() { return testing::AddTestSetting(stage); }

  Cartoons::testing::TempDataFolder folder;
  SkitCanvas* stage = nullptr;
};

TEST_F(StageRoot, TheStageRendersIntoOneTextureOfTheScreenSize) {
  ASSERT_TRUE(stage->RenderTexture());
  EXPECT_EQ(stage->RenderTexture()->width(), 1280);
  EXPECT_EQ(stage->RenderTexture()->height(), 720);
  EXPECT_EQ(stage->RenderTexture()->filterMode(), engine::render::FilterMode::Point) << "one texel per pixel";
  EXPECT_EQ(stage->RenderCamera()->targetTexture(), stage->RenderTexture());
  stage->OrphanRenderTexture();
  // Giving up the texture also takes it off the camera, which must not go on drawing into it.
  EXPECT_EQ(stage->RenderCamera()->targetTexture(), nullptr);
  // Clamping is on from the start, without being asked for.
  EXPECT_TRUE(stage->ClampCameraToBounds());
}

// A stage shown small draws into a texture of that size; a size not smaller
// than the screen's texture (a half-size one with the half-resolution
// setting) keeps that one, and going back gives the very texture of the start.
TEST_F(StageRoot, TheStageDrawsAtASmallerSizeOnlyAndGoesBackToItsOwnTexture) {
  // Kept as a pointer, so the checks below ask for the same texture and not just for one of equal
  // size.
  const auto start = stage->RenderTexture();
  stage->RenderAtSize(640, 360);
  ASSERT_NE(stage->RenderTexture(), start);
  EXPECT_EQ(stage->RenderTexture()->width(), 640);
  EXPECT_EQ(stage->RenderTexture()->height(), 360);
  EXPECT_EQ(stage->RenderCamera()->targetTexture(), stage->RenderTexture());
  // 1280x500 is smaller in height only, and that is not enough: the stage goes back to its own
  // texture, as it does for the full and the larger size.
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1280, 500}, std::pair{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Going small first in each round makes the next call a real switch back; otherwise the
    // texture of the start would simply have stayed in place.
    stage->RenderAtSize(640, 360);
    stage->RenderAtSize(w, h);
    EXPECT_EQ(stage->RenderTexture(), start);
    EXPECT_EQ(stage->RenderCamera()->targetTexture(), start);
  }
  stage->RenderAtSize(640, 360);
  stage->RenderAtScreenSize();
  EXPECT_EQ(stage->RenderTexture(), start);
  EXPECT_EQ(stage->RenderCamera()->targetTexture(), start);
}

TEST_F(StageRoot, CameraVelocityDecaysUnderDragAndStopsExactly) {
  // The camera can't be moved before there is a setting.
  AddSetting();
  stage->SetCameraPosition(Vector3(0, 0, -20));
  stage->SetCameraVelocity(Vector3(3, 0, 0));
  engine::testing::RunFrames(1);
  // The frame moves the camera at the full 3 units a second, 0.05 in a sixtieth, and only then
  // does drag slow it to 2.5.
  EXPECT_NEAR(stage->CameraPosition().x, 3.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(stage->CameraVelocity().x, 3.0f * (1.0f - 10.0f / 60.0f), 1e-5f) << "drag factor 10 over mass 1";

  // A velocity within the stop test still moves the camera once.
  stage->SetCameraVelocity(Vector3(0.03f, 0, 0));
  const float before = stage->CameraPosition().x;
  engine::testing::RunFrames(1);
  EXPECT_NEAR(stage->CameraPosition().x, before + 0.03f / 60.0f, 1e-6f);
  // Drag alone would leave 0.025. Below the stop threshold the velocity is set to exactly zero,
  // which is why the resting position can be compared without a tolerance.
  EXPECT_EQ(stage->CameraVelocity(), Vector3(0.0f));
  const Vector3 rested = stage->CameraPosition();
  engine::testing::RunFrames(3);
  EXPECT_EQ(stage->CameraPosition(), rested);
}

TEST_F(StageRoot, CameraWritesAreClampedOnlyWhileClampingIsOn) {
  AddSetting();
  stage->SetCameraPosition(Vector3(100, 0, -20));
  // 8 is half the setting's width of 16, and 20 * 0.2216947 = 4.434 is half the width seen from 20
  // units away. The camera stops at about 3.566, where the edge of the view meets the edge of the
  // setting.
  EXPECT_NEAR(stage->CameraPosition().x, 8.0f - 20.0f * 0.2216947f, 2e-3f);
  stage->SetClampCameraToBounds(false);
  stage->SetCameraPosition(Vector3(100, 0, -20));
  EXPECT_EQ(stage->CameraPosition().x, 100.0f);
  // The stage's own clamping is still off here; passing true clamps the given position all the
  // same.
  EXPECT_NEAR(stage->GetClampedCameraPosition(Vector3(100, 0, -20), true).x, 8.0f - 20.0f * 0.2216947f, 2e-3f);
  EXPECT_EQ(stage->Bounds().width, 16.0f);
}

TEST_F(StageRoot, WritingTheCameraNeedsASetting) {
  EXPECT_THROW(stage->SetCameraPosition(Vector3(0.0f)), engine::InvalidOperationException);
  EXPECT_FALSE(stage->IsBgLoaded(Cartoons::Background{}));
  AddSetting();
  Cartoons::Background row;
  row.Id = 7;
  row.BundleName = "settings/test";
  EXPECT_TRUE(stage->IsBgLoaded(row));
  // The bundle name still matches, so a different Id is enough to make it another setting.
  row.Id = 8;
  EXPECT_FALSE(stage->IsBgLoaded(row));
}

TEST_F(StageRoot, ScreenAndWorldConvertBothWays) {
  AddSetting();
  stage->SetCameraPosition(Vector3(1, 0.5f, -17));
  engine::testing::RunFrames(1);
  // Lies at z = 0 because a screen point carries no depth: the way back lands on that plane, and a
  // point off it would not return to itself.
  const Vector3 world(2.0f, 1.0f, 0.0f);
  const Vector2 screen = stage->WorldToScreenPoint(world);
  const Vector3 back = stage->ScreenToWorldPoint(screen);
  EXPECT_NEAR(back.x, world.x, 1e-3f);
  EXPECT_NEAR(back.y, world.y, 1e-3f);
  EXPECT_NEAR(back.z, 0.0f, 1e-3f) << "on the z = 0 plane";
  // Straight ahead of the camera, so it falls in the middle of the 1280x720 screen, and the ray
  // through it runs along z.
  const Vector2 centre = stage->WorldToScreenPoint(Vector3(1, 0.5f, 0));
  EXPECT_NEAR(centre.x, 640.0f, 0.01f);
  EXPECT_NEAR(centre.y, 360.0f, 0.01f);
  const engine::Ray ray = stage->ScreenPointToRay(centre);
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
}

TEST_F(StageRoot, GoingOffScreenMeansMovingIntoTheGutterAtThatEdge) {
  // Off screen takes both a point in the strip along an edge and a move towards that edge. At the
  // left, 20 is inside the strip and 44 is not. In the middle even a big move doesn't count, and y
  // grows upwards, so 700 is near the top.
  struct Case {
    Vector2 at;
    Vector3 delta;
    bool off;
  } cases[] = {
      {{20, 300}, {-1, 0, 0}, true},   {{20, 300}, {1, 0, 0}, false},   {{1270, 300}, {1, 0, 0}, true},
      {{1270, 300}, {-1, 0, 0}, false}, {{640, 10}, {0, -1, 0}, true},   {{640, 700}, {0, 1, 0}, true},
      {{640, 700}, {0, -1, 0}, false},  {{640, 360}, {-5, -5, 0}, false}, {{44, 300}, {-1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stage->IsGoingOffScreen(c.at, c.delta), c.off) << c.at.x << "," << c.at.y;
  }
}

TEST_F(StageRoot, EmptyingTheStageKeepsTheSettingAndSaysWhenTheCountIsWrong) {
  Background* setting = AddSetting();
  for (int i = 0; i < 3; ++i) SceneObject::Create("Character", stage->Characters());
  // Three characters were put in directly, so a count of 2 is deliberately wrong.
  stage->SetCharacterCount(2);
  LogCapture log;
  stage->DeinitializeAllButBackground();
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "number of character objects doesn't match"));
  // The mismatch is only reported; the emptying still goes through. The count is 0 at once, while
  // the children are looked at after a frame.
  EXPECT_EQ(stage->CharacterCount(), 0);
  engine::testing::RunFrames(1);
  EXPECT_TRUE(stage->Characters()->children().empty());
  EXPECT_EQ(stage->Background(), setting);
}

TEST_F(StageRoot, TheCameraManSteersToItsTargetAndStops) {
  AddSetting();
  stage->SetCameraPosition(Vector3(0, 0, -20));
  auto* man = stage->GetComponent<SkitCanvasCameraMan>();
  ASSERT_TRUE(man);
  // Stays disabled until it is given a target, and disables itself again on arrival, which is what
  // the wait below looks for.
  EXPECT_FALSE(man->enabled());
  man->SetTargetPosition(Vector3(2, 1, -20));
  EXPECT_TRUE(man->enabled());
  // The limit turns a camera that never settles into a failure instead of an endless wait.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !man->enabled(); }, 3000));
  const Vector3 d = stage->CameraPosition() - Vector3(2, 1, -20);
  // Compares squared lengths, so 0.01 stands for 0.1 * 0.1.
  EXPECT_LE(glm::dot(d, d), 0.01f) << "within 0.1 of the target";
}

}  // namespace
}  // namespace Skitmaster
