// The bedroom: an everyday setting indoors.
#include <cmath>

#include "tools/content_tool/setting_painting.h"

namespace tools::content::painting {

namespace {

// Paints the bedroom: its wall, its floor, the furniture and toys that stand in it and a row of
// toys for the foreground. PaintHomeMotif passes a table of names and painters to PaintFrom, which
// gets the wanted name and the canvas. Painters work from back to front in fractions of the canvas
// size, with fixed pixels for small details. The wall and the floor cover their canvas, while the
// others begin by clearing it to kClear. The ground line has the same value as the castle's but is
// a separate constant, so changing one leaves the other as it was.
constexpr float kGroundLine = 0.796f;

void BedroomWall(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#CDEFF3"), Hex("#B8E4EC"));
  // Wallpaper of little stars and dots.
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 28; ++c) {
      const float x = W * (c + (r % 2) * 0.5f) / 28.0f, y = H * (r + 0.5f) / 16.0f;
      // Stars fall on every third place, one column earlier in each next row: columns 0, 3, 6 in
      // the first and 2, 5, 8 in the second. They form slanting lines among the dots.
      if ((r + c) % 3 == 0) p.Star(x, y, 9, 4, A("#FFFFFF", 0.7f));
      else p.Circle(x, y, 4, A("#9AD6E0", 0.7f));
    }
  }
  // The window onto a sunny garden, with curtains.
  const float x0 = W * 0.42f, x1 = W * 0.58f, y0 = H * 0.4f, y1 = H * 0.62f;
  // The window scales with the canvas, but the garden in it is placed in pixels from its edges. At
  // a width of 1000 the window is 160 pixels wide and the tree and the sun just fit side by side;
  // a narrower one brings them together.
  p.Rect(x0 - 14, y0 - 14, x1 + 14, y1 + 14, Hex("#FFFFFF"), 10);
  p.Rect(x0, y0, x1, y1, Hex("#7FD3FF"));
  p.Rect(x0, y0 + (y1 - y0) * 0.7f, x1, y1, Hex("#8FD67E"));
  p.Circle(x1 - 40, y0 + 40, 22, Hex("#FFD93B"));
  p.Circle(x0 + 60, y0 + (y1 - y0) * 0.6f, 34, Hex("#45BD4E"));
  p.Rect(x0 + 56, y0 + (y1 - y0) * 0.6f, x0 + 64, y1, Hex("#8B5E3C"));
  Puff(p, (x0 + x1) / 2, y0 + 50, 26, Hex("#FFFFFF"), Hex("#DDEAF7"));
  // The bars follow the garden so that the view lies behind them.
  p.Rect((x0 + x1) / 2 - 6, y0, (x0 + x1) / 2 + 6, y1, Hex("#FFFFFF"));
  p.Rect(x0, (y0 + y1) / 2 - 6, x1, (y0 + y1) / 2 + 6, Hex("#FFFFFF"));
  for (float side : {-1.0f, 1.0f}) {
    // side is -1 for the left curtain and 1 for the right. On the left the top runs from x0 - 60
    // to x0 + 40, and the hem is moved 24 pixels further left.
    const float cx = side < 0 ? x0 - 10 : x1 + 10;
    const float out = 24 * side;  // the curtains flare outwards
    p.Polygon({{cx - 50, y0 - 30}, {cx + 50, y0 - 30}, {cx + 50 + out, y1 + 40}, {cx - 50 + out, y1 + 40}}, Hex("#FF9EC4"));
    for (int k = 0; k < 3; ++k) p.Line(cx - 30 + 30 * k, y0 - 26, cx - 30 + 30 * k - side * 10, y1 + 36, 5, A("#FF7AB0", 0.7f));
  }
  // The rod is painted over the curtains' upper edge and sticks out 30 pixels beyond them on both
  // sides.
  p.Rect(x0 - 90, y0 - 40, x1 + 90, y0 - 26, Hex("#B0764A"), 6);
  // A rainbow picture in a frame.
  const float px = W * 0.27f, py = H * 0.48f;
  p.Rect(px - 70, py - 55, px + 70, py + 55, Hex("#FFC83D"), 8);
  p.Rect(px - 58, py - 43, px + 58, py + 43, Hex("#FFFFFF"), 4);
  const char* bands[] = {"#FF5A5A", "#FFB21A", "#FFE14D", "#6FD46A", "#5B93FF"};
  // Radii shrink by 8 from 50 to 18, the same as the line's thickness, so the bands touch. The arc
  // from kPi to 2 * kPi is the upper half of the circle.
  for (int k = 0; k < 5; ++k) p.Polyline(ArcPoints(px, py + 30, 50.0f - 8 * k, 50.0f - 8 * k, kPi, 2 * kPi, 20), 8, Hex(bands[k]));
  // A shelf with toys.
  const float sx = W * 0.74f, sy = H * 0.5f;
  // The toys are placed in pixels from the shelf's middle and top edge, so moving sx or sy moves
  // the whole group.
  p.Rect(sx - 90, sy, sx + 90, sy + 12, Hex("#B0764A"), 4);
  p.Rect(sx - 80, sy - 40, sx - 40, sy, Hex("#FF6B5E"), 6);
  p.Rect(sx - 36, sy - 30, sx - 6, sy, Hex("#5B93FF"), 6);
  p.Circle(sx + 40, sy - 28, 24, Hex("#C98446"));
  p.Circle(sx + 24, sy - 50, 10, Hex("#C98446"));
  p.Circle(sx + 56, sy - 50, 10, Hex("#C98446"));
  p.Circle(sx + 40, sy - 24, 10, Hex("#F2C89A"));
  // The skirting board and the floor.
  p.Rect(0, H * 0.765f, W, H * 0.795f, Hex("#FFFFFF"));
  // The floor starts at 0.792, above the skirting board's lower edge at 0.795, so no wallpaper
  // shows between. Its colour is the base colour of BedroomFloor.
  p.Rect(0, H * (kGroundLine - 0.004f), W, H, Hex("#E2AD72"));
}

