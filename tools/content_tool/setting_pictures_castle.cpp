// The castle settings: the courtyard and the throne room.
#include <cmath>

#include "tools/content_tool/setting_painting.h"

namespace tools::content::painting {

namespace {

// Paints the pictures of a castle's courtyard and throne room, with one function for each motif
// name in the table at the end. PaintCastleMotif hands that table to PaintFrom together with the
// wanted name and the canvas. A motif function reads the canvas size into W and H and places its
// shapes mostly as fractions of them, so the picture follows the size, while some details keep
// fixed pixel sizes. Later calls paint over earlier ones, so the order of calls is the order of
// depth. The painters share no state but the canvas; those that scatter things build their own
// Scatter from a fixed seed.
constexpr float kGroundLine = 0.796f;

// Battlements along the top of a wall.
void Crenels(Painter& p, float x0, float x1, float top, float size, Rgba c) {
  // Blocks and gaps are equally wide, and a block that would overrun x1 is left out, with one
  // pixel of slack so that rounding does not drop the last. From 0 to 100 with size 20, blocks
  // start at 0, 40 and 80. Each reaches 2 pixels into the wall to hide the seam. The size must be
  // above zero, or x never advances.
  for (float x = x0; x + size <= x1 + 1; x += size * 2) p.Rect(x, top - size, x + size, top + 2, c, 2);
}

// Everything but the height of the body scales with w, and the flagpole rises to 1.5 w above top,
// so a caller has to leave that room. With top 300 and w 100 the roof peaks at 190 and the pole at
// 150.
void Tower(Painter& p, float cx, float top, float bottom, float w, const char* roof) {
  const Rgba stone = Hex("#EFE3CC");
  p.Rect(cx - w / 2, top, cx + w / 2, bottom, stone);
  p.Rect(cx - w / 2, top, cx - w / 2 + w * 0.12f, bottom, A("#D8C8AA", 0.8f));
  // The roof overhangs the body by 0.12 w on both sides and starts 2 pixels below its top, so no
  // sky shows between them.
  p.Triangle(cx - w * 0.62f, top + 2, cx + w * 0.62f, top + 2, cx, top - w * 1.1f, Hex(roof));
  // The highlight shares the roof's left corner and its peak, which keeps it within the roof's
  // outline.
  p.Triangle(cx - w * 0.62f, top + 2, cx - w * 0.2f, top + 2, cx, top - w * 1.1f, A("#FFFFFF", 0.2f));
  p.Line(cx, top - w * 1.1f, cx, top - w * 1.5f, 4, Hex("#8B5E3C"));
  p.Triangle(cx, top - w * 1.5f, cx + w * 0.45f, top - w * 1.4f, cx, top - w * 1.3f, Hex("#FFD23F"));
  p.Rect(cx - w * 0.12f, top + w * 0.3f, cx + w * 0.12f, top + w * 0.6f, Hex("#5B4A7A"), w * 0.12f);
}

// Built from far to near: sky, keep, curtain wall, outer towers, gate, ivy and at last the ground.
// Moving a step changes what hides what.
void CourtyardWall(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#46B9F4"), Hex("#D6F3FF"));
  Sun(p, W * 0.76f, H * 0.4f, H * 0.045f);
  // The keep and its towers.
  const Rgba stone = Hex("#EFE3CC"), shade = Hex("#DCCBAE");
  // The keep runs down to 0.7 although the curtain wall starts at 0.6. The hidden part leaves no
  // sky behind the gaps between the wall's battlements.
  p.Rect(W * 0.4f, H * 0.52f, W * 0.6f, H * 0.7f, stone);
  Crenels(p, W * 0.4f, W * 0.6f, H * 0.52f, H * 0.022f, stone);
  for (float x : {0.45f, 0.55f}) p.Rect(W * x - 10, H * 0.555f, W * x + 10, H * 0.6f, Hex("#5B4A7A"), 10);
  Tower(p, W * 0.36f, H * 0.5f, H * 0.7f, W * 0.06f, "#5B7CFA");
  Tower(p, W * 0.64f, H * 0.5f, H * 0.7f, W * 0.06f, "#FF6B5E");
  // The middle tower ends at 0.53, just below the keep's top edge at 0.52, so it seems to rise
  // from the keep's roof.
  Tower(p, W * 0.5f, H * 0.47f, H * 0.53f, W * 0.045f, "#B48CFF");
  // The curtain wall with its gate.
  p.Rect(0, H * 0.6f, W, H * 0.8f, shade);
  Crenels(p, 0, W, H * 0.6f, H * 0.028f, shade);
  // Five courses start at 0.63 to 0.77. The joints of the last one run to 0.805, past the wall's
  // foot at 0.8, but the ground painted at the end covers everything from 0.788 down.
  for (int r = 0; r < 5; ++r) {
    const float y = H * (0.63f + 0.035f * r);
    p.Line(0, y, W, y, 2, A("#C4B08E", 0.8f));
    for (int k = 0; k < 26; ++k) {
      // Odd courses shift by half a brick, so the upright joints of neighbouring courses do not
      // line up.
      const float x = W * (k + (r % 2) * 0.5f) / 26.0f;
      p.Line(x, y, x, y + H * 0.035f, 2, A("#C4B08E", 0.8f));
    }
  }
  for (float x : {0.14f, 0.86f}) Tower(p, W * x, H * 0.58f, H * 0.8f, W * 0.08f, x < 0.5f ? "#FF6B5E" : "#5B7CFA");
  // The gate: an arch of stone round a wooden door.
  p.Rect(W * 0.445f, H * 0.69f, W * 0.555f, H * 0.8f, Hex("#C4B08E"));
  // The radius equals half the width of the block below, (0.555 - 0.445) / 2 = 0.055, and the
  // centre lies on its top edge, so the two join into an arch. The door repeats this with 0.045; a
  // change to one width needs the matching radius.
  p.Circle(W * 0.5f, H * 0.69f, W * 0.055f, Hex("#C4B08E"));
  p.Rect(W * 0.455f, H * 0.69f, W * 0.545f, H * 0.8f, Hex("#8B5E3C"));
  p.Circle(W * 0.5f, H * 0.69f, W * 0.045f, Hex("#8B5E3C"));
  // Three lines split the door's width of 0.09 into four planks of 0.0225.
  for (int k = 1; k < 4; ++k) p.Line(W * (0.455f + 0.0225f * k), H * 0.64f, W * (0.455f + 0.0225f * k), H * 0.8f, 4, Hex("#6B4423"));
  // Ivy on the wall.
  Scatter s(3);
  for (int i = 0; i < 40; ++i) {
    // The first twenty leaves go left of the gate and the rest right of it, in mirrored ranges
    // that keep their centres clear of the gate and the outer towers. x is drawn before y, and
    // swapping them would change the picture.
    const float x = W * (i < 20 ? s.Between(0.2f, 0.32f) : s.Between(0.68f, 0.8f)), y = H * s.Between(0.62f, 0.79f);
    p.Circle(x, y, H * 0.012f, Hex(i % 2 ? "#4FB45A" : "#7CCB6E"));
  }
  // Painted last, so that it hides the feet of the wall, the towers and the gate, which end at
  // 0.8.
  p.Rect(0, H * (kGroundLine - 0.008f), W, H, Hex("#D9C9AE"));
}

void Cobbles(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#C8B594"));
  Scatter s(17);
  const int rows = 20, cols = 16;
  for (int r = 0; r < rows; ++r) {
    // One column more than cols is needed because even rows have stones centred on both side
    // edges: the extra one fills the right edge. In odd rows it starts beyond the canvas and adds
    // nothing.
    for (int c = 0; c <= cols; ++c) {
      const float x = W * (c + (r % 2) * 0.5f) / cols, y = H * (r + 0.5f) / rows;
      // A stone takes one draw if the first is below 0.3 and two otherwise. Changing a threshold
      // therefore shifts the draws that follow, and with them the later stones and the grass
      // tufts.
      const char* colour = s.Next() < 0.3f ? "#E6D6BA" : s.Next() < 0.5f ? "#D9C7A6" : "#DCCCB0";
      // A stone fills 0.88 of its column's width and 0.8 of its row's height; the cleared colour
      // in between serves as the joints.
      p.Rect(x - W / cols * 0.44f, y - H / rows * 0.4f, x + W / cols * 0.44f, y + H / rows * 0.4f, Hex(colour), 10);
      p.Rect(x - W / cols * 0.3f, y - H / rows * 0.34f, x + W / cols * 0.1f, y - H / rows * 0.2f, A("#FFFFFF", 0.25f), 4);
    }
  }
  for (int i = 0; i < 40; ++i) {
    const float x = s.Next() * W, y = s.Next() * H;
    // Three blades leave one root and lean 5 pixels left, straight up and 5 pixels right.
    for (int k = -1; k <= 1; ++k) p.Line(x, y, x + k * 5.0f, y - 10, 3, Hex("#6FC25A"));
  }
}

void Banner(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.99f, W * 0.3f, A("#5A4A30", 0.25f));
  p.Rect(W * 0.14f, H * 0.04f, W * 0.24f, H, Hex("#9C6B43"), 6);
  p.Circle(W * 0.19f, H * 0.04f, W * 0.08f, Hex("#FFC83D"));
  p.Rect(W * 0.22f, H * 0.08f, W * 0.9f, H * 0.12f, Hex("#8B5E3C"), 4);
  // The bottom corners hang to 0.6 while the middle stops at 0.52, which cuts the swallowtail. The
  // lighter cloth on top is inset and leaves a darker border.
  p.Polygon({{W * 0.28f, H * 0.1f}, {W * 0.86f, H * 0.1f}, {W * 0.86f, H * 0.6f}, {W * 0.57f, H * 0.52f}, {W * 0.28f, H * 0.6f}}, Hex("#3E7BFA"));
  p.Polygon({{W * 0.34f, H * 0.12f}, {W * 0.8f, H * 0.12f}, {W * 0.8f, H * 0.54f}, {W * 0.57f, H * 0.48f}, {W * 0.34f, H * 0.54f}}, Hex("#5B93FF"));
  // A golden crown.
  const float cx = W * 0.57f, cy = H * 0.3f, s = W * 0.2f;
  // The crown is centred on the cloth, halfway between 0.28 and 0.86, and measured in s alone, so
  // it keeps its shape on any canvas proportions.
  p.Rect(cx - s, cy, cx + s, cy + s * 0.5f, Hex("#FFD23F"), 4);
  for (int k = -1; k <= 1; ++k) p.Triangle(cx + k * s * 0.8f - s * 0.3f, cy + 2, cx + k * s * 0.8f + s * 0.3f, cy + 2, cx + k * s * 0.8f, cy - s * 0.6f, Hex("#FFD23F"));
  p.Circle(cx, cy + s * 0.25f, s * 0.14f, Hex("#FF4F6D"));
}

// The frame, roof, rope and bucket come first, then the stone ring over the posts' feet, and last
// the dark opening across the ring's upper edge.
void Well(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.46f, A("#5A4A30", 0.25f));
  for (float x : {0.16f, 0.84f}) p.Rect(W * x - 12, H * 0.2f, W * x + 12, H * 0.7f, Hex("#9C6B43"), 4);
  p.Triangle(W * 0.02f, H * 0.24f, W * 0.98f, H * 0.24f, W * 0.5f, H * 0.02f, Hex("#FF6B5E"));
  p.Triangle(W * 0.02f, H * 0.24f, W * 0.3f, H * 0.24f, W * 0.5f, H * 0.02f, A("#FFFFFF", 0.18f));
  p.Line(W * 0.16f, H * 0.3f, W * 0.84f, H * 0.3f, 10, Hex("#8B5E3C"));
  p.Line(W * 0.5f, H * 0.3f, W * 0.5f, H * 0.46f, 4, Hex("#C9A26B"));
  p.Rect(W * 0.42f, H * 0.46f, W * 0.58f, H * 0.58f, Hex("#B57A43"), 6);
  p.Rect(W * 0.42f, H * 0.46f, W * 0.58f, H * 0.48f, Hex("#6C7393"));
  // The stone ring.
  p.Rect(W * 0.06f, H * 0.62f, W * 0.94f, H * 0.98f, Hex("#B8B2C4"), 16);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 5; ++k) {
      const float x = W * (0.08f + 0.18f * k + (r % 2) * 0.09f), y = H * (0.64f + 0.11f * r);
      // Leaves out a stone that would pass the ring's right edge at 0.94. The fifth stone of an
      // even row would end at 0.96 and that of the shifted row at 1.05, so four remain in each.
      if (x + W * 0.16f > W * 0.94f) continue;
      p.Rect(x, y, x + W * 0.16f, y + H * 0.09f, Hex(k % 2 ? "#D4CEDD" : "#C8C2D2"), 8);
    }
  }
  p.Ellipse(W * 0.5f, H * 0.63f, W * 0.42f, H * 0.03f, Hex("#5B6B8C"));
}

