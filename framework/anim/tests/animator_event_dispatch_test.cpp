/*
 * Checks that animator states send their enter and exit messages through the dispatcher in the
 * expected order, and that the shared tween curves start at 0 and end at 1. The first test drives
 * a two-state controller with triggers and frames; the second calls the curves directly.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/testing/engine_fixture.h"
#include "framework/anim/animation_constants.h"
#include "framework/anim/animator_event_dispatch.h"

namespace Skitmaster {
namespace {

class DispatchTest : public engine::testing::EngineTest {};

TEST_F(DispatchTest, StatesRaiseTheirMessagesAndEmptyOnesStayQuiet) {
  engine::AnimatorControllerBuilder b;
  auto& layer = b.Layer("Base");
  layer.State("A").Behaviour<StateMachineBehaviourEventDispatch>(std::string("enterA"), std::string(""));
  layer.State("B").Behaviour<StateMachineBehaviourEventDispatch>(std::string(""), std::string("exitB"));
  layer.Transition("A", "B").When("go");
  layer.Transition("B", "A").When("back");
  b.Trigger("go");
  b.Trigger("back");
  auto* o = engine::SceneObject::Create("anim");
  auto* animator = o->AddComponent<engine::Animator>();
  auto* dispatcher = o->AddComponent<AnimatorEventDispatcher>();
  std::vector<std::string> seen;
  // Subscribed before the controller is installed, so the first entry into A is recorded too.
  dispatcher->OnStateChangeEvent.Add([&](const std::string& m) { seen.push_back(m); });
  animator->SetRuntimeAnimatorController(b.Build());
  engine::testing::RunFrames(2);
  animator->SetTrigger("go");
  engine::testing::RunFrames(2);
  // The move to B added nothing, as A has no exit message and B no enter message. Going back adds
  // "enterA" and then "exitB".
  animator->SetTrigger("back");
  engine::testing::RunFrames(2);
  // Across a transition the new state enters before the old one exits.
  EXPECT_EQ(seen, (std::vector<std::string>{"enterA", "enterA", "exitB"}));
}

TEST(AnimationConstantsTest, CurvesRunFromZeroToOne) {
  for (auto* curve : {&AnimationConstants::ONSCREEN_TWEEN_CURVE, &AnimationConstants::ENTER_TWEEN_CURVE,
                      &AnimationConstants::EXIT_TWEEN_CURVE}) {
    EXPECT_NEAR(curve(0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(curve(1.0f), 1.0f, 1e-6f);
  }
  // Compared exactly, so the ease has to produce the same float as the curve at 0.5.
  EXPECT_EQ(AnimationConstants::ONSCREEN_TWEEN_EASE()(0.5f, 1.0f, 0.0f, 0.0f), AnimationConstants::ONSCREEN_TWEEN_CURVE(0.5f));
}

}  // namespace
}  // namespace Skitmaster
