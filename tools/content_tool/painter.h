#pragma once
// A small software painter for the content tool: soft-edged shapes blended
// over gradients, for posters and icons. Deterministic: same calls, same
// pixels.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/png.h"

namespace tools::content {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(const char* hex);  // "#RRGGBB" or "#RRGGBBAA"

class Painter {
 public:
  Painter(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  // Coordinates in pixels, y down from the top-left corner.
  // Every pixel becomes `c` (transparent for a cut-out picture).
  void Clear(Rgba c);
  void VerticalGradient(Rgba top, Rgba bottom);
  void RadialGlow(float cx, float cy, float radius, Rgba color);
  void Circle(float cx, float cy, float r, Rgba color);
  void Ring(float cx, float cy, float r, float thickness, Rgba color);
  void Ellipse(float cx, float cy, float rx, float ry, Rgba color);
  void Rect(float x0, float y0, float x1, float y1, Rgba color, float corner = 0.0f);
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba color);
  // A filled polygon (any winding, even-odd for a crossing outline).
  void Polygon(const std::vector<std::pair<float, float>>& points, Rgba color);
  void Star(float cx, float cy, float outer, float inner, Rgba color, int points = 5, float turn = 0.0f);
  // A band filled below a sine wave: y = baseY + amp * sin(x * freq + phase).
  void Wave(float baseY, float amp, float freq, float phase, Rgba color);
  // A crescent: a disc with a second disc cut out.
  void Crescent(float cx, float cy, float r, float cutDx, float cutDy, Rgba color);
  void Heart(float cx, float cy, float size, Rgba color);
  void Line(float x0, float y0, float x1, float y1, float thickness, Rgba color);
  // A thick line through the points, with round joins.
  void Polyline(const std::vector<std::pair<float, float>>& points, float thickness, Rgba color);

  engine::render::Image ToImage() const;

 private:
  template <typename Coverage>
  void Fill(int x0, int y0, int x1, int y1, Rgba color, Coverage&& coverage);
  void Blend(int x, int y, Rgba c, float coverage);
  int w_, h_;
  std::vector<Rgba> px_;
};

}  // namespace tools::content
