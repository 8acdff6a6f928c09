// The sea settings: the coral reef and the pirate ship's deck.
#include <algorithm>
#include <cmath>

#include "tools/content_tool/setting_painting.h"

namespace tools::content::painting {

namespace {

// Height of the world's ground line as a fraction of the backdrop, measured from the top, since y
// grows downwards here. ReefWater and ShipSky start their bottom strip slightly above it and fill
// down to the edge, so nothing of the distance shows below that line.
constexpr float kGroundLine = 0.796f;

// Fills a faint disc, then puts the rim and a glint on top. The glint sits 0.35 r up and left, so
// its far edge lies about 0.72 r from the centre, inside the rim.
void Bubble(Painter& p, float x, float y, float r) {
  p.Circle(x, y, r, A("#FFFFFF", 0.18f));
  // The rim is 15% of the radius but at least 2 units wide. With r = 6 the share would be 0.9, so
  // 2 is used; from about r = 13.3 the share takes over.
  p.Ring(x, y, r, std::max(2.0f, r * 0.15f), A("#FFFFFF", 0.7f));
  p.Circle(x - r * 0.35f, y - r * 0.35f, r * 0.22f, A("#FFFFFF", 0.8f));
}

// s is half the body length. The tail reaches 1.5 s behind the centre and the nose 1.0 s ahead, so
// a fish needs 2.5 s of width, and callers near an edge must allow for that.
void Fish(Painter& p, float x, float y, float s, const char* body, const char* stripe, bool left) {
  // d is the facing sign: subtracting d * s moves towards the tail, adding it moves towards the
  // nose. One set of offsets thus serves both directions.
  const float d = left ? -1.0f : 1.0f;
  // The tail's point is at 0.9 s, just inside the body's 1.0 s. The body painted next covers it,
  // which leaves no gap between the two.
  p.Triangle(x - d * s * 0.9f, y, x - d * s * 1.5f, y - s * 0.5f, x - d * s * 1.5f, y + s * 0.5f, Hex(stripe));
  p.Ellipse(x, y, s, s * 0.62f, Hex(body));
  p.Ellipse(x - d * s * 0.15f, y, s * 0.14f, s * 0.55f, Hex(stripe));
  p.Circle(x + d * s * 0.5f, y - s * 0.12f, s * 0.16f, Hex("#FFFFFF"));
  // The pupil is centred 0.05 s further forward than the white, so the fish looks where it swims.
  p.Circle(x + d * s * 0.55f, y - s * 0.12f, s * 0.08f, Hex("#1E2340"));
}

// Paints from far to near: water, light rays, far reef, near reef, bubbles and fish, then the sand
// strip. Each layer covers part of the one before, so moving a call changes what is hidden.
void ReefWater(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#1696D6"), Hex("#A8ECF4"));
  for (int i = 0; i < 7; ++i) {
    // Seven rays, centred from 0.08 W to 0.92 W at the surface. Each widens from 0.06 W to 0.1 W
    // as it slants right, still less than the 0.14 W step, so the translucent rays don't overlap
    // and form brighter bands.
    const float x = W * (0.08f + 0.14f * i);
    p.Polygon({{x - W * 0.03f, 0}, {x + W * 0.03f, 0}, {x + W * 0.1f, H * 0.8f}, {x - W * 0.0f, H * 0.8f}}, A("#FFFFFF", 0.09f));
  }
  // The glow is centred on the top edge, so only its lower half falls inside the picture, like
  // light entering from above.
  p.RadialGlow(W * 0.62f, 0, H * 0.5f, A("#FFFFFF", 0.35f));
  // A far reef, then a nearer one, in soft blue-greens.
  p.Wave(H * 0.66f, H * 0.03f, 2 * kPi * 1.7f / W, 0.5f, Hex("#6ACFDC"));
  // The coral heads, the weed tufts and the bubbles draw from this one Scatter in turn. Changing
  // how many values one loop takes also moves everything placed by the loops after it.
  Scatter s(8);
  for (int i = 0; i < 18; ++i) {
    const float x = s.Next() * W, y = H * (0.66f + 0.02f * s.Next());
    p.Circle(x, y, H * (0.02f + 0.02f * s.Next()), Hex(i % 2 ? "#7ED9E0" : "#8AD0E8"));
  }
  // The frequency is divided by W, so the wave makes 2.3 turns across the picture at any width.
  // The heads painted just before sit at 0.66 to 0.68 H, behind this nearer reef.
  p.Wave(H * 0.72f, H * 0.025f, 2 * kPi * 2.3f / W, 2.1f, Hex("#58BFD0"));
  for (int i = 0; i < 12; ++i) {
    const float x = s.Next() * W, y = H * 0.73f;
    // Three strokes from one root: their tips lie 0.02 H left, straight above and 0.02 H right, at
    // heights 0.04, 0.06 and 0.08 H, so the tuft leans up to the right.
    for (int k = 0; k < 3; ++k) p.Line(x, y, x + (k - 1) * H * 0.02f, y - H * (0.04f + 0.02f * k), 6, Hex("#4FB6C9"));
  }
  for (int i = 0; i < 24; ++i) Bubble(p, s.Next() * W, s.Next() * H * 0.7f, 3.0f + 8.0f * s.Next());
  // Far fish, tiny.
  for (int i = 0; i < 6; ++i) Fish(p, W * (0.2f + 0.12f * i), H * (0.5f + 0.05f * std::sin(i * 2.0f)), H * 0.01f, "#3F7FD0", "#3F7FD0", i % 2);
  // Uses the same colour that ReefSand clears to, so backdrop and ground meet without a visible
  // seam. Change both together.
  p.Rect(0, H * (kGroundLine - 0.01f), W, H, Hex("#F1D79F"));
}

// Fills the whole picture, unlike the props, which clear to kClear first. The ripples go down
// before the grains, starfish and shells, so these lie on top of them.
void ReefSand(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#F1D79F"));
  for (int r = 0; r < 22; ++r) {
    std::vector<std::pair<float, float>> ripple;
    // Each of the 22 ripples is centred in its own band, hence the half step. Adding r to the
    // phase shifts each row by one radian from its neighbour, so the crests don't line up in
    // columns. The swing of 7 units doesn't scale with the picture.
    for (int k = 0; k <= 40; ++k) ripple.emplace_back(W * k / 40.0f, H * (r + 0.5f) / 22.0f + 7.0f * std::sin(k * 0.7f + r));
    p.Polyline(ripple, 5, A("#E3C285", 0.8f));
  }
  Scatter s(14);
  for (int i = 0; i < 200; ++i) p.Circle(s.Next() * W, s.Next() * H, 1.5f + 2.5f * s.Next(), A(i % 2 ? "#FFF3D0" : "#D9B878", 0.9f));
  for (int i = 0; i < 16; ++i) {
    const float x = s.Next() * W, y = s.Next() * H;
    // Odd turns give eight starfish and even turns eight shells. Among the odd ones, i % 4 is 1
    // for 1, 5, 9 and 13 and 3 for the rest, which splits the two colours evenly.
    if (i % 2) {
      p.Star(x, y, W * 0.022f, W * 0.009f, Hex(i % 4 == 1 ? "#FF7A59" : "#FF8FC7"), 5, s.Next());
    } else {
      p.Circle(x, y, W * 0.014f, Hex("#FFE9F0"));
      // Five ribs fan out from one point low on the shell to tips spread 0.012 W either side of
      // its middle.
      for (int k = -2; k <= 2; ++k) p.Line(x, y + W * 0.012f, x + k * W * 0.006f, y - W * 0.01f, 2, Hex("#F2B8C8"));
    }
  }
}

void FishSchool(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  const struct {
    // x and y are fractions of the width and height. s is scaled by 1.6 H when drawn, so 0.1 gives
    // a body half as long as 0.32 H, that is 0.16 H from centre to nose.
    float x, y, s;
    const char *body, *stripe;
  } fish[] = {{0.2f, 0.4f, 0.09f, "#FF9F1C", "#FFFFFF"}, {0.36f, 0.65f, 0.08f, "#FF9F1C", "#FFFFFF"},
              {0.5f, 0.3f, 0.1f, "#FFD23F", "#3E7BFA"},  {0.64f, 0.58f, 0.085f, "#FF9F1C", "#FFFFFF"},
              {0.8f, 0.38f, 0.09f, "#5ED0FF", "#FFD23F"}, {0.9f, 0.7f, 0.07f, "#FF8FC7", "#FFFFFF"}};
  // The fish all face right. The last one's nose reaches 0.9 W + 0.112 H, which stays inside the
  // picture while H is below about 0.89 W.
  for (const auto& f : fish) Fish(p, W * f.x, H * f.y, H * f.s * 1.6f, f.body, f.stripe, false);
  // The bubbles climb from 0.3 H to 0.1 H while drifting left, and their radius grows from 6 to 14
  // on the way up.
  for (int i = 0; i < 5; ++i) Bubble(p, W * (0.95f - 0.03f * i), H * (0.3f - 0.05f * i), 6.0f + 2.0f * i);
}

void ReefRock(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#8A6A3A", 0.25f));
  // lumps and radii are matched by index, and the loops below run to a fixed 4. Adding a lump
  // means extending both arrays and both loop bounds.
  const std::pair<float, float> lumps[] = {{0.25f, 0.65f}, {0.48f, 0.45f}, {0.7f, 0.6f}, {0.5f, 0.75f}};
  const float radii[] = {0.22f, 0.26f, 0.22f, 0.25f};
  // All the dark discs are painted before the light ones. Doing both per lump would let a later
  // lump's dark edge cut across the face of an earlier one. The offset of 8 leaves the dark colour
  // showing underneath as shade.
  for (int i = 0; i < 4; ++i) p.Circle(W * lumps[i].first, H * lumps[i].second + 8, W * radii[i], Hex("#7C7FB8"));
  for (int i = 0; i < 4; ++i) p.Circle(W * lumps[i].first, H * lumps[i].second, W * radii[i] * 0.95f, Hex("#9A9DD0"));
  // The rounded block fills the notches between the lumps and gives the rock a broad base.
  p.Rect(W * 0.06f, H * 0.7f, W * 0.94f, H * 0.97f, Hex("#8E91C6"), H * 0.1f);
  // Anemones waving their tentacles.
  const struct {
    float x, y;
    const char* c;
  } anemones[] = {{0.3f, 0.38f, "#FF8FC7"}, {0.62f, 0.28f, "#FFB21A"}, {0.78f, 0.5f, "#B48CFF"}};
  for (const auto& a : anemones) {
    for (int k = 0; k < 9; ++k) {
      // With y pointing down, -kPi / 2 is straight up. The nine tentacles spread 4 * 0.22 = 0.88
      // radians to each side of it, about 50 degrees.
      const float ang = -kPi / 2 + (k - 4) * 0.22f;
      p.Line(W * a.x, H * a.y, W * a.x + std::cos(ang) * W * 0.09f, H * a.y + std::sin(ang) * W * 0.09f, 9, Hex(a.c));
    }
    // Painted after the tentacles to cover the point where they all start.
    p.Ellipse(W * a.x, H * a.y, W * 0.06f, H * 0.03f, Hex("#FFFFFF"));
  }
  p.Circle(W * 0.4f, H * 0.6f, W * 0.05f, Hex("#7CE0A0"));
  p.Circle(W * 0.44f, H * 0.56f, W * 0.03f, Hex("#9BF0B8"));
}

// Draws one segment, then calls itself for two thinner, shorter ones from its end. Depth must be
// zero or more, because only exactly zero stops the recursion. Depth 3 gives 1 + 2 + 4 + 8 = 15
// segments and eight rounded tips.
void Branch(Painter& p, float x, float y, float len, float ang, float thick, int depth, Rgba c) {
  const float ex = x + std::cos(ang) * len, ey = y + std::sin(ang) * len;
  p.Line(x, y, ex, ey, thick, c);
  if (depth == 0) {
    p.Circle(ex, ey, thick * 0.6f, c);
    return;
  }
  // The left turn is slightly wider than the right one, which keeps the coral from looking
  // mirrored. Lengths shrink by 0.72 a level, so with depth 3 a path is at most about 2.61 times
  // the first segment.
  Branch(p, ex, ey, len * 0.72f, ang - 0.45f, thick * 0.78f, depth - 1, c);
  Branch(p, ex, ey, len * 0.72f, ang + 0.4f, thick * 0.78f, depth - 1, c);
}

void Coral(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.4f, A("#8A6A3A", 0.25f));
  // The darker coral goes first and acts as the back layer. Starting at 0.97 H with 0.3 H, its
  // longest path is about 0.78 H, so it stays below the top edge.
  Branch(p, W * 0.5f, H * 0.97f, H * 0.3f, -kPi / 2, W * 0.08f, 3, Hex("#E8457A"));
  Branch(p, W * 0.48f, H * 0.95f, H * 0.28f, -kPi / 2 - 0.1f, W * 0.06f, 3, Hex("#FF6F9C"));
  Scatter s(4);
  // The specks are placed without testing for coral, so some land on the clear background between
  // the branches.
  for (int i = 0; i < 30; ++i) p.Circle(W * s.Between(0.2f, 0.8f), H * s.Between(0.15f, 0.8f), 4, A("#FFFFFF", 0.5f));
}

void Seaweed(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  for (int f = 0; f < 3; ++f) {
    std::vector<std::pair<float, float>> frond;
    const float x0 = W * (0.35f + 0.15f * f), top = H * (0.05f + 0.12f * f);
    for (int k = 0; k <= 24; ++k) {
      const float t = k / 24.0f;
      // Points run from the root at the bottom edge up to top. The phase f also applies at t = 0,
      // so the second and third fronds are rooted about 0.1 W to the right of their x0.
      frond.emplace_back(x0 + W * 0.12f * std::sin(t * 7.0f + f), H - (H - top) * t);
    }
    p.Polyline(frond, W * 0.12f, Hex(f == 1 ? "#2FA84F" : "#3FC26A"));
    // The step of 3 is odd, so k switches between odd and even and the leaves alternate sides: 3
    // right, 6 left, 9 right. An even step would put them all on one side. The last index, 21, is
    // within the 25 points.
    for (int k = 3; k < 24; k += 3) {
      const auto [x, y] = frond[static_cast<std::size_t>(k)];
      p.Ellipse(x + (k % 2 ? W * 0.1f : -W * 0.1f), y, W * 0.11f, W * 0.05f, Hex("#58D27E"));
    }
  }
}

void CoralFan(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.42f, A("#8A6A3A", 0.25f));
  const float cx = W * 0.45f, cy = H * 0.9f;
  p.Circle(cx, cy - H * 0.2f, W * 0.38f, A("#FF9F43", 0.85f));
  for (int k = 0; k < 11; ++k) {
    // The half step centres the eleven ribs in the upper half circle: none lies flat, and k = 5
    // gives 1.5 pi, straight up.
    const float a = kPi + kPi * (k + 0.5f) / 11.0f;
    p.Line(cx, cy, cx + std::cos(a) * W * 0.5f, cy - H * 0.2f + std::sin(a) * W * 0.38f, 7, Hex("#E86A1C"));
  }
  // The three rings stay within the disc's 0.38 W and are painted over the ribs, tying them
  // together as a net.
  for (float r : {0.15f, 0.26f, 0.36f}) p.Ring(cx, cy - H * 0.2f, W * r, 5, A("#FFD2A0", 0.8f));
  // A round brain coral beside it.
  p.Circle(W * 0.78f, H * 0.84f, W * 0.16f, Hex("#B48CFF"));
  for (int k = 0; k < 4; ++k) p.Polyline(ArcPoints(W * 0.78f, H * 0.84f, W * (0.04f + 0.03f * k), W * (0.04f + 0.03f * k), kPi * 1.1f, kPi * 1.9f), 4, Hex("#8F63E0"));
}

