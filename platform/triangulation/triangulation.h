#pragma once
// A constrained Delaunay triangulation of a planar straight-line graph, with
// a minimum-angle quality bound met by adding points.
//
//   InputGeometry geometry;
//   for (auto p : polygon) geometry.AddPoint(p.x, p.y);
//   for (int i = 0; i < n; ++i) geometry.AddSegment(i, (i + 1) % n);
//   Mesh mesh = Triangulate(geometry, {.minimumAngle = 10});
//
// What the mesh promises:
// - its vertices are the input points first, as indices 0 .. n-1 in input
//   order (a point given twice keeps both indices; the triangles use the
//   first), then the points it added, in a fixed order;
// - its triangles cover exactly the interior, by nesting parity: a place is
//   inside when a ray from it crosses the segments an odd number of times
//   (segments may cross each other; the crossings become vertices);
// - each triangle's corners run counter-clockwise with y up.
#include <cstddef>
#include <vector>

#include "engine/core/exception.h"

namespace platform::triangulation {

class TriangulationException : public engine::Exception {
 public:
  using engine::Exception::Exception;
};

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Segment {
  int p0 = 0, p1 = 0;
};
struct Triangle {
  int p0 = 0, p1 = 0, p2 = 0;  // counter-clockwise, y up
};

// The graph to triangulate. Boundary markers are kept for the record only.
class InputGeometry {
 public:
  void AddPoint(double x, double y, int boundary = 0);
  // Throws engine::ArgumentException for an index that names no point.
  void AddSegment(int p0, int p1, int boundary = 0);
  const std::vector<Point>& points() const { return points_; }
  const std::vector<Segment>& segments() const { return segments_; }
  int count() const { return static_cast<int>(points_.size()); }

 private:
  std::vector<Point> points_;
  std::vector<int> pointBoundaries_;
  std::vector<Segment> segments_;
  std::vector<int> segmentBoundaries_;
};

struct QualityOptions {
  // In degrees; 0 adds no point for the angles' sake. Bounds above about 30
  // may never be met; the refinement then stops at maxAddedPoints.
  double minimumAngle = 0;
  // The refinement fails when it needs more points than this; 0 lets it add
  // 20 per input point, and at least 2000.
  std::size_t maxAddedPoints = 0;
};

class Mesh {
 public:
  const std::vector<Point>& vertices() const { return vertices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }
  // The area the triangles cover.
  double Area() const;

 private:
  friend Mesh Triangulate(const InputGeometry& geometry, const QualityOptions& options);
  std::vector<Point> vertices_;
  std::vector<Triangle> triangles_;
};

// Throws TriangulationException when the graph has no interior (fewer than
// three points, all on one line, no closed segments), when the refinement
// would need more than maxAddedPoints points, or when the library fails.
Mesh Triangulate(const InputGeometry& geometry, const QualityOptions& options = {});

}  // namespace platform::triangulation
