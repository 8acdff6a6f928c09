// The content tool: builds the app's built-in resources and asset bundles
// from the YAML sources under content/.
//
//   skit_content --content <content dir> --out <share/skitmaster dir> [--no-music] [--font FONT.ttf]
//
// Copies content/resources/** into Resources as they are, and writes
// Resources/AssetCatalog.prefab, Resources/Music/Music.prefab with its
// clips and mood icons, Resources/Music/Applause.mp3, the setting badges
// Resources/BackgroundBadges/ (their table and pictures, from badges.yaml),
// StreamingAssets/Music/<clip>.mp3, one genre bundle per genre under StreamingAssets/AssetBundles/genres/ (and,
// given the font of their titles, an interstitial video per scene type under StreamingAssets/GENRES/), and the settings of
// content/settings/ (a bundle and a thumbnail bundle each, and the template
// setting of drawn settings) and the characters of content/characters/ (a
// bundle each). Output is the same for the same sources.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"
#include "engine/render/png.h"
#include "tools/content_tool/characters.h"
#include "tools/content_tool/content_files.h"
#include "tools/content_tool/painter.h"
#include "tools/content_tool/settings.h"
#include "tools/intro/interstitial_video.h"
#include "tools/music_synth/music_synth.h"

namespace fs = std::filesystem;
using tools::content::Hex;
using tools::content::Painter;
using tools::content::Rgba;
using namespace tools::content;