void TreasureChest(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#8A6A3A", 0.3f));
  p.RadialGlow(W * 0.5f, H * 0.38f, W * 0.45f, A("#FFF2A0", 0.6f));
  // The box comes before the coins so that they overlap its upper edge at 0.42 H, and the lid
  // comes after the coins and gems so that it hangs over them.
  p.Rect(W * 0.1f, H * 0.42f, W * 0.9f, H * 0.96f, Hex("#B0703A"), 12);
  for (float y : {0.55f, 0.7f, 0.85f}) p.Line(W * 0.12f, H * y, W * 0.88f, H * y, 3, Hex("#8A5428"));
  // Coins spilling out under the lifted lid.
  for (int i = 0; i < 9; ++i) p.Circle(W * (0.2f + 0.075f * i), H * (0.4f - 0.04f * std::sin(i * 1.7f)), W * 0.06f, Hex(i % 3 ? "#FFD23F" : "#FFB400"));
  p.Circle(W * 0.46f, H * 0.32f, W * 0.05f, Hex("#FF4F6D"));
  p.Circle(W * 0.62f, H * 0.34f, W * 0.045f, Hex("#5ED0FF"));
  p.Polygon({{W * 0.06f, H * 0.3f}, {W * 0.94f, H * 0.12f}, {W * 0.96f, H * 0.2f}, {W * 0.1f, H * 0.4f}}, Hex("#C98446"));
  // Shares the edge from (0.94, 0.12) to (0.06, 0.3) with the polygon before it. Move those
  // corners in both, or the lid's top and its front come apart.
  p.Polygon({{W * 0.08f, H * 0.06f}, {W * 0.9f, H * 0.0f}, {W * 0.94f, H * 0.12f}, {W * 0.06f, H * 0.3f}}, Hex("#D99556"));
  for (float x : {0.14f, 0.82f}) p.Rect(W * x, H * 0.42f, W * (x + 0.06f), H * 0.96f, Hex("#FFC83D"), 4);
  p.Rect(W * 0.44f, H * 0.46f, W * 0.56f, H * 0.64f, Hex("#FFC83D"), 6);
  p.Circle(W * 0.5f, H * 0.54f, W * 0.02f, Hex("#8A5428"));
  for (int i = 0; i < 3; ++i) p.Star(W * (0.25f + 0.28f * i), H * (0.12f + 0.06f * i), W * 0.04f, W * 0.012f, Hex("#FFFFFF"), 4);
}

void ReefFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Scatter s(6);
  for (int f = 0; f < 6; ++f) {
    std::vector<std::pair<float, float>> frond;
    // Each frond takes one value for its height, so the tips vary between 0.05 H and 0.4 H while
    // the roots stay 0.18 W apart.
    const float x0 = W * (0.05f + 0.18f * f), top = H * s.Between(0.05f, 0.4f);
    for (int k = 0; k <= 16; ++k) {
      const float t = k / 16.0f;
      frond.emplace_back(x0 + W * 0.03f * std::sin(t * 6.0f + f), H - (H - top) * t);
    }
    p.Polyline(frond, W * 0.04f, Hex(f % 2 ? "#2FA84F" : "#45C46E"));
  }
  // Depth 2 keeps these foreground corals to seven segments each. They start on the bottom edge
  // and are painted over the fronds.
  Branch(p, W * 0.3f, H, H * 0.3f, -kPi / 2 + 0.1f, W * 0.03f, 2, Hex("#FF6F9C"));
  Branch(p, W * 0.72f, H, H * 0.34f, -kPi / 2 - 0.1f, W * 0.032f, 2, Hex("#FF9F43"));
  for (int i = 0; i < 4; ++i) {
    const float x = W * (0.12f + 0.25f * i), y = H * 0.9f;
    p.Circle(x, y, W * 0.045f, Hex(i % 2 ? "#FFE9F0" : "#FFD2A0"));
    for (int k = -2; k <= 2; ++k) p.Line(x, y + W * 0.04f, x + k * W * 0.018f, y - W * 0.03f, 3, Hex("#F2A8B8"));
  }
}

