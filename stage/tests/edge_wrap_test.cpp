#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/testing/engine_fixture.h"
#include "stage/medallions/edge_wrap.h"
#include "stage/medallions/medallion.h"
#include "stage/medallions/medallion_util.h"

namespace Skitmaster {
namespace {

using engine::Vector3;
using Edge = RectExtensions::PerimeterEdge;

// A 1280 x 720 screen: medallions of 79.6875 pixels, corners of 1.5 times
// that, and the record screen's dead zone in the middle of the edge y = H.
constexpr float W = 1280.0f;
constexpr float H = 720.0f;
const engine::Rect kScreen(0.0f, 0.0f, W, H);
const std::vector<EdgeWrap::DeadZoneInfo> kRecordDeadZone = {EdgeWrap::DeadZoneInfo(1.5f * W + H, 0.15f * W)};

std::vector<Edge> Place(const std::vector<Vector3>& markers) {
  std::vector<Edge> edges;
  for (const Vector3& m : markers) edges.push_back(MedallionUtil::CalcMedallionEdge(m, kScreen));
  MedallionUtil::SpreadOutMedallions(edges, kRecordDeadZone, kScreen);
  return edges;
}

TEST(MedallionLayout, OneMedallionSitsOnTheNearestEdgeOutsideTheCornersAndTheDeadZone) {
  const float c = 1.5f * MedallionUtil::ItemSize(H);
  struct Case {
    const char* what;
    Vector3 marker;
    Vector3 placed;
    QuadSide side;
    float goRotZ, thumbnailRotZ;
  } cases[] = {
      {"left", {-200, 360, 0}, {0, 360, 0}, QuadSide::LEFT, 90, 270},
      {"right", {1500, 300, 0}, {1280, 300, 0}, QuadSide::RIGHT, 270, 90},
      {"below", {640, -100, 0}, {640, 0, 0}, QuadSide::TOP, 180, 180},
      {"above", {300, 900, 0}, {300, 720, 0}, QuadSide::BOTTOM, 0, 0},
      // Inside the dead zone (x 736 down to 544 on y = H): out at its far end.
      {"above, in the dead zone", {640, 900, 0}, {544, 720, 0}, QuadSide::BOTTOM, 0, 0},
      {"above, at the dead zone's near end", {740, 1000, 0}, {740, 720, 0}, QuadSide::BOTTOM, 0, 0},
      // Corners move on towards growing perimeter: from y = 0 round to x = W...
      {"below right, in the corner", {1270, -50, 0}, {1280, c / 2, 0}, QuadSide::RIGHT, 270, 90},
      // ...and at the origin along y = 0.
      {"below left, in the corner", {-50, -50, 0}, {c / 2, 0, 0}, QuadSide::TOP, 180, 180},
      {"above left, in the corner", {-10, 2000, 0}, {0, H - c / 2, 0}, QuadSide::LEFT, 90, 270},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<Edge> edges = Place({k.marker});
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_NEAR(edges[0].point.x, k.placed.x, 1e-3f);
    EXPECT_NEAR(edges[0].point.y, k.placed.y, 1e-3f);
    EXPECT_EQ(edges[0].point.z, 0.0f);
    EXPECT_EQ(edges[0].quadSide, k.side);
    float goRotZ = -1, thumbnailRotZ = -1;
    Medallion::CalcRotations(edges[0].quadSide, goRotZ, thumbnailRotZ);
    EXPECT_EQ(goRotZ, k.goRotZ);
    EXPECT_EQ(thumbnailRotZ, k.thumbnailRotZ);
  }
}

TEST(MedallionLayout, CloseMedallionsSitSideBySideInTheOrderOfTheirCharacters) {
  const float item = MedallionUtil::ItemSize(H);
  ASSERT_EQ(item, 79.6875f);
  // Closer than one item: one item apart, centred on their mean, in order along the edge.
  std::vector<Edge> edges = Place({{300, 900, 0}, {320, 800, 0}});
  EXPECT_NEAR(edges[0].point.x, 310 - item / 2, 1e-2f);
  EXPECT_NEAR(edges[1].point.x, 310 + item / 2, 1e-2f);
  EXPECT_EQ(edges[0].point.y, H);
  EXPECT_EQ(edges[1].point.y, H);

  // A run that reaches the dead zone continues on its other side.
  edges = Place({{760, 900, 0}, {750, 900, 0}});
  EXPECT_NEAR(edges[0].point.x, 755 + item / 2, 1e-2f);
  EXPECT_NEAR(edges[1].point.x, 755 - item / 2 - 0.15f * W, 1e-2f);

  // Touching medallions (exactly one item apart) stay where they are.
  edges = Place({{400, -10, 0}, {400 + item, -10, 0}});
  EXPECT_EQ(edges[0].point, Vector3(400, 0, 0));
  EXPECT_EQ(edges[1].point, Vector3(400 + item, 0, 0));

  // Either side of the origin corner they meet through the wrap; ordered by
  // their place on the perimeter, the one past the origin comes first.
  const float c = 1.5f * item;
  edges = Place({{80, -10, 0}, {-10, 80, 0}});
  EXPECT_EQ(edges[0].quadSide, QuadSide::LEFT);
  EXPECT_NEAR(edges[0].point.y, item / 2 + c / 2, 0.05f);
  EXPECT_EQ(edges[1].quadSide, QuadSide::TOP);
  EXPECT_NEAR(edges[1].point.x, item / 2 + c / 2, 0.05f);
}

TEST(MedallionLayout, MoreMedallionsThanTheEdgesHoldOverlapWithoutError) {
  engine::testing::LogCapture log;
  std::vector<Vector3> markers(50, Vector3(300, 900, 0));
  const std::vector<Edge> edges = Place(markers);
  for (const Edge& e : edges) {
    EXPECT_FALSE(std::isnan(e.point.x) || std::isnan(e.point.y));
    const bool onEdge = e.point.x == 0 || e.point.x == W || e.point.y == 0 || e.point.y == H;
    EXPECT_TRUE(onEdge) << e.ToString();
  }
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST(EdgeWrapSpace, CornersAndDeadZonesAreCutOutOfThePerimeter) {
  EdgeWrap::Size space(W, H, 100.0f);
  EXPECT_EQ(space.RawPerimeter(), 4000.0f);
  EXPECT_EQ(space.Perimeter(), 3600.0f);
  space.AddDeadZones({EdgeWrap::DeadZoneInfo(2640.0f, 200.0f)});
  EXPECT_EQ(space.Perimeter(), 3400.0f);
  EXPECT_EQ(space.ToString(), "(EdgeWrap:Size width:1280 height:720 cornerSize:100)");
  struct Case {
    float raw, collapsed, expanded;
  } cases[] = {
      {0.0f, 0.0f, 50.0f},        // the origin comes out past its corner
      {100.0f, 50.0f, 100.0f},
      {1250.0f, 1180.0f, 1330.0f},  // inside the corner at x = W
      {2600.0f, 2290.0f, 2740.0f},  // inside the dead zone
      {2800.0f, 2350.0f, 2800.0f},
      {-100.0f, 3350.0f, 3900.0f},  // negative positions wrap
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.raw);
    EXPECT_FLOAT_EQ(space.CollapseCorners(k.raw), k.collapsed);
    EXPECT_FLOAT_EQ(space.ExpandCorners(k.collapsed), k.expanded);
  }
  EXPECT_FLOAT_EQ(space.Normalize(-100.0f), 3300.0f);
  EXPECT_FLOAT_EQ(space.Normalize(3500.0f), 100.0f);
}

TEST(EdgeWrapSpan, IntervalsCollideOnOverlapOrIdentityNotOnTouch) {
  EXPECT_TRUE(EdgeWrap::Span::Collides(0, 10, 5, 15));
  EXPECT_TRUE(EdgeWrap::Span::Collides(5, 15, 0, 10));
  EXPECT_TRUE(EdgeWrap::Span::Collides(0, 10, 2, 8));
  EXPECT_TRUE(EdgeWrap::Span::Collides(3, 7, 3, 7));
  EXPECT_FALSE(EdgeWrap::Span::Collides(0, 10, 10, 20));
  EXPECT_FALSE(EdgeWrap::Span::Collides(0, 10, 11, 20));
}

TEST(MedallionRotations, AnUnknownSideLogsAndTurnsNothing) {
  engine::testing::LogCapture log;
  float goRotZ = 5, thumbnailRotZ = 5;
  Medallion::CalcRotations(static_cast<QuadSide>(9), goRotZ, thumbnailRotZ);
  EXPECT_EQ(goRotZ, 0.0f);
  EXPECT_EQ(thumbnailRotZ, 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "impossible quadside"));
}

}  // namespace
}  // namespace Skitmaster
