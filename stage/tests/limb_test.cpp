// A limb posed by a finger while the animation runs: the pose wins at
// amount 1, the animation at 0, the rest pose is the other end in between.
#include "stage/characters/limb.h"

#include <gtest/gtest.h>

#include "engine/animation/animation_yaml.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/tween/tween.h"
#include "stage/characters/character.h"

namespace Skitmaster {
namespace {

using engine::quat::AngleAxis;
using engine::testing::RunFrames;

constexpr const char* kWaving = R"(
name: Arm
parameters: []
clips:
  - name: Wave
    loop: true
    curves:
      - {path: Arm, property: localEulerAngles.z, tangents: linear, keys: [[0, 0], [0.5, 30], [1, 0]]}
layers:
  - name: Base Layer
    states:
      - {name: Blend Tree, motion: Wave}
)";

float ArmAngle(engine::Transform* arm) {
  float z = engine::quat::EulerAngles(arm->localRotation()).z;
  return z > 180 ? z - 360 : z;
}

class LimbTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    platform::tween::Tweens::Init({});
    root_ = engine::SceneObject::Create("character");
    root_->AddComponent<Character>()->SetAnimator(
        root_->AddComponent<engine::Animator>(engine::AnimationYaml::LoadController(kWaving)));
    arm_ = engine::SceneObject::Create("Arm", root_)->transform();
    arm_->SetLocalPosition({0.3f, 1.0f, 0});
    auto* hand = engine::SceneObject::Create("Hand", arm_->sceneObject());
    hand->transform()->SetLocalPosition({0.5f, 0, 0});
    limb_ = hand->AddComponent<Limb>();
  }
  engine::SceneObject* root_ = nullptr;
  engine::Transform* arm_ = nullptr;
  Limb* limb_ = nullptr;
};

TEST_F(LimbTest, PoseFadesInOverTheAnimationAndBackOut) {
  RunFrames(10);
  const float animated = ArmAngle(arm_);
  EXPECT_GT(std::abs(animated), 0.5f);  // the animation moves the arm

  limb_->StartOverriding(AngleAxis(-40, {0, 0, 1}));
  EXPECT_EQ(limb_->OverrideAmount(), 0.0f);
  RunFrames(30);  // half a second: the 0.25 s fade is over
  EXPECT_FLOAT_EQ(limb_->OverrideAmount(), 1.0f);
  EXPECT_NEAR(ArmAngle(arm_), -40.0f, 1e-3f);  // the pose wins, whatever the clip does
  RunFrames(7);
  EXPECT_NEAR(ArmAngle(arm_), -40.0f, 1e-3f);

  limb_->StopOverriding();
  RunFrames(30);
  EXPECT_FLOAT_EQ(limb_->OverrideAmount(), 0.0f);
  RunFrames(3);
  EXPECT_GT(std::abs(ArmAngle(arm_) + 40.0f), 5.0f);  // the animation has the arm again
}

TEST_F(LimbTest, HalfwayBlendsFromTheRestPoseAndTheLatestTargetWins) {
  limb_->StartOverriding(AngleAxis(60, {0, 0, 1}));
  limb_->StopOverriding();  // at once: both fades run, the later ends last
  RunFrames(30);
  EXPECT_FLOAT_EQ(limb_->OverrideAmount(), 0.0f);

  // Amount 0.5 by hand: halfway between rest (0) and the asked 60 degrees.
  limb_->StartOverriding(AngleAxis(60, {0, 0, 1}));
  engine::testing::RunUntil([&] { return limb_->OverrideAmount() >= 0.5f; });
  const float amount = limb_->OverrideAmount();
  limb_->OverrideAngle();
  EXPECT_NEAR(ArmAngle(arm_), 60.0f * amount, 0.05f);
}

TEST_F(LimbTest, RestPositionFollowsTheCharacter) {
  const engine::Vector3 before = limb_->DefaultPosition();
  EXPECT_NEAR(glm::length(before - engine::Vector3(0.8f, 1.0f, 0)), 0.0f, 1e-5f);
  root_->transform()->SetPosition({2, 0, 1});
  root_->transform()->SetLocalScale(engine::Vector3(2.0f));
  EXPECT_NEAR(glm::length(limb_->DefaultPosition() - engine::Vector3(3.6f, 2.0f, 1)), 0.0f, 1e-5f);
}

TEST(ManipulationLimitsTest, ClampsUnlessUnlimited) {
  EXPECT_FLOAT_EQ(ManipulationLimits(false, 45, 30).ClampAngle(-60), -45);
  EXPECT_FLOAT_EQ(ManipulationLimits(false, 45, 30).ClampAngle(40), 30);
  EXPECT_FLOAT_EQ(ManipulationLimits(true, 45, 30).ClampAngle(170), 170);
}

}  // namespace
}  // namespace Skitmaster