// --- The pirate ship -------------------------------------------------------------------

void PalmIsland(Painter& p, float cx, float y, float s) {
  p.Ellipse(cx, y, s * 1.4f, s * 0.22f, Hex("#F6DCA2"));
  p.Ellipse(cx + s * 0.2f, y - s * 0.06f, s * 0.7f, s * 0.14f, Hex("#7CCB6E"));
  for (int t = 0; t < 2; ++t) {
    // The first palm is taller, stands left and leans left; the second is shorter and mirrors that
    // on the right, so their crowns spread apart.
    const float x = cx + (t ? s * 0.35f : -s * 0.2f), h = s * (t ? 0.9f : 1.1f), lean = t ? s * 0.15f : -s * 0.12f;
    std::vector<std::pair<float, float>> trunk;
    // The lean grows with the square of the height: halfway up the trunk has moved only a quarter
    // of it, so it rises straight and then bends.
    for (int k = 0; k <= 8; ++k) trunk.emplace_back(x + lean * (k / 8.0f) * (k / 8.0f), y - h * k / 8.0f);
    p.Polyline(trunk, s * 0.07f, Hex("#A9743F"));
    const auto [tx, ty] = trunk.back();
    for (int k = 0; k < 6; ++k) {
      // Six fronds at angles from pi to 2 pi, the upper half circle around the tip.
      const float a = kPi + kPi * k / 5.0f;
      p.Polyline(ArcPoints(tx + std::cos(a) * s * 0.25f, ty + s * 0.05f, s * 0.3f, s * 0.18f, a - kPi * 0.1f, a + kPi * 0.25f, 8), s * 0.08f,
                 Hex("#2FA041"));
    }
    p.Circle(tx, ty + s * 0.05f, s * 0.06f, Hex("#8B5E3C"));
  }
}

