// The space settings: the moon base and the starship bridge.
#include <cmath>

#include "tools/content_tool/setting_painting.h"

namespace tools::content::painting {

namespace {

// The band of a backdrop below the world's ground line (y = 0 meets the
// backdrop at 0.796 of its height from the top).
constexpr float kGroundLine = 0.796f;

// Layers a glow, the disc, two bands, the shade and a highlight. The glow reaches 1.8 r, so
// callers need that much room around the planet, not just r.
void Planet(Painter& p, float cx, float cy, float r, const char* body, const char* band, const char* shade) {
  p.RadialGlow(cx, cy, r * 1.8f, Alpha(Hex(body), 0.35f));
  p.Circle(cx, cy, r, Hex(body));
  // At 0.35 r above the centre the disc is about 0.94 r wide to each side, so a band of 0.92 r
  // fits inside. Moving a band outwards means narrowing it too.
  p.Ellipse(cx, cy - r * 0.35f, r * 0.92f, r * 0.12f, Alpha(Hex(band), 0.7f));
  p.Ellipse(cx, cy + r * 0.25f, r * 0.95f, r * 0.1f, Alpha(Hex(band), 0.6f));
  // The negative offsets point up and left, the same way as the highlight below. Change the light
  // direction in both places.
  p.Crescent(cx, cy, r, -r * 0.35f, -r * 0.25f, Alpha(Hex(shade), 0.45f));
  p.Circle(cx - r * 0.35f, cy - r * 0.4f, r * 0.22f, A("#FFFFFF", 0.35f));
}

// Follows the same layering as Planet but with fixed colours: land over sea, clouds over land, and
// the shade last so that it dims all of them.
void Earth(Painter& p, float cx, float cy, float r) {
  p.RadialGlow(cx, cy, r * 2.0f, A("#9FD8FF", 0.55f));
  p.Circle(cx, cy, r, Hex("#3D8BFF"));
  p.Ellipse(cx - r * 0.3f, cy - r * 0.2f, r * 0.35f, r * 0.45f, Hex("#4CC25A"));
  p.Ellipse(cx + r * 0.35f, cy + r * 0.3f, r * 0.3f, r * 0.22f, Hex("#4CC25A"));
  p.Ellipse(cx + r * 0.2f, cy - r * 0.55f, r * 0.25f, r * 0.12f, Hex("#5ED06A"));
  p.Ellipse(cx, cy + r * 0.05f, r * 0.7f, r * 0.08f, A("#FFFFFF", 0.7f));
  p.Ellipse(cx - r * 0.1f, cy - r * 0.62f, r * 0.45f, r * 0.07f, A("#FFFFFF", 0.6f));
  p.Crescent(cx, cy, r, -r * 0.3f, -r * 0.2f, A("#1A2A6B", 0.35f));
}

// Paints from far to near. The stars come before the planets, which therefore hide those behind
// them, and the hills then cover the lower end of the star field.
void MoonSky(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#1E1A5E"), Hex("#B49CF2"));
  p.RadialGlow(W * 0.28f, H * 0.5f, H * 0.25f, A("#FF8FD8", 0.22f));
  p.RadialGlow(W * 0.6f, H * 0.36f, H * 0.22f, A("#6FE3FF", 0.18f));
  Stars(p, 31, 320, 0, 0, W, H * 0.7f);
  // A ringed planet: the back of its ring, the planet, the front of the ring.
  const float rx = W * 0.3f, ry = H * 0.43f, rr = H * 0.05f;
  // The angles from pi to 2 pi are the upper half of the ellipse, because y grows downwards. Both
  // halves of the ring must use the same radii to join at its left and right ends.
  p.Polyline(ArcPoints(rx, ry, rr * 2.1f, rr * 0.55f, kPi, 2 * kPi), rr * 0.22f, Hex("#FFE2A8"));
  Planet(p, rx, ry, rr, "#FF9F43", "#FFC36B", "#A34A2A");
  p.Polyline(ArcPoints(rx, ry, rr * 2.1f, rr * 0.55f, 0, kPi), rr * 0.22f, Hex("#FFE2A8"));
  Earth(p, W * 0.7f, H * 0.46f, H * 0.07f);
  // Moon hills, farthest first, with craters.
  p.Wave(H * 0.68f, H * 0.03f, 2 * kPi * 1.4f / W, 0.4f, Hex("#D9D2F0"));
  p.Wave(H * 0.73f, H * 0.025f, 2 * kPi * 2.1f / W, 1.9f, Hex("#C7BFE4"));
  Scatter s(5);
  for (int i = 0; i < 14; ++i) {
    // The crater centres lie between 0.74 H and 0.78 H, above the strip that starts at 0.786 H. A
    // radius is between 0.006 H and 0.016 H.
    const float x = s.Next() * W, y = H * (0.74f + 0.04f * s.Next()), r = H * (0.006f + 0.01f * s.Next());
    p.Ellipse(x, y, r * 2.2f, r * 0.6f, Hex("#B2A9D4"));
    // The floor is smaller and sits 0.15 r lower, so the dark rim is 0.35 r thick at the top and
    // only 0.05 r at the bottom, as if seen at a slant.
    p.Ellipse(x, y + r * 0.15f, r * 1.7f, r * 0.4f, Hex("#C0B7DE"));
  }
  // The same colour that MoonGround clears to, so the join between backdrop and ground doesn't
  // show. Both have to change together.
  p.Rect(0, H * (kGroundLine - 0.01f), W, H, Hex("#CBC5E0"));
}

// Builds the ground up from plain colour, speckles, craters and rover tracks. The tracks come last
// and so run across any crater in their way.
void MoonGround(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#CBC5E0"));
  Scatter s(12);
  for (int i = 0; i < 300; ++i) p.Circle(s.Next() * W, s.Next() * H, 1.5f + 3.0f * s.Next(), A(i % 2 ? "#B8B1D2" : "#DCD7EC", 0.8f));
  for (int i = 0; i < 26; ++i) {
    const float x = s.Next() * W, y = s.Next() * H, r = W * (0.015f + 0.045f * s.Next());
    // Drops craters centred between 0.38 W and 0.62 W and between 0.3 H and 0.8 H, so fewer than
    // 26 may appear. The test comes after x, y and r are drawn, so a skipped crater doesn't shift
    // the later ones. Only the centre is tested, so a rim can still reach into the area.
    if (std::fabs(x - W * 0.5f) < W * 0.12f && y > H * 0.3f && y < H * 0.8f) continue;  // a clear middle to stand on
    p.Circle(x, y, r * 1.15f, Hex("#DCD6EE"));
    p.Circle(x, y, r, Hex("#A79FC8"));
    // The floor is moved down and right by 0.12 r, which leaves the darker hollow showing at the
    // upper left.
    p.Circle(x + r * 0.12f, y + r * 0.12f, r * 0.85f, Hex("#BDB5DA"));
  }
  // Rover tracks winding away.
  for (float off : {-14.0f, 14.0f}) {
    std::vector<std::pair<float, float>> track;
    for (int i = 0; i <= 20; ++i) {
      const float t = i / 20.0f;
      // Goes from the bottom edge at t = 0 to the top at t = 1. The path starts at 0.3 W, swings
      // out to 0.4 W near t = 0.39 and ends near 0.22 W. The offset is in fixed units, so the two
      // tracks stay 28 apart at any picture size.
      track.emplace_back(W * (0.3f + 0.1f * std::sin(t * 4.0f)) + off, H * (1.0f - t));
    }
    p.Polyline(track, 9.0f, A("#ABA3C9", 0.8f));
  }
}

void Satellite(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  for (float x : {0.04f, 0.64f}) {
    // The two panels span 0.04 to 0.36 W and 0.64 to 0.96 W, mirrored about the middle. Three
    // upright lines and one level line divide each into eight cells.
    p.Rect(W * x, H * 0.3f, W * (x + 0.32f), H * 0.7f, Hex("#3E7BFA"), 4);
    for (int k = 1; k < 4; ++k) p.Line(W * (x + 0.08f * k), H * 0.3f, W * (x + 0.08f * k), H * 0.7f, 3, Hex("#9CC4FF"));
    p.Line(W * x, H * 0.5f, W * (x + 0.32f), H * 0.5f, 3, Hex("#9CC4FF"));
  }
  p.Rect(W * 0.38f, H * 0.2f, W * 0.62f, H * 0.8f, Hex("#FFC83D"), 10);
  p.Rect(W * 0.42f, H * 0.28f, W * 0.5f, H * 0.5f, A("#FFFFFF", 0.5f), 6);
  p.Line(W * 0.5f, H * 0.2f, W * 0.5f, H * 0.04f, 4, Hex("#E0E0F0"));
  p.Circle(W * 0.5f, H * 0.05f, 8, Hex("#FF5A7A"));
}

// Works from the inside out: glass, plants, ribs and glint, then the base over the foot of it all.
// The tunnel is painted first, so the dome and its base overlap its left end.
void Dome(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.46f);
  // A tunnel to the side.
  p.Rect(W * 0.72f, H * 0.66f, W * 0.98f, H * 0.96f, Hex("#E9E6F5"), H * 0.12f);
  p.Rect(W * 0.9f, H * 0.72f, W * 0.96f, H * 0.94f, Hex("#6C7BD9"), 6);
  // cx, cy and r place the glass, plants, ribs and flag together. The height comes from H but the
  // radius from W, so the picture's proportions decide how much of the glass rises above the base.
  const float cx = W * 0.42f, cy = H * 0.84f, r = W * 0.36f;
  p.Circle(cx, cy, r, A("#8FE2FF", 0.9f));
  // Plants growing inside.
  for (int i = 0; i < 6; ++i) {
    // The six plants are spread evenly around the centre, out to 2.5 * 0.26 = 0.65 r. There the
    // glass is still about 0.76 r high, above the tallest plant and its bloom at 0.56 r.
    const float x = cx + (i - 2.5f) * r * 0.26f;
    p.Line(x, cy, x, cy - r * (0.3f + 0.08f * (i % 3)), 6, Hex("#2FA041"));
    p.Circle(x, cy - r * (0.3f + 0.08f * (i % 3)), r * 0.1f, Hex(i % 2 ? "#4CC25A" : "#FF8FC7"));
  }
  for (float a : {0.55f, 0.78f, 1.0f}) p.Polyline(ArcPoints(cx, cy, r * a, r * a, kPi, 2 * kPi), 5, A("#FFFFFF", 0.55f));
  for (float a : {1.2f, 1.6f, 1.9f}) p.Line(cx, cy, cx + std::cos(kPi + a) * r, cy + std::sin(kPi + a) * r, 5, A("#FFFFFF", 0.55f));
  p.Polyline(ArcPoints(cx, cy, r * 0.86f, r * 0.86f, kPi * 1.15f, kPi * 1.4f), 12, A("#FFFFFF", 0.7f));
  // Starts 0.02 H above cy, so it covers the lower ends of the stems and ribs.
  p.Rect(W * 0.02f, cy - H * 0.02f, W * 0.82f, H * 0.98f, Hex("#F4F2FB"), 10);
  p.Rect(W * 0.02f, cy - H * 0.02f, W * 0.82f, cy + H * 0.03f, Hex("#FF7A59"), 6);
  for (int i = 0; i < 5; ++i) p.Circle(W * (0.1f + 0.16f * i), H * 0.93f, 9, Hex(i % 2 ? "#5ED0FF" : "#FFD23F"));
  // A flag on top.
  p.Line(cx, cy - r, cx, cy - r - H * 0.2f, 5, Hex("#9AA0B8"));
  p.Triangle(cx, cy - r - H * 0.2f, cx + W * 0.12f, cy - r - H * 0.16f, cx, cy - r - H * 0.12f, Hex("#FF5A7A"));
}

void Dish(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.32f);
  // The three legs meet at 0.45 H. The dish painted later reaches down to 0.54 H and hides that
  // joint.
  p.Line(W * 0.5f, H * 0.45f, W * 0.28f, H * 0.98f, 14, Hex("#8E94B8"));
  p.Line(W * 0.5f, H * 0.45f, W * 0.72f, H * 0.98f, 14, Hex("#8E94B8"));
  p.Line(W * 0.5f, H * 0.45f, W * 0.5f, H * 0.98f, 16, Hex("#A7ADCC"));
  p.Rect(W * 0.36f, H * 0.9f, W * 0.64f, H * 0.98f, Hex("#6C7BD9"), 8);
  p.Ellipse(W * 0.5f, H * 0.34f, W * 0.44f, H * 0.2f, Hex("#DCDDF0"));
  // Each inner ellipse is smaller and a little higher than the one before, which leaves a thicker
  // lip at the bottom and makes the dish look hollow.
  p.Ellipse(W * 0.5f, H * 0.32f, W * 0.38f, H * 0.15f, Hex("#FFFFFF"));
  p.Ellipse(W * 0.45f, H * 0.29f, W * 0.18f, H * 0.06f, A("#E7F4FF", 0.9f));
  // Has to follow the dish, since the arm starts in its middle and rises in front of it.
  p.Line(W * 0.5f, H * 0.33f, W * 0.5f, H * 0.08f, 8, Hex("#8E94B8"));
  p.RadialGlow(W * 0.5f, H * 0.07f, W * 0.12f, A("#FF8FA8", 0.7f));
  p.Circle(W * 0.5f, H * 0.07f, W * 0.04f, Hex("#FF4F6D"));
}