void BedroomFloor(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#E2AD72"));
  Scatter s(19);
  for (int r = 0; r < 20; ++r) {
    const float y = H * r / 20.0f;
    // Boards are inset by 2 pixels above and below, and the dark line over each seam covers the
    // gap that leaves.
    p.Rect(0, y + 2, W, y + H / 20.0f - 2, Hex(r % 2 ? "#E8B67C" : "#DCA468"));
    p.Line(0, y, W, y, 4, Hex("#B57A43"));
    // The first joint falls at a random place near the left edge and the next ones 0.25 to 0.45 of
    // the width further on, so the joints of neighbouring boards seldom line up. The number of
    // draws varies by row, so changing a range alters the rows below too.
    for (float x = s.Next() * W * 0.3f; x < W; x += W * s.Between(0.25f, 0.45f)) p.Line(x, y, x, y + H / 20.0f, 3, Hex("#B57A43"));
  }
  // A round rainbow rug in the middle.
  const char* rings[] = {"#FF8FC7", "#FFD23F", "#7CE07A", "#5ED0FF", "#B48CFF", "#FFFFFF"};
  // Full discs from large to small, each leaving a ring of 0.018 of the width of the one before.
  // Painted the other way round, only the largest would show.
  for (int k = 0; k < 6; ++k) p.Circle(W * 0.5f, H * 0.56f, W * (0.13f - 0.018f * k), Hex(rings[k]));
}

void Bed(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.48f, A("#6A3A20", 0.25f));
  p.Rect(W * 0.02f, H * 0.08f, W * 0.2f, H * 0.98f, Hex("#B0764A"), 24);
  p.Heart(W * 0.11f, H * 0.26f, W * 0.05f, Hex("#FF8FC7"));
  p.Rect(W * 0.84f, H * 0.4f, W * 0.98f, H * 0.98f, Hex("#B0764A"), 20);
  // The mattress reaches into both end boards, so it has to follow them.
  p.Rect(W * 0.12f, H * 0.48f, W * 0.92f, H * 0.8f, Hex("#FFFFFF"), 20);
  p.Ellipse(W * 0.3f, H * 0.44f, W * 0.12f, H * 0.1f, Hex("#FFFFFF"));
  p.Ellipse(W * 0.3f, H * 0.46f, W * 0.1f, H * 0.06f, Hex("#EEF4FF"));
  // The patchwork quilt.
  const char* patches[] = {"#FF8FC7", "#FFD23F", "#7CE07A", "#5ED0FF", "#B48CFF", "#FF9F43"};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) {
      // Patches are 0.06 wide at steps of 0.064, and the white mattress shows between them like
      // seams. The eighth ends at 0.908, inside the mattress's 0.92.
      const float x = W * (0.4f + 0.064f * c), y = H * (0.5f + 0.1f * r);
      // Three colours of shift per row, half of the six, keep a patch from matching the one above
      // or beside it.
      p.Rect(x, y, x + W * 0.06f, y + H * 0.095f, Hex(patches[(r * 3 + c) % 6]), 6);
    }
  }
  p.Rect(W * 0.2f, H * 0.8f, W * 0.86f, H * 0.88f, Hex("#9C6B43"));
  for (float x : {0.22f, 0.8f}) p.Rect(W * x, H * 0.86f, W * (x + 0.04f), H * 0.98f, Hex("#9C6B43"), 6);
}