void ShipSky(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#3DB2F2"), Hex("#D8F4FF"));
  Sun(p, W * 0.7f, H * 0.44f, H * 0.05f);
  Puff(p, W * 0.25f, H * 0.42f, H * 0.04f, A("#FFFFFF", 0.7f), A("#DCEBFA", 0.7f));
  Puff(p, W * 0.5f, H * 0.3f, H * 0.05f, A("#FFFFFF", 0.6f), A("#DCEBFA", 0.6f));
  // The sea to the horizon, an island and a far sail.
  p.Rect(0, H * 0.6f, W, H, Hex("#1F8FD8"));
  p.Rect(0, H * 0.6f, W, H * 0.605f, A("#FFFFFF", 0.6f));
  // The tall palm is 1.1 * 0.07 = 0.077 H high, so its crown stands clear above the horizon at 0.6
  // H, while the sand straddles that line.
  PalmIsland(p, W * 0.3f, H * 0.61f, H * 0.07f);
  p.Triangle(W * 0.58f, H * 0.6f, W * 0.6f, H * 0.55f, W * 0.6f, H * 0.6f, Hex("#FFFFFF"));
  p.Rect(W * 0.575f, H * 0.6f, W * 0.61f, H * 0.606f, Hex("#8B5E3C"), 2);
  Scatter s(9);
  for (int i = 0; i < 60; ++i) {
    const float x = s.Next() * W, y = H * s.Between(0.62f, 0.7f);
    p.Polyline(ArcPoints(x, y, H * 0.012f, H * 0.005f, kPi, 2 * kPi, 6), 3, A("#BFE8FF", 0.8f));
  }
  // The ship's stern rail across the back of the deck.
  p.Rect(0, H * 0.7f, W, H, Hex("#A8683A"));
  // Each post is 14 units wide in a slot of W / 40. At W = 1600 the slot is 40, leaving gaps of
  // 26; below W = 880 the posts would run past their slots.
  for (int i = 0; i < 40; ++i) p.Rect(W * (i / 40.0f) + 8, H * 0.715f, W * (i / 40.0f) + 22, H * 0.775f, Hex("#7A4A24"), 5);
  p.Rect(0, H * 0.69f, W, H * 0.712f, Hex("#D99556"), 4);
  p.Rect(0, H * 0.775f, W, H * 0.79f, Hex("#8A5428"));
  // Starts at 0.79 H, exactly where the dark board above ends, and uses the colour that ShipDeck
  // clears to.
  p.Rect(0, H * (kGroundLine - 0.006f), W, H, Hex("#D49A5C"));
}

