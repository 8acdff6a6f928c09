/*
 * Paints shapes into a float RGBA buffer and turns the result into an 8-bit image. A shape hands
 * Fill a bounding box and a function giving its coverage at a pixel centre; Fill clips the box to
 * the canvas and Blend lays the colour over what is there. Clear and VerticalGradient skip
 * blending and replace pixels, alpha included, so they belong before the shapes. Call order is the
 * layering: later shapes cover earlier ones.
 */
#include "tools/content_tool/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tools::content {

namespace {
constexpr float kPi = 3.14159265358979f;
// The soft edge is one pixel wide, centred on the outline: -0.5 gives full coverage, 0 gives half,
// 0.5 gives none.
float Smooth(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }  // d: signed distance in pixels
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }
float SegDist(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // When both ends coincide, len2 is 0 and t stays 0, so the result is the distance to that one
  // point.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}
}  // namespace

Rgba Hex(const char* hex) {
  // The first character is skipped, then each pair of digits becomes a channel: "#FF8000" gives 1,
  // 128/255 and 0, with alpha 1 because there is no fourth pair.
  const std::string s(hex);
  auto ch = [&](int i) { return static_cast<float>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
  return {ch(1), ch(3), ch(5), s.size() >= 9 ? ch(7) : 1.0f};
}

// Pixels start as the default Rgba, opaque black, so a cut-out picture has to be cleared to
// transparent first.
Painter::Painter(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height) {}

void Painter::Blend(int x, int y, Rgba c, float coverage) {
  const float a = c.a * coverage;
  if (a <= 0.0f) return;
  Rgba& d = px_[static_cast<std::size_t>(y) * w_ + x];
  // Source-over blending with colours not premultiplied by alpha, hence the division by outA
  // below. Half-covered white over opaque black gives grey 0.5 with alpha 1; over a fully
  // transparent pixel the new colour is kept unchanged.
  const float outA = a + d.a * (1.0f - a);
  if (outA <= 0.0f) return;
  d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
  d.a = outA;
}

template <typename Coverage>
void Painter::Fill(int x0, int y0, int x1, int y1, Rgba color, Coverage&& coverage) {
  // Both corners are inclusive. Clipping here is what keeps Blend's index inside the buffer, and a
  // box wholly off the canvas leaves the loops with nothing to do.
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w_ - 1, x1), y1 = std::min(h_ - 1, y1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) Blend(x, y, color, coverage(x + 0.5f, y + 0.5f));
  }
}

void Painter::Clear(Rgba c) {
  for (auto& p : px_) p = c;
}

void Painter::Polyline(const std::vector<std::pair<float, float>>& points, float t, Rgba color) {
  if (points.empty()) return;
  float x0 = points[0].first, y0 = points[0].second, x1 = x0, y1 = y0;
  for (const auto& [x, y] : points) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  // One coverage for the whole line, so that overlapping segments do not
  // darken its joins.
  Fill(int(x0 - t) - 1, int(y0 - t) - 1, int(x1 + t) + 1, int(y1 + t) + 1, color, [&](float x, float y) {
    // Starting from the first point lets a list of one point paint a round dot of diameter t.
    float d = std::hypot(x - points[0].first, y - points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) {
      d = std::min(d, SegDist(x, y, points[i - 1].first, points[i - 1].second, points[i].first, points[i].second));
    }
    return Smooth(d - t * 0.5f);
  });
}

void Painter::VerticalGradient(Rgba top, Rgba bottom) {
  for (int y = 0; y < h_; ++y) {
    // Dividing by h_ - 1 gives the last row exactly the bottom colour; a picture one row high
    // takes the top colour instead of dividing by zero.
    const float t = h_ > 1 ? static_cast<float>(y) / (h_ - 1) : 0.0f;
    const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                 top.a + (bottom.a - top.a) * t};
    for (int x = 0; x < w_; ++x) px_[static_cast<std::size_t>(y) * w_ + x] = c;
  }
}