void Rocket(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.99f, W * 0.4f);
  const Rgba red = Hex("#FF4F5A"), white = Hex("#FFFFFF"), dark = Hex("#C7303D");
  // Legs and fins.
  p.Line(W * 0.36f, H * 0.78f, W * 0.16f, H * 0.97f, 16, Hex("#8E94B8"));
  p.Line(W * 0.64f, H * 0.78f, W * 0.84f, H * 0.97f, 16, Hex("#8E94B8"));
  // The fins' inner edge is at 0.32 W, slightly inside the body's side at 0.3 W. The body painted
  // afterwards covers the overlap, so no gap shows; the other fin mirrors this.
  p.Polygon({{W * 0.32f, H * 0.6f}, {W * 0.08f, H * 0.86f}, {W * 0.1f, H * 0.94f}, {W * 0.32f, H * 0.84f}}, red);
  p.Polygon({{W * 0.68f, H * 0.6f}, {W * 0.92f, H * 0.86f}, {W * 0.9f, H * 0.94f}, {W * 0.68f, H * 0.84f}}, red);
  // The body: a rounded capsule with a pointed nose.
  p.Rect(W * 0.3f, H * 0.24f, W * 0.7f, H * 0.88f, white, W * 0.18f);
  p.Polygon({{W * 0.3f, H * 0.34f}, {W * 0.5f, H * 0.03f}, {W * 0.7f, H * 0.34f}}, red);
  // Gives the nose cone's straight lower edge a curve, so that the cone seems to wrap around a
  // round body.
  p.Ellipse(W * 0.5f, H * 0.31f, W * 0.2f, H * 0.06f, red);
  p.Rect(W * 0.3f, H * 0.66f, W * 0.7f, H * 0.72f, red);
  // This pale streak comes after the nose and the red band and crosses both, so the shine runs the
  // whole length of the body.
  p.Rect(W * 0.36f, H * 0.26f, W * 0.42f, H * 0.84f, A("#E6ECFF", 0.9f), 6);
  p.Circle(W * 0.5f, H * 0.46f, W * 0.13f, Hex("#C6CBE6"));
  p.Circle(W * 0.5f, H * 0.46f, W * 0.1f, Hex("#5ED0FF"));
  p.Circle(W * 0.46f, H * 0.43f, W * 0.035f, A("#FFFFFF", 0.8f));
  p.Star(W * 0.5f, H * 0.58f, W * 0.06f, W * 0.025f, Hex("#FFD23F"));
  // The nozzle and a little flame.
  p.Rect(W * 0.4f, H * 0.86f, W * 0.6f, H * 0.92f, dark, 6);
  p.Polygon({{W * 0.42f, H * 0.92f}, {W * 0.5f, H * 0.99f}, {W * 0.58f, H * 0.92f}}, Hex("#FFB400"));
}

