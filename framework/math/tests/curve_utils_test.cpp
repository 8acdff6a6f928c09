#include "framework/math/curve_utils.h"

#include <gtest/gtest.h>

namespace Vorlo::Core::MathUtils {
namespace {

TEST(CurveUtilsTest, ValuesAtTheListedPoints) {
  struct Case {
    const char* name;
    float (*curve)(float);
    float at0, at05, tolerance;
  };
  const Case cases[] = {
      {"Sigmoid", CurveUtils::SigmoidCurve01, 0.00497f, 0.5025f, 1e-5f},
      {"Sine", CurveUtils::SineCurve01, 0.0f, 0.5f, 1e-6f},
      {"FastOutSlowIn", CurveUtils::FastOutSlowIn01, 0.0f, 0.7756f, 1e-4f},
      {"EaseOut", CurveUtils::EaseOut, 0.0f, 0.8392f, 1e-4f},
      {"EaseIn", CurveUtils::EaseIn, 0.0f, 0.3248f, 1e-4f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.curve(0.0f), c.at0, c.tolerance) << c.name;
    EXPECT_NEAR(c.curve(0.5f), c.at05, c.tolerance) << c.name;
    EXPECT_EQ(c.curve(1.0f), 1.0f) << c.name;  // exactly, so tweens on it finish
  }
  EXPECT_EQ(CurveUtils::FastOutSlowIn01(0.0f), 0.0f);
  EXPECT_EQ(CurveUtils::EaseOut(0.0f), 0.0f);  // slope 0: no Newton step
}

TEST(CubicBezierTest, PolynomialsAndNewtonSearch) {
  EXPECT_FLOAT_EQ(CubicBezier::Evaluate(0, 1, 2, 3, 0.5f), 1.5f);
  EXPECT_FLOAT_EQ(CubicBezier::A(0.4f, 0.2f), 1.6f);
  EXPECT_FLOAT_EQ(CubicBezier::B(0.4f, 0.2f), -1.8f);
  EXPECT_FLOAT_EQ(CubicBezier::C(0.4f), 1.2f);
  // A linear easing curve has the identity as its inverse.
  EXPECT_FLOAT_EQ(CubicBezier::GetTForX(0.3f, 1.0f / 3.0f, 2.0f / 3.0f), 0.3f);
  const float t = CubicBezier::GetTForX(0.5f, 0.4f, 0.2f);
  EXPECT_NEAR(CubicBezier::CalcBezier(t, 0.4f, 0.2f), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace Vorlo::Core::MathUtils