void ShipDeck(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#D49A5C"));
  Scatter s(15);
  constexpr int kPlanks = 48;
  for (int i = 0; i < kPlanks; ++i) {
    const float x0 = W * i / kPlanks, w = W / kPlanks;
    // Three tones repeat, so neighbouring planks differ. The seam is drawn after its plank, and
    // the next plank begins one unit beyond its own left edge, which leaves most of the seam
    // visible.
    p.Rect(x0 + 1, 0, x0 + w - 1, H, Hex(i % 3 == 0 ? "#C98D50" : i % 3 == 1 ? "#DCA468" : "#D09658"));
    p.Line(x0, 0, x0, H, 3, Hex("#9A6232"));
    for (int k = 0; k < 4; ++k) {
      const float y = H * s.Next();
      p.Line(x0 + 1, y, x0 + w - 1, y, 3, Hex("#9A6232"));
    }
  }
  for (int i = 0; i < 120; ++i) p.Circle(s.Next() * W, s.Next() * H, 2.5f, Hex("#7A4A24"));
  // A hatch grate towards the back.
  p.Rect(W * 0.62f, H * 0.12f, W * 0.86f, H * 0.26f, Hex("#8A5428"), 8);
  for (int k = 0; k < 6; ++k) p.Line(W * (0.64f + 0.04f * k), H * 0.13f, W * (0.64f + 0.04f * k), H * 0.25f, 6, Hex("#5A341A"));
}

void Gull(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  p.Polyline({{W * 0.05f, H * 0.3f}, {W * 0.28f, H * 0.15f}, {W * 0.45f, H * 0.5f}}, H * 0.12f, Hex("#D8DEE8"));
  // Mirrors the first wing, with each x replaced by 1 - x. Both wings come before the body, which
  // covers their inner ends.
  p.Polyline({{W * 0.95f, H * 0.3f}, {W * 0.72f, H * 0.15f}, {W * 0.55f, H * 0.5f}}, H * 0.12f, Hex("#D8DEE8"));
  p.Ellipse(W * 0.5f, H * 0.58f, W * 0.14f, H * 0.18f, Hex("#FFFFFF"));
  p.Circle(W * 0.5f, H * 0.42f, H * 0.12f, Hex("#FFFFFF"));
  p.Triangle(W * 0.47f, H * 0.48f, W * 0.53f, H * 0.48f, W * 0.5f, H * 0.62f, Hex("#FFB400"));
  p.Circle(W * 0.46f, H * 0.4f, H * 0.03f, Hex("#1E2340"));
  p.Circle(W * 0.54f, H * 0.4f, H * 0.03f, Hex("#1E2340"));
}