void Rover(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f);
  p.Line(W * 0.72f, H * 0.4f, W * 0.82f, H * 0.06f, 6, Hex("#8E94B8"));
  p.Star(W * 0.82f, H * 0.06f, W * 0.04f, W * 0.016f, Hex("#FFD23F"));
  // The cabin is a full circle centred just above the body's top edge. The body drawn next hides
  // its lower half and turns it into a dome.
  p.Circle(W * 0.38f, H * 0.4f, W * 0.17f, A("#8FE2FF", 0.9f));
  p.Circle(W * 0.33f, H * 0.33f, W * 0.05f, A("#FFFFFF", 0.7f));
  p.Rect(W * 0.08f, H * 0.42f, W * 0.92f, H * 0.72f, Hex("#FFB21A"), H * 0.1f);
  p.Rect(W * 0.08f, H * 0.42f, W * 0.92f, H * 0.5f, Hex("#FFD23F"), H * 0.06f);
  for (int i = 0; i < 4; ++i) p.Circle(W * (0.55f + 0.09f * i), H * 0.58f, W * 0.02f, Hex(i % 2 ? "#FF5A7A" : "#3E7BFA"));
  for (float x : {0.2f, 0.5f, 0.8f}) {
    // The wheels are centred at 0.8 H with a radius of 0.17 H, so they touch the ground at 0.97 H
    // and overlap the body's lower edge at 0.72 H.
    p.Circle(W * x, H * 0.8f, H * 0.17f, Hex("#4A4E6B"));
    p.Circle(W * x, H * 0.8f, H * 0.08f, Hex("#C6CBE6"));
  }
}