void LampTable(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.44f, A("#6A3A20", 0.25f));
  // The glow comes before the table and the lamp, so it shines from behind them.
  p.RadialGlow(W * 0.5f, H * 0.2f, W * 0.5f, A("#FFF2A0", 0.7f));
  p.Rect(W * 0.1f, H * 0.55f, W * 0.9f, H * 0.98f, Hex("#FFFFFF"), 14);
  p.Rect(W * 0.18f, H * 0.64f, W * 0.82f, H * 0.78f, Hex("#FFB3D9"), 10);
  p.Circle(W * 0.5f, H * 0.71f, W * 0.04f, Hex("#FFC83D"));
  p.Rect(W * 0.46f, H * 0.3f, W * 0.54f, H * 0.55f, Hex("#FFC83D"));
  p.Ellipse(W * 0.5f, H * 0.54f, W * 0.2f, H * 0.02f, Hex("#E0A020"));
  // The shade covers the top of the stem, which starts at 0.3, while the shade reaches down to
  // 0.32.
  p.Polygon({{W * 0.28f, H * 0.06f}, {W * 0.72f, H * 0.06f}, {W * 0.88f, H * 0.32f}, {W * 0.12f, H * 0.32f}}, Hex("#FFE14D"));
  for (int k = 0; k < 4; ++k) p.Circle(W * (0.25f + 0.17f * k), H * 0.27f, W * 0.03f, Hex("#FF8FC7"));
}

void Bookshelf(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.46f, A("#6A3A20", 0.25f));
  p.Rect(W * 0.04f, H * 0.02f, W * 0.96f, H * 0.985f, Hex("#B0764A"), 14);
  p.Rect(W * 0.1f, H * 0.06f, W * 0.9f, H * 0.95f, Hex("#8B5E3C"), 8);
  const char* books[] = {"#FF5A5A", "#5B93FF", "#FFD23F", "#7CE07A", "#B48CFF", "#FF9F43", "#5ED0FF"};
  Scatter s(23);
  for (int shelf = 0; shelf < 3; ++shelf) {
    // Shelves lie at 0.33, 0.63 and 0.93. Books are at most 0.24 tall, which fits in the 0.3
    // between shelves less the board's 0.025.
    const float bottom = H * (0.33f + 0.3f * shelf);
    p.Rect(W * 0.1f, bottom, W * 0.9f, bottom + H * 0.025f, Hex("#C98D50"));
    float x = W * 0.13f;
    // Shelves start two colours apart, and the seven colours then run in order, so books side by
    // side differ.
    int k = shelf * 2;
    while (x < W * 0.84f) {
      // Width and height are drawn before the teddy is considered. Moving the draws below that
      // test would change the books on the last shelf, as the shelves share one Scatter.
      const float w = W * s.Between(0.06f, 0.1f), h = H * s.Between(0.16f, 0.24f);
      // Once the middle shelf's books pass 0.55, the teddy takes the remaining space and the row
      // ends. The last book may reach behind it, as the teddy is painted later.
      if (shelf == 1 && x > W * 0.55f) {  // a teddy sits here
        p.Circle(W * 0.72f, bottom - H * 0.08f, W * 0.1f, Hex("#C98446"));
        p.Circle(W * 0.72f, bottom - H * 0.2f, W * 0.08f, Hex("#C98446"));
        p.Circle(W * 0.66f, bottom - H * 0.26f, W * 0.03f, Hex("#C98446"));
        p.Circle(W * 0.78f, bottom - H * 0.26f, W * 0.03f, Hex("#C98446"));
        p.Circle(W * 0.69f, bottom - H * 0.21f, 5, Hex("#3A2A20"));
        p.Circle(W * 0.75f, bottom - H * 0.21f, 5, Hex("#3A2A20"));
        break;
      }
      p.Rect(x, bottom - h, x + w - 3, bottom, Hex(books[k++ % 7]), 4);
      p.Rect(x + 4, bottom - h * 0.7f, x + w - 7, bottom - h * 0.6f, A("#FFFFFF", 0.7f));
      x += w;
    }
  }
}