namespace {

constexpr float kPi = 3.14159265f;

// Replaces the colour's alpha and does not multiply it.
Rgba Alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// --- Pictures ------------------------------------------------------------------

void Rocket(Painter& p, float cx, float cy, float s) {
  // Later shapes cover earlier ones, so the fins and the flame come first and the body hides their
  // inner edges. Y grows downwards: the nose tip lies at cy - 1.25s and the flame ends at cy +
  // 1.75s, so the rocket reaches further below cy than above it.
  p.Triangle(cx - s * 0.5f, cy + s * 0.6f, cx - s * 0.95f, cy + s * 1.2f, cx - s * 0.25f, cy + s * 1.0f, Hex("#FF5A5F"));
  p.Triangle(cx + s * 0.5f, cy + s * 0.6f, cx + s * 0.95f, cy + s * 1.2f, cx + s * 0.25f, cy + s * 1.0f, Hex("#FF5A5F"));
  p.Ellipse(cx, cy + s * 1.3f, s * 0.28f, s * 0.45f, Hex("#FFB400"));
  p.Ellipse(cx, cy + s * 1.2f, s * 0.15f, s * 0.28f, Hex("#FFF3B0"));
  p.Rect(cx - s * 0.42f, cy - s * 0.5f, cx + s * 0.42f, cy + s * 1.0f, Hex("#F4F7FB"), s * 0.2f);
  p.Triangle(cx - s * 0.42f, cy - s * 0.45f, cx + s * 0.42f, cy - s * 0.45f, cx, cy - s * 1.25f, Hex("#FF5A5F"));
  p.Circle(cx, cy + s * 0.05f, s * 0.22f, Hex("#3FA7F5"));
  p.Ring(cx, cy + s * 0.05f, s * 0.22f, s * 0.07f, Hex("#9AA5B1"));
}

void Castle(Painter& p, float cx, float base, float s, Rgba wall, Rgba roof) {
  p.Rect(cx - s, base - s * 1.1f, cx + s, base, wall);
  // Five battlements, 0.45s apart and 0.2s wide: the last one starts at cx + 0.8s and ends at cx +
  // s, flush with the wall. They reach down to 1.05s, just below the wall's top at 1.1s, so no
  // seam shows.
  for (int i = 0; i < 5; ++i) p.Rect(cx - s + i * s * 0.45f, base - s * 1.3f, cx - s + i * s * 0.45f + s * 0.2f, base - s * 1.05f, wall);
  for (float side : {-1.0f, 1.0f}) {
    const float tx = cx + side * s * 1.05f;
    p.Rect(tx - s * 0.32f, base - s * 1.8f, tx + s * 0.32f, base, wall);
    // The roof starts 0.02s below the top of its tower for the same reason.
    p.Triangle(tx - s * 0.42f, base - s * 1.78f, tx + s * 0.42f, base - s * 1.78f, tx, base - s * 2.5f, roof);
  }
  p.Rect(cx - s * 0.3f, base - s * 0.6f, cx + s * 0.3f, base, Hex("#8A5A44"), s * 0.28f);
  p.Line(cx, base - s * 1.3f, cx, base - s * 2.1f, s * 0.06f, Hex("#6B4F3A"));
  p.Triangle(cx, base - s * 2.1f, cx + s * 0.5f, base - s * 1.95f, cx, base - s * 1.8f, Hex("#FFD23F"));
  for (float side : {-1.0f, 1.0f}) p.Circle(cx + side * s * 1.05f, base - s * 1.25f, s * 0.12f, Hex("#FFF3B0"));
}

void Boat(Painter& p, float cx, float cy, float s) {
  // The hull is a trapezium made of two triangles that share the diagonal from its upper left to
  // its lower right corner; change both together. `cy` is the hull's upper edge, with the mast
  // above it.
  p.Triangle(cx - s, cy, cx + s, cy, cx + s * 0.7f, cy + s * 0.45f, Hex("#C0392B"));
  p.Triangle(cx - s, cy, cx + s * 0.7f, cy + s * 0.45f, cx - s * 0.7f, cy + s * 0.45f, Hex("#C0392B"));
  p.Line(cx, cy, cx, cy - s * 1.4f, s * 0.07f, Hex("#6B4F3A"));
  p.Triangle(cx + s * 0.06f, cy - s * 1.35f, cx + s * 0.06f, cy - s * 0.15f, cx + s * 0.85f, cy - s * 0.2f, Hex("#FFFFFF"));
  p.Triangle(cx - s * 0.06f, cy - s * 1.1f, cx - s * 0.06f, cy - s * 0.15f, cx - s * 0.7f, cy - s * 0.2f, Hex("#FFE08A"));
}

void Cloud(Painter& p, float cx, float cy, float s, Rgba c) {
  p.Circle(cx - s * 0.55f, cy + s * 0.1f, s * 0.42f, c);
  p.Circle(cx + s * 0.55f, cy + s * 0.1f, s * 0.45f, c);
  p.Circle(cx, cy - s * 0.15f, s * 0.6f, c);
  // Fills the space between the puffs and gives the cloud a level underside at cy + 0.52s, where
  // the left puff ends too (0.1s + 0.42s).
  p.Rect(cx - s * 0.55f, cy, cx + s * 0.55f, cy + s * 0.52f, c);
}

void Sun(Painter& p, float cx, float cy, float r) {
  // The glow lies under everything else and reaches 2.4r, so the sun needs far more room than its
  // disc.
  p.RadialGlow(cx, cy, r * 2.4f, Alpha(Hex("#FFF1A8"), 0.8f));
  // Twelve rays, 30 degrees apart, from 1.2r to 1.6r: a gap of 0.2r stays open between the disc
  // and the rays.
  for (int i = 0; i < 12; ++i) {
    const float a = i * kPi / 6;
    p.Line(cx + std::cos(a) * r * 1.2f, cy + std::sin(a) * r * 1.2f, cx + std::cos(a) * r * 1.6f, cy + std::sin(a) * r * 1.6f, r * 0.16f, Hex("#FFB400"));
  }
  p.Circle(cx, cy, r, Hex("#FFD23F"));
  p.Circle(cx - r * 0.35f, cy - r * 0.1f, r * 0.1f, Hex("#8A5A00"));
  p.Circle(cx + r * 0.35f, cy - r * 0.1f, r * 0.1f, Hex("#8A5A00"));
  p.Crescent(cx, cy + r * 0.2f, r * 0.45f, 0, -r * 0.18f, Hex("#8A5A00"));
}

// Scatters `count` stars over the full width and down to `maxY`. The numbers come from a small
// generator of its own, started from `seed`, so the same call paints the same sky in every run and
// the tool's output does not change between builds.
void Stars(Painter& p, int count, unsigned seed, float maxY) {
  unsigned s = seed;
  auto rnd = [&s] {
    // Unsigned arithmetic wraps on overflow, which the generator relies on.
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits and divides the remaining 24 by 2^24. The largest result is 16777215 /
    // 16777216, so the value stays below 1, and a float holds 24 bits exactly.
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; ++i) {
    // The initialisers run from left to right, so x, y and r draw their numbers in a fixed order.
    // The radius is in pixels, from 1.5 up to 5.5, whatever the picture's size, so stars look
    // larger on a small icon than on a poster.
    const float x = rnd() * p.width(), y = rnd() * maxY, r = 1.5f + rnd() * 4.0f;
    // Stars 0, 5, 10 and so on get points, 14 of them when the count is 70. Both branches draw
    // exactly one more number, so a star uses four in either case and changing this rule does not
    // move the stars that follow.
    if (i % 5 == 0) p.Star(x, y, r * 2.2f, r * 0.9f, Hex("#FFF6C8"), 5, rnd());
    else p.Circle(x, y, r * 0.6f, Alpha(Hex("#FFFFFF"), 0.6f + 0.4f * rnd()));
  }
}

// One picture motif, filling a square or a poster.
void Motif(Painter& p, const std::string& m) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  // Positions are fractions of W and H, but sizes use the shorter side, so circles stay round on a
  // poster. At 480 by 640, u is 480, and the rocket of "space" stands at (264, 268.8) with a scale
  // of 96. Each motif paints its background first and then from back to front.
  const float u = std::min(W, H);
  if (m == "space") {
    p.VerticalGradient(Hex("#1B1464"), Hex("#6A2C91"));
    Stars(p, 70, 7, H * 0.8f);
    p.Crescent(W * 0.8f, H * 0.16f, u * 0.1f, u * 0.05f, -u * 0.03f, Hex("#FFF1A8"));
    p.Circle(W * 0.18f, H * 0.72f, u * 0.16f, Hex("#FF9F43"));
    // Painted after the planet, so the band passes in front of it.
    p.Ellipse(W * 0.18f, H * 0.72f, u * 0.28f, u * 0.05f, Alpha(Hex("#FFD8A8"), 0.8f));
    p.Circle(W * 0.15f, H * 0.68f, u * 0.04f, Hex("#FFB870"));
    Rocket(p, W * 0.55f, H * 0.42f, u * 0.2f);
  } else if (m == "sea") {
    p.VerticalGradient(Hex("#6FD3FF"), Hex("#D8F6FF"));
    Sun(p, W * 0.78f, H * 0.2f, u * 0.1f);
    Cloud(p, W * 0.25f, H * 0.18f, u * 0.12f, Hex("#FFFFFF"));
    // The boat comes before the waves so that the water covers part of the hull. On a 480 by 640
    // poster the hull spans y 384 to about 431, and the first wave lies around 410.
    Boat(p, W * 0.42f, H * 0.6f, u * 0.22f);
    // Dividing by W keeps the product of this value and the width at 0.05 * 400 = 20, so wide and
    // narrow pictures show the same number of crests: about 0.042 at a width of 480 and 0.156 at
    // 128.
    p.Wave(H * 0.64f, u * 0.025f, 0.05f * 400.0f / W, 0.0f, Hex("#2E86DE"));
    p.Wave(H * 0.74f, u * 0.03f, 0.04f * 400.0f / W, 1.3f, Hex("#1B6FC2"));
    p.Wave(H * 0.86f, u * 0.03f, 0.06f * 400.0f / W, 2.1f, Hex("#11528F"));
  } else if (m == "castle") {
    p.VerticalGradient(Hex("#FFB6D9"), Hex("#FFE9F3"));
    Sun(p, W * 0.18f, H * 0.18f, u * 0.09f);
    Cloud(p, W * 0.75f, H * 0.16f, u * 0.1f, Hex("#FFFFFF"));
    // The hills are ellipses centred on or just under the lower edge, so only their upper halves
    // show. At mid-width their tops lie near 0.75H and 0.76H, above the castle's base at 0.8H, so
    // the castle stands on the grass. Moving one means checking the other.
    p.Ellipse(W * 0.25f, H * 1.0f, W * 0.45f, H * 0.3f, Hex("#7BD389"));
    p.Ellipse(W * 0.8f, H * 1.02f, W * 0.5f, H * 0.32f, Hex("#5CC46E"));
    Castle(p, W * 0.5f, H * 0.8f, u * 0.18f, Hex("#C9B8FF"), Hex("#7D5FFF"));
  } else if (m == "rocket") {
    p.VerticalGradient(Hex("#2D1E8C"), Hex("#6A2C91"));
    Stars(p, 14, 3, H);
    Rocket(p, W * 0.5f, H * 0.42f, u * 0.26f);
  } else if (m == "planet") {
    p.VerticalGradient(Hex("#1B1464"), Hex("#3B2A9E"));
    Stars(p, 12, 5, H);
    p.Circle(W * 0.5f, H * 0.5f, u * 0.26f, Hex("#2ED3B7"));
    p.Circle(W * 0.42f, H * 0.42f, u * 0.07f, Hex("#7CF2DC"));
    p.Ellipse(W * 0.5f, H * 0.52f, u * 0.44f, u * 0.08f, Alpha(Hex("#FFD23F"), 0.85f));
  } else if (m == "moon") {
    p.VerticalGradient(Hex("#22307A"), Hex("#4B3FA8"));
    Stars(p, 10, 9, H);
    p.Crescent(W * 0.5f, H * 0.5f, u * 0.3f, u * 0.14f, -u * 0.08f, Hex("#FFF1A8"));
  } else if (m == "star") {
    p.VerticalGradient(Hex("#FF8BC6"), Hex("#FFC76B"));
    p.RadialGlow(W * 0.5f, H * 0.5f, u * 0.5f, Alpha(Hex("#FFFFFF"), 0.7f));
    p.Star(W * 0.5f, H * 0.52f, u * 0.36f, u * 0.16f, Hex("#FFE14D"));
  } else if (m == "home") {
    p.VerticalGradient(Hex("#8FE3FF"), Hex("#DDF7FF"));
    // The hill's top is at 0.75H and the house goes down to 0.8H, so no sky shows under the walls.
    p.Ellipse(W * 0.5f, H * 1.05f, W * 0.7f, H * 0.3f, Hex("#7BD389"));
    p.Rect(W * 0.3f, H * 0.45f, W * 0.7f, H * 0.8f, Hex("#FFD6A5"));
    p.Triangle(W * 0.24f, H * 0.47f, W * 0.76f, H * 0.47f, W * 0.5f, H * 0.22f, Hex("#FF6B6B"));
    p.Rect(W * 0.45f, H * 0.6f, W * 0.56f, H * 0.8f, Hex("#8A5A44"), u * 0.03f);
    p.Heart(W * 0.62f, H * 0.55f, u * 0.05f, Hex("#FF4F8B"));
  } else if (m == "boat") {
    p.VerticalGradient(Hex("#7FDBFF"), Hex("#E0F8FF"));
    Boat(p, W * 0.5f, H * 0.58f, u * 0.3f);
    p.Wave(H * 0.66f, u * 0.03f, 0.12f, 0.4f, Hex("#2E86DE"));
  } else if (m == "storm") {
    p.VerticalGradient(Hex("#5D6D9E"), Hex("#9FB3D9"));
    Cloud(p, W * 0.5f, H * 0.38f, u * 0.24f, Hex("#E8EEF9"));
    // The bolt is two overlapping triangles: the upper one ends at 0.75H, and the lower one starts
    // at about 0.62H to 0.66H.
    p.Triangle(W * 0.5f, H * 0.5f, W * 0.6f, H * 0.5f, W * 0.45f, H * 0.75f, Hex("#FFD23F"));
    p.Triangle(W * 0.45f, H * 0.66f, W * 0.56f, H * 0.62f, W * 0.4f, H * 0.92f, Hex("#FFD23F"));
  } else if (m == "treasure") {
    p.VerticalGradient(Hex("#FFE29A"), Hex("#FFC46B"));
    p.RadialGlow(W * 0.5f, H * 0.45f, u * 0.45f, Alpha(Hex("#FFFFFF"), 0.8f));
    p.Rect(W * 0.22f, H * 0.45f, W * 0.78f, H * 0.8f, Hex("#B5651D"), u * 0.04f);
    // The lid overlaps the chest by 0.02H, so the two join without a gap.
    p.Rect(W * 0.22f, H * 0.33f, W * 0.78f, H * 0.47f, Hex("#D4843A"), u * 0.06f);
    p.Rect(W * 0.22f, H * 0.5f, W * 0.78f, H * 0.56f, Hex("#FFD23F"));
    p.Circle(W * 0.5f, H * 0.53f, u * 0.06f, Hex("#FFF3B0"));
    p.Star(W * 0.7f, H * 0.25f, u * 0.08f, u * 0.03f, Hex("#FFFFFF"));
  } else if (m == "fish") {
    p.VerticalGradient(Hex("#3FC1F0"), Hex("#1E6FD9"));
    p.Ellipse(W * 0.46f, H * 0.5f, u * 0.26f, u * 0.17f, Hex("#FF9F43"));
    p.Triangle(W * 0.66f, H * 0.5f, W * 0.86f, H * 0.32f, W * 0.86f, H * 0.68f, Hex("#FF7A2F"));
    p.Circle(W * 0.34f, H * 0.46f, u * 0.04f, Hex("#FFFFFF"));
    // The pupil sits 0.01W to the left of the eye's centre, because the fish faces left with its
    // tail on the right.
    p.Circle(W * 0.33f, H * 0.46f, u * 0.02f, Hex("#1E2A3A"));
    // The bubbles rise to the right, from (0.2W, 0.3H) to (0.3W, 0.14H).
    for (int i = 0; i < 3; ++i) p.Ring(W * (0.2f + 0.05f * i), H * (0.3f - 0.08f * i), u * 0.025f, u * 0.01f, Hex("#DFF6FF"));
  } else if (m == "crown") {
    p.VerticalGradient(Hex("#D9B8FF"), Hex("#FFE3F1"));
    p.Rect(W * 0.25f, H * 0.55f, W * 0.75f, H * 0.7f, Hex("#FFC93C"), u * 0.02f);
    // The three points go down to 0.57H, inside the band that starts at 0.55H, and overlap one
    // another sideways. All share the band's colour, so the pieces read as one shape.
    p.Triangle(W * 0.25f, H * 0.57f, W * 0.42f, H * 0.57f, W * 0.25f, H * 0.3f, Hex("#FFC93C"));
    p.Triangle(W * 0.37f, H * 0.57f, W * 0.63f, H * 0.57f, W * 0.5f, H * 0.25f, Hex("#FFC93C"));
    p.Triangle(W * 0.58f, H * 0.57f, W * 0.75f, H * 0.57f, W * 0.75f, H * 0.3f, Hex("#FFC93C"));
    p.Circle(W * 0.5f, H * 0.62f, u * 0.04f, Hex("#FF4F8B"));
  } else if (m == "dragon") {
    p.VerticalGradient(Hex("#B8F2C2"), Hex("#E8FFE9"));
    p.Ellipse(W * 0.5f, H * 0.6f, u * 0.26f, u * 0.18f, Hex("#4CC26B"));
    p.Circle(W * 0.7f, H * 0.42f, u * 0.13f, Hex("#4CC26B"));
    p.Triangle(W * 0.35f, H * 0.5f, W * 0.55f, H * 0.45f, W * 0.38f, H * 0.22f, Hex("#2FA35A"));
    p.Circle(W * 0.74f, H * 0.38f, u * 0.03f, Hex("#FFFFFF"));
    p.Circle(W * 0.745f, H * 0.38f, u * 0.015f, Hex("#1E2A3A"));
    p.Crescent(W * 0.75f, H * 0.47f, u * 0.05f, 0, -u * 0.02f, Hex("#1E6B3A"));
    p.Triangle(W * 0.25f, H * 0.62f, W * 0.1f, H * 0.75f, W * 0.28f, H * 0.7f, Hex("#4CC26B"));
  } else if (m == "heart") {
    p.VerticalGradient(Hex("#FF9AC4"), Hex("#FFD1E3"));
    p.Heart(W * 0.5f, H * 0.46f, u * 0.24f, Hex("#FF3D7F"));
  } else if (m == "hush") {
    p.VerticalGradient(Hex("#C9D6E8"), Hex("#EEF3FA"));
    p.Circle(W * 0.5f, H * 0.5f, u * 0.3f, Hex("#FFFFFF"));
    p.Ring(W * 0.5f, H * 0.5f, u * 0.3f, u * 0.06f, Hex("#8A9BB5"));
    p.Line(W * 0.3f, H * 0.3f, W * 0.7f, H * 0.7f, u * 0.06f, Hex("#8A9BB5"));
  } else if (m == "sun") {
    p.VerticalGradient(Hex("#FFE66D"), Hex("#FFB347"));
    Sun(p, W * 0.5f, H * 0.5f, u * 0.22f);
  } else if (m == "silly") {
    p.VerticalGradient(Hex("#B28DFF"), Hex("#FFB3F0"));
    p.Circle(W * 0.5f, H * 0.5f, u * 0.3f, Hex("#FFE14D"));
    p.Circle(W * 0.4f, H * 0.42f, u * 0.07f, Hex("#FFFFFF"));
    p.Circle(W * 0.62f, H * 0.4f, u * 0.05f, Hex("#FFFFFF"));
    p.Circle(W * 0.41f, H * 0.43f, u * 0.035f, Hex("#1E2A3A"));
    p.Circle(W * 0.61f, H * 0.41f, u * 0.025f, Hex("#1E2A3A"));
    p.Crescent(W * 0.5f, H * 0.58f, u * 0.14f, 0, -u * 0.07f, Hex("#1E2A3A"));
    p.Ellipse(W * 0.55f, H * 0.7f, u * 0.05f, u * 0.06f, Hex("#FF5A7A"));
  } else if (m == "calm") {
    p.VerticalGradient(Hex("#A8E6CF"), Hex("#DCF8EE"));
    Cloud(p, W * 0.5f, H * 0.5f, u * 0.25f, Hex("#FFFFFF"));
  } else if (m == "sad") {
    p.VerticalGradient(Hex("#9EC5FF"), Hex("#D7E7FF"));
    Cloud(p, W * 0.5f, H * 0.38f, u * 0.22f, Hex("#F4F8FF"));
    // The middle drop hangs lower than its neighbours: the heights are 0.68H, 0.72H and 0.68H.
    for (int i = 0; i < 3; ++i) p.Ellipse(W * (0.36f + 0.14f * i), H * (0.68f + 0.04f * (i % 2)), u * 0.03f, u * 0.05f, Hex("#3F8EF5"));
  } else if (m == "spooky") {
    p.VerticalGradient(Hex("#4B2C82"), Hex("#8D5BD1"));
    Stars(p, 8, 11, H * 0.5f);
    p.Circle(W * 0.5f, H * 0.42f, u * 0.22f, Hex("#FFFFFF"));
    // On a square, or a picture taller than wide, u equals W, so the body is exactly as wide as
    // the head's circle (0.5W plus and minus 0.22W) and the sides run straight down from it.
    p.Rect(W * 0.28f, H * 0.42f, W * 0.72f, H * 0.76f, Hex("#FFFFFF"));
    // Three circles of radius 0.075u, 0.15W apart, just touch and form the scalloped hem below the
    // body.
    for (int i = 0; i < 3; ++i) p.Circle(W * (0.35f + 0.15f * i), H * 0.76f, u * 0.075f, Hex("#FFFFFF"));
    p.Circle(W * 0.42f, H * 0.42f, u * 0.04f, Hex("#2A1A4A"));
    p.Circle(W * 0.58f, H * 0.42f, u * 0.04f, Hex("#2A1A4A"));
  } else if (m == "action") {
    p.VerticalGradient(Hex("#FF6B6B"), Hex("#FFB36B"));
    p.Star(W * 0.5f, H * 0.5f, u * 0.4f, u * 0.25f, Hex("#FFF07A"), 10);
    p.Triangle(W * 0.52f, H * 0.22f, W * 0.36f, H * 0.55f, W * 0.52f, H * 0.52f, Hex("#FF4F2F"));
    p.Triangle(W * 0.48f, H * 0.48f, W * 0.64f, H * 0.45f, W * 0.48f, H * 0.8f, Hex("#FF4F2F"));
  } else {
    // A misspelt motif in a recipe stops the build here and does not leave a blank picture.
    throw std::runtime_error("unknown picture motif '" + m + "'");
  }
}

