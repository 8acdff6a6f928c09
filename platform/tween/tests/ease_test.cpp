/*
 * Checks the eases as plain functions, with no engine running: their ends, a few values worked out
 * by hand, and durations that leave nothing to divide by.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

namespace platform::tween {
namespace {

// Walks the enum by number, so it relies on Linear being the first enumerator and InOutBounce the
// last. The end is compared exactly, the start within a tolerance.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(Evaluate(e, 0.0f, 2.0f), 0.0f, 1e-6f) << i;
    EXPECT_EQ(Evaluate(e, 2.0f, 2.0f), 1.0f) << i;
    // Past the end or before the start the progress is clamped.
    EXPECT_EQ(Evaluate(e, 3.0f, 2.0f), 1.0f) << i;
  }
}

TEST(EaseTest, KnownMidpoints) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.5f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f, 1.0f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f, 1.0f), 0.125f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutCubic, 0.5f, 1.0f), 0.875f);
  EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f, 1.0f), 0.5f, 1e-6f);
  // With u = -0.3 the formula gives 0.09 * 0.891 + 1, about 1.08.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f, 1.0f), 1.0f);  // overshoots
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(EaseTest, ZeroDurationIsFinished) {
  EXPECT_EQ(Evaluate(Ease::InQuad, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(Evaluate(Ease::Linear, 0.0f, -1.0f), 1.0f);
  EXPECT_EQ(EaseFromCurve([](float t) { return t * t; })(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
}

TEST(EaseTest, CurveAsEaseIgnoresOvershootAndPeriod) {
  auto ease = EaseFromCurve([](float t) { return t * t; });
  // 1 / 4 = 0.25 reaches the curve, which squares it to 0.0625.
  EXPECT_FLOAT_EQ(ease(1.0f, 4.0f, 99.0f, 7.0f), 0.0625f);
}

}  // namespace
}  // namespace platform::tween