void HayCart(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#5A4A30", 0.25f));
  Scatter s(2);
  // With the radius of 0.06 the hay spans 0.08 to 0.84, just the width of the cart's body, which
  // is painted afterwards and hides the lower part of the heap.
  for (int i = 0; i < 40; ++i) p.Circle(W * s.Between(0.14f, 0.78f), H * s.Between(0.2f, 0.5f), W * 0.06f, Hex(i % 2 ? "#FFD23F" : "#F2C230"));
  for (int i = 0; i < 30; ++i) {
    const float x = W * s.Between(0.14f, 0.78f), y = H * s.Between(0.15f, 0.5f);
    p.Line(x, y, x + s.Between(-20, 20), y - 16, 3, Hex("#E0A820"));
  }
  p.Rect(W * 0.08f, H * 0.46f, W * 0.84f, H * 0.7f, Hex("#C98446"), 8);
  // 0.152 is a fifth of the body's width of 0.76, so four lines make five boards.
  for (int k = 1; k < 5; ++k) p.Line(W * (0.08f + 0.152f * k), H * 0.47f, W * (0.08f + 0.152f * k), H * 0.69f, 4, Hex("#9C6B43"));
  p.Line(W * 0.84f, H * 0.6f, W * 0.99f, H * 0.76f, 10, Hex("#9C6B43"));
  for (float x : {0.24f, 0.68f}) {
    // Wheels are measured in H both across and down, which keeps them round whatever the width.
    // The six spokes are 60 degrees apart and stop at 0.16, short of the ring's 0.17.
    p.Ring(W * x, H * 0.78f, H * 0.17f, H * 0.05f, Hex("#8B5E3C"));
    for (int k = 0; k < 6; ++k) {
      const float a = k * kPi / 3;
      p.Line(W * x, H * 0.78f, W * x + std::cos(a) * H * 0.16f, H * 0.78f + std::sin(a) * H * 0.16f, 5, Hex("#8B5E3C"));
    }
    p.Circle(W * x, H * 0.78f, H * 0.04f, Hex("#FFC83D"));
  }
}

void HedgeFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // Alternate bumps sit 0.05 lower for an uneven top. The block below fills the hedge down to the
  // bottom edge, and what lies above the bumps stays transparent.
  for (int i = 0; i < 7; ++i) p.Circle(W * (0.08f + 0.14f * i), H * (0.45f + 0.05f * (i % 2)), H * 0.3f, Hex("#2FA041"));
  p.Rect(0, H * 0.5f, W, H, Hex("#2FA041"));
  // The lighter bumps are smaller and moved 6 pixels left, so more of the dark green shows on
  // their right as shade.
  for (int i = 0; i < 7; ++i) p.Circle(W * (0.08f + 0.14f * i) - 6, H * (0.42f + 0.05f * (i % 2)), H * 0.22f, Hex("#45BD4E"));
  Scatter s(7);
  for (int i = 0; i < 12; ++i) {
    const float x = W * s.Between(0.05f, 0.95f), y = H * s.Between(0.3f, 0.85f);
    Blossom(p, x, y, H * 0.09f, Hex(i % 3 ? "#FF4F6D" : "#FF8FC7"), Hex("#FFD23F"), 6);
  }
}

// --- The throne room --------------------------------------------------------------------

void ArchWindow(Painter& p, float cx, float top, float bottom, float w) {
  // top is the crown of the arch, whose centre lies w / 2 lower: with top 100 and w 80 the centre
  // is at 140. The body starts there, so bottom has to be well below top + w / 2. The frame adds
  // 10 pixels around and must come before the glass.
  p.Rect(cx - w / 2 - 10, top + w / 2, cx + w / 2 + 10, bottom + 10, Hex("#C9A878"));
  p.Circle(cx, top + w / 2, w / 2 + 10, Hex("#C9A878"));
  p.Rect(cx - w / 2, top + w / 2, cx + w / 2, bottom, Hex("#9FDCFF"));
  p.Circle(cx, top + w / 2, w / 2, Hex("#9FDCFF"));
  const char* glass[] = {"#FF6B74", "#FFD23F", "#5B93FF", "#7CE07A", "#B48CFF"};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 2; ++c) {
      // Two columns and four rows of panes, each inset by 5 pixels. With w 80 the left pane runs
      // from cx - 35 to cx - 5 and the right one from cx + 5 to cx + 35. A w of 20 or less leaves
      // no pane.
      const float x0 = cx - w / 2 + w * c / 2 + 5, y0 = top + w / 2 + (bottom - top - w / 2) * r / 4 + 5;
      p.Rect(x0, y0, x0 + w / 2 - 10, y0 + (bottom - top - w / 2) / 4 - 10, A(glass[(r * 2 + c) % 5], 0.75f), 4);
    }
  }
  p.Circle(cx, top + w / 2, w * 0.3f, A("#FFD23F", 0.8f));
  p.Star(cx, top + w / 2, w * 0.22f, w * 0.09f, Hex("#FF8FC7"));
  // The glow comes last and reaches 1.2 w from the middle, so its light falls on the wall beside
  // the window too.
  p.RadialGlow(cx, (top + bottom) / 2, w * 1.2f, A("#FFF6D0", 0.25f));
}

