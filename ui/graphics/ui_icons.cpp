/*
 * Rasterises icons from shape descriptions, with no image data involved. A request goes to a
 * cache; on a miss the icon is described as strokes and convex polygons in a unit square with y
 * upward, and every pixel centre is measured against them. Distances are negative inside a shape
 * and turn into alpha over a band one pixel wide, while the colour stays white. Pixel size enters
 * only at the drawing step, so the coordinates of a new icon run from 0 to 1 whatever the texture
 * size.
 */
#include "ui/graphics/ui_icons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Skitmaster {

namespace {

using V = engine::Vector2;

// Projects p onto the line through a and b and clamps t to the segment, so past an end the
// distance is measured to that end point. This is what rounds the stroke caps. The two ends must
// differ, because the squared length is the divisor.
float SegmentDistance(V p, V a, V b) {
  V ab = b - a, ap = p - a;
  float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
  V d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Signed distance to a convex polygon given counter-clockwise (negative inside).
float PolygonDistance(V p, const std::vector<V>& poly) {
  float outside = -1e9f, edge = 1e9f;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    V a = poly[i], b = poly[(i + 1) % poly.size()];
    V e = b - a;
    // Points outward when the corners run counter-clockwise: an edge going right, (1, 0), gives
    // (0, -1), and the inside lies above it.
    V n(e.y, -e.x);
    float len = std::sqrt(n.x * n.x + n.y * n.y);
    n /= len;
    outside = std::max(outside, (p.x - a.x) * n.x + (p.y - a.y) * n.y);
    edge = std::min(edge, SegmentDistance(p, a, b));
  }
  // Beyond a corner the distance to an edge's line is shorter than the true one, so outside points
  // use the nearest edge segment. Inside, the largest of the negative line distances already
  // belongs to the nearest edge.
  return outside > 0.0f ? edge : outside;
}

struct Shape {
  std::vector<std::pair<V, V>> strokes;  // round-capped lines
  // Full stroke width as a fraction of the icon's side; half of it is taken off on drawing. At 96
  // pixels, 0.11 is about 10.6 pixels.
  float width = 0.11f;
  std::vector<std::vector<V>> fills;     // convex polygons
};

// Polygon corners may be listed in either direction, since Draw turns them where needed, but each
// polygon must be convex. A value with no case gives an empty shape, which draws fully
// transparent.
Shape Describe(UIIcons::EIcon icon) {
  Shape s;
  switch (icon) {
    case UIIcons::EIcon::BackArrow:
      s.strokes = {{{0.24f, 0.5f}, {0.78f, 0.5f}}, {{0.24f, 0.5f}, {0.48f, 0.74f}}, {{0.24f, 0.5f}, {0.48f, 0.26f}}};
      break;
    case UIIcons::EIcon::ForwardArrow:
      s.strokes = {{{0.22f, 0.5f}, {0.76f, 0.5f}}, {{0.76f, 0.5f}, {0.52f, 0.74f}}, {{0.76f, 0.5f}, {0.52f, 0.26f}}};
      break;
    case UIIcons::EIcon::Home:
      s.strokes = {{{0.18f, 0.5f}, {0.5f, 0.8f}}, {{0.5f, 0.8f}, {0.82f, 0.5f}}, {{0.3f, 0.52f}, {0.3f, 0.2f}},
                   {{0.3f, 0.2f}, {0.7f, 0.2f}}, {{0.7f, 0.2f}, {0.7f, 0.52f}}};
      s.width = 0.1f;
      break;
    case UIIcons::EIcon::X:
      s.strokes = {{{0.28f, 0.28f}, {0.72f, 0.72f}}, {{0.28f, 0.72f}, {0.72f, 0.28f}}};
      break;
    case UIIcons::EIcon::CheckMark:
      s.strokes = {{{0.22f, 0.5f}, {0.42f, 0.3f}}, {{0.42f, 0.3f}, {0.8f, 0.72f}}};
      break;
    case UIIcons::EIcon::Play:
      s.fills = {{{0.32f, 0.2f}, {0.82f, 0.5f}, {0.32f, 0.8f}}};
      break;
    case UIIcons::EIcon::Pause:
      s.fills = {{{0.28f, 0.22f}, {0.43f, 0.22f}, {0.43f, 0.78f}, {0.28f, 0.78f}},
                 {{0.57f, 0.22f}, {0.72f, 0.22f}, {0.72f, 0.78f}, {0.57f, 0.78f}}};
      break;
    case UIIcons::EIcon::Replay: {
      // Three quarters of a circle that runs clockwise from the bottom over
      // the left and the top to the right, where its arrowhead points down.
      constexpr int kSteps = 14;
      V previous(0.5f + 0.28f, 0.5f);
      for (int i = 1; i <= kSteps; ++i) {
        // Runs from 0 to three halves of pi, about 19 degrees a step. The round caps cover the
        // joints between the chords.
        const float a = 4.712389f * static_cast<float>(i) / static_cast<float>(kSteps);
        const V next(0.5f + 0.28f * std::cos(a), 0.5f + 0.28f * std::sin(a));
        s.strokes.push_back({previous, next});
        previous = next;
      }
      s.fills = {{{0.62f, 0.56f}, {0.94f, 0.56f}, {0.78f, 0.34f}}};
      s.width = 0.1f;
      break;
    }
    case UIIcons::EIcon::Camera: {
      // A camera's body with its viewfinder bump and a round lens.
      s.strokes = {{{0.14f, 0.24f}, {0.86f, 0.24f}}, {{0.86f, 0.24f}, {0.86f, 0.68f}}, {{0.86f, 0.68f}, {0.14f, 0.68f}},
                   {{0.14f, 0.68f}, {0.14f, 0.24f}}};
      s.fills = {{{0.34f, 0.68f}, {0.4f, 0.8f}, {0.6f, 0.8f}, {0.66f, 0.68f}}};
      constexpr int kSteps = 12;
      for (int i = 0; i < kSteps; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / kSteps, b = 6.2831855f * static_cast<float>(i + 1) / kSteps;
        s.strokes.push_back({{0.5f + 0.14f * std::cos(a), 0.46f + 0.14f * std::sin(a)},
                             {0.5f + 0.14f * std::cos(b), 0.46f + 0.14f * std::sin(b)}});
      }
      s.width = 0.08f;
      break;
    }
    case UIIcons::EIcon::Undo: {
      // Half a circle from the right over the top to the left, where its
      // arrowhead points down: back one step.
      constexpr int kSteps = 10;
      V previous(0.5f + 0.26f, 0.42f);
      for (int i = 1; i <= kSteps; ++i) {
        // Steps of 18 degrees; the last point, (0.24, 0.42), falls inside the arrowhead, which
        // spans y from 0.22 to 0.46.
        const float a = 3.1415927f * static_cast<float>(i) / static_cast<float>(kSteps);
        const V next(0.5f + 0.26f * std::cos(a), 0.42f + 0.26f * std::sin(a));
        s.strokes.push_back({previous, next});
        previous = next;
      }
      s.fills = {{{0.08f, 0.46f}, {0.4f, 0.46f}, {0.24f, 0.22f}}};
      s.width = 0.1f;
      break;
    }
    case UIIcons::EIcon::Trash:
      s.strokes = {{{0.2f, 0.72f}, {0.8f, 0.72f}}, {{0.4f, 0.8f}, {0.6f, 0.8f}}};
      s.fills = {{{0.28f, 0.64f}, {0.34f, 0.16f}, {0.66f, 0.16f}, {0.72f, 0.64f}}};
      s.width = 0.09f;
      break;
    case UIIcons::EIcon::Star: {
      // Five triangles round a pentagon make a star of convex pieces.
      std::vector<V> outer, inner;
      for (int i = 0; i < 5; ++i) {
        float a = 1.5707964f + static_cast<float>(i) * 1.2566371f;
        outer.push_back({0.5f + 0.4f * std::cos(a), 0.47f + 0.4f * std::sin(a)});
        // An inner corner sits 36 degrees after its tip, halfway to the next tip.
        float b = a + 0.62831855f;
        inner.push_back({0.5f + 0.17f * std::cos(b), 0.47f + 0.17f * std::sin(b)});
      }
      s.fills.push_back(inner);
      // Tip i stands on the pentagon side between inner corners i - 1 and i. Adding 4 modulo 5
      // steps back without going negative, so tip 0 uses corners 4 and 0.
      for (int i = 0; i < 5; ++i) s.fills.push_back({inner[(i + 4) % 5], inner[i], outer[i]});
      break;
    }
  }
  return s;
}

std::shared_ptr<engine::render::Sprite> Draw(UIIcons::EIcon icon) {
  const int n = UIIcons::SIZE;
  const Shape shape = Describe(icon);
  auto tex = engine::render::Texture2D::Create(n, n);
  const float pixel = 1.0f / static_cast<float>(n);
  std::vector<std::vector<V>> fills = shape.fills;
  for (auto& poly : fills) {
    // Shoelace sum, twice the signed area, negative for clockwise corners. The Replay arrowhead
    // gives about -0.07 and is reversed; otherwise its normals would point inward and the inside
    // test would fail.
    float area = 0.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const V a = poly[i], b = poly[(i + 1) % poly.size()];
      area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0f) std::reverse(poly.begin(), poly.end());
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      V p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
      float d = 1e9f;
      for (auto& [a, b] : shape.strokes) d = std::min(d, SegmentDistance(p, a, b) - shape.width / 2.0f);
      for (auto& poly : fills) {
        d = std::min(d, PolygonDistance(p, poly));
      }
      // A centre right on the edge gets 0.5, one a quarter pixel outside gets 0.25 (alpha 64), and
      // half a pixel either way reaches full or none.
      const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
      tex->SetPixel(x, y, engine::Color32(255, 255, 255, static_cast<std::uint8_t>(std::lround(coverage * 255.0f))));
    }
  }
  tex->Apply(false);
  return engine::render::Sprite::Create(tex, engine::Rect(0, 0, static_cast<float>(n), static_cast<float>(n)),
                                        V(0.5f), 100.0f);
}

}  // namespace

// The lookup itself creates an empty slot, which is filled on the first request. The static map
// holds the sprite from then on, so a change made to a returned sprite shows wherever that icon is
// used.
std::shared_ptr<engine::render::Sprite> UIIcons::Get(EIcon icon) {
  static std::map<EIcon, std::shared_ptr<engine::render::Sprite>> cache;
  auto& slot = cache[icon];
  if (!slot) slot = Draw(icon);
  return slot;
}

}  // namespace Skitmaster