void Painter::RadialGlow(float cx, float cy, float radius, Rgba color) {
  Fill(int(cx - radius), int(cy - radius), int(cx + radius) + 1, int(cy + radius) + 1, color, [&](float x, float y) {
    const float d = std::hypot(x - cx, y - cy) / radius;
    // Squared falloff: halfway out the coverage is 0.25, and it reaches 0 at the radius, so no
    // soft edge is needed.
    return d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
  });
}

void Painter::Circle(float cx, float cy, float r, Rgba color) {
  Fill(int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 1, int(cy + r) + 1, color,
       [&](float x, float y) { return Smooth(std::hypot(x - cx, y - cy) - r); });
}

void Painter::Ring(float cx, float cy, float r, float t, Rgba color) {
  // The band is centred on r: with r 10 and t 4 it runs from 8 to 12.
  Fill(int(cx - r - t) - 1, int(cy - r - t) - 1, int(cx + r + t) + 1, int(cy + r + t) + 1, color,
       [&](float x, float y) { return Smooth(std::fabs(std::hypot(x - cx, y - cy) - r) - t * 0.5f); });
}

void Painter::Ellipse(float cx, float cy, float rx, float ry, Rgba color) {
  Fill(int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 1, int(cy + ry) + 1, color, [&](float x, float y) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    const float k = std::sqrt(nx * nx + ny * ny);
    // An approximate distance, exact along the shorter axis only. With rx 20 and ry 10, one pixel
    // beyond the end of the long axis counts as 0.5, so the edge is softer there.
    return Smooth((k - 1.0f) * std::min(rx, ry));
  });
}

void Painter::Rect(float x0, float y0, float x1, float y1, Rgba color, float corner) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  Fill(int(x0) - 1, int(y0) - 1, int(x1) + 1, int(y1) + 1, color, [&](float x, float y) {
    // Distance to a box shrunk by the corner radius, which is then taken off again. For a 20 by 10
    // rectangle with corner 2, the middle of the right side gives 2 - 2 = 0, on the edge, while
    // the sharp corner gives 2.83 - 2 = 0.83, outside.
    const float qx = std::fabs(x - cx) - (hx - corner), qy = std::fabs(y - cy) - (hy - corner);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return Smooth(outside + inside - corner);
  });
}

void Painter::Triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba color) {
  // The sign of the area makes the inside test below work for either winding.
  const float sign = Cross(bx - ax, by - ay, cx - ax, cy - ay) < 0 ? -1.0f : 1.0f;
  const int x0 = int(std::min({ax, bx, cx})) - 1, x1 = int(std::max({ax, bx, cx})) + 1;
  const int y0 = int(std::min({ay, by, cy})) - 1, y1 = int(std::max({ay, by, cy})) + 1;
  Fill(x0, y0, x1, y1, color, [&](float x, float y) {
    const bool in = sign * Cross(bx - ax, by - ay, x - ax, y - ay) >= 0 && sign * Cross(cx - bx, cy - by, x - bx, y - by) >= 0 &&
                    sign * Cross(ax - cx, ay - cy, x - cx, y - cy) >= 0;
    const float d = std::min({SegDist(x, y, ax, ay, bx, by), SegDist(x, y, bx, by, cx, cy), SegDist(x, y, cx, cy, ax, ay)});
    return Smooth(in ? -d : d);
  });
}

void Painter::Polygon(const std::vector<std::pair<float, float>>& pts, Rgba color) {
  if (pts.size() < 3) return;
  float x0 = pts[0].first, y0 = pts[0].second, x1 = x0, y1 = y0;
  for (const auto& [x, y] : pts) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Fill(int(x0) - 1, int(y0) - 1, int(x1) + 1, int(y1) + 1, color, [&](float x, float y) {
    bool in = false;
    float d = 1e9f;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto& [ax, ay] = pts[i];
      const auto& [bx, by] = pts[j];
      // Each edge crossed to the right of the pixel flips `in`. A horizontal edge fails the first
      // test, so by - ay is never 0 in the division. j starts at the last point, which closes the
      // outline.
      if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) in = !in;
      d = std::min(d, SegDist(x, y, ax, ay, bx, by));
    }
    return Smooth(in ? -d : d);
  });
}

