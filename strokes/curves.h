#pragma once
// The curve samplers of the point strokes and ribbon lines: Catmull-Rom
// splines, quadratic and cubic Bezier curves and ellipses, all in single
// precision. A sampler keeps every given point the curve passes through and
// shares the inserted samples among the spans by their lengths (rounded
// half to even), or evenly.
#include <vector>

#include "engine/core/math.h"

namespace Brushworks {

class Curves {
 public:
  using Vector3 = engine::Vector3;

  // Exactly `segments` points through the n >= 3 given points
  // (segments >= n; with `uniformly`, segments - 1 a multiple of n - 1).
  static std::vector<Vector3> Shape_CatmullRom(const std::vector<Vector3>& points, int segments, bool uniformly);
  // Exactly `segments` points along the (n - 1) / 2 quadratic or (n - 1) / 3
  // cubic curves of the given control points; inner control points are not
  // among them.
  static std::vector<Vector3> Shape_QuadraticBezier(const std::vector<Vector3>& points, int segments, bool uniformly);
  static std::vector<Vector3> Shape_CubicBezier(const std::vector<Vector3>& points, int segments, bool uniformly);
  // `segments` points round the ellipse whose bounding rectangle has its
  // lower-left corner at `position`, the first at its rightmost point.
  static std::vector<Vector3> Shape_Ellipse(const Vector3& position, float width, float height, int segments);

  static Vector3 Math_CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);
  static Vector3 Math_Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t);
  static Vector3 Math_Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);

  // How many of `extra` samples each span of these lengths gets: its share
  // of the total length, rounded half to even, until the remainder runs out;
  // the last span takes what is left. Spans of no length at all share
  // nothing, and the last takes everything.
  static std::vector<int> Shares(const std::vector<float>& lengths, int extra);
};

}  // namespace Brushworks