// Paints a motif at the given size and returns it as the bytes of a PNG, ready for a bundle entry
// or a file.
std::vector<std::uint8_t> Picture(const std::string& motif, int w, int h) {
  Painter p(w, h);
  Motif(p, motif);
  return engine::render::png::Encode(p.ToImage());
}

// --- Output ---------------------------------------------------------------------

// The name of a scene type's video under the read-only assets: the genre's
// title without spaces, the scene type's title in lower case but for its
// first letter ("THE END" gives "The end").
fs::path InterstitialPath(const std::string& genreTitle, const std::string& sceneTypeTitle) {
  std::string genre, scene = sceneTypeTitle;
  for (char c : genreTitle) {
    // Only the space character is dropped; capitals and punctuation stay. "My Genre" with "THE
    // END" gives GENRES/MyGenre/GENRE-MyGenre-The end-Video.mp4.
    if (c != ' ') genre += c;
  }
  // std::tolower is undefined for negative values, which a plain char can hold for bytes outside
  // ASCII, hence the cast.
  for (char& c : scene) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!scene.empty()) scene[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(scene[0])));
  return fs::path("GENRES") / genre / ("GENRE-" + genre + "-" + scene + "-Video.mp4");
}

// Converts a recipe's colour to the video writer's type, leaving out the alpha.
tools::intro::RGB Rgb(const std::string& hex) {
  const Rgba c = Hex(hex.c_str());
  return {c.r, c.g, c.b};
}

