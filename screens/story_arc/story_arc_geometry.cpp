/*
 * Turns a scene count into slot positions, and a row of points into the control points of one
 * continuous curve, keeping no state between calls. ComputeControlPoints takes its two ends from
 * ComputeFirstSegment and ComputeLastSegment and fills in the inner triples itself. From three
 * points up, directions come from SafeNormalized, so coinciding points give a zero direction
 * instead of a division by zero.
 */
#include "screens/story_arc/story_arc_geometry.h"

#include <algorithm>
#include <cmath>

namespace Skitmaster {

using Vec2 = engine::Vector2;

StoryArcLayout StoryArcLayout::Compute(int sceneCount, float sceneSpacing, float margin) {
  StoryArcLayout layout;
  const std::size_t slots = static_cast<std::size_t>(std::max(sceneCount, 1));
  layout.TotalWidth = margin;
  // The exit test sits between the push and the step, so the margin follows the last slot
  // directly: 5 slots, spacing 100 and margin 130 end at 530, width 660.
  while (true) {
    layout.XPositions.push_back(layout.TotalWidth);
    if (layout.XPositions.size() == slots) break;
    layout.TotalWidth += sceneSpacing;
  }
  layout.TotalWidth += margin;
  return layout;
}

Vec2 SplineMaker::SafeNormalized(const Vec2& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length < 1e-5f) return Vec2(0.0f);
  return v / length;
}

namespace {

float Distance(const Vec2& a, const Vec2& b) {
  const Vec2 d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

std::vector<Vec2> SplineMaker::ComputeFirstSegment(const std::vector<Vec2>& p, float c) {
  if (p.size() < 2) return {};
  const Vec2 u = SafeNormalized(p[1] - p[0]);
  return {p[0], p[0] + u * (Distance(p[0], p[1]) * c)};
}

std::vector<Vec2> SplineMaker::ComputeLastSegment(const std::vector<Vec2>& p, float c) {
  if (p.size() < 2) return {};
  const Vec2& a = p[p.size() - 2];
  const Vec2& b = p.back();
  const Vec2 u = SafeNormalized(b - a);
  return {b - u * (Distance(a, b) * c), b};
}

std::vector<Vec2> SplineMaker::ComputeControlPoints(const std::vector<Vec2>& p, float c) {
  const std::size_t n = p.size();
  if (n < 2) return {};
  if (n == 2) {
    return {p[0], Vec2(p[0].x + (p[1].x - p[0].x) * c, p[0].y), Vec2(p[1].x + (p[0].x - p[1].x) * c, p[1].y),
            p[1]};
  }
  std::vector<Vec2> out = ComputeFirstSegment(p, c);
  // Two points from each end and three per inner point: 2 + 3(n - 2) + 2 = 3n - 2.
  out.reserve(3 * n - 2);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Vec2 t = SafeNormalized(p[i + 1] - p[i - 1]);
    out.push_back(p[i] - t * (Distance(p[i - 1], p[i]) * c));
    out.push_back(p[i]);
    out.push_back(p[i] + t * (Distance(p[i], p[i + 1]) * c));
  }
  for (const Vec2& v : ComputeLastSegment(p, c)) out.push_back(v);
  return out;
}

}  // namespace Skitmaster
