#pragma once
// What the setting pictures share: colours, a deterministic scatter and the
// small motifs that come back from one setting to another (clouds, the sun,
// shadows, stars, arcs). Each family of settings paints its own motifs; the
// functions return false for a motif that is not theirs.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tools/content_tool/painter.h"

namespace tools::content::painting {

constexpr float kPi = 3.14159265f;
constexpr Rgba kClear{0, 0, 0, 0};

inline Rgba Alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline Rgba A(const char* hex, float a) { return Alpha(Hex(hex), a); }

// Deterministic scatter: the same seed, the same numbers.
class Scatter {
 public:
  explicit Scatter(unsigned seed) : s_(seed) {}
  float Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 16777216.0f;
  }
  float Between(float a, float b) { return a + (b - a) * Next(); }

 private:
  unsigned s_;
};

// A cloud: a flat-bottomed cluster of discs, shaded underneath.
void Puff(Painter& p, float cx, float cy, float s, Rgba light, Rgba shade);
// A smiling sun with rays and a glow.
void Sun(Painter& p, float cx, float cy, float r);
// A soft shadow on the ground under a prop standing at `base`.
void Shadow(Painter& p, float cx, float base, float rx, Rgba color = A("#3A2A40", 0.22f));
// Twinkling stars scattered in the rectangle.
void Stars(Painter& p, unsigned seed, int count, float x0, float y0, float x1, float y1);
// The points of an elliptic arc, angles in radians (0 is +x, y runs down).
std::vector<std::pair<float, float>> ArcPoints(float cx, float cy, float rx, float ry, float a0, float a1, int steps = 24);
// A flower of round petals around a centre.
void Blossom(Painter& p, float cx, float cy, float r, Rgba petal, Rgba heart, int petals = 5);

// A family's motifs by name: paints `motif` when the table holds it.
struct NamedMotif {
  const char* name;
  void (*paint)(Painter&);
};
bool PaintFrom(std::initializer_list<NamedMotif> table, const std::string& motif, Painter& p);

// The motifs of each family.
bool PaintParkMotif(const std::string& motif, Painter& p);
bool PaintSpaceMotif(const std::string& motif, Painter& p);
bool PaintSeaMotif(const std::string& motif, Painter& p);
bool PaintCastleMotif(const std::string& motif, Painter& p);
bool PaintHomeMotif(const std::string& motif, Painter& p);
bool PaintStudioMotif(const std::string& motif, Painter& p);

}  // namespace tools::content::painting