// The interstitial videos of a genre's scene types, made again only when
// the genre's recipe or this tool changed.
void BuildInterstitials(const fs::path& source, const fs::path& streaming, const fs::path& stamps,
                        const std::string& toolIdentity, const std::string& font) {
  const YAML::Node g = LoadYaml(source);
  const std::string where = source.string();
  const std::string title = Required(g, "title", where);
  const YAML::Node colors = g["colors"];
  std::vector<std::pair<fs::path, tools::intro::InterstitialVideo::Scene>> videos;
  // The scenes are gathered before the stamp is asked, since their titles give the paths whose
  // existence is checked below. The list itself is not checked here: BuildCatalog runs BuildGenre
  // on the same recipe first, and that throws unless there are three to five scene types.
  for (const auto& t : g["sceneTypes"]) {
    tools::intro::InterstitialVideo::Scene scene;
    scene.title = Required(t, "title", where);
    scene.backgroundLight = Rgb(Required(colors, "BackgroundLight", where));
    scene.backgroundDark = Rgb(Required(colors, "BackgroundDark", where));
    scene.card = Rgb(Required(colors, "SceneCardLight", where));
    scene.button = Rgb(Required(colors, "ButtonLight", where));
    scene.accent = Rgb(Required(t, "curveColor", where));
    constexpr int kSize = 256;
    Painter p(kSize, kSize);
    Motif(p, Required(t, "icon", where));
    const engine::render::Image image = p.ToImage();
    scene.pictureSize = kSize;
    scene.picture.resize(image.pixels.size());
    const std::size_t row = static_cast<std::size_t>(kSize) * 4;
    for (int y = 0; y < kSize; ++y) {  // the painter's image holds its bottom row first
      // Turns the picture the right way up for the video: row 0 of the scene's picture comes from
      // row 255 of the image, and row 255 from row 0. A row is 256 * 4 = 1024 bytes.
      std::copy_n(&image.pixels[static_cast<std::size_t>(kSize - 1 - y) * row], row, &scene.picture[static_cast<std::size_t>(y) * row]);
    }
    // std::move is only a cast here; the scene is taken when the pair is constructed, after the
    // path has been worked out from its title.
    videos.emplace_back(streaming / InterstitialPath(title, scene.title), std::move(scene));
  }
  const RecipeStamp stamp(stamps, "interstitials/" + source.stem().string(), source, toolIdentity);
  // One missing video makes the whole genre's set be written again, since a single stamp stands
  // for all of them.
  bool there = true;
  for (const auto& v : videos) there = there && fs::exists(v.first);
  if (there && stamp.Current()) return;
  std::vector<std::future<void>> made;
  for (const auto& v : videos) {
    // The threads hold references into `videos`, so the vector must not change from here on. If a
    // get() below throws, the remaining futures are destroyed before `videos`, and the destructor
    // of a future from std::async waits for its thread, so none outlives the data it reads.
    made.push_back(std::async(std::launch::async, [&v, &font] { tools::intro::InterstitialVideo::Write(v.first.string(), v.second, font); }));
  }
  // get() passes on a writer's exception. The stamp is then not written, and the next run makes
  // the set again.
  for (auto& m : made) m.get();
  stamp.Write();
}