void ThroneWall(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#F6DDB8"), Hex("#E9C596"));
  for (int r = 0; r < 18; ++r) {
    const float y = H * r / 18.0f;
    p.Line(0, y, W, y, 3, A("#D8B07E", 0.7f));
    for (int k = 0; k < 20; ++k) {
      const float x = W * (k + (r % 2) * 0.5f) / 20.0f;
      p.Line(x, y, x, y + H / 18.0f, 3, A("#D8B07E", 0.7f));
    }
  }
  for (float x : {0.14f, 0.28f, 0.72f, 0.86f}) ArchWindow(p, W * x, H * 0.34f, H * 0.62f, W * 0.07f);
  // Banners between the windows.
  for (float x : {0.21f, 0.79f}) {
    p.Rect(W * x - W * 0.03f, H * 0.36f, W * x + W * 0.03f, H * 0.62f, Hex("#D63C4A"));
    p.Triangle(W * x - W * 0.03f, H * 0.62f, W * x + W * 0.03f, H * 0.62f, W * x, H * 0.66f, Hex("#D63C4A"));
    p.Rect(W * x - W * 0.03f, H * 0.35f, W * x + W * 0.03f, H * 0.37f, Hex("#FFC83D"));
    p.Star(W * x, H * 0.46f, W * 0.02f, W * 0.008f, Hex("#FFD23F"));
  }
  // A drape behind the throne, and the dais with its carpet.
  p.Rect(W * 0.38f, H * 0.32f, W * 0.62f, H * 0.79f, Hex("#A02A5A"), 16);
  for (int k = 0; k < 7; ++k) p.Line(W * (0.4f + 0.034f * k), H * 0.34f, W * (0.4f + 0.034f * k), H * 0.78f, 6, A("#C0407A", 0.8f));
  // The rail is painted after the drape and its folds to cover their upper ends.
  p.Rect(W * 0.36f, H * 0.3f, W * 0.64f, H * 0.34f, Hex("#FFC83D"), 10);
  // Each lower step is wider by 0.03 on both sides. Steps are 0.02 high but only 0.018 apart, so
  // they overlap without gaps; the last ends at 0.796, the ground line.
  for (int k = 0; k < 3; ++k) {
    const float y = H * (0.74f + 0.018f * k), half = W * (0.14f + 0.03f * k);
    p.Rect(W * 0.5f - half, y, W * 0.5f + half, y + H * 0.02f, Hex(k % 2 ? "#E2C9A0" : "#D4B88C"), 4);
  }
  // The floor's carpet (a ninth of the floor's width) runs on up the steps.
  p.Rect(0, H * (kGroundLine - 0.008f), W, H, Hex("#F2DEC4"));
  // Narrow at the top and wide at the bottom, the carpet seems to recede towards the throne. It
  // has to follow both the steps and the floor to lie on them.
  p.Polygon({{W * 0.46f, H * 0.74f}, {W * 0.54f, H * 0.74f}, {W * 0.59f, H}, {W * 0.41f, H}}, Hex("#D63C4A"));
}

