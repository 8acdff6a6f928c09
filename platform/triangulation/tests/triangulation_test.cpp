/*
 * Checks the triangulation by geometry rather than by fixed triangle lists, since several
 * triangulations of one outline can be right. A typical test turns an outline into closed segments
 * with AddLoop, runs Triangulate with and without a minimum angle, and compares the mesh with
 * values computed here independently. The shared checks are that input points keep their indices,
 * that triangles turn counter-clockwise inside the outline, and that their areas add up to the
 * expected sum. The later tests cover crossings, repeated points and inputs that must throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/triangulation/triangulation.h"

namespace platform::triangulation {
namespace {

using Polygon = std::vector<Point>;

// Offsets the loop by the points already in `g`, so several loops can share one geometry. The
// modulo joins the last point back to the first: a loop of 4 added after 12 points ends with
// segment 15 to 12.
void AddLoop(InputGeometry& g, const Polygon& loop) {
  const int base = g.count();
  for (const auto& p : loop) g.AddPoint(p.x, p.y);
  const int n = static_cast<int>(loop.size());
  for (int i = 0; i < n; ++i) g.AddSegment(base + i, base + (i + 1) % n);
}

double ShoelaceArea(const Polygon& p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  // The sign depends on which way the loop turns, so dropping it lets the reversed hole be
  // measured too.
  return std::abs(twice) / 2;
}

// Inside by the parity of the crossings of a ray to +x.
bool Inside(const std::vector<Polygon>& loops, Point q) {
  bool inside = false;
  for (const auto& p : loops) {
    // `j` trails `i` and starts at the last point, which includes the closing edge.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      // An edge counts only when its ends lie on different sides of the ray. A horizontal edge
      // therefore never reaches the division, and a vertex level with `q` is not counted twice
      // where the outline passes through it.
      if ((p[i].y > q.y) != (p[j].y > q.y) &&
          q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

double SignedArea(const Mesh& m, const Triangle& t) {
  const auto& a = m.vertices()[t.p0];
  const auto& b = m.vertices()[t.p1];
  const auto& c = m.vertices()[t.p2];
  return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double SmallestAngle(const Mesh& m, const Triangle& t) {
  const Point* p[3] = {&m.vertices()[t.p0], &m.vertices()[t.p1], &m.vertices()[t.p2]};
  double smallest = 180;
  for (int i = 0; i < 3; ++i) {
    const Point& a = *p[i];
    const Point& b = *p[(i + 1) % 3];
    const Point& c = *p[(i + 2) % 3];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    const double cosine = (ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy);
    // Rounding can push the cosine of a nearly flat corner just past 1, where acos would return
    // NaN, hence the clamp.
    smallest = std::min(smallest, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI);
  }
  return smallest;
}

// Every triangle is counter-clockwise and inside, and together they cover the
// expected area: nothing outside, nothing left out, nothing twice.
void ExpectCovers(const Mesh& m, const std::vector<Polygon>& loops, double area) {
  for (const auto& t : m.triangles()) {
    ASSERT_GT(SignedArea(m, t), 0) << t.p0 << " " << t.p1 << " " << t.p2;
    const auto& a = m.vertices()[t.p0];
    const auto& b = m.vertices()[t.p1];
    const auto& c = m.vertices()[t.p2];
    // The centroid lies strictly within its triangle, so the parity test is not asked about a
    // point on a shared edge.
    ASSERT_TRUE(Inside(loops, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}));
  }
  EXPECT_NEAR(m.Area(), area, 1e-9 * std::max(1.0, area));
}

// Compares exactly, without a tolerance, because Triangulate copies the input points instead of
// reading them back from the library.
void ExpectInputFirst(const Mesh& m, const InputGeometry& g) {
  ASSERT_GE(m.vertices().size(), g.points().size());
  for (std::size_t i = 0; i < g.points().size(); ++i) EXPECT_EQ(m.vertices()[i], g.points()[i]) << i;
}

// A star of 2k points, its first point at angle 0, counter-clockwise.
Polygon Star(int k, double outer, double inner, double cx = 0, double cy = 0) {
  Polygon p;
  for (int i = 0; i < 2 * k; ++i) {
    const double r = i % 2 ? inner : outer;
    const double a = M_PI * i / k;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

TEST(Triangulation, KeepsTheInputOrderAndCoversExactlyTheInterior) {
  for (double angle : {0.0, 10.0, 20.0}) {
    SCOPED_TRACE(angle);
    const Polygon star = Star(9, 50, 12, 3, -4);
    InputGeometry g;
    AddLoop(g, star);
    Mesh m = Triangulate(g, {.minimumAngle = angle});
    ExpectInputFirst(m, g);
    ExpectCovers(m, {star}, ShoelaceArea(star));
    if (angle == 0) {
      EXPECT_EQ(m.vertices().size(), star.size());  // nothing added
      // Without added points a simple polygon of n corners splits into n - 2 triangles: 18 corners
      // here give 16.
      EXPECT_EQ(m.triangles().size(), star.size() - 2);
    }
  }
}

TEST(Triangulation, MeetsTheMinimumAngleByAddingPoints) {
  // A long thin rectangle, its lower side in many short pieces.
  Polygon strip;
  for (int i = 0; i <= 40; ++i) strip.push_back({i * 5.0, 0});
  strip.push_back({200, 12});
  strip.push_back({0, 12});
  InputGeometry g;
  AddLoop(g, strip);
  Mesh plain = Triangulate(g, {.minimumAngle = 0});
  double plainSmallest = 180;
  for (const auto& t : plain.triangles()) plainSmallest = std::min(plainSmallest, SmallestAngle(plain, t));
  // The 200 long upper side must belong to one triangle whose tip is on the lower side. Even with
  // the tip in the middle its base angles are atan(12 / 100), about 6.8 degrees, so the plain mesh
  // has to fall below 10.
  EXPECT_LT(plainSmallest, 10);

  Mesh m = Triangulate(g, {.minimumAngle = 10});
  ExpectInputFirst(m, g);
  ExpectCovers(m, {strip}, 200.0 * 12);
  for (const auto& t : m.triangles()) EXPECT_GE(SmallestAngle(m, t), 10 - 1e-6);
}

// Holes and shapes in holes go by nesting parity, whatever the loops' turn.
TEST(Triangulation, NestedLoopsAlternateInsideAndOutside) {
  const Polygon outer = Star(6, 100, 80);
  Polygon hole = Star(5, 50, 40);
  std::reverse(hole.begin(), hole.end());
  const Polygon island = Star(4, 20, 10);
  InputGeometry g;
  AddLoop(g, outer);
  AddLoop(g, hole);
  AddLoop(g, island);
  for (double angle : {0.0, 10.0}) {
    Mesh m = Triangulate(g, {.minimumAngle = angle});
    ExpectInputFirst(m, g);
    ExpectCovers(m, {outer, hole, island}, ShoelaceArea(outer) - ShoelaceArea(hole) + ShoelaceArea(island));
  }
}

// An outline that crosses itself (a thinned neck): the crossing becomes an
// added vertex and both lobes are inside.
TEST(Triangulation, AcceptsCrossingSegments) {
  // The diagonals cross at (2, 2). The shoelace sum of this loop is 0 because its lobes turn
  // opposite ways, so the area below is written out.
  const Polygon bowtie = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
  InputGeometry g;
  AddLoop(g, bowtie);
  for (double angle : {0.0, 10.0}) {
    Mesh m = Triangulate(g, {.minimumAngle = angle});
    ExpectInputFirst(m, g);
    ASSERT_GE(m.vertices().size(), 5u);
    EXPECT_NEAR(m.Area(), 8.0, 1e-9);  // two triangles of 4 each
    for (const auto& t : m.triangles()) EXPECT_GT(SignedArea(m, t), 0);
  }
}

// A point given twice keeps both indices; only the first is used.
TEST(Triangulation, APointGivenTwiceKeepsBothIndices) {
  // Index 2 repeats 1 and index 5 repeats 0, so the loop also holds two segments of zero length.
  const Polygon square = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  InputGeometry g;
  AddLoop(g, square);
  Mesh m = Triangulate(g, {.minimumAngle = 10});
  ExpectInputFirst(m, g);
  EXPECT_NEAR(m.Area(), 100.0, 1e-9);
  for (const auto& t : m.triangles()) {
    for (int i : {t.p0, t.p1, t.p2}) EXPECT_TRUE(i != 2 && i != 5) << i;
  }
}

TEST(Triangulation, FailsWithoutAnInteriorOrWithinTheLimit) {
  InputGeometry line;
  AddLoop(line, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_THROW(Triangulate(line), TriangulationException);
  InputGeometry two;
  AddLoop(two, {{0, 0}, {1, 1}});
  EXPECT_THROW(Triangulate(two, {.minimumAngle = 10}), TriangulationException);
  // These points do span a plane, so the failure comes from finding no enclosed face, not from the
  // collinearity check.
  InputGeometry open;  // points without segments enclose nothing
  open.AddPoint(0, 0);
  open.AddPoint(1, 0);
  open.AddPoint(0, 1);
  EXPECT_THROW(Triangulate(open), TriangulationException);
  EXPECT_THROW(open.AddSegment(0, 3), engine::ArgumentException);

  InputGeometry sliver;
  AddLoop(sliver, {{0, 0}, {100, 0}, {100, 0.5}, {0, 0.5}});
  // A triangle on a long side is at most 0.5 high, so with 10 degree base angles its edge is at
  // most about 5.7 long. Each 100 long side then needs 18 or more pieces, far beyond 3 added
  // points.
  EXPECT_THROW(Triangulate(sliver, {.minimumAngle = 10, .maxAddedPoints = 3}), TriangulationException);
  EXPECT_NEAR(Triangulate(sliver, {.minimumAngle = 0}).Area(), 50.0, 1e-9);
  EXPECT_NEAR(Triangulate(sliver, {.minimumAngle = 10}).Area(), 50.0, 1e-9);
}

}  // namespace
}  // namespace platform::triangulation