void MoonRock(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.97f, W * 0.44f);
  // Centres and radii are paired by index, and the three loops below have a fixed bound of 3, so a
  // new lump has to be added to both arrays and to each bound.
  const std::pair<float, float> lumps[] = {{0.3f, 0.66f}, {0.55f, 0.5f}, {0.76f, 0.7f}};
  const float radii[] = {0.2f, 0.28f, 0.18f};
  // The dark discs form one layer under all the light ones, so no lump's shaded edge crosses
  // another's face.
  for (int i = 0; i < 3; ++i) p.Circle(W * lumps[i].first, H * lumps[i].second + 6, W * radii[i], Hex("#8F86B8"));
  for (int i = 0; i < 3; ++i) p.Circle(W * lumps[i].first, H * lumps[i].second, W * radii[i] * 0.95f, Hex("#B3AAD6"));
  for (int i = 0; i < 3; ++i) p.Circle(W * (lumps[i].first - 0.05f), H * (lumps[i].second - 0.1f), W * radii[i] * 0.35f, A("#FFFFFF", 0.3f));
  // Painted last, it merges the three lumps into one block with a level foot.
  p.Rect(W * 0.12f, H * 0.72f, W * 0.9f, H * 0.96f, Hex("#A79FCC"), H * 0.1f);
}

void MoonRocksFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // Glowing crystals between the rocks.
  const struct {
    // x is the middle of the foot and h the height, both as fractions of the picture. lean is the
    // sideways shift of the tip as a fraction of the width, negative to the left.
    float x, h, lean;
    const char* c;
  } crystals[] = {{0.22f, 0.7f, -0.05f, "#6FE3FF"}, {0.3f, 0.5f, 0.06f, "#B48CFF"}, {0.62f, 0.8f, 0.04f, "#FF8FD8"},
                  {0.7f, 0.55f, -0.06f, "#6FE3FF"}, {0.86f, 0.45f, 0.05f, "#B48CFF"}};
  for (const auto& c : crystals) {
    // Converts the height to a y from the top: h = 0.8 puts the tip at 0.2 H.
    const float x = W * c.x, top = H * (1.0f - c.h), w = W * 0.045f, lean = W * c.lean;
    p.RadialGlow(x + lean, top + H * 0.2f, W * 0.1f, Alpha(Hex(c.c), 0.35f));
    // The foot stays put on the bottom edge while the shoulders and the tip move by lean, so the
    // crystal tilts without sliding along the ground.
    p.Polygon({{x - w, H}, {x - w * 0.9f + lean, top + H * 0.1f}, {x + lean, top}, {x + w * 0.9f + lean, top + H * 0.1f}, {x + w, H}}, Hex(c.c));
    // A narrower pale facet within the crystal. It takes the same lean, since otherwise it would
    // stick out of a tilted one.
    p.Polygon({{x - w * 0.3f, H}, {x - w * 0.3f + lean, top + H * 0.12f}, {x + lean, top + H * 0.04f}, {x + w * 0.1f, H}}, A("#FFFFFF", 0.45f));
  }
  const struct {
    // r is a fraction of the width, even for the vertical offsets, which keeps the rocks round
    // whatever the picture's proportions.
    float x, y, r;
  } rocks[] = {{0.1f, 0.85f, 0.14f}, {0.42f, 0.8f, 0.2f}, {0.8f, 0.88f, 0.16f}, {0.98f, 0.9f, 0.1f}};
  // The rocks follow the crystals, so they stand in front and hide parts of their feet. The last
  // one reaches past the right edge and is seen only in part.
  for (const auto& r : rocks) {
    p.Circle(W * r.x, H * r.y + 8, W * r.r, Hex("#857CB0"));
    p.Circle(W * r.x, H * r.y, W * r.r * 0.95f, Hex("#ABA2D2"));
    p.Circle(W * (r.x - r.r * 0.3f), H * r.y - W * r.r * 0.4f, W * r.r * 0.3f, A("#FFFFFF", 0.3f));
  }
}

// --- The starship bridge -----------------------------------------------------------

