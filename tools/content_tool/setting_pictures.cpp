/*
 * Turns a motif name into a finished picture. SettingPicture makes one Painter and offers the name
 * to the motif families in turn until one reports that it has painted, then converts the canvas to
 * an image. The park family looks the name up through PaintFrom, and its motifs are built from the
 * shared helpers and plain shapes, back to front. Each park motif starts with Clear or a full
 * gradient, because a new Painter is opaque black. Positions are mostly fractions of the picture's
 * width and height, while a few fine strokes are in pixels.
 */
#include "tools/content_tool/setting_pictures.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/content_tool/painter.h"
#include "tools/content_tool/setting_painting.h"

namespace tools::content {

namespace painting {

// `s` sets the scale: the cloud reaches 0.96 s to the left of cx and 1.04 s to the right, about
// twice `s` in all.
void Puff(Painter& p, float cx, float cy, float s, Rgba light, Rgba shade) {
  const std::pair<float, float> lobes[] = {{-0.62f, 0.12f}, {-0.28f, -0.18f}, {0.12f, -0.3f}, {0.48f, -0.1f}, {0.74f, 0.14f}};
  const float radii[] = {0.34f, 0.44f, 0.52f, 0.42f, 0.3f};
  // The whole shaded cloud goes down first, 0.06 s lower. The light one on top is slightly
  // smaller, so shade is left showing along the underside.
  for (int i = 0; i < 5; ++i) p.Circle(cx + lobes[i].first * s, cy + lobes[i].second * s + s * 0.06f, radii[i] * s, shade);
  p.Rect(cx - 0.74f * s, cy + 0.02f * s, cx + 0.78f * s, cy + 0.44f * s, shade, 0.2f * s);
  for (int i = 0; i < 5; ++i) p.Circle(cx + lobes[i].first * s, cy + lobes[i].second * s, radii[i] * s * 0.96f, light);
  p.Rect(cx - 0.72f * s, cy - 0.02f * s, cx + 0.76f * s, cy + 0.36f * s, light, 0.18f * s);
}

void Sun(Painter& p, float cx, float cy, float r) {
  // The glow comes first so that the rays and the disc stay crisp on top of it.
  p.RadialGlow(cx, cy, r * 3.2f, Alpha(Hex("#FFF6C2"), 0.85f));
  for (int i = 0; i < 14; ++i) {
    const float a = i * 2 * kPi / 14;
    // Rays start at 1.22 r, which leaves a ring of glow between them and the disc.
    p.Line(cx + std::cos(a) * r * 1.22f, cy + std::sin(a) * r * 1.22f, cx + std::cos(a) * r * 1.62f, cy + std::sin(a) * r * 1.62f,
           r * 0.17f, Hex("#FFC21A"));
  }
  p.Circle(cx, cy, r, Hex("#FFD93B"));
  p.Circle(cx - r * 0.22f, cy - r * 0.25f, r * 0.55f, Alpha(Hex("#FFF2A0"), 0.55f));
  // A friendly face.
  p.Circle(cx - r * 0.33f, cy - r * 0.12f, r * 0.1f, Hex("#7A4A00"));
  p.Circle(cx + r * 0.33f, cy - r * 0.12f, r * 0.1f, Hex("#7A4A00"));
  // The smile: a disc of 0.4 r with a cut of 0.34 r moved up by 0.09 r. The cut reaches 0.43 r
  // above the centre, past the disc, so the top is open, and 0.15 r of thickness is left at the
  // bottom.
  p.Crescent(cx, cy + r * 0.12f, r * 0.4f, 0, -r * 0.09f, Hex("#7A4A00"));
  p.Circle(cx - r * 0.56f, cy + r * 0.2f, r * 0.13f, Alpha(Hex("#FF8A5C"), 0.55f));
  p.Circle(cx + r * 0.56f, cy + r * 0.2f, r * 0.13f, Alpha(Hex("#FF8A5C"), 0.55f));
}

// The ellipse reaches 0.14 rx above `base` and 0.04 rx below it, so it has to be painted before
// the prop that stands on it.
void Shadow(Painter& p, float cx, float base, float rx, Rgba color) { p.Ellipse(cx, base - rx * 0.05f, rx, rx * 0.09f, color); }

void Stars(Painter& p, unsigned seed, int count, float x0, float y0, float x1, float y1) {
  Scatter s(seed);
  for (int i = 0; i < count; ++i) {
    // Draws are taken in a fixed order: x, y, then size. The small stars below take a fourth
    // number for their brightness, so changing which stars are large moves the ones that follow.
    const float x = s.Between(x0, x1), y = s.Between(y0, y1), k = s.Next();
    // One star in nine is large, starting with the first: a count of 20 makes 0, 9 and 18 large,
    // coloured white, yellow and white.
    if (i % 9 == 0) {
      p.RadialGlow(x, y, 10.0f + k * 8.0f, A("#FFF6C8", 0.5f));
      p.Star(x, y, 6.0f + k * 6.0f, 2.5f + k * 2.0f, Hex(i % 2 ? "#FFF3A8" : "#FFFFFF"), 4);
    } else {
      p.Circle(x, y, 0.9f + k * 1.6f, A("#FFFFFF", 0.45f + 0.55f * s.Next()));
    }
  }
}

std::vector<std::pair<float, float>> ArcPoints(float cx, float cy, float rx, float ry, float a0, float a1, int steps) {
  std::vector<std::pair<float, float>> pts;
  // Both ends are included, so 24 steps give 25 points. As y runs down, an arc from 0 to kPi
  // passes through the lowest point, cy + ry.
  for (int i = 0; i <= steps; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
    pts.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return pts;
}

void Blossom(Painter& p, float cx, float cy, float r, Rgba petal, Rgba heart, int petals) {
  for (int k = 0; k < petals; ++k) {
    const float a = k * 2 * kPi / petals;
    // A petal centred at 0.55 r with radius 0.45 r ends exactly at r, so `r` is the radius of the
    // whole flower. The petals stop 0.1 r short of the centre, a gap that the heart covers.
    p.Circle(cx + std::cos(a) * r * 0.55f, cy + std::sin(a) * r * 0.55f, r * 0.45f, petal);
  }
  p.Circle(cx, cy, r * 0.38f, heart);
}

bool PaintFrom(std::initializer_list<NamedMotif> table, const std::string& motif, Painter& p) {
  for (const auto& m : table) {
    // Names must match exactly, and the first match wins. Without a match the painter is left
    // untouched, so the caller can offer it to another family.
    if (motif == m.name) {
      m.paint(p);
      return true;
    }
  }
  return false;
}

namespace {

void RoundTree(Painter& p, float cx, float base, float s, Rgba leaf) {
  // A little far-away tree: a trunk and a round top.
  p.Rect(cx - s * 0.08f, base - s * 0.6f, cx + s * 0.08f, base, Hex("#8B5E3C"), s * 0.04f);
  // The crown reaches down to 0.4 s above the ground and the trunk up to 0.6 s, so the crown hides
  // the trunk's top.
  p.Circle(cx, base - s * 0.78f, s * 0.38f, leaf);
  p.Circle(cx - s * 0.1f, base - s * 0.88f, s * 0.16f, Alpha(Hex("#FFFFFF"), 0.18f));
}

void House(Painter& p, float cx, float base, float s) {
  p.Rect(cx - s * 0.5f, base - s * 0.62f, cx + s * 0.5f, base, Hex("#FFF1D6"), s * 0.03f);
  // The eaves sit 0.02 s below the top of the walls, so no sky shows between roof and wall.
  p.Triangle(cx - s * 0.62f, base - s * 0.6f, cx + s * 0.62f, base - s * 0.6f, cx, base - s * 1.08f, Hex("#FF6B5E"));
  p.Rect(cx - s * 0.11f, base - s * 0.34f, cx + s * 0.11f, base, Hex("#B0764A"), s * 0.04f);
  p.Rect(cx - s * 0.38f, base - s * 0.46f, cx - s * 0.2f, base - s * 0.3f, Hex("#7FD0FF"), s * 0.02f);
  p.Rect(cx + s * 0.2f, base - s * 0.46f, cx + s * 0.38f, base - s * 0.3f, Hex("#7FD0FF"), s * 0.02f);
}

// --- Park ----------------------------------------------------------------------

void ParkSky(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#46B9F4"), Hex("#D6F3FF"));
  // The stage camera sees the band from about 0.36 to 0.97 of the height at
  // its first spot; what is above shows when a child pans up.
  Sun(p, W * 0.67f, H * 0.47f, H * 0.055f);
  // Clouds with alpha below 1 let the sky through. Their overlapping discs blend one after
  // another, which makes the middle denser than the rim.
  Puff(p, W * 0.3f, H * 0.44f, H * 0.04f, Alpha(Hex("#FFFFFF"), 0.7f), Alpha(Hex("#DCEBFA"), 0.7f));
  Puff(p, W * 0.48f, H * 0.3f, H * 0.05f, Alpha(Hex("#FFFFFF"), 0.6f), Alpha(Hex("#DCEBFA"), 0.6f));
  Puff(p, W * 0.2f, H * 0.14f, H * 0.06f, Alpha(Hex("#FFFFFF"), 0.6f), Alpha(Hex("#DCEBFA"), 0.6f));
  Puff(p, W * 0.78f, H * 0.2f, H * 0.05f, Alpha(Hex("#FFFFFF"), 0.6f), Alpha(Hex("#DCEBFA"), 0.6f));
  // Hills, farthest first; they run on down past the lawn's far edge.
  p.Wave(H * 0.6f, H * 0.05f, 2 * kPi * 1.5f / W, 0.8f, Hex("#B6E6A8"));
  House(p, W * 0.3f, H * 0.61f, H * 0.06f);
  // The sine shifts the trees up or down by at most 0.02 H so they don't stand in a straight row.
  // They are painted before the next hill, which hides whatever it overlaps.
  for (float x : {0.12f, 0.16f, 0.62f, 0.66f, 0.7f}) RoundTree(p, W * x, H * (0.6f + 0.02f * std::sin(x * 20.0f)), H * 0.05f, Hex("#7CCB6E"));
  // A frequency of 2 * kPi * n / W fits n waves across the picture at any width, here 2.2.
  p.Wave(H * 0.67f, H * 0.045f, 2 * kPi * 2.2f / W, 2.1f, Hex("#8FD67E"));
  for (float x : {0.05f, 0.42f, 0.47f, 0.88f, 0.93f}) RoundTree(p, W * x, H * (0.67f + 0.025f * std::sin(x * 13.0f)), H * 0.07f, Hex("#4FB45A"));
  p.Wave(H * 0.735f, H * 0.03f, 2 * kPi * 1.3f / W, 0.3f, Hex("#74CC63"));
  // A little fence along the nearest hill.
  for (int i = 0; i < 40; ++i) {
    const float x = W * (0.02f + 0.024f * i);
    // Repeats the wave of the nearest hill, with the same base, height, frequency and phase, then
    // sinks the post 0.012 H into the grass. Changing that hill means changing this line too, or
    // the fence leaves the ground.
    const float y = H * 0.735f + H * 0.03f * std::sin(x * 2 * kPi * 1.3f / W + 0.3f) + H * 0.012f;
    p.Rect(x - 2.5f, y - H * 0.028f, x + 2.5f, y, Hex("#FFFFFF"), 2.0f);
    // The rail runs back to the previous post, so the first post has none.
    if (i > 0) p.Line(x - W * 0.024f, y - H * 0.018f, x, y - H * 0.018f, 3.0f, Hex("#FFFFFF"));
  }
  p.Rect(0, H * 0.79f, W, H, Hex("#74CC63"));
}

void ParkClouds(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  // Transparent, so that only the clouds cover what lies behind this picture.
  p.Clear(kClear);
  // Positions follow the width but sizes follow the height. This cloud reaches 0.288 H to the left
  // of 0.13 W, so it is cut off at the edge unless the picture is at least about 2.2 times as wide
  // as it is high.
  Puff(p, W * 0.13f, H * 0.52f, H * 0.3f, Hex("#FFFFFF"), Hex("#DDEAF7"));
  Puff(p, W * 0.5f, H * 0.36f, H * 0.22f, Hex("#FFFFFF"), Hex("#DDEAF7"));
  Puff(p, W * 0.84f, H * 0.58f, H * 0.27f, Hex("#FFFFFF"), Hex("#DDEAF7"));
}

void ParkLawn(Painter& p) {
  // Seen from above; the top of the picture is the far side.
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#78D452"));
  // Stepping by 2 leaves every other sixteenth in the base green: the pass with i = 2 paints from
  // 2/16 to 3/16 of the height.
  for (int i = 0; i < 16; i += 2) p.Rect(0, H * i / 16.0f, W, H * (i + 1) / 16.0f, Hex("#84DC5E"));
  // The same scatter feeds the grass and then the flowers. The blades use up 1800 numbers, so
  // changing how many there are also moves every flower.
  Scatter s(21);
  for (int i = 0; i < 600; ++i) {
    const float x = s.Next() * W, y = s.Next() * H, k = s.Next();
    // A blade leans at most 3 pixels to either side and stands 7 to 12 pixels tall, whatever the
    // picture's size.
    p.Line(x, y, x + (k - 0.5f) * 6.0f, y - 7.0f - k * 5.0f, 2.4f, Alpha(Hex("#5DBE3E"), 0.8f));
  }
  // A sandy path winding from the front to the far right.
  std::vector<std::pair<float, float>> path;
  for (int i = 0; i <= 24; ++i) {
    const float t = i / 24.0f;
    // The path runs from 1.02 H to -0.02 H, past both edges, so it doesn't end inside the lawn.
    path.emplace_back(W * (0.38f + 0.32f * t + 0.08f * std::sin(t * 5.0f)), H * (1.02f - t * 1.04f));
  }
  // The wider, darker line leaves a border of 0.0075 W on each side of the lighter one.
  p.Polyline(path, W * 0.1f, Hex("#E3BF7E"));
  p.Polyline(path, W * 0.085f, Hex("#F6DCA2"));
  for (int i = 0; i < 90; ++i) {
    const float x = s.Next() * W, y = s.Next() * H;
    const Rgba petals[] = {Hex("#FFFFFF"), Hex("#FFE14D"), Hex("#FF8FC7"), Hex("#B48CFF")};
    // Colours go round in turn rather than by chance, so they stay evenly mixed.
    const Rgba c = petals[i % 4];
    for (int k = 0; k < 5; ++k) {
      const float a = k * 2 * kPi / 5;
      p.Circle(x + std::cos(a) * 4.0f, y + std::sin(a) * 4.0f, 3.2f, c);
    }
    p.Circle(x, y, 2.6f, Hex("#FFB400"));
  }
}

// The park's shadows fall on grass.
void GrassShadow(Painter& p, float cx, float base, float rx) { painting::Shadow(p, cx, base, rx, A("#2E6B1F", 0.28f)); }

void Tree(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  GrassShadow(p, W * 0.5f, H * 0.985f, W * 0.3f);
  p.Triangle(W * 0.42f, H * 0.98f, W * 0.58f, H * 0.98f, W * 0.5f, H * 0.9f, Hex("#7A4F30"));
  p.Rect(W * 0.44f, H * 0.5f, W * 0.56f, H * 0.985f, Hex("#9C6B43"), W * 0.04f);
  p.Line(W * 0.5f, H * 0.62f, W * 0.33f, H * 0.47f, W * 0.05f, Hex("#9C6B43"));
  p.Line(W * 0.52f, H * 0.58f, W * 0.68f, H * 0.45f, W * 0.045f, Hex("#9C6B43"));
  p.Rect(W * 0.47f, H * 0.55f, W * 0.5f, H * 0.95f, Alpha(Hex("#B8865A"), 0.6f), W * 0.015f);
  // Centres scale with both sides but radii with the width alone, so the blobs stay round at any
  // proportions. The two arrays are paired by index; a blob added to one needs its radius in the
  // other and a higher count in the three loops.
  const std::pair<float, float> blobs[] = {{0.5f, 0.3f}, {0.28f, 0.4f}, {0.72f, 0.4f}, {0.36f, 0.2f}, {0.64f, 0.2f},
                                           {0.5f, 0.12f}, {0.22f, 0.28f}, {0.78f, 0.28f}, {0.5f, 0.46f}};
  const float radii[] = {0.28f, 0.2f, 0.2f, 0.2f, 0.2f, 0.18f, 0.15f, 0.15f, 0.18f};
  for (int i = 0; i < 9; ++i) p.Circle(W * blobs[i].first, H * blobs[i].second + W * 0.03f, W * radii[i], Hex("#2FA041"));
  // Each layer is finished for all blobs before the next starts. Painting blob by blob would lay
  // dark discs over light neighbours; this way the dark green shows only around the crown's
  // outline, mainly below.
  for (int i = 0; i < 9; ++i) p.Circle(W * blobs[i].first, H * blobs[i].second, W * radii[i] * 0.94f, Hex("#45BD4E"));
  for (int i = 0; i < 9; ++i) {
    p.Circle(W * (blobs[i].first - 0.04f), H * (blobs[i].second - 0.03f), W * radii[i] * 0.45f, Alpha(Hex("#7EE07A"), 0.6f));
  }
  const std::pair<float, float> apples[] = {{0.34f, 0.33f}, {0.62f, 0.26f}, {0.5f, 0.42f}, {0.72f, 0.38f}, {0.42f, 0.17f}};
  for (const auto& [x, y] : apples) {
    p.Circle(W * x, H * y, W * 0.035f, Hex("#FF4F5A"));
    // The shine sits up and to the left, on the same side as the highlights on the leaves.
    p.Circle(W * (x - 0.012f), H * (y - 0.01f), W * 0.011f, Alpha(Hex("#FFFFFF"), 0.8f));
  }
}

void Bush(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  GrassShadow(p, W * 0.5f, H * 0.97f, W * 0.44f);
  const std::pair<float, float> blobs[] = {{0.2f, 0.66f}, {0.4f, 0.5f}, {0.62f, 0.48f}, {0.8f, 0.64f}, {0.5f, 0.7f}};
  const float radii[] = {0.17f, 0.22f, 0.22f, 0.17f, 0.22f};
  for (int i = 0; i < 5; ++i) p.Circle(W * blobs[i].first, H * blobs[i].second + H * 0.04f, W * radii[i], Hex("#2E9E40"));
  for (int i = 0; i < 5; ++i) p.Circle(W * blobs[i].first, H * blobs[i].second, W * radii[i] * 0.95f, Hex("#49C25A"));
  // Fills the gaps between the lower discs and gives the bush a flat foot, close to its shadow.
  p.Rect(W * 0.06f, H * 0.7f, W * 0.94f, H * 0.95f, Hex("#3DB04F"), H * 0.12f);
  Scatter s(5);
  for (int i = 0; i < 9; ++i) {
    const float x = W * (0.15f + 0.7f * s.Next()), y = H * (0.35f + 0.45f * s.Next());
    for (int k = 0; k < 5; ++k) {
      const float a = k * 2 * kPi / 5;
      // Both offsets use the width, which keeps the flowers round in a picture that isn't square.
      p.Circle(x + std::cos(a) * W * 0.022f, y + std::sin(a) * W * 0.022f, W * 0.018f, Hex("#FF8FC7"));
    }
    p.Circle(x, y, W * 0.014f, Hex("#FFE14D"));
  }
}

void Bench(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  GrassShadow(p, W * 0.5f, H * 0.97f, W * 0.42f);
  const Rgba wood = Hex("#D38F4C"), dark = Hex("#9D6331"), metal = Hex("#5B6B8C");
  for (float x : {0.14f, 0.82f}) {
    p.Rect(W * x, H * 0.48f, W * (x + 0.05f), H * 0.97f, metal, W * 0.012f);
    // The back posts end at 0.5 H and the legs start at 0.48 H, so they overlap, and the seat
    // painted next hides the join.
    p.Rect(W * x, H * 0.12f, W * (x + 0.05f), H * 0.5f, metal, W * 0.012f);
  }
  p.Rect(W * 0.06f, H * 0.44f, W * 0.94f, H * 0.58f, dark, H * 0.04f);
  p.Rect(W * 0.06f, H * 0.42f, W * 0.94f, H * 0.54f, wood, H * 0.04f);
  for (float y : {0.1f, 0.26f}) {
    // The dark board reaches 0.03 H below the light one and reads as its thickness. The first slat
    // ends at 0.24 H and the second starts at 0.26 H, which leaves a gap between them.
    p.Rect(W * 0.08f, H * (y + 0.02f), W * 0.92f, H * (y + 0.14f), dark, H * 0.04f);
    p.Rect(W * 0.08f, H * y, W * 0.92f, H * (y + 0.11f), wood, H * 0.04f);
  }
}

void Slide(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  GrassShadow(p, W * 0.5f, H * 0.98f, W * 0.44f);
  const Rgba frame = Hex("#3E8EF0");
  // Ladder on the left.
  p.Line(W * 0.14f, H * 0.98f, W * 0.22f, H * 0.3f, W * 0.035f, frame);
  p.Line(W * 0.32f, H * 0.98f, W * 0.38f, H * 0.3f, W * 0.035f, frame);
  for (int i = 0; i < 6; ++i) {
    const float t = 0.38f + i * 0.1f;
    // The rung ends follow the slant of the two rails: at t = 0.88 the left end is at 0.156 W,
    // where the rail is at 0.152 W. Moving a rail means adjusting the factors 0.11 and 0.09.
    p.Line(W * (0.22f - (t - 0.3f) * 0.11f), H * t, W * (0.38f - (t - 0.3f) * 0.09f), H * t, W * 0.022f, Hex("#FFD23F"));
  }
  // Platform with a little roof.
  p.Rect(W * 0.18f, H * 0.26f, W * 0.46f, H * 0.32f, Hex("#FFD23F"), W * 0.01f);
  p.Line(W * 0.2f, H * 0.26f, W * 0.2f, H * 0.1f, W * 0.025f, frame);
  p.Line(W * 0.44f, H * 0.26f, W * 0.44f, H * 0.1f, W * 0.025f, frame);
  p.Triangle(W * 0.14f, H * 0.11f, W * 0.5f, H * 0.11f, W * 0.32f, H * 0.0f, Hex("#FF6B5E"));
  // The chute, curving down to the right.
  std::vector<std::pair<float, float>> chute;
  for (int i = 0; i <= 20; ++i) {
    const float t = i / 20.0f;
    // t * t * (3 - 2t) is level at both ends and steepest in the middle, so the chute leaves the
    // platform and meets the ground gently: its height goes from 0.3 H through 0.6 H to 0.9 H.
    chute.emplace_back(W * (0.44f + 0.48f * t), H * (0.3f + 0.6f * (t * t * (3.0f - 2.0f * t))));
  }
  p.Polyline(chute, W * 0.12f, Hex("#E8454F"));
  p.Polyline(chute, W * 0.08f, Hex("#FF6B74"));
  std::vector<std::pair<float, float>> shine;
  // Raised by 0.02 W, the shine stays within the light part of the chute, which extends 0.04 W to
  // each side of its middle.
  for (const auto& [x, y] : chute) shine.emplace_back(x, y - W * 0.02f);
  p.Polyline(shine, W * 0.015f, Alpha(Hex("#FFFFFF"), 0.6f));
  p.Line(W * 0.9f, H * 0.9f, W * 0.9f, H * 0.98f, W * 0.03f, frame);
}

void FlowersFront(Painter& p) {
  // Big flowers and grass that the characters pass behind.
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Scatter s(3);
  for (int i = 0; i < 34; ++i) {
    // These blades are 0.3 to 0.65 H tall and go behind the flowers; the last loop adds shorter
    // ones in front.
    const float x = W * (0.02f + 0.96f * s.Next()), h = H * (0.3f + 0.35f * s.Next());
    const float lean = (s.Next() - 0.5f) * W * 0.05f;
    const Rgba green = i % 2 ? Hex("#3DB34A") : Hex("#56C95B");
    p.Triangle(x - W * 0.018f, H, x + W * 0.018f, H, x + lean, H - h, green);
  }
  struct Flower {
    float x, y, r;
    const char* petal;
  } flowers[] = {{0.16f, 0.42f, 0.075f, "#FF5A7A"}, {0.36f, 0.3f, 0.085f, "#FFE14D"}, {0.58f, 0.46f, 0.07f, "#B48CFF"},
                 {0.78f, 0.28f, 0.09f, "#FF8FC7"}, {0.92f, 0.52f, 0.06f, "#FFFFFF"}};
  for (const auto& f : flowers) {
    // The table's radius is doubled here: 0.085 becomes 0.17 H.
    const float cx = W * f.x, cy = H * f.y, r = H * f.r * 2.0f;
    // The stem starts at the flower's centre and is painted first, so the petals and the heart
    // hide its top.
    p.Line(cx, cy, cx + r * 0.1f, H, r * 0.16f, Hex("#2E9E40"));
    p.Ellipse(cx + r * 0.45f, cy + (H - cy) * 0.55f, r * 0.42f, r * 0.16f, Hex("#45BD4E"));
    for (int k = 0; k < 7; ++k) {
      const float a = k * 2 * kPi / 7;
      p.Ellipse(cx + std::cos(a) * r * 0.55f, cy + std::sin(a) * r * 0.55f, r * 0.42f, r * 0.42f, Hex(f.petal));
    }
    p.Circle(cx, cy, r * 0.38f, Hex("#FFB400"));
    p.Circle(cx - r * 0.12f, cy - r * 0.12f, r * 0.12f, Alpha(Hex("#FFFFFF"), 0.6f));
  }
  // Painted last, at 0.12 to 0.32 H tall, these blades cover the feet of the stems.
  for (int i = 0; i < 26; ++i) {
    const float x = W * s.Next(), h = H * (0.12f + 0.2f * s.Next());
    p.Triangle(x - W * 0.014f, H, x + W * 0.014f, H, x + (s.Next() - 0.5f) * W * 0.03f, H - h, Hex("#2FA041"));
  }
}

// --- Template -------------------------------------------------------------------

void Paper(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#FFFDF6"), Hex("#FFF5E1"));
  Scatter s(9);
  for (int i = 0; i < 400; ++i) p.Circle(s.Next() * W, s.Next() * H, 1.2f + s.Next() * 1.5f, Alpha(Hex("#E9DCC0"), 0.35f));
  // The half-clear sheet mutes the specks beneath it, leaving them stronger in the narrow margin
  // around it.
  p.Rect(W * 0.02f, H * 0.03f, W * 0.98f, H * 0.97f, Alpha(Hex("#FFFFFF"), 0.45f), H * 0.04f);
}

}  // namespace

bool PaintParkMotif(const std::string& motif, Painter& p) {
  // A new park motif needs its function and an entry in this table; the name there is the one
  // callers pass to SettingPicture.
  return PaintFrom(
      {
          {"park-sky", ParkSky},
          {"park-clouds", ParkClouds},
          {"park-lawn", ParkLawn},
          {"tree", Tree},
          {"bush", Bush},
          {"bench", Bench},
          {"slide", Slide},
          {"flowers-front", FlowersFront},
          {"paper", Paper},
      },
      motif, p);
}

}  // namespace painting

engine::render::Image SettingPicture(const std::string& motif, int width, int height) {
  Painter p(width, height);
  using namespace painting;
  // The chain stops at the first family that returns true, so if two families held the same name,
  // the earlier one would paint it. They share one painter, so a family must leave it alone when
  // it returns false.
  if (!PaintParkMotif(motif, p) && !PaintSpaceMotif(motif, p) && !PaintSeaMotif(motif, p) && !PaintCastleMotif(motif, p) &&
      !PaintHomeMotif(motif, p) && !PaintStudioMotif(motif, p)) {
    // An unknown name stops with an error that quotes it, instead of yielding a plain black
    // picture.
    throw std::runtime_error("unknown setting picture '" + motif + "'");
  }
  return p.ToImage();
}

}  // namespace tools::content