void ThroneFloor(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#F2DEC4"));
  const int n = 16;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // Only squares with an odd sum are painted; the others are the cleared colour. A square ends
      // at the same fraction at which its neighbour starts, so the grid has no gaps.
      if ((r + c) % 2) p.Rect(W * c / n, H * r / n, W * (c + 1) / n, H * (r + 1) / n, Hex("#E6BFA8"));
    }
  }
  p.Rect(W * 0.44f, 0, W * 0.56f, H, Hex("#D63C4A"));
  for (float x : {0.45f, 0.55f}) p.Rect(W * x - 4, 0, W * x + 4, H, Hex("#FFC83D"));
  for (int k = 0; k < 10; ++k) p.Star(W * 0.5f, H * (0.05f + 0.1f * k), W * 0.015f, W * 0.006f, Hex("#FFC83D"), 4);
}

// Painted from the back of the chair to its front: the back, the arms over it, then the seat, the
// rail, the legs and the jewels.
void Throne(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.44f, A("#6A3A20", 0.25f));
  const Rgba gold = Hex("#FFC83D"), deep = Hex("#E0A020"), red = Hex("#D63C4A");
  p.Rect(W * 0.16f, H * 0.12f, W * 0.84f, H * 0.7f, gold, W * 0.12f);
  p.Circle(W * 0.5f, H * 0.14f, W * 0.2f, gold);
  p.Rect(W * 0.26f, H * 0.2f, W * 0.74f, H * 0.62f, red, W * 0.08f);
  p.Circle(W * 0.5f, H * 0.16f, W * 0.1f, Hex("#5B93FF"));
  // A crown on top.
  p.Rect(W * 0.38f, H * 0.02f, W * 0.62f, H * 0.06f, deep, 4);
  // The points stand 0.09 of the width apart but are 28 pixels wide at any size, and their tips
  // touch the canvas's top edge.
  for (int k = -1; k <= 1; ++k) p.Triangle(W * (0.5f + 0.09f * k) - 14, H * 0.03f, W * (0.5f + 0.09f * k) + 14, H * 0.03f, W * (0.5f + 0.09f * k), 0, deep);
  p.Rect(W * 0.1f, H * 0.5f, W * 0.24f, H * 0.82f, deep, 14);
  p.Rect(W * 0.76f, H * 0.5f, W * 0.9f, H * 0.82f, deep, 14);
  p.Rect(W * 0.18f, H * 0.62f, W * 0.82f, H * 0.78f, Hex("#FF6B74"), 18);
  p.Rect(W * 0.16f, H * 0.76f, W * 0.84f, H * 0.86f, gold, 10);
  for (float x : {0.2f, 0.76f}) p.Rect(W * x, H * 0.84f, W * (x + 0.06f), H * 0.985f, deep, 6);
  const char* jewels[] = {"#FF4F6D", "#5ED0FF", "#7CE07A", "#B48CFF"};
  for (int k = 0; k < 4; ++k) p.Circle(W * (0.3f + 0.13f * k), H * 0.81f, W * 0.025f, Hex(jewels[k]));
  p.Circle(W * 0.17f, H * 0.5f, W * 0.05f, Hex("#FF4F6D"));
  p.Circle(W * 0.83f, H * 0.5f, W * 0.05f, Hex("#5ED0FF"));
}