void BridgeWall(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#E4EEF9"), Hex("#C3D3EA"));
  // Panels.
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 6; ++j) {
      const float x = W * i / 12.0f, y = H * j / 6.0f;
      // The inset of 6 on each side leaves seams of 12 units between neighbouring panels.
      p.Rect(x + 6, y + 6, x + W / 12.0f - 6, y + H / 6.0f - 6, A("#FFFFFF", 0.35f), 10);
    }
  }
  // The big window onto space, in three panes.
  const float x0 = W * 0.26f, x1 = W * 0.74f, y0 = H * 0.37f, y1 = H * 0.7f;
  // The frame is a filled block 18 units larger than the glass on each side. The glass painted
  // over it leaves only that border.
  p.Rect(x0 - 18, y0 - 18, x1 + 18, y1 + 18, Hex("#7F93B8"), 40);
  p.Rect(x0, y0, x1, y1, Hex("#1F1F66"), 28);
  p.RadialGlow(W * 0.38f, H * 0.5f, H * 0.11f, A("#FF6FD0", 0.45f));
  p.RadialGlow(W * 0.45f, H * 0.58f, H * 0.1f, A("#6F8BFF", 0.5f));
  p.RadialGlow(W * 0.42f, H * 0.46f, H * 0.06f, A("#FFFFFF", 0.3f));
  // The area is 10 units smaller than the glass on each side, so the stars keep off the frame.
  Stars(p, 41, 140, x0 + 10, y0 + 10, x1 - 10, y1 - 10);
  // Nothing here clips to the window, so the planet has to fit by its size. Its glow reaches 1.8 *
  // 0.07 = 0.126 H, from about 0.424 H to 0.676 H, inside the glass at 0.37 H to 0.7 H.
  Planet(p, W * 0.62f, H * 0.55f, H * 0.07f, "#5BD47A", "#9BF0A8", "#1F6B4A");
  Planet(p, W * 0.69f, H * 0.42f, H * 0.02f, "#FFB86B", "#FFE0A8", "#A3602A");
  // The bars at 0.42 W and 0.58 W divide the 0.48 W of glass into three panes of 0.16 W. They come
  // after the planets so that the view lies behind them.
  for (float x : {0.42f, 0.58f}) p.Rect(W * x - 9, y0, W * x + 9, y1, Hex("#7F93B8"));
  p.Rect(x0, y0, x1, y0 + 10, A("#FFFFFF", 0.25f));
  // Light strips and side screens.
  p.Rect(0, H * 0.3f, W, H * 0.315f, Hex("#5EE6FF"));
  p.Rect(0, H * 0.76f, W, H * 0.775f, Hex("#5EE6FF"));
  for (float x : {0.08f, 0.8f}) {
    p.Rect(W * x, H * 0.42f, W * (x + 0.12f), H * 0.62f, Hex("#5D6F93"), 16);
    p.Rect(W * x + 10, H * 0.42f + 10, W * (x + 0.12f) - 10, H * 0.62f - 10, Hex("#173A5C"), 10);
    std::vector<std::pair<float, float>> graph;
    // The graph runs from 0.015 W to 0.105 W within a screen of 0.12 W, leaving equal margins. x
    // is also part of the phase, so the two screens show different curves.
    for (int k = 0; k <= 10; ++k) graph.emplace_back(W * (x + 0.015f + 0.009f * k), H * (0.53f + 0.04f * std::sin(k * 1.3f + x * 9)));
    p.Polyline(graph, 5, Hex("#7CFF9E"));
    // The lights are at 0.59 H, below the graph's lowest point at 0.57 H and above the screen's
    // lower edge.
    for (int k = 0; k < 4; ++k) p.Circle(W * (x + 0.02f + 0.027f * k), H * 0.59f, 6, Hex(k % 2 ? "#FFD23F" : "#FF5A7A"));
  }
  // Matches the colour BridgeFloor clears to, which hides the edge between wall and floor.
  p.Rect(0, H * (kGroundLine - 0.01f), W, H, Hex("#9FB0CC"));
}

void BridgeFloor(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#9FB0CC"));
  // Counts to 16 inclusive, so there are 17 lines each way and the outer edges get one as well.
  for (int i = 0; i <= 16; ++i) {
    p.Line(W * i / 16.0f, 0, W * i / 16.0f, H, 4, Hex("#8C9EBD"));
    p.Line(0, H * i / 16.0f, W, H * i / 16.0f, 4, Hex("#8C9EBD"));
  }
  for (float x : {0.3f, 0.7f}) p.Rect(W * x - 5, 0, W * x + 5, H, Hex("#5EE6FF"));
  const float cx = W * 0.5f, cy = H * 0.52f;
  p.Circle(cx, cy, W * 0.13f, Hex("#FFB21A"));
  // Covers the middle of the gold disc and leaves a ring 0.02 W wide. Being opaque, it also keeps
  // the floor grid from showing behind the star.
  p.Circle(cx, cy, W * 0.11f, Hex("#B4C3DC"));
  p.Star(cx, cy, W * 0.09f, W * 0.04f, Hex("#FFD23F"));
}

void Console(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f);
  p.Polygon({{W * 0.06f, H * 0.3f}, {W * 0.94f, H * 0.3f}, {W * 0.9f, H * 0.97f}, {W * 0.1f, H * 0.97f}}, Hex("#5C6F93"));
  // The desk top overlaps the cabinet from 0.3 H to 0.42 H and is wider by 0.04 W on each side, so
  // it looks like a ledge jutting forward.
  p.Polygon({{W * 0.02f, H * 0.18f}, {W * 0.98f, H * 0.18f}, {W * 0.94f, H * 0.42f}, {W * 0.06f, H * 0.42f}}, Hex("#8EA2C6"));
  p.Rect(W * 0.1f, H * 0.5f, W * 0.9f, H * 0.56f, Hex("#5EE6FF"), 6);
  const char* colours[] = {"#FF5A7A", "#FFD23F", "#7CFF9E", "#5ED0FF", "#B48CFF"};
  for (int i = 0; i < 14; ++i) {
    const float x = W * (0.09f + 0.06f * i);
    // The five colours repeat by remainder: button 5 has the first one again, and the last button,
    // 13, has the fourth.
    p.Circle(x, H * 0.3f, W * 0.018f, Hex(colours[i % 5]));
    p.Circle(x - 3, H * 0.3f - 3, W * 0.006f, A("#FFFFFF", 0.7f));
  }
  for (float x : {0.2f, 0.5f, 0.8f}) {
    p.Rect(W * (x - 0.1f), H * 0.62f, W * (x + 0.1f), H * 0.88f, Hex("#173A5C"), 10);
    p.Circle(W * x, H * 0.75f, H * 0.08f, A("#7CFF9E", 0.8f));
    // The ring reaches from 0.65 H to 0.85 H, inside the screen's 0.62 H to 0.88 H.
    p.Ring(W * x, H * 0.75f, H * 0.1f, 4, A("#7CFF9E", 0.6f));
  }
  p.Line(W * 0.94f, H * 0.22f, W * 0.97f, H * 0.04f, 10, Hex("#8E94B8"));
  p.Circle(W * 0.97f, H * 0.04f, W * 0.02f, Hex("#FF5A7A"));
}