// Writes one genre's bundle: a prefab with a GenreBundle component, the poster and one icon per
// scene type. It has no stamp and is made in every run; WriteBytes leaves the file alone when the
// result is the same.
void BuildGenre(const fs::path& source, const std::string& bundleName, const fs::path& bundles) {
  const YAML::Node g = LoadYaml(source);
  const std::string where = source.string();
  const YAML::Node colors = g["colors"];
  const YAML::Node types = g["sceneTypes"];
  if (!colors || !types || !types.IsSequence() || types.size() < 3 || types.size() > 5)
    throw std::runtime_error(where + ": a genre needs colors and three to five sceneTypes");
  std::vector<engine::AssetBundle::Entry> entries;
  YAML::Emitter y;
  y << YAML::BeginMap << YAML::Key << "prefab" << YAML::Value << 1 << YAML::Key << "root" << YAML::Value << YAML::BeginMap;
  y << YAML::Key << "name" << YAML::Value << Required(g, "title", where);
  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::BeginMap;
  y << YAML::Key << "type" << YAML::Value << "GenreBundle";
  y << YAML::Key << "Title" << YAML::Value << Required(g, "title", where);
  y << YAML::Key << "Poster" << YAML::Value << "poster.png";
  // These names serve both as the recipe's keys and as the component's fields, and a recipe that
  // lacks one of them fails.
  for (const char* c : {"BackgroundLight", "BackgroundDark", "ButtonLight", "ButtonDark", "SceneCardLight"}) {
    y << YAML::Key << c << YAML::Value << Required(colors, c, where);
  }
  y << YAML::Key << "UISortKey" << YAML::Value << Required(g, "sortKey", where);
  y << YAML::Key << "SceneTypes" << YAML::Value << YAML::BeginSeq;
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < types.size(); ++i) {
    const auto& t = types[i];
    const std::string title = Required(t, "title", where);
    for (const auto& other : titles) {
      // The title also names the scene type's video, so two equal titles would send two threads to
      // the same file in BuildInterstitials.
      if (other == title) throw std::runtime_error(where + ": scene type '" + title + "' is listed twice");
    }
    titles.push_back(title);
    // Icons are named by position, icon-0.png, icon-1.png and so on. The prefab's Icon field and
    // the bundle entry both use this string and must stay equal.
    const std::string icon = "icon-" + std::to_string(i) + ".png";
    y << YAML::BeginMap << YAML::Key << "Title" << YAML::Value << title << YAML::Key << "StartIntensity" << YAML::Value
      << Required(t, "startIntensity", where) << YAML::Key << "CurveColor" << YAML::Value << Required(t, "curveColor", where)
      << YAML::Key << "Icon" << YAML::Value << icon << YAML::EndMap;
    entries.push_back({icon, engine::AssetKind::Texture, Picture(Required(t, "icon", where), 128, 128)});
  }
  y << YAML::EndSeq << YAML::EndMap << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  // The prefab text is complete only after the loop has added the icons, so it is put in front of
  // them afterwards. With three scene types the order becomes genre, poster.png, icon-0.png,
  // icon-1.png, icon-2.png.
  entries.insert(entries.begin(), {"genre", engine::AssetKind::Prefab, Bytes(std::string(y.c_str()) + "\n")});
  entries.insert(entries.begin() + 1, {"poster.png", engine::AssetKind::Texture, Picture(Required(g, "poster", where), 480, 640)});
  WriteBytes(bundles / bundleName, engine::AssetBundle::Write(entries));
}