void Torch(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.99f, W * 0.4f, A("#6A3A20", 0.25f));
  p.RadialGlow(W * 0.5f, H * 0.14f, W * 0.5f, A("#FFD27A", 0.6f));
  p.Rect(W * 0.42f, H * 0.26f, W * 0.58f, H * 0.97f, Hex("#6C7393"), 6);
  p.Rect(W * 0.3f, H * 0.92f, W * 0.7f, H * 0.99f, Hex("#5B6B8C"), 6);
  p.Polygon({{W * 0.18f, H * 0.2f}, {W * 0.82f, H * 0.2f}, {W * 0.66f, H * 0.28f}, {W * 0.34f, H * 0.28f}}, Hex("#8E94B8"));
  // Each flame is a circle with a triangle rising from its middle. The base is a little narrower
  // than the circle, 0.48 against 0.52 here, so its corners stay hidden. The inner flames are
  // smaller and sit lower.
  p.Circle(W * 0.5f, H * 0.16f, W * 0.26f, Hex("#FF7A1A"));
  p.Triangle(W * 0.26f, H * 0.16f, W * 0.74f, H * 0.16f, W * 0.5f, H * 0.01f, Hex("#FF7A1A"));
  p.Circle(W * 0.5f, H * 0.17f, W * 0.16f, Hex("#FFC83D"));
  p.Triangle(W * 0.35f, H * 0.17f, W * 0.65f, H * 0.17f, W * 0.5f, H * 0.06f, Hex("#FFC83D"));
  p.Circle(W * 0.5f, H * 0.19f, W * 0.07f, Hex("#FFF6C2"));
}