// Builds the chair from back to front: post and foot, backrest with its cushion, seat, then the
// armrests. The seat overlaps the backrest's lower edge, and the armrests overlap the seat.
void CaptainChair(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.36f);
  p.Rect(W * 0.44f, H * 0.66f, W * 0.56f, H * 0.94f, Hex("#8E94B8"));
  p.Ellipse(W * 0.5f, H * 0.95f, W * 0.3f, H * 0.04f, Hex("#6C7393"));
  p.Rect(W * 0.2f, H * 0.04f, W * 0.8f, H * 0.62f, Hex("#E8454F"), W * 0.14f);
  p.Rect(W * 0.28f, H * 0.1f, W * 0.72f, H * 0.5f, Hex("#FF6B74"), W * 0.1f);
  p.Star(W * 0.5f, H * 0.22f, W * 0.08f, W * 0.035f, Hex("#FFD23F"));
  p.Rect(W * 0.14f, H * 0.52f, W * 0.86f, H * 0.7f, Hex("#C7303D"), H * 0.06f);
  for (float x : {0.06f, 0.78f}) {
    // The armrests span 0.06 to 0.22 W and 0.78 to 0.94 W, mirrored about the middle. Their two
    // lights are 0.03 W either side of each armrest's centre.
    p.Rect(W * x, H * 0.42f, W * (x + 0.16f), H * 0.56f, Hex("#8EA2C6"), 12);
    p.Circle(W * (x + 0.05f), H * 0.47f, 8, Hex("#7CFF9E"));
    p.Circle(W * (x + 0.11f), H * 0.47f, 8, Hex("#FFD23F"));
  }
}

void Hologram(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.36f);
  // The beam is narrow at the projector and wide at the top. It's painted first, so the globe
  // appears in it and the projector covers its lower end.
  p.Polygon({{W * 0.3f, H * 0.8f}, {W * 0.05f, H * 0.12f}, {W * 0.95f, H * 0.12f}, {W * 0.7f, H * 0.8f}}, A("#7FF0FF", 0.2f));
  p.RadialGlow(W * 0.5f, H * 0.34f, W * 0.5f, A("#7FF0FF", 0.5f));
  p.Circle(W * 0.5f, H * 0.34f, W * 0.3f, A("#5EE6FF", 0.65f));
  p.Ellipse(W * 0.5f, H * 0.34f, W * 0.3f, W * 0.08f, A("#FFFFFF", 0.5f));
  // Swaps the wide and the narrow radius of the ellipse before it, so the pair reads as an equator
  // and a meridian on the globe.
  p.Ellipse(W * 0.5f, H * 0.34f, W * 0.1f, W * 0.3f, A("#FFFFFF", 0.35f));
  // A full turn from 0 to 2 pi, passed 40 as its last argument. The orbit is 0.46 W wide to each
  // side, leaving 0.04 W to the picture's edges.
  p.Polyline(ArcPoints(W * 0.5f, H * 0.34f, W * 0.46f, W * 0.12f, 0, 2 * kPi, 40), 6, A("#FFFFFF", 0.7f));
  p.Rect(W * 0.3f, H * 0.8f, W * 0.7f, H * 0.98f, Hex("#8EA2C6"), 14);
  p.Ellipse(W * 0.5f, H * 0.8f, W * 0.2f, H * 0.025f, Hex("#BFF8FF"));
  for (int i = 0; i < 3; ++i) p.Circle(W * (0.4f + 0.1f * i), H * 0.9f, 8, Hex(i == 1 ? "#FFD23F" : "#5EE6FF"));
}