void Balloon(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  std::vector<std::pair<float, float>> string;
  // Seventeen points run from 0.42 down to the bottom edge. The sine starts at zero, so the string
  // leaves the balloon at its middle, and 16 steps of 0.8 make about two waves.
  for (int k = 0; k <= 16; ++k) string.emplace_back(W * 0.5f + std::sin(k * 0.8f) * W * 0.08f, H * (0.42f + 0.58f * k / 16.0f));
  p.Polyline(string, 4, Hex("#8E94B8"));
  p.Ellipse(W * 0.5f, H * 0.22f, W * 0.42f, H * 0.2f, Hex("#FF4F5A"));
  // The knot's tip lies inside the balloon, which ends at 0.42, so the two stay joined.
  p.Triangle(W * 0.44f, H * 0.44f, W * 0.56f, H * 0.44f, W * 0.5f, H * 0.4f, Hex("#D8303D"));
  p.Ellipse(W * 0.36f, H * 0.14f, W * 0.08f, H * 0.05f, A("#FFFFFF", 0.6f));
}

void RockingHorse(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.44f, A("#6A3A20", 0.25f));
  // The rocker is the lowest part of a large ellipse: its middle reaches 0.96 of the height and
  // its ends curve up to about 0.8.
  p.Polyline(ArcPoints(W * 0.5f, H * 0.1f, W * 0.46f, H * 0.86f, kPi * 0.3f, kPi * 0.7f, 20), H * 0.06f, Hex("#B0764A"));
  // Legs on the left slant left and those on the right slant right. The body follows and covers
  // their tops.
  for (float x : {0.3f, 0.42f, 0.6f, 0.72f}) p.Line(W * x, H * 0.5f, W * (x + (x < 0.5f ? -0.05f : 0.05f)), H * 0.9f, W * 0.04f, Hex("#FFF6E4"));
  p.Ellipse(W * 0.5f, H * 0.48f, W * 0.26f, H * 0.14f, Hex("#FFF6E4"));
  p.Polygon({{W * 0.66f, H * 0.46f}, {W * 0.74f, H * 0.14f}, {W * 0.84f, H * 0.16f}, {W * 0.78f, H * 0.48f}}, Hex("#FFF6E4"));
  p.Ellipse(W * 0.82f, H * 0.2f, W * 0.1f, H * 0.08f, Hex("#FFF6E4"));
  p.Triangle(W * 0.74f, H * 0.12f, W * 0.78f, H * 0.12f, W * 0.75f, H * 0.02f, Hex("#FFF6E4"));
  // The mane is six overlapping blobs that follow the neck from the head down to the back.
  for (int k = 0; k < 6; ++k) p.Circle(W * (0.72f - 0.015f * k), H * (0.14f + 0.06f * k), W * 0.035f, Hex("#FF8FC7"));
  p.Circle(W * 0.28f, H * 0.44f, W * 0.05f, Hex("#FF8FC7"));
  p.Circle(W * 0.24f, H * 0.5f, W * 0.04f, Hex("#FF8FC7"));
  p.Rect(W * 0.4f, H * 0.34f, W * 0.58f, H * 0.46f, Hex("#5B93FF"), 10);
  p.Circle(W * 0.84f, H * 0.18f, W * 0.018f, Hex("#3A2A40"));
  p.Circle(W * 0.9f, H * 0.24f, W * 0.012f, Hex("#FF8FA8"));
}