void Armour(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.99f, W * 0.42f, A("#6A3A20", 0.25f));
  const Rgba steel = Hex("#C6CBE6"), dark = Hex("#8E94B8");
  p.Rect(W * 0.2f, H * 0.94f, W * 0.8f, H * 0.99f, Hex("#8B5E3C"), 6);
  for (float x : {0.34f, 0.58f}) p.Rect(W * x, H * 0.6f, W * (x + 0.1f), H * 0.94f, steel, 10);
  p.Rect(W * 0.28f, H * 0.3f, W * 0.72f, H * 0.62f, steel, W * 0.1f);
  p.Rect(W * 0.28f, H * 0.54f, W * 0.72f, H * 0.6f, dark, 6);
  // x is the left edge, not the middle: 0.12 to 0.26 and 0.74 to 0.88 mirror each other about 0.5.
  for (float x : {0.12f, 0.74f}) p.Rect(W * x, H * 0.32f, W * (x + 0.14f), H * 0.58f, dark, W * 0.06f);
  // Helmet with a plume.
  p.Ellipse(W * 0.6f, H * 0.1f, W * 0.18f, H * 0.05f, Hex("#FF4F6D"));
  p.Circle(W * 0.5f, H * 0.2f, W * 0.17f, steel);
  p.Rect(W * 0.36f, H * 0.18f, W * 0.64f, H * 0.21f, Hex("#3A3F5C"), 4);
  p.Circle(W * 0.44f, H * 0.14f, W * 0.04f, A("#FFFFFF", 0.7f));
  // A shield with a star.
  p.Polygon({{W * 0.22f, H * 0.38f}, {W * 0.58f, H * 0.38f}, {W * 0.58f, H * 0.54f}, {W * 0.4f, H * 0.66f}, {W * 0.22f, H * 0.54f}}, Hex("#3E7BFA"));
  p.Star(W * 0.4f, H * 0.48f, W * 0.1f, W * 0.04f, Hex("#FFD23F"));
  // A spear.
  p.Line(W * 0.86f, H * 0.94f, W * 0.86f, H * 0.06f, 8, Hex("#9C6B43"));
  p.Triangle(W * 0.8f, H * 0.08f, W * 0.92f, H * 0.08f, W * 0.86f, H * 0.0f, steel);
}