// Builds the settings, characters and genres that catalog.yaml lists and emits the catalog's text
// along the way. The emitter is used by this thread alone; the setting threads hand back their
// entries through futures. An exception leaves before the final WriteText, so an earlier
// AssetCatalog.prefab then stays as it was.
void BuildCatalog(const fs::path& content, const fs::path& resources, const fs::path& bundles, const fs::path& stamps,
                  const std::string& toolIdentity, const std::string& font) {
  const YAML::Node c = LoadYaml(content / "catalog.yaml");
  YAML::Emitter y;
  y << YAML::BeginMap << YAML::Key << "prefab" << YAML::Value << 1 << YAML::Key << "root" << YAML::Value << YAML::BeginMap;
  y << YAML::Key << "name" << YAML::Value << "AssetCatalog" << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "AssetCatalog";
  bool hasCustom = false;
  y << YAML::Key << "playsets" << YAML::Value << YAML::BeginSeq;
  for (const auto& p : c["playsets"]) {
    // Accumulates over the whole list, so CUSTOM may stand at any place in it.
    hasCustom |= Required(p, "name", "catalog.yaml") == "CUSTOM";
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << Required(p, "name", "catalog.yaml") << YAML::Key << "uiSortKey"
      << YAML::Value << Required(p, "uiSortKey", "catalog.yaml") << YAML::EndMap;
  }
  y << YAML::EndSeq;
  // Checked before any setting thread starts, so a bad list fails quickly.
  if (!hasCustom) throw std::runtime_error("catalog.yaml: the playset CUSTOM must be listed");
  // Each setting paints, renders and synthesises on its own; they build side
  // by side (the template with them, and with the characters) and are listed
  // in the catalog's order.
  std::vector<std::future<SettingEntry>> built;
  auto build = [&](const std::string& id) {
    // `id` is captured by value because the caller's string is a temporary that is gone once
    // build() returns. The references point at this function's parameters, which outlive the
    // threads: the futures wait for them when they are destroyed.
    return std::async(std::launch::async, [&, id] { return BuildSetting(content / "settings" / (id + ".yaml"), bundles, stamps, toolIdentity); });
  };
  // Starts one thread per listed setting. The order in `built` is the order of the catalog and
  // does not depend on which one finishes first.
  for (const auto& id : c["settings"]) built.push_back(build(id.Scalar()));
  // Drawn settings share the template setting; it is no catalog entry.
  std::future<SettingEntry> templateSetting = build(Required(c, "templateSetting", "catalog.yaml"));
  y << YAML::Key << "characters" << YAML::Value << YAML::BeginSeq;
  for (const auto& id : c["characters"]) {
    // Characters are built one after the other on this thread while the settings run on theirs.
    // The entry's values go into the catalog even when the bundle itself needed no new build.
    const CharacterEntry e = BuildCharacter(content / "characters" / (id.Scalar() + ".yaml"), bundles, stamps, toolIdentity);
    y << YAML::BeginMap << YAML::Key << "humanReadableName_en" << YAML::Value << e.name << YAML::Key << "bundleName"
      << YAML::Value << e.bundleName << YAML::Key << "thumbnailBundleName" << YAML::Value << e.thumbnailBundleName
      << YAML::Key << "medallionBundleName" << YAML::Value << e.medallionBundleName << YAML::Key << "playsetName"
      << YAML::Value << e.playsetName << YAML::Key << "uiSortKey" << YAML::Value << e.uiSortKey << YAML::EndMap;
  }
  y << YAML::EndSeq;
  y << YAML::Key << "backgrounds" << YAML::Value << YAML::BeginSeq;
  // wait() does not throw a stored exception; that is left to get() below. Once these waits are
  // over no setting thread is still running, whatever fails next.
  for (auto& f : built) f.wait();
  templateSetting.wait();
  for (auto& f : built) {
    // get() hands out the entry once and rethrows what the thread threw. If several settings
    // failed, the first in catalog order is the one reported.
    const SettingEntry e = f.get();
    y << YAML::BeginMap << YAML::Key << "bundleName" << YAML::Value << e.bundleName << YAML::Key << "thumbnailBundleName"
      << YAML::Value << e.thumbnailBundleName << YAML::Key << "title" << YAML::Value << e.title << YAML::Key << "playsetName"
      << YAML::Value << e.playsetName << YAML::Key << "uiSortKey" << YAML::Value << e.uiSortKey << YAML::Key << "locationId"
      << YAML::Value << e.locationId;
    // The key is written only for hidden settings; for the others it is absent and not false.
    if (e.isHidden) y << YAML::Key << "isHidden" << YAML::Value << true;
    y << YAML::EndMap;
  }
  y << YAML::EndSeq;
  // The entry is discarded, but the call is needed: it is what reports a failed template build,
  // and it does so before the catalog is written.
  templateSetting.get();
  // This entry is fixed text and does not depend on --no-music, so the catalog names the music
  // prefab even when the run does not make it.
  y << YAML::Key << "music" << YAML::Value << YAML::BeginSeq << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "Music"
    << YAML::Key << "bundleName" << YAML::Value << "Music/Music" << YAML::EndMap << YAML::EndSeq;
  y << YAML::Key << "genreBundleNames" << YAML::Value << YAML::BeginSeq;
  for (const auto& g : c["genres"]) {
    const std::string id = g.Scalar();
    const std::string bundle = "genres/" + id;
    // The name is checked before it becomes part of a path.
    CheckBundleName(bundle);
    BuildGenre(content / "genres" / (id + ".yaml"), bundle, bundles);
    // The videos go beside AssetBundles and not into it, so this takes the parent directory; it
    // relies on `bundles` being a direct child of StreamingAssets, as main passes it. Without a
    // font there is nothing to draw the titles with, and the step is skipped.
    if (!font.empty()) BuildInterstitials(content / "genres" / (id + ".yaml"), bundles.parent_path(), stamps, toolIdentity, font);
    y << bundle;
  }
  y << YAML::EndSeq << YAML::EndMap << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  // Written last, when everything it lists has been built.
  WriteText(resources / "AssetCatalog.prefab", std::string(y.c_str()) + "\n");
}

