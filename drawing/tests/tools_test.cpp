/*
 * Checks the colour picked at a point of the colour field, and the HSL conversion, against known
 * colours.
 */
#include <gtest/gtest.h>

#include "drawing/tools/drawing_tools.h"

namespace DrawSystem {
namespace {

using engine::Color;

// Colour channels may be off by rounding, but alpha must be exactly 1.
void ExpectColor(const Color& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r, 1e-4f);
  EXPECT_NEAR(got.g, want.g, 1e-4f);
  EXPECT_NEAR(got.b, want.b, 1e-4f);
  EXPECT_EQ(got.a, 1.0f);
}

TEST(DrawingTools, TheColourFieldRunsThroughTheHuesFromWhiteToBlackAndClamps) {
  struct Row {
    float x, y;
    Color want;
  };
  // Across, x is the hue from 0 to 360 degrees; down, the lightness is 1 - y at full saturation.
  // So (0, 0.25) is red at lightness 0.75, which gives 1, 0.5, 0.5. An x of 2 is clamped to 1, and
  // hue 360 is red again.
  const std::vector<Row> rows = {
      {0.0f, 0.5f, Color(1, 0, 0)},       {1.0f / 3.0f, 0.5f, Color(0, 1, 0)}, {2.0f / 3.0f, 0.5f, Color(0, 0, 1)},
      {1.0f / 6.0f, 0.5f, Color(1, 1, 0)}, {0.5f, 0.0f, Color(1, 1, 1)},       {0.5f, 1.0f, Color(0, 0, 0)},
      {0.0f, 0.25f, Color(1, 0.5f, 0.5f)},
      // Off the field: clamped to its edges, never out of range.
      {-0.4f, 0.5f, Color(1, 0, 0)},      {0.5f, -3.0f, Color(1, 1, 1)},       {2.0f, 0.5f, Color(1, 0, 0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
    ExpectColor(DrawingToolsController::CalcColor(r.x, r.y), r.want);
  }
  ExpectColor(DrawingToolsController::ConvertHSL2RGB({300.0f, 1.0f, 0.5f}), Color(1, 0, 1));
  ExpectColor(DrawingToolsController::ConvertHSL2RGB({180.0f, 1.0f, 0.5f}), Color(0, 1, 1));
}

}  // namespace
}  // namespace DrawSystem
