/*
 * Checks the helpers of math_utils.h with small inputs whose results can be worked out by hand,
 * concentrating on boundaries: ties, negative values, polygon edges, degenerate capsules, a zero
 * dpi and NaN aspects. Most cases are plain calls with literal arguments. Two tests touch
 * process-wide state: one sets the dpi of engine::Screen before reading it back, and one switches
 * the C locale and then restores it.
 */
#include "framework/math/math_utils.h"

#include <gtest/gtest.h>

#include <clocale>

#include <limits>

#include "engine/core/application.h"
#include "engine/core/exception.h"

namespace {

using Vorlo::Core::MathUtils::MathUtils;
using Vorlo::Core::MathUtils::QuaternionUtils;

TEST(MathUtilsTest, RoundingAndWrapping) {
  // The quotients 1.5 and 2.5 both round to the even 2, so 7.5 and 12.5 both give 10; 13 / 5 = 2.6
  // rounds to 3 and gives 15.
  EXPECT_EQ(MathUtils::RoundToNearestMultiple(7.5f, 5.0f), 10.0f);
  EXPECT_EQ(MathUtils::RoundToNearestMultiple(12.5f, 5.0f), 10.0f);
  EXPECT_EQ(MathUtils::RoundToNearestMultiple(13.0f, 5.0f), 15.0f);
  EXPECT_EQ(MathUtils::WrapInt(-1, 0, 5), 4);
  EXPECT_EQ(MathUtils::WrapInt(7, 2, 5), 2);
  // An exact multiple leaves remainder 0 and must not be shifted, otherwise the result would be 5,
  // outside the range.
  EXPECT_EQ(MathUtils::WrapInt(-5, 0, 5), 0);
  EXPECT_FLOAT_EQ(MathUtils::WrapFloat(-0.5f, 0.0f, 2.0f), 1.5f);
  EXPECT_THROW(MathUtils::WrapInt(3, 0, 0), engine::ArgumentException);
  EXPECT_THROW(MathUtils::WrapInt(3, 0, -2), engine::ArgumentException);
}

TEST(MathUtilsTest, PolygonContainsPoint) {
  const std::vector<engine::Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  struct Case { engine::Vector2 p; bool inside; };
  // The corner (1, 1) is inside through the vertex match. On the edges the ray decides: from (1,
  // 0.5) it meets only the right side, one crossing, while from (0, 0.5) it meets both sides, two
  // crossings, and counts as outside.
  const Case cases[] = {{{0.5f, 0.5f}, true}, {{1.5f, 0.5f}, false}, {{1, 1}, true},
                        {{0, 0.5f}, false},   {{1, 0.5f}, true},     {{0.5f, -0.1f}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MathUtils::PolygonContainsPoint(square, c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  // An empty perimeter must return before back() is called on it, which would be undefined.
  EXPECT_FALSE(MathUtils::PolygonContainsPoint({}, {0, 0}));
}

TEST(MathUtilsTest, Rotations) {
  const auto q = engine::quat::Euler(0, 47, 0);
  // The angle passes through a quaternion and back, so it is compared with a tolerance.
  EXPECT_NEAR(engine::quat::EulerAngles(QuaternionUtils::RoundToNearestAngle(q, 45)).y, 45.0f, 1e-3f);
  // The same pair is equal as rotations but not as components, which separates the two
  // comparisons.
  EXPECT_TRUE(QuaternionUtils::AlmostEqualAngles(engine::quat::Identity(), engine::Quaternion(-1, 0, 0, 0)));
  EXPECT_FALSE(QuaternionUtils::ExactlyEqualQuaternions(engine::quat::Identity(), engine::Quaternion(-1, 0, 0, 0)));
  const auto n = QuaternionUtils::NormalizeQuaternion(engine::Quaternion(2, 0, 0, 0));
  EXPECT_EQ(n.w, 1.0f);
}

TEST(MathUtilsTest, CapsulesAndColours) {
  // The segment is 1.5 - 2 * 0.4 = 0.7 long, from 0.4 to 1.1 here and from 0.35 to -0.35 when
  // centred.
  const auto over = Capsule::CreateOver({0, 0, 0}, {0, 1, 0}, 0.4f, 1.5f);
  EXPECT_FLOAT_EQ(over.point1.y, 0.4f);
  EXPECT_FLOAT_EQ(over.point2.y, 1.1f);
  const auto centred = Capsule::CreateCentered({0, 0, 0}, {0, 1, 0}, 0.4f, 1.5f);
  EXPECT_FLOAT_EQ(centred.point1.y, 0.35f);
  EXPECT_FLOAT_EQ(centred.point2.y, -0.35f);
  // A height of 0.2 is below the diameter of 1, so the segment length is cut to 0 and the two
  // points coincide.
  const auto sphere = Capsule::CreateOver({0, 0, 0}, {0, 1, 0}, 0.5f, 0.2f);
  EXPECT_EQ(sphere.point1, sphere.point2);

  const int packed = ColorUtils::Color32ToIntRGBA({1, 2, 3, 4});
  EXPECT_EQ(packed, 0x01020304);
  EXPECT_EQ(ColorUtils::IntToColor32RGBA(packed), engine::Color32(1, 2, 3, 4));
  // A red of 255 sets the top bit and makes the packed int negative; the round trip shows that the
  // sign does not leak into the channels.
  EXPECT_EQ(ColorUtils::IntToColor32RGBA(ColorUtils::Color32ToIntRGBA({255, 0, 0, 255})),
            engine::Color32(255, 0, 0, 255));
}

TEST(MathUtilsTest, PerimeterClosestPoint) {
  const engine::Rect r(0, 0, 10, 10);
  auto e = RectExtensions::PerimeterClosestPoint(r, {5, 9});
  EXPECT_EQ(e.point, engine::Vector3(5, 10, 0));
  EXPECT_EQ(e.quadSide, QuadSide::BOTTOM);
  // At the centre the four distances are all 5, so the order of the checks decides and BOTTOM
  // comes first.
  e = RectExtensions::PerimeterClosestPoint(r, {5, 5});
  EXPECT_EQ(e.quadSide, QuadSide::BOTTOM);
  e = RectExtensions::PerimeterClosestPoint(r, {5, 1});
  EXPECT_EQ(e.quadSide, QuadSide::TOP);
  e = RectExtensions::PerimeterClosestPoint(r, {-3, 4});  // outside: the most negative distance wins
  EXPECT_EQ(e.quadSide, QuadSide::LEFT);
  EXPECT_EQ(e.point, engine::Vector3(0, 4, 0));
  EXPECT_EQ(e.ToString().rfind("(PerimeterEdge point:", 0), 0u);
  // The label reads quadSize although the field is quadSide; this check fixes that exact text.
  EXPECT_NE(e.ToString().find(" quadSize:LEFT)"), std::string::npos);
}

TEST(ScreenUtilsTest, SmallScreenRuleAndDpiFallback) {
  using Skitmaster::ScreenUtils;
  EXPECT_TRUE(ScreenUtils::IsSmallScreen(1920, 1080, 440.0f));
  // A dpi of 0 is replaced by 100, which makes the same pixels about 22 inches across.
  EXPECT_FALSE(ScreenUtils::IsSmallScreen(1920, 1080, 0.0f));
  EXPECT_EQ(ScreenUtils::DpiOrDefault(0.0f), 100.0f);
  // ScreenDPI takes no argument, so the dpi has to be set on engine::Screen before each call.
  engine::Screen::SetDpi(0.0f);
  EXPECT_EQ(ScreenUtils::ScreenDPI(), 100.0f);
  engine::Screen::SetDpi(160.0f);
  EXPECT_EQ(ScreenUtils::ScreenDPI(), 160.0f);
}

TEST(MathUtilsTest, BestFitUvRectAndSlugs) {
  using Skitmaster::RawImageExtensions;
  using Skitmaster::TextUtils;
  const engine::Rect uv = RawImageExtensions::BestFitUVRect(16.0f / 9.0f, 4.0f / 3.0f, {0, 0, 1, 1});
  EXPECT_FLOAT_EQ(uv.x, 0.125f);
  EXPECT_FLOAT_EQ(uv.width, 0.75f);
  EXPECT_EQ(uv.height, 1.0f);
  // The ratio is 1 / 2 = 0.5: half of the height is kept, with a quarter cut off at each end.
  const engine::Rect tall = RawImageExtensions::BestFitUVRect(1.0f, 2.0f, {0, 0, 1, 1});
  EXPECT_FLOAT_EQ(tall.y, 0.25f);
  EXPECT_FLOAT_EQ(tall.height, 0.5f);
  // Matching aspects undo an earlier crop, which would now distort the texture.
  EXPECT_EQ(RawImageExtensions::BestFitUVRect(1.0f, 1.0f, {0.1f, 0.2f, 0.3f, 0.4f}), engine::Rect(0, 0, 1, 1));
  // Comparisons with NaN are false, so none of the three branches is taken and the given rectangle
  // comes back.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(RawImageExtensions::BestFitUVRect(nan, 1.0f, {0.1f, 0.2f, 0.3f, 0.4f}), engine::Rect(0.1f, 0.2f, 0.3f, 0.4f));

  struct Case { const char* in; const char* out; };
  // In the last case the spaces go first, leaving "ab/x-bigWAVE_y2k". The part after the slash is
  // then split at its dash, and "bigWAVE" becomes the single word "Bigwave".
  const Case cases[] = {{"music/moods/happy-tune", "HAPPY-Tune"}, {"beach", "BEACH"}, {"-odd", "-ODD"},
                        {"", ""}, {"a b/x-big WAVE_y2k", "X-Bigwave_Y2k"}};
  for (const auto& c : cases) EXPECT_EQ(TextUtils::GetSlug(c.in), c.out) << c.in;
}

// Numbers for analytics read the same under a locale with a decimal comma.
TEST(TextUtils, FixedTextUsesAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case { float value; int decimals; const char* text; };
  // 0.125 is exact in binary, so two decimals are a true tie and round to the even 0.12.
  const Case cases[] = {{0.5f, 2, "0.50"}, {1.0f, 2, "1.00"}, {0.125f, 2, "0.12"}, {-0.3f, 1, "-0.3"}, {7.0f, 0, "7"}};
  for (const auto& c : cases) EXPECT_EQ(Skitmaster::TextUtils::FormatFixed(c.value, c.decimals), c.text) << c.value;
  // Restoring the locale keeps later tests in this process from running under the changed one.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
