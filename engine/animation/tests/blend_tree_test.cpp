/*
 * Checks how a BlendTree turns parameter values into child weights and how an Animator applies
 * those weights to positions, lengths and rotations. The first two tests query a bare tree through
 * ComputeWeights; the later ones build a controller, step the animator by hand with Evaluate and
 * read the result back from the object.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "engine/animation/tests/animation_test_util.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using animtest::HoldX;
using animtest::ManualAnimator;
using animtest::X;

// Between two thresholds the weight is split linearly: 2.5 lies 1.5 into the gap of 2 between 1
// and 3, which gives 0.25 and 0.75. Outside the range the nearest end child takes the full weight,
// and NaN falls to the first child.
TEST(BlendTree, OneDimensionalWeightsFollowThresholds) {
  auto tree = BlendTree::Make1D("Speed", {{Motion{}, 1.0f}, {Motion{}, 0.0f}, {Motion{}, 3.0f}});
  ASSERT_FLOAT_EQ(tree->children()[0].threshold, 0.0f);  // kept in threshold order
  const struct {
    float x;
    std::vector<float> weights;
  } cases[] = {
      {-1.0f, {1, 0, 0}}, {0.0f, {1, 0, 0}},   {0.25f, {0.75f, 0.25f, 0}},
      {1.0f, {0, 1, 0}},  {2.5f, {0, 0.25f, 0.75f}}, {9.0f, {0, 0, 1}},
      {NAN, {1, 0, 0}},
  };
  std::vector<float> w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    tree->ComputeWeights(c.x, 0.0f, w);
    ASSERT_EQ(w.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.weights[i], 1e-6f);
  }
}

TEST(BlendTree, TwoDimensionalWeightsAreExactAtChildrenAndSumToOne) {
  auto tree = BlendTree::Make2D("X", "Y",
                                {{Motion{}, 0, {0, 0}}, {Motion{}, 0, {1, 0}}, {Motion{}, 0, {0, 1}}, {Motion{}, 0, {-1, 0}}});
  std::vector<float> w;
  for (std::size_t i = 0; i < tree->children().size(); ++i) {
    const Vector2 p = tree->children()[i].position;
    tree->ComputeWeights(p.x, p.y, w);
    for (std::size_t j = 0; j < w.size(); ++j) EXPECT_NEAR(w[j], i == j ? 1.0f : 0.0f, 1e-6f);
  }
  // One probe lies on an edge, two inside the outline of the children and two far outside it,
  // where weights must still be non-negative and sum to one.
  const Vector2 probes[] = {{0.5f, 0}, {0.3f, 0.3f}, {-0.2f, 0.7f}, {5, 5}, {0, -3}};
  for (const Vector2& p : probes) {
    tree->ComputeWeights(p.x, p.y, w);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-5f);
    for (float x : w) EXPECT_GE(x, 0.0f);
  }
  tree->ComputeWeights(0.5f, 0.0f, w);  // halfway to the right child
  EXPECT_NEAR(w[0], 0.5f, 1e-5f);
  EXPECT_NEAR(w[1], 0.5f, 1e-5f);
}

class BlendTreeAnimatorTest : public testing::EngineTest {};

TEST_F(BlendTreeAnimatorTest, AnimatorBlendsChildrenByParameters) {
  AnimatorControllerBuilder b("move");
  b.Float("Speed").Int("Direction");
  auto walk = BlendTree::Make2D("Speed", "Direction",
                                {{HoldX(0), 0, {0, 0}}, {HoldX(10), 0, {1, 0}}, {HoldX(-10), 0, {1, 1}}});
  b.Layer("Base Layer").State("Blend Tree").Motion(BlendTree::Make1D("Speed", {{HoldX(100), -1.0f}, {walk, 0.0f}}));
  Animator* a = ManualAnimator(b.Build());
  // Speed drives both trees. At -0.5 the outer tree mixes 100 equally with walk, which yields 0
  // there, so x is 50. At 0.5 walk has the full weight and itself mixes 0 and 10 to 5.
  const struct {
    float speed;
    int direction;
    float x;
  } cases[] = {{-1, 0, 100}, {-0.5f, 0, 50}, {0, 0, 0}, {0.5f, 0, 5}, {1, 0, 10}, {1, 1, -10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    a->SetFloat("Speed", c.speed);
    a->SetInteger("Direction", c.direction);
    a->Evaluate(1.0f / 60.0f);
    EXPECT_NEAR(X(a), c.x, 1e-4f);
  }
}

TEST_F(BlendTreeAnimatorTest, ChildrenShareNormalisedTimeAndLengthIsWeighted) {
  auto ramp = [](float length) {
    auto clip = std::make_shared<AnimationClip>("ramp");
    clip->SetCurve("", "localPosition.x", AnimationCurve::Linear(0, 0, length, 1));
    clip->SetLooping(true);
    return clip;
  };
  AnimatorControllerBuilder b("sync");
  b.Float("Speed", 0.5f);
  b.Layer("Base Layer").State("T").Motion(BlendTree::Make1D("Speed", {{ramp(1.0f), 0.0f}, {ramp(3.0f), 1.0f}}));
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(0.0f);
  // The weighted length is 0.5 * 1 + 0.5 * 3 = 2 s. If each child ran on its own seconds, the 0.5
  // s step below would put them at 0.5 and 0.167, a mean of 0.333 instead of 0.25.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 2.0f);
  a->Evaluate(0.5f);  // a quarter of the 2 s blended pass
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-6f);
  EXPECT_NEAR(X(a), 0.25f, 1e-5f);  // both children at a quarter of their ramp
}

TEST_F(BlendTreeAnimatorTest, RotationBlendTakesTheShortWayRound) {
  // The bound rotation is 350 degrees; a clip at -20 must not spin through 180.
  auto tilt = std::make_shared<AnimationClip>("tilt");
  tilt->SetCurve("", "localEulerAngles.z", AnimationCurve::Constant(-20));
  AnimatorControllerBuilder b("tilt");
  b.Trigger("Go");
  auto& layer = b.Layer("Base Layer");
  layer.State("Rest");
  layer.State("Tilt").Motion(tilt);
  layer.Transition("Rest", "Tilt").When("Go").Duration(1.0f);
  SceneObject* o = nullptr;
  Animator* a = ManualAnimator(b.Build(), &o);
  o->transform()->SetLocalEulerAngles({0, 0, 350});
  a->Evaluate(0.0f);
  a->SetTrigger("Go");
  // This zero step takes the trigger and starts the 1 s transition, so the next 0.5 s lands
  // exactly halfway.
  a->Evaluate(0.0f);
  a->Evaluate(0.5f);
  // -20 is the same angle as 340, so halfway from 350 is 345. Mixing the plain numbers 350 and -20
  // would give 165.
  EXPECT_NEAR(o->transform()->localEulerAngles().z, 345.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