void ToyBox(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.46f, A("#6A3A20", 0.25f));
  // Toys peeking over the rim.
  p.Circle(W * 0.3f, H * 0.3f, W * 0.14f, Hex("#5ED0FF"));
  p.Rect(W * 0.18f, H * 0.27f, W * 0.42f, H * 0.33f, Hex("#FFFFFF"));
  p.Rect(W * 0.5f, H * 0.16f, W * 0.7f, H * 0.36f, Hex("#FFD23F"), 6);
  p.Star(W * 0.6f, H * 0.26f, W * 0.07f, W * 0.03f, Hex("#FF5A5A"));
  p.Line(W * 0.78f, H * 0.36f, W * 0.86f, H * 0.06f, 10, Hex("#7CE07A"));
  p.Circle(W * 0.86f, H * 0.06f, W * 0.04f, Hex("#FF8FC7"));
  // The box covers the lower parts of the toys, and the rim painted after the panels closes the
  // top, so the toys seem to look out from inside.
  p.Rect(W * 0.06f, H * 0.34f, W * 0.94f, H * 0.98f, Hex("#FF6B5E"), 16);
  for (int k = 0; k < 4; ++k) p.Rect(W * (0.1f + 0.22f * k), H * 0.4f, W * (0.2f + 0.22f * k), H * 0.92f, Hex("#FF8A7E"), 8);
  p.Rect(W * 0.02f, H * 0.3f, W * 0.98f, H * 0.4f, Hex("#FFC83D"), 10);
  p.Heart(W * 0.5f, H * 0.66f, W * 0.12f, Hex("#FFFFFF"));
}

void ToysFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // Building blocks, a ball and a little bear.
  const struct {
    // x and s are fractions of the width, y of the height.
    float x, y, s;
    const char* c;
  } blocks[] = {{0.08f, 0.72f, 0.14f, "#5B93FF"}, {0.24f, 0.72f, 0.14f, "#FFD23F"}, {0.16f, 0.44f, 0.14f, "#FF5A5A"}};
  for (const auto& b : blocks) {
    // The side comes from the width in both directions, so blocks are square. On a canvas twice as
    // wide as high the upper block ends at 0.44 + 0.28 = 0.72 of the height, just where the lower
    // two begin.
    p.Rect(W * b.x, H * b.y - 6, W * (b.x + b.s), H * b.y + W * b.s - 6, Hex(b.c), 10);
    p.Rect(W * b.x + 10, H * b.y + 4, W * (b.x + b.s) - 10, H * b.y + W * b.s - 16, A("#FFFFFF", 0.35f), 6);
  }
  p.Star(W * 0.23f, H * 0.6f, W * 0.04f, W * 0.018f, Hex("#FFFFFF"));
  p.Circle(W * 0.52f, H * 0.76f, H * 0.24f, Hex("#FF8FC7"));
  p.Rect(W * 0.52f - H * 0.24f, H * 0.72f, W * 0.52f + H * 0.24f, H * 0.8f, Hex("#FFFFFF"));
  p.Circle(W * 0.48f, H * 0.66f, H * 0.05f, A("#FFFFFF", 0.6f));
  const float bx = W * 0.82f, by = H * 0.7f;
  // The bear is measured from bx and by in fractions of the height alone, so it keeps its
  // proportions. The muzzle must come before the nose.
  p.Circle(bx, by + H * 0.12f, H * 0.2f, Hex("#C98446"));
  p.Circle(bx, by - H * 0.2f, H * 0.16f, Hex("#C98446"));
  p.Circle(bx - H * 0.13f, by - H * 0.32f, H * 0.06f, Hex("#C98446"));
  p.Circle(bx + H * 0.13f, by - H * 0.32f, H * 0.06f, Hex("#C98446"));
  p.Circle(bx, by - H * 0.15f, H * 0.07f, Hex("#F2C89A"));
  p.Circle(bx - H * 0.06f, by - H * 0.24f, H * 0.022f, Hex("#3A2A20"));
  p.Circle(bx + H * 0.06f, by - H * 0.24f, H * 0.022f, Hex("#3A2A20"));
  p.Circle(bx, by - H * 0.17f, H * 0.022f, Hex("#3A2A20"));
  // The scarf comes last to cover the place where head and body meet.
  p.Rect(bx - H * 0.14f, by - H * 0.05f, bx + H * 0.14f, by + H * 0.0f, Hex("#5B93FF"), 6);
}

}  // namespace

// The names are matched as text, so a recipe has to spell them as they stand here. A painter
// without an entry cannot be reached from outside.
bool PaintHomeMotif(const std::string& motif, Painter& p) {
  return PaintFrom(
      {
          {"bedroom-wall", BedroomWall},
          {"bedroom-floor", BedroomFloor},
          {"bed", Bed},
          {"lamp-table", LampTable},
          {"bookshelf", Bookshelf},
          {"balloon", Balloon},
          {"rocking-horse", RockingHorse},
          {"toy-box", ToyBox},
          {"toys-front", ToysFront},
      },
      motif, p);
}

}  // namespace tools::content::painting
