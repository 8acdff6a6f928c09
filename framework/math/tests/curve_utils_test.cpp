#include "framework/math/curve_utils.h"

#include <gtest/gtest.h>

namespace Vorlo::Core::MathUtils {
namespace {

// The curves are single-precision formulas with every product and sum
// rounded on its own. The expected values were computed once outside this
// code, one correctly rounded float operation at a time (exp and sin taken
// exactly and rounded once), and each literal below is the float nearest to
// it: the comparisons are exact. Evaluating in double and rounding at the end
// changes the value of every curve at 0.1; fusing multiplies and adds changes
// each Bezier curve at 0.25 or 0.8.
TEST(CurveUtilsTest, ValuesAreTheExactSinglePrecisionResults) {
  struct Case {
    const char* name;
    float (*curve)(float);
    float at[6];  // at 0, 0.1, 0.25, 0.5, 0.8 and 1 (exactly 1, so tweens on it finish)
  };
  const float t[6] = {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f};
  const Case cases[] = {
      {"Sigmoid", CurveUtils::SigmoidCurve01, {0.0049726227f, 0.010662571f, 0.049925875f, 0.5025f, 0.975903f, 1.0f}},
      {"Sine", CurveUtils::SineCurve01, {0.0f, 0.02447173f, 0.14644662f, 0.5f, 0.90450853f, 1.0f}},
      {"FastOutSlowIn", CurveUtils::FastOutSlowIn01, {0.0f, 0.025863012f, 0.2365873f, 0.7755613f, 0.9752675f, 1.0f}},
      {"EaseOut", CurveUtils::EaseOut, {0.0f, 0.3058104f, 0.5775897f, 0.839245f, 0.9775594f, 1.0f}},
      {"EaseIn", CurveUtils::EaseIn, {0.0f, 0.018372886f, 0.09862656f, 0.32481456f, 0.69884306f, 1.0f}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.curve(t[i]), c.at[i]) << c.name << " at " << t[i];
  }
}

TEST(CubicBezierTest, PolynomialsAndNewtonSearch) {
  EXPECT_EQ(CubicBezier::Evaluate(0, 1, 2, 3, 0.5f), 1.5f);
  EXPECT_EQ(CubicBezier::A(0.4f, 0.2f), 1.6f);
  EXPECT_EQ(CubicBezier::B(0.4f, 0.2f), -1.8000001f);  // 3·0.2f − 6·0.4f in float
  EXPECT_EQ(CubicBezier::C(0.4f), 1.2f);
  // A linear easing curve has the identity as its inverse.
  EXPECT_EQ(CubicBezier::GetTForX(0.3f, 1.0f / 3.0f, 2.0f / 3.0f), 0.3f);
  // Four Newton steps land on the parameter whose x is 0.5.
  const float t = CubicBezier::GetTForX(0.5f, 0.4f, 0.2f);
  EXPECT_EQ(t, 0.69334435f);
  EXPECT_EQ(CubicBezier::CalcBezier(t, 0.4f, 0.2f), 0.5f);
}

}  // namespace
}  // namespace Vorlo::Core::MathUtils
