/*
 * Checks the animator helpers against a small two-state controller built in code. Each test makes
 * its own animator and changes it directly, so state changes come from explicit Evaluate calls and
 * not from running frames. One test follows a transition from start to end, the other runs a table
 * of integer sums.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/animation/animator.h"
#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/animator_extensions.h"

namespace {

using engine::Animator;
using engine::AnimatorControllerBuilder;
using engine::SceneObject;
using Vorlo::Core::Extensions::AnimatorExtensions;

class AnimatorExtensionsTest : public engine::testing::EngineTest {
 protected:
  // States "Idle" and "Walk"; the trigger "Go" crosses over in half a second.
  Animator* Make() {
    AnimatorControllerBuilder b("walker");
    b.Trigger("Go").Int("Action", 3);
    auto& layer = b.Layer("Base Layer");
    layer.State("Idle");
    layer.State("Walk");
    layer.Transition("Idle", "Walk").When("Go").Duration(0.5f);
    auto* animator = SceneObject::Create("walker")->AddComponent<Animator>(b.Build());
    animator->SetEnabled(false);  // stepped by hand
    return animator;
  }
};

TEST_F(AnimatorExtensionsTest, FullyInStateMeansCurrentAndNotInTransition) {
  Animator* a = Make();
  EXPECT_FALSE(AnimatorExtensions::IsFullyInState(a, "Idle", 0));  // nothing entered yet
  // A step of zero seconds is enough to enter Idle, the state the layer starts in.
  a->Evaluate(0.0f);
  EXPECT_TRUE(AnimatorExtensions::IsFullyInState(a, "Idle", 0));
  EXPECT_TRUE(AnimatorExtensions::IsFullyInState(a, "Base Layer.Idle", 0));
  EXPECT_FALSE(AnimatorExtensions::IsFullyInState(a, "Walk", 0));
  EXPECT_FALSE(AnimatorExtensions::IsFullyInState(a, "Idle", 1));  // no such layer

  a->SetTrigger("Go");
  // 0.1 s into a crossfade of 0.5 s, so neither end of the transition may count as fully reached.
  a->Evaluate(0.1f);
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_FALSE(AnimatorExtensions::IsFullyInState(a, "Idle", 0));
  EXPECT_FALSE(AnimatorExtensions::IsFullyInState(a, "Walk", 0));
  // Brings the total to 0.6 s, past the 0.5 s crossfade, so Walk is now current with no transition
  // running.
  a->Evaluate(0.5f);
  EXPECT_TRUE(AnimatorExtensions::IsFullyInState(a, "Walk", 0));

  EXPECT_THROW(AnimatorExtensions::IsFullyInState(nullptr, "Idle", 0), engine::MissingException);
}

TEST_F(AnimatorExtensionsTest, DeltaClampIntegerStaysInItsRange) {
  struct Case {
    int start, delta, min, max, expected;
  };
  // The first row gives 3 + 5 = 8, cut to the maximum 6; the second gives 3 - 10 = -7, raised to
  // the minimum 0.
  const Case cases[] = {
      {3, 5, 0, 6, 6},
      {3, -10, 0, 6, 0},
      {3, 2, 0, 6, 5},
      {3, 0, 4, 6, 4},  // a value outside the range is brought into it
      {INT_MAX - 1, 5, 0, INT_MAX, INT_MAX},  // no overflow on the way
      {INT_MIN + 1, -5, INT_MIN, 0, INT_MIN},
  };
  Animator* a = Make();
  for (const auto& c : cases) {
    // The cases share one animator, so each sets its own start value first and does not build on
    // the previous result.
    a->SetInteger("Action", c.start);
    Skitmaster::AnimatorExtensions::SetDeltaClampInteger(a, "Action", c.delta, c.min, c.max);
    EXPECT_EQ(a->GetInteger("Action"), c.expected) << c.start << " + " << c.delta;
  }
  EXPECT_THROW(Skitmaster::AnimatorExtensions::SetDeltaClampInteger(nullptr, "Action", 1, 0, 6),
               engine::MissingException);
}

}  // namespace
