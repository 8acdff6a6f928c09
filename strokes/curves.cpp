/*
 * Samples Catmull-Rom and Bezier curves into an exact number of points, and ellipses by stepping
 * an angle. The curve samplers share one path: they estimate each span's length from straight
 * distances, split the inserted samples among the spans, then hand a callback to a common template
 * that walks the spans in order. The samplers rely on their callers for valid point and segment
 * counts, which the Positions methods of Line check first. No state is kept between calls.
 */
#include "strokes/curves.h"

#include <cmath>

namespace Brushworks {

using engine::Vector3;

namespace {

float Distance(const Vector3& a, const Vector3& b) {
  const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
  return std::sqrt(x * x + y * y + z * z);
}

// The counts of inserted samples per span: even, or by length.
std::vector<int> Counts(const std::vector<float>& lengths, int extra, bool uniformly) {
  // Integer division drops a remainder, so the total is exact only if `extra` is a multiple of the
  // span count. With 4 points and 10 samples, 6 extra over 3 spans give 2 each.
  if (uniformly) return std::vector<int>(lengths.size(), extra / static_cast<int>(lengths.size()));
  return Curves::Shares(lengths, extra);
}

// The output of a piecewise curve: each piece's first point, then its
// inserted samples, then the very last point.
template <typename Piece>
std::vector<Vector3> Sample(const std::vector<int>& counts, const Vector3& last, Piece piece, int total) {
  std::vector<Vector3> out;
  out.reserve(static_cast<std::size_t>(total));
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // With the start flag set the piece returns the given point itself, so it appears in the
    // output without rounding error.
    out.push_back(piece(i, 0.0f, true));
    const int c = counts[i];
    // The parameter stays strictly between 0 and 1, so neither end is repeated: 3 inserted samples
    // fall at 0.25, 0.5 and 0.75.
    for (int d = 1; d <= c; ++d) out.push_back(piece(i, static_cast<float>(d) / static_cast<float>(c + 1), false));
  }
  // A piece never emits its own end, which is the next piece's start; the last piece has no
  // successor, so its end is added here.
  out.push_back(last);
  return out;
}

}  // namespace

std::vector<int> Curves::Shares(const std::vector<float>& lengths, int extra) {
  std::vector<int> counts(lengths.size(), 0);
  if (lengths.empty()) return counts;
  float total = 0.0f;
  for (float l : lengths) total += l;
  int remainder = extra;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    int share = 0;
    if (total > 0.0f) {
      const float exact = static_cast<float>(extra) * (lengths[i] / total);
      // Halves go to the even integer; a share that is no number is none.
      if (std::isfinite(exact)) share = static_cast<int>(std::nearbyint(exact));
    }
    // Rounding up can use up the samples early: 6 extra over four equal lengths give exact shares
    // of 1.5, rounded to 2, so the counts become 2, 2, 2, 0. The sum is `extra` in every case.
    if (remainder - share <= 0 || i + 1 == lengths.size()) {
      counts[i] = remainder;
      break;
    }
    counts[i] = share;
    remainder -= share;
  }
  return counts;
}

// The weights give p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents. At t = 0.5 they
// are -0.0625, 0.5625, 0.5625 and -0.0625.
Vector3 Curves::Math_CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  const float a0 = ((2.0f - t) * t - 1.0f) * t * 0.5f;
  const float a1 = ((3.0f * t - 5.0f) * t * t + 2.0f) * 0.5f;
  const float a2 = ((4.0f - 3.0f * t) * t + 1.0f) * t * 0.5f;
  const float a3 = (t - 1.0f) * t * t * 0.5f;
  return p0 * a0 + p1 * a1 + p2 * a2 + p3 * a3;
}

Vector3 Curves::Math_Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

Vector3 Curves::Math_Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

std::vector<Vector3> Curves::Shape_CatmullRom(const std::vector<Vector3>& points, int segments, bool uniformly) {
  const std::size_t n = points.size();
  std::vector<float> lengths(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) lengths[i] = Distance(points[i], points[i + 1]);
  const auto counts = Counts(lengths, segments - static_cast<int>(n), uniformly);
  auto piece = [&](std::size_t i, float t, bool start) {
    if (start) return points[i];
    // The first and last spans lack an outer neighbour, so their own end point stands in for it.
    const Vector3& before = i == 0 ? points[0] : points[i - 1];
    const Vector3& after = i == n - 2 ? points[i + 1] : points[i + 2];
    return Math_CatmullRom(before, points[i], points[i + 1], after, t);
  };
  return Sample(counts, points[n - 1], piece, segments);
}

std::vector<Vector3> Curves::Shape_QuadraticBezier(const std::vector<Vector3>& points, int segments, bool uniformly) {
  // Neighbouring curves share an end point: 5 points make two curves, 0-1-2 and 2-3-4.
  const std::size_t k = (points.size() - 1) / 2;
  std::vector<float> lengths(k);
  for (std::size_t i = 0; i < k; ++i) {
    lengths[i] = Distance(points[2 * i], points[2 * i + 1]) + Distance(points[2 * i + 1], points[2 * i + 2]);
  }
  // The output always holds k + 1 curve ends, so only the rest is shared out.
  const auto counts = Counts(lengths, segments - static_cast<int>(k) - 1, uniformly);
  auto piece = [&](std::size_t i, float t, bool start) {
    if (start) return points[2 * i];
    return Math_Bezier(points[2 * i], points[2 * i + 1], points[2 * i + 2], t);
  };
  return Sample(counts, points.back(), piece, segments);
}

std::vector<Vector3> Curves::Shape_CubicBezier(const std::vector<Vector3>& points, int segments, bool uniformly) {
  // 7 points make two curves, 0 to 3 and 3 to 6.
  const std::size_t k = (points.size() - 1) / 3;
  std::vector<float> lengths(k);
  for (std::size_t i = 0; i < k; ++i) {
    lengths[i] = Distance(points[3 * i], points[3 * i + 1]) + Distance(points[3 * i + 1], points[3 * i + 2]) +
                 Distance(points[3 * i + 2], points[3 * i + 3]);
  }
  const auto counts = Counts(lengths, segments - static_cast<int>(k) - 1, uniformly);
  auto piece = [&](std::size_t i, float t, bool start) {
    if (start) return points[3 * i];
    return Math_Bezier(points[3 * i], points[3 * i + 1], points[3 * i + 2], points[3 * i + 3], t);
  };
  return Sample(counts, points.back(), piece, segments);
}

std::vector<Vector3> Curves::Shape_Ellipse(const Vector3& position, float width, float height, int segments) {
  const float a = width * 0.5f, b = height * 0.5f;
  const Vector3 centre = position + Vector3(a, b, 0.0f);
  const float step = 6.2831855f / static_cast<float>(segments);
  std::vector<Vector3> out;
  out.reserve(static_cast<std::size_t>(segments));
  float angle = 0.0f;
  // Stops one step short of the full turn, so the first point is not repeated; Line::Shape_Ellipse
  // closes the loop itself. Four segments give right, top, left and bottom.
  for (int i = 0; i < segments; ++i) {
    out.push_back(centre + Vector3(a * std::cos(angle), b * std::sin(angle), 0.0f));
    angle += step;
  }
  return out;
}

}  // namespace Brushworks