void SpacePlant(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.34f);
  for (int i = 0; i < 5; ++i) {
    // The stems fan out by up to 0.7 radians on each side of straight up. The odd ones are longer,
    // 0.5 H against 0.42 H, so the blooms sit at different heights.
    const float a = -kPi / 2 + (i - 2) * 0.35f, len = H * (0.42f + 0.08f * (i % 2));
    std::vector<std::pair<float, float>> stem;
    for (int k = 0; k <= 10; ++k) {
      const float t = k / 10.0f;
      // The wobble is zero at t = 0, so all five stems start at the same point. It swings by at
      // most 8 units however large the picture is.
      stem.emplace_back(W * 0.5f + std::cos(a) * len * t + std::sin(t * 5) * 8, H * 0.66f + std::sin(a) * len * t);
    }
    p.Polyline(stem, 10, Hex("#3DBE8B"));
    // Placed on the stem's last point, so the bloom follows when the angle, length or wobble
    // changes.
    p.Circle(stem.back().first, stem.back().second, W * 0.08f, Hex(i % 2 ? "#B48CFF" : "#FF8FD8"));
    p.Circle(stem.back().first - 5, stem.back().second - 5, W * 0.03f, A("#FFFFFF", 0.6f));
  }
  // The pot comes last, and its rim at 0.64 H is above the stems' root at 0.66 H, so the plants
  // seem to grow out of it.
  p.Polygon({{W * 0.22f, H * 0.64f}, {W * 0.78f, H * 0.64f}, {W * 0.68f, H * 0.98f}, {W * 0.32f, H * 0.98f}}, Hex("#FFFFFF"));
  p.Rect(W * 0.25f, H * 0.74f, W * 0.75f, H * 0.8f, Hex("#5EE6FF"));
}

void Drone(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  p.Line(W * 0.5f, H * 0.2f, W * 0.5f, H * 0.06f, 6, Hex("#8E94B8"));
  p.Circle(W * 0.5f, H * 0.06f, 10, Hex("#FF5A7A"));
  p.Circle(W * 0.5f, H * 0.52f, W * 0.34f, Hex("#FFFFFF"));
  // The corner radius is half the visor's height of 0.22 H, which gives it fully rounded ends. The
  // eyes are centred on its middle line at 0.49 H.
  p.Rect(W * 0.24f, H * 0.38f, W * 0.76f, H * 0.6f, Hex("#23305C"), H * 0.11f);
  p.Circle(W * 0.38f, H * 0.49f, W * 0.06f, Hex("#5EE6FF"));
  p.Circle(W * 0.62f, H * 0.49f, W * 0.06f, Hex("#5EE6FF"));
  p.Crescent(W * 0.5f, H * 0.7f, W * 0.1f, 0, -W * 0.03f, Hex("#5EE6FF"));
  p.Ellipse(W * 0.5f, H * 0.92f, W * 0.2f, H * 0.04f, A("#5EE6FF", 0.5f));
}

void BridgeRail(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  for (float x : {0.08f, 0.5f, 0.92f}) p.Rect(W * x - 14, H * 0.3f, W * x + 14, H, Hex("#7F93B8"), 8);
  // The bar starts above the tops of the posts at 0.3 H and is painted after them, so they seem to
  // run up into it.
  p.Rect(0, H * 0.24f, W, H * 0.36f, Hex("#A9BAD6"), H * 0.06f);
  p.Rect(0, H * 0.24f, W, H * 0.28f, A("#FFFFFF", 0.6f), H * 0.02f);
  p.Rect(0, H * 0.58f, W, H * 0.64f, Hex("#8EA2C6"), H * 0.03f);
  for (int i = 0; i < 8; ++i) p.Circle(W * (0.06f + 0.125f * i), H * 0.3f, 7, Hex(i % 2 ? "#5EE6FF" : "#FFD23F"));
  p.Rect(W * 0.58f, H * 0.66f, W * 0.86f, H, Hex("#FFB21A"), 10);
  // Each stripe is 0.03 W wide and repeats every 0.07 W, leaving 0.04 W of yellow between. The
  // upper end is shifted right by the stripe's own width, which gives the slant.
  for (int i = 0; i < 4; ++i) p.Polygon({{W * (0.6f + 0.07f * i), H}, {W * (0.63f + 0.07f * i), H * 0.66f}, {W * (0.66f + 0.07f * i), H * 0.66f}, {W * (0.63f + 0.07f * i), H}}, Hex("#3A3F5C"));
}

}  // namespace

// Holds the names for both space settings in one table, so a name has to be unique across the moon
// base and the bridge. The result of PaintFrom is passed on unchanged.
bool PaintSpaceMotif(const std::string& motif, Painter& p) {
  return PaintFrom(
      {
          {"moon-sky", MoonSky},
          {"moon-ground", MoonGround},
          {"satellite", Satellite},
          {"dome", Dome},
          {"dish", Dish},
          {"rocket", Rocket},
          {"rover", Rover},
          {"moon-rock", MoonRock},
          {"moon-rocks-front", MoonRocksFront},
          {"bridge-wall", BridgeWall},
          {"bridge-floor", BridgeFloor},
          {"console", Console},
          {"captain-chair", CaptainChair},
          {"hologram", Hologram},
          {"space-plant", SpacePlant},
          {"drone", Drone},
          {"bridge-rail", BridgeRail},
      },
      motif, p);
}

}  // namespace tools::content::painting