void Mast(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.995f, W * 0.18f, A("#5A341A", 0.3f));
  // Ropes from the yard to the deck.
  for (float x : {0.04f, 0.96f}) p.Line(W * 0.5f, H * 0.12f, W * x, H * 0.99f, 5, Hex("#C9A26B"));
  p.Rect(W * 0.46f, H * 0.05f, W * 0.54f, H, Hex("#9C6B43"), 10);
  p.Rect(W * 0.48f, H * 0.05f, W * 0.5f, H, A("#C8925E", 0.8f));
  // Two sails, filled by the wind.
  for (int k = 0; k < 2; ++k) {
    // The upper sail runs from 0.2 to 0.46 H and the lower from 0.52 to 0.76 H, the lower one
    // being wider by 0.06 W on each side.
    const float top = H * (0.2f + 0.32f * k), bottom = H * (0.46f + 0.3f * k), half = W * (0.36f + 0.06f * k);
    p.Rect(W * 0.5f - half - 10, top - 14, W * 0.5f + half + 10, top + 4, Hex("#8A5428"), 8);
    p.Polygon({{W * 0.5f - half, top}, {W * 0.5f + half, top}, {W * 0.5f + half * 1.04f, bottom}, {W * 0.5f - half * 1.04f, bottom}}, Hex("#FFF6E4"));
    // Rounds off the sail's straight lower edge. Its half width has to match the polygon's 1.04
    // factor, or corners would stick out.
    p.Ellipse(W * 0.5f, bottom, half * 1.04f, H * 0.03f, Hex("#FFF6E4"));
    p.Rect(W * 0.5f - half, (top + bottom) / 2 - H * 0.012f, W * 0.5f + half, (top + bottom) / 2 + H * 0.012f, Hex("#FF6B5E"));
  }
  // Centred at 0.64 H, the middle of the lower sail, so the emblem covers the middle of that
  // sail's stripe.
  p.Circle(W * 0.5f, H * 0.64f, W * 0.12f, Hex("#FF4F5A"));
  p.Star(W * 0.5f, H * 0.64f, W * 0.095f, W * 0.04f, Hex("#FFD23F"));
  // The crow's nest and the flag.
  p.Rect(W * 0.38f, H * 0.1f, W * 0.62f, H * 0.15f, Hex("#8A5428"), 10);
  p.Triangle(W * 0.54f, H * 0.0f, W * 0.8f, H * 0.025f, W * 0.54f, H * 0.05f, Hex("#FF4F5A"));
}

void Barrels(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#5A341A", 0.3f));
  // Takes the barrel's centre and its bottom edge, so barrels can be set on a floor or on each
  // other. It captures by reference and is used only within this call.
  auto barrel = [&](float cx, float bottom, float w, float h) {
    p.Rect(cx - w / 2, bottom - h, cx + w / 2, bottom, Hex("#B57A43"), w * 0.2f);
    for (int k = 1; k < 4; ++k) p.Line(cx - w / 2 + w * k / 4, bottom - h + 6, cx - w / 2 + w * k / 4, bottom - 6, 4, Hex("#8A5428"));
    for (float t : {0.18f, 0.82f}) p.Rect(cx - w / 2, bottom - h * t - 6, cx + w / 2, bottom - h * t + 6, Hex("#6C7393"), 4);
    p.Rect(cx - w / 2 + 8, bottom - h + 4, cx - w / 2 + 18, bottom - 4, A("#FFFFFF", 0.25f), 4);
  };
  barrel(W * 0.28f, H * 0.98f, W * 0.36f, H * 0.5f);
  barrel(W * 0.7f, H * 0.98f, W * 0.36f, H * 0.5f);
  // Stands at 0.5 H while the lower barrels' tops are at 0.48 H. Painted last, it overlaps them by
  // 0.02 H and appears to rest on both.
  barrel(W * 0.5f, H * 0.5f, W * 0.34f, H * 0.46f);
}