void Painter::Star(float cx, float cy, float outer, float inner, Rgba color, int points, float turn) {
  for (int i = 0; i < points; ++i) {
    // Subtracting a quarter turn points the first arm up, as y runs down. Each arm is two
    // triangles sharing the line from the centre to its tip, with the inner corners half a step to
    // either side.
    const float a0 = turn + (2 * kPi * i) / points - kPi / 2;
    const float a1 = a0 + kPi / points, am = a0 - kPi / points;
    Triangle(cx, cy, cx + outer * std::cos(a0), cy + outer * std::sin(a0), cx + inner * std::cos(a1), cy + inner * std::sin(a1), color);
    Triangle(cx, cy, cx + inner * std::cos(am), cy + inner * std::sin(am), cx + outer * std::cos(a0), cy + outer * std::sin(a0), color);
  }
}

void Painter::Wave(float baseY, float amp, float freq, float phase, Rgba color) {
  Fill(0, int(baseY - amp) - 1, w_ - 1, h_ - 1, color, [&](float x, float y) {
    const float top = baseY + amp * std::sin(x * freq + phase);
    return Smooth(top - y);
  });
}

void Painter::Crescent(float cx, float cy, float r, float dx, float dy, Rgba color) {
  Fill(int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 1, int(cy + r) + 1, color, [&](float x, float y) {
    const float inDisc = Smooth(std::hypot(x - cx, y - cy) - r);
    // The cut disc has 0.85 of the radius, so it breaks through the rim, opening the crescent,
    // once its offset exceeds 0.15 r; a smaller offset leaves a closed ring of uneven width.
    const float inCut = Smooth(std::hypot(x - cx - dx, y - cy - dy) - r * 0.85f);
    return inDisc * (1.0f - inCut);
  });
}

void Painter::Heart(float cx, float cy, float s, Rgba color) {
  Circle(cx - s * 0.5f, cy - s * 0.2f, s * 0.55f, color);
  Circle(cx + s * 0.5f, cy - s * 0.2f, s * 0.55f, color);
  Triangle(cx - s * 1.02f, cy, cx + s * 1.02f, cy, cx, cy + s * 1.15f, color);
}

void Painter::Line(float x0, float y0, float x1, float y1, float t, Rgba color) {
  // Distance to the segment gives round ends, which reach t / 2 beyond both end points.
  Fill(int(std::min(x0, x1) - t) - 1, int(std::min(y0, y1) - t) - 1, int(std::max(x0, x1) + t) + 1,
       int(std::max(y0, y1) + t) + 1, color, [&](float x, float y) { return Smooth(SegDist(x, y, x0, y0, x1, y1) - t * 0.5f); });
}

engine::render::Image Painter::ToImage() const {
  engine::render::Image img;
  img.width = w_, img.height = h_, img.channels = 4;
  img.pixels.resize(static_cast<std::size_t>(w_) * h_ * 4);
  for (int y = 0; y < h_; ++y) {
    const int row = h_ - 1 - y;  // images hold the bottom row first
    for (int x = 0; x < w_; ++x) {
      const Rgba& p = px_[static_cast<std::size_t>(y) * w_ + x];
      // Clamping comes before rounding so that a value beyond 1 cannot wrap around in the byte;
      // 0.5 becomes 128.
      auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      std::uint8_t* o = &img.pixels[(static_cast<std::size_t>(row) * w_ + x) * 4];
      o[0] = q(p.r), o[1] = q(p.g), o[2] = q(p.b), o[3] = q(p.a);
    }
  }
  return img;
}

}  // namespace tools::content