// Synthesises the clips, writes them as MP3 files and describes them in Music.prefab. The moods
// and their level counts come from DefaultMoods(); music.yaml adds only icons and labels and must
// match them. There is no stamp, so the clips are made anew in each run that includes music.
void BuildMusic(const fs::path& content, const fs::path& resources, const fs::path& streaming) {
  const YAML::Node m = LoadYaml(content / "music.yaml");
  const auto styles = tools::music::DefaultMoods();
  constexpr int kRate = 44100, kChannels = 2;
  const auto clips = tools::music::SynthesizeAll(styles, kRate, kChannels, 8);
  for (const auto& clip : clips) {
    const fs::path mp3 = resources / "Music" / (clip.name + ".mp3");
    // Has to come before WriteMp3 is given a path in it. The applause after the loop goes into the
    // same directory.
    fs::create_directories(mp3.parent_path());
    tools::music::WriteMp3(mp3.string(), clip.samples, kRate, kChannels);
    fs::create_directories(streaming / "Music");
    // The encoded file is copied, so a clip is encoded once and both places hold the same bytes.
    // Without overwrite_existing the copy would fail on a second run into the same output
    // directory.
    fs::copy_file(mp3, streaming / "Music" / (clip.name + ".mp3"), fs::copy_options::overwrite_existing);
  }
  // The audience's applause at the end of every cartoon.
  tools::music::WriteMp3((resources / "Music" / "Applause.mp3").string(),
                         tools::music::SynthesizeApplause(6.0f, kRate, kChannels), kRate, kChannels);
  YAML::Emitter y;
  y << YAML::BeginMap << YAML::Key << "prefab" << YAML::Value << 1 << YAML::Key << "root" << YAML::Value << YAML::BeginMap;
  y << YAML::Key << "name" << YAML::Value << "Music" << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MusicTheme" << YAML::Key << "moods" << YAML::Value << YAML::BeginSeq;
  // Writes the icon file as a side effect and returns its resource name, which has no extension:
  // "no-music" writes Resources/Music/Icons/no-music.png and returns "Music/Icons/no-music".
  auto icon = [&](const std::string& motif, const std::string& name) {
    WriteBytes(resources / "Music" / "Icons" / (name + ".png"), Picture(motif, 128, 128));
    return "Music/Icons/" + name;
  };
  const YAML::Node silent = m["silent"];
  // The silent choice comes first in the list and has a single level, which covers the full
  // intensity of 1.
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "NO MUSIC" << YAML::Key << "icon" << YAML::Value
    << icon(Required(silent, "icon", "music.yaml"), "no-music") << YAML::Key << "levels" << YAML::Value << YAML::BeginSeq
    << YAML::BeginMap << YAML::Key << "intensity" << YAML::Value << 1 << YAML::Key << "audioClipName" << YAML::Value << ""
    << YAML::Key << "displayString" << YAML::Value << "" << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  for (const auto& style : styles) {
    const YAML::Node d = m["moods"][style.name];
    // A mood known to the synthesiser but absent from music.yaml stops the build. Entries for
    // other moods are not looked at.
    if (!d) throw std::runtime_error("music.yaml: no entry for the mood " + style.name);
    const YAML::Node labels = d["levels"];
    // The loop below reads labels[level] without a check of its own, so the counts must agree
    // here.
    if (!labels || !labels.IsSequence() || static_cast<int>(labels.size()) != style.levels)
      throw std::runtime_error("music.yaml: " + style.name + " needs one label per level");
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << style.name << YAML::Key << "icon" << YAML::Value
      << icon(Required(d, "icon", "music.yaml"), style.clipName) << YAML::Key << "levels" << YAML::Value << YAML::BeginSeq;
    for (int level = 0; level < style.levels; ++level) {
      char bound[16];
      // The upper bound of the level's share of the range from 0 to 1, to three significant
      // digits. Three levels give 0.333, 0.667 and 1; the last is always exactly 1, so the levels
      // leave no gap at the top.
      std::snprintf(bound, sizeof bound, "%.3g", static_cast<double>(level + 1) / style.levels);
      y << YAML::BeginMap << YAML::Key << "intensity" << YAML::Value << bound << YAML::Key << "audioClipName" << YAML::Value
        << "Music/" + tools::music::ClipName(style, level) << YAML::Key << "displayString" << YAML::Value
        << labels[level].Scalar() << YAML::EndMap;
    }
    y << YAML::EndSeq << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  // Comes after the checks in the loop, so a music.yaml that does not fit leaves an earlier prefab
  // untouched, though clips and icons may already be new.
  WriteText(resources / "Music" / "Music.prefab", std::string(y.c_str()) + "\n");
}

// Setting select's badges: the table "BackgroundBadges/BackgroundBadges"
// (a setting whose bundle name begins with a slug wears that badge) and a
// rosette picture for each badge, painted from badges.yaml.
void BuildBadges(const fs::path& content, const fs::path& resources) {
  const YAML::Node b = LoadYaml(content / "badges.yaml");
  const YAML::Node list = b["badges"];
  if (!list || !list.IsSequence()) throw std::runtime_error("badges.yaml: needs a list 'badges'");
  YAML::Emitter y;
  y << YAML::BeginMap << YAML::Key << "BackgroundBadges" << YAML::Value << YAML::BeginSeq;
  for (const auto& n : list) {
    const std::string name = Required(n, "name", "badges.yaml");
    const std::string motif = Required(n, "motif", "badges.yaml, " + name);
    const std::string colour = Required(n, "color", "badges.yaml, " + name);
    constexpr int kSide = 192;
    Painter p(kSide, kSide);
    // The rosette is round, so the corners outside it have to start out transparent.
    p.Clear(Rgba{0, 0, 0, 0});
    const float c = kSide / 2.0f;
    // A rosette: a scalloped rim of little circles, a white ring, the colour
    // inside and the motif's star, heart or sparkle in white.
    const Rgba fill = Hex(colour.c_str());
    // Sixteen circles, 22.5 degrees apart, at a distance of 76.8 pixels with a radius of about
    // 16.3. Neighbouring centres are about 30 pixels apart, less than the diameter of 32.6, so the
    // rim closes. It reaches about 93 pixels from the centre and just fits the half side of 96.
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / 16.0f;
      p.Circle(c + std::cos(a) * kSide * 0.4f, c + std::sin(a) * kSide * 0.4f, kSide * 0.085f, fill);
    }
    // The white disc covers the inner halves of the rim's circles. The coloured disc on top of it
    // is smaller, 65.3 against 76.8 pixels, which leaves a white ring about 11.5 pixels wide.
    p.Circle(c, c, kSide * 0.4f, Hex("#FFFFFF"));
    p.Circle(c, c, kSide * 0.34f, fill);
    // The heart's centre is put 4 percent lower than the other motifs', at 99.84 instead of 96. An
    // unknown motif throws before this badge's picture is written.
    if (motif == "heart") p.Heart(c, c * 1.04f, kSide * 0.36f, Hex("#FFFFFF"));
    else if (motif == "sparkle") p.Star(c, c, kSide * 0.24f, kSide * 0.07f, Hex("#FFFFFF"), 4);
    else if (motif == "star") p.Star(c, c, kSide * 0.24f, kSide * 0.11f, Hex("#FFFFFF"));
    else throw std::runtime_error("badges.yaml, " + name + ": the motif is heart, sparkle or star");
    WriteBytes(resources / "BackgroundBadges" / (name + ".png"), engine::render::png::Encode(p.ToImage()));
    const YAML::Node slugs = n["slugs"];
    // The key must be there, but the list may be empty; the badge then has a picture and no row in
    // the table.
    if (!slugs || !slugs.IsSequence()) throw std::runtime_error("badges.yaml, " + name + ": needs a list 'slugs'");
    for (const auto& slug : slugs) {
      // One row per slug, so several slugs can share a badge. Rows keep the order of badges.yaml,
      // and Resource is the picture's name without its extension.
      y << YAML::BeginMap << YAML::Key << "Slug" << YAML::Value << slug.Scalar() << YAML::Key << "Resource" << YAML::Value
        << "BackgroundBadges/" + name << YAML::EndMap;
    }
  }
  y << YAML::EndSeq << YAML::EndMap;
  // Written after all the pictures it names.
  WriteText(resources / "BackgroundBadges" / "BackgroundBadges.yaml", std::string(y.c_str()) + "\n");
}

