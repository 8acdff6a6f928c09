/*
 * Checks the debug shapes by reading back the segments they leave in the shared sink. The fixtures
 * hold an overlay open and force a development build, so that drawing is collected. Tests that
 * draw several shapes clear the sink in between, because indexes and counts refer to its whole
 * content. The outline tests also run engine frames, since a component draws from Update.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/build_settings/dev_options.h"
#include "framework/devtools/debug_draw.h"

namespace Skitmaster {
namespace {

using engine::Vector3;

class DebugDrawing : public ::testing::Test {
 protected:
  // Opening and closing are paired around each test; the close brings the count to zero, which
  // also empties the sink for the next test.
  DebugDrawing() { DebugLines::OverlayOpened(); }
  ~DebugDrawing() override { DebugLines::OverlayClosed(); }
  DebugBuild::ScopedOverride development{true};
  const engine::Color red{1, 0, 0, 1};
  static const std::vector<DebugLines::Line>& Lines() { return DebugLines::Lines(); }
};

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(DebugDrawing, ArrowHeadsTurnAboutTheForwardAxisAndAZeroArrowStaysFinite) {
  DebugUtils::DrawArrow(Vector3(0), Vector3(1, 0, 0), red);
  ASSERT_EQ(Lines().size(), 3u);
  const float c = 0.5f * std::cos(30.0f * 3.14159265f / 180.0f), s = 0.5f * std::sin(30.0f * 3.14159265f / 180.0f);
  // The shaft points along +x, so the head vector is (-0.5, 0, 0). Turned by 30 degrees it becomes
  // about (-0.433, -0.25, 0), which puts the stroke's end near (0.567, -0.25, 0).
  ExpectNear(Lines()[1].to, Vector3(1 - c, -s, 0));
  ExpectNear(Lines()[2].to, Vector3(1 - c, s, 0));
  DebugLines::Clear();
  // Along the forward axis both strokes lie on the shaft.
  DebugUtils::DrawArrow(Vector3(0), Vector3(0, 0, 2), red);
  // The head vector (0, 0, -0.5) lies on the axis of the turn and does not move, so both strokes
  // end at 2 - 0.5.
  ExpectNear(Lines()[1].to, Vector3(0, 0, 1.5f));
  ExpectNear(Lines()[2].to, Vector3(0, 0, 1.5f));
  DebugLines::Clear();
  DebugUtils::DrawArrow(Vector3(1, 2, 3), Vector3(1, 2, 3), red);
  for (const auto& l : Lines()) {
    // Normalising a zero vector by plain division would give NaN, which this would catch.
    EXPECT_FALSE(std::isnan(l.to.x) || std::isnan(l.to.y) || std::isnan(l.to.z));
    ExpectNear(l.to, Vector3(1, 2, 3));
  }
}

TEST_F(DebugDrawing, CirclesSpheresStarsAndCapsules) {
  // The x and y components tie at 0, so this also pins the rule that the first tied axis wins.
  ExpectNear(DebugUtils::GetPerpendicular(Vector3(0, 0, 1)), Vector3(0, 1, 0));
  EXPECT_NEAR(glm::length(DebugUtils::GetPerpendicular(Vector3(0, 0, 1))), 1.0f, 1e-6f);
  DebugUtils::DrawCircle(Vector3(0), 2.0f, Vector3(0, 1, 0), red);
  ASSERT_EQ(Lines().size(), 16u);
  for (const auto& l : Lines()) {
    EXPECT_NEAR(l.to.y, 0.0f, 1e-6f) << "a horizontal circle";
    EXPECT_NEAR(glm::length(l.to), 2.0f, 1e-5f);
  }
  // The last segment must end where the first began, or the ring would be open.
  ExpectNear(Lines().back().to, Lines().front().from);
  DebugLines::Clear();
  // A normal that is not of unit length stretches the axes.
  DebugUtils::DrawCircle(Vector3(0), 1.0f, Vector3(0, 2, 0), red);
  float longest = 0.0f;
  for (const auto& l : Lines()) longest = std::max(longest, glm::length(l.to));
  // The normal of length 2 gives axes of length 2 and 4, so the circle becomes an ellipse; its
  // first point lies on the shorter axis, hence the 2 below.
  EXPECT_NEAR(longest, 4.0f, 1e-4f);
  EXPECT_NEAR(glm::length(Lines().front().from), 2.0f, 1e-5f);
  DebugLines::Clear();
  DebugUtils::DrawStar(Vector3(1, 1, 1), 0.5f, red);
  ASSERT_EQ(Lines().size(), 3u);
  // The first star direction is up, so the first segment starts 0.5 below the centre.
  ExpectNear(Lines()[0].from, Vector3(1, 0.5f, 1));
  DebugLines::Clear();
  DebugUtils::DrawCapsule(Capsule{Vector3(0), Vector3(0, 3, 0), 0.5f}, red);
  EXPECT_EQ(Lines().size(), 2u * 30u * 16u) << "two spheres of 15 rings and 15 circles each";
  DebugLines::Clear();
}

TEST_F(DebugDrawing, NothingIsCollectedWithoutAnOverlayOrOutsideADevelopmentBuild) {
  {
    // The fixture's overlay is still open here, so the build kind alone must stop the collecting.
    DebugBuild::ScopedOverride release(false);
    DebugUtils::DrawCapsule(Capsule{Vector3(0), Vector3(0, 3, 0), 0.5f}, red);
    EXPECT_TRUE(Lines().empty());
  }
  DebugLines::OverlayClosed();
  DebugUtils::DrawSphere(Vector3(0), 1.0f, red);
  EXPECT_TRUE(Lines().empty());
  // Matches the close that the fixture's destructor will make.
  DebugLines::OverlayOpened();
}

class DebugOutlineTest : public engine::testing::EngineTest {
 protected:
  DebugOutlineTest() { DebugLines::OverlayOpened(); }
  ~DebugOutlineTest() override { DebugLines::OverlayClosed(); }
  DebugBuild::ScopedOverride development{true};
};

TEST_F(DebugOutlineTest, EachOutlineIsClosedInItsColourAndASinglePointDrawsOnlyTheClosingLine) {
  engine::testing::LogCapture log;
  auto* outline = engine::SceneObject::Create("DebugOutline")->AddComponent<DebugOutline>();
  engine::testing::RunFrames(1);
  EXPECT_TRUE(DebugLines::Lines().empty()) << "no outlines, nothing drawn";
  outline->SetOutlineMeshes({{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}}});
  DebugLines::Clear();
  engine::testing::RunFrames(1);
  const auto& lines = DebugLines::Lines();
  // Three segments for the triangle and one of zero length for the single point.
  ASSERT_EQ(lines.size(), 4u);
  // Index 2 is the triangle's closing segment, from its last point back to its first.
  ExpectNear(lines[2].from, Vector3(1, 1, 0));
  ExpectNear(lines[2].to, Vector3(0, 0, 0));
  EXPECT_EQ(lines[0].color, DebugOutline::_colors[0]);
  ExpectNear(lines[3].from, Vector3(5, 5, 0));
  ExpectNear(lines[3].to, Vector3(5, 5, 0));
  EXPECT_EQ(lines[3].color, DebugOutline::_colors[1]);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "num outlines:2"));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "num outline vertices:1"));
  DebugLines::Clear();
}

}  // namespace
}  // namespace Skitmaster