void FeastTable(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.46f, A("#6A3A20", 0.25f));
  for (float x : {0.08f, 0.88f}) p.Rect(W * x, H * 0.55f, W * (x + 0.04f), H * 0.97f, Hex("#8B5E3C"), 6);
  p.Rect(W * 0.04f, H * 0.5f, W * 0.96f, H * 0.62f, Hex("#FFFFFF"), 10);
  // The circles are centred just below the cloth's lower edge, so their lower parts show as a
  // scalloped hem.
  for (int k = 0; k < 12; ++k) p.Circle(W * (0.06f + 0.08f * k), H * 0.63f, W * 0.022f, Hex("#FFFFFF"));
  p.Rect(W * 0.04f, H * 0.5f, W * 0.96f, H * 0.53f, Hex("#D63C4A"));
  // A cake, a fruit bowl and goblets.
  p.Rect(W * 0.38f, H * 0.36f, W * 0.6f, H * 0.5f, Hex("#FF8FC7"), 8);
  p.Rect(W * 0.41f, H * 0.24f, W * 0.57f, H * 0.37f, Hex("#FFB3D9"), 8);
  p.Circle(W * 0.49f, H * 0.2f, W * 0.02f, Hex("#FF4F5A"));
  for (int k = 0; k < 6; ++k) p.Circle(W * (0.42f + 0.028f * k), H * 0.38f, W * 0.012f, Hex("#FFFFFF"));
  p.Ellipse(W * 0.2f, H * 0.48f, W * 0.11f, H * 0.04f, Hex("#FFC83D"));
  const char* fruit[] = {"#FF4F5A", "#FFB400", "#7CE07A", "#B48CFF", "#FF4F5A"};
  for (int k = 0; k < 5; ++k) p.Circle(W * (0.13f + 0.035f * k), H * (0.42f - 0.03f * (k % 2)), W * 0.03f, Hex(fruit[k]));
  for (float x : {0.72f, 0.84f}) {
    p.Polygon({{W * x - 18, H * 0.3f}, {W * x + 18, H * 0.3f}, {W * x + 6, H * 0.42f}, {W * x - 6, H * 0.42f}}, Hex("#FFC83D"));
    p.Rect(W * x - 4, H * 0.42f, W * x + 4, H * 0.47f, Hex("#E0A020"));
    p.Ellipse(W * x, H * 0.48f, 14, 5, Hex("#E0A020"));
  }
}

void VelvetRope(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // The half circle from 0 to kPi hangs downwards, its lowest point at 0.6 of the height. Its ends
  // lie at 0.12 and 0.88, close to the posts painted over them.
  p.Polyline(ArcPoints(W * 0.5f, H * 0.3f, W * 0.38f, H * 0.3f, 0, kPi, 30), H * 0.07f, Hex("#C7303D"));
  p.Polyline(ArcPoints(W * 0.5f, H * 0.28f, W * 0.38f, H * 0.3f, 0.2f, kPi - 0.2f, 30), H * 0.02f, A("#FF8A94", 0.8f));
  for (float x : {0.1f, 0.9f}) {
    p.Rect(W * x - 12, H * 0.26f, W * x + 12, H * 0.94f, Hex("#FFC83D"), 6);
    p.Circle(W * x, H * 0.22f, W * 0.04f, Hex("#FFD23F"));
    p.Ellipse(W * x, H * 0.95f, W * 0.08f, H * 0.05f, Hex("#E0A020"));
    p.Rect(W * x - 5, H * 0.3f, W * x, H * 0.9f, A("#FFFFFF", 0.4f));
  }
}

}  // namespace

// The painters are local to this file, so a new one can be reached only through an entry here.
// Tower, Crenels and ArchWindow take more than the canvas and serve as helpers without an entry.
// The result is whatever PaintFrom returns.
bool PaintCastleMotif(const std::string& motif, Painter& p) {
  return PaintFrom(
      {
          {"courtyard-wall", CourtyardWall},
          {"cobbles", Cobbles},
          {"banner", Banner},
          {"well", Well},
          {"hay-cart", HayCart},
          {"hedge-front", HedgeFront},
          {"throne-wall", ThroneWall},
          {"throne-floor", ThroneFloor},
          {"throne", Throne},
          {"torch", Torch},
          {"armour", Armour},
          {"feast-table", FeastTable},
          {"velvet-rope", VelvetRope},
      },
      motif, p);
}

}  // namespace tools::content::painting