void ShipsWheel(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.3f, A("#5A341A", 0.3f));
  p.Polygon({{W * 0.4f, H * 0.5f}, {W * 0.6f, H * 0.5f}, {W * 0.66f, H * 0.98f}, {W * 0.34f, H * 0.98f}}, Hex("#9C6B43"));
  const float cx = W * 0.5f, cy = H * 0.4f, r = W * 0.34f;
  for (int k = 0; k < 8; ++k) {
    const float a = k * kPi / 4;
    p.Line(cx, cy, cx + std::cos(a) * r * 1.28f, cy + std::sin(a) * r * 1.28f, W * 0.04f, Hex("#C98446"));
    // The knobs reach 1.3 * 0.34 W + 0.045 W = 0.487 W from the hub, just inside the sides. The
    // top one fits as long as H is at least about 1.22 W.
    p.Circle(cx + std::cos(a) * r * 1.3f, cy + std::sin(a) * r * 1.3f, W * 0.045f, Hex("#D99556"));
  }
  p.Ring(cx, cy, r, W * 0.07f, Hex("#B57A43"));
  p.Ring(cx, cy, r, W * 0.02f, Hex("#FFC83D"));
  p.Circle(cx, cy, W * 0.08f, Hex("#FFC83D"));
  p.Circle(cx, cy, W * 0.04f, Hex("#B57A43"));
}

void Cannon(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#5A341A", 0.3f));
  p.Line(W * 0.25f, H * 0.55f, W * 0.82f, H * 0.3f, H * 0.26f, Hex("#3A3F5C"));
  p.Circle(W * 0.84f, H * 0.29f, H * 0.15f, Hex("#4A4E6B"));
  p.Circle(W * 0.86f, H * 0.28f, H * 0.07f, Hex("#1E2340"));
  p.Line(W * 0.3f, H * 0.48f, W * 0.7f, H * 0.31f, H * 0.05f, A("#FFFFFF", 0.3f));
  // The carriage is painted over the rear of the barrel, and the wheels over the carriage.
  p.Rect(W * 0.12f, H * 0.55f, W * 0.62f, H * 0.8f, Hex("#C7303D"), 10);
  for (float x : {0.22f, 0.52f}) {
    p.Circle(W * x, H * 0.8f, H * 0.17f, Hex("#8A5428"));
    p.Circle(W * x, H * 0.8f, H * 0.06f, Hex("#FFC83D"));
  }
  for (int i = 0; i < 3; ++i) p.Circle(W * (0.72f + 0.1f * i), H * 0.9f, H * 0.08f, Hex("#3A3F5C"));
  // The fourth ball sits midway between the first two of the row and higher up, forming a small
  // pile.
  p.Circle(W * 0.77f, H * 0.78f, H * 0.08f, Hex("#3A3F5C"));
}

void RopeFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // A crate.
  p.Rect(W * 0.58f, H * 0.5f, W * 0.88f, H, Hex("#C98D50"), 8);
  p.Rect(W * 0.61f, H * 0.53f, W * 0.85f, H * 0.97f, Hex("#DCA468"), 6);
  p.Line(W * 0.61f, H * 0.53f, W * 0.85f, H * 0.97f, 12, Hex("#B57A43"));
  p.Line(W * 0.85f, H * 0.53f, W * 0.61f, H * 0.97f, 12, Hex("#B57A43"));
  // A coil of rope.
  for (int k = 4; k >= 0; --k) p.Ellipse(W * 0.26f, H * (0.62f + 0.07f * k), W * 0.22f, H * 0.14f, Hex(k % 2 ? "#D9B27A" : "#C9A26B"));
  // The dark hollow goes over the finished coil, at the height of its top loop.
  p.Ellipse(W * 0.26f, H * 0.6f, W * 0.09f, H * 0.05f, Hex("#8A6A3A"));
  p.Polyline({{W * 0.42f, H * 0.62f}, {W * 0.5f, H * 0.8f}, {W * 0.46f, H * 0.98f}}, 12, Hex("#C9A26B"));
}

}  // namespace

// Maps each motif name to its painter and returns PaintFrom's result. Helpers with extra
// parameters, such as Fish or Branch, have no entry. A new motif needs a function taking only the
// Painter and a row in this table.
bool PaintSeaMotif(const std::string& motif, Painter& p) {
  return PaintFrom(
      {
          {"reef-water", ReefWater},
          {"reef-sand", ReefSand},
          {"fish-school", FishSchool},
          {"reef-rock", ReefRock},
          {"coral", Coral},
          {"seaweed", Seaweed},
          {"coral-fan", CoralFan},
          {"treasure-chest", TreasureChest},
          {"reef-front", ReefFront},
          {"ship-sky", ShipSky},
          {"ship-deck", ShipDeck},
          {"gull", Gull},
          {"mast", Mast},
          {"barrels", Barrels},
          {"ships-wheel", ShipsWheel},
          {"cannon", Cannon},
          {"rope-front", RopeFront},
      },
      motif, p);
}

}  // namespace tools::content::painting