// Text resources authored as they ship (settings, locales, styles): copied
// from content/resources into Resources unchanged.
void CopyResources(const fs::path& content, const fs::path& resources) {
  const fs::path from = content / "resources";
  // The directory is optional; a content tree without it is not an error.
  if (!fs::is_directory(from)) return;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  // A directory iterator gives no particular order; sorting makes the files go out in the same
  // order in every run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const fs::path rel = fs::relative(f, from);
    std::ifstream in(f, std::ios::binary);
    // The path below content/resources is kept, and WriteBytes leaves a file alone when its
    // content has not changed, so an unchanged copy keeps its modification time.
    WriteBytes(resources / rel, std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content, out;
  std::string font;
  bool music = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A flag that is the last argument has no value; the test then fails and the flag falls
    // through to the usage message. The exit status is 2 for a bad command line and 1 for a failed
    // build. When a flag is repeated, the last one counts.
    if (a == "--content" && i + 1 < argc) content = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--no-music") music = false;
    else if (a == "--font" && i + 1 < argc) font = argv[++i];
    else {
      std::cerr << "usage: skit_content --content <dir> --out <share/skitmaster dir> [--no-music] [--font FONT.ttf]\n";
      return 2;
    }
  }
  if (content.empty() || out.empty()) {
    std::cerr << "usage: skit_content --content <dir> --out <share/skitmaster dir> [--no-music] [--font FONT.ttf]\n";
    return 2;
  }
  try {
    const fs::path resources = out / "Resources", streaming = out / "StreamingAssets";
    // The copies come first, so where a generated file has the same name as a copied one, the
    // generated file is the one that stays.
    CopyResources(content, resources);
    BuildBadges(content, resources);
    // Settings are rebuilt only when their recipe or this tool changed.
    const std::string toolIdentity = engine::Hash128::Of(ReadBytes("/proc/self/exe")).ToHex();
    // The stamps lie beside Resources and StreamingAssets, not inside them. Deleting that
    // directory makes the stamped builds run again.
    BuildCatalog(content, resources, streaming / "AssetBundles", out / ".stamps", toolIdentity, font);
    if (music) BuildMusic(content, resources, streaming);
    // Comes after the other steps, so in a fresh output directory the file appears only when all
    // of them have succeeded.
    WriteText(resources / "resource_availability_check.txt", "ok\n");
  } catch (const std::exception& e) {
    // Failures on the setting and video threads arrive here as well, because get() rethrows them
    // on this thread.
    std::cerr << "skit_content: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
