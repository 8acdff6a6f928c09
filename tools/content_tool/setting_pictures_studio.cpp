// The studio: the home of the menus, a toy film studio at night. A long
// wall with a row of framed cartoons under string lights in the middle, a
// cosy corner with a window on the left and a little theatre on the right;
// wooden stage boards; a film camera, a director's chair, spotlights and
// curtains in front.
#include <cmath>

#include "tools/content_tool/setting_painting.h"

namespace tools::content::painting {

namespace {

// The floor line is a fraction of the picture height, and y grows downwards. The wall stripes and
// the theatre arch end on it, and the floor is painted last from 0.004 above it. At a height of
// 1000 they end at 840 and the floor starts at 836, so it covers their lower edges.
constexpr float kFloorLine = 0.84f;

// The wire is built first as a list of points, and the bulbs then pick their places from that
// list, so a change to the wire's shape moves the bulbs with it.
void StringLights(Painter& p, float x0, float x1, float y, float sag, unsigned seed) {
  const char* bulbs[] = {"#FF6B6B", "#FFD93B", "#6FE07A", "#5EC8FF", "#C08CFF", "#FF9EC4"};
  std::vector<std::pair<float, float>> wire;
  const int n = 40;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / n;
    const float s = std::fmod(t * 6.0f, 1.0f);
    // Six swags fit between x0 and x1: s runs from 0 to 1 within each, and 4s(1 - s) is 0 at its
    // ends and 1 in its middle. At i = 10, t is 0.25, t * 6 is 1.5 and s is 0.5, so the wire hangs
    // the full sag below y.
    wire.push_back({x0 + (x1 - x0) * t, y + sag * 4.0f * s * (1.0f - s)});
  }
  p.Polyline(wire, 3, Hex("#2E2250"));
  Scatter sc(seed);
  // The odd points 1 to 39 carry bulbs, twenty in all, which leaves both ends of the wire bare.
  for (int i = 1; i < n; i += 2) {
    const auto [bx, by] = wire[static_cast<std::size_t>(i)];
    // The remainder keeps the index inside the six colours: a product of exactly 6 would wrap to
    // 0.
    const Rgba c = Hex(bulbs[static_cast<int>(sc.Next() * 6.0f) % 6]);
    p.RadialGlow(bx, by + 12, 26, Alpha(c, 0.35f));
    p.Ellipse(bx, by + 12, 7, 10, c);
    p.Circle(bx - 2, by + 9, 2.5f, A("#FFFFFF", 0.8f));
  }
}

// A framed little cartoon: a sky, a hill and a smiling sun or a star.
void Frame(Painter& p, float cx, float cy, float w, float h, const char* frame, const char* sky, const char* hill, int kind) {
  // The shadow reaches 14 pixels past the picture and the frame only 10, so a rim of 4 pixels
  // shows around the frame.
  p.Rect(cx - w / 2 - 14, cy - h / 2 - 14, cx + w / 2 + 14, cy + h / 2 + 14, A("#1A1030", 0.35f), 18);
  p.Rect(cx - w / 2 - 10, cy - h / 2 - 10, cx + w / 2 + 10, cy + h / 2 + 10, Hex(frame), 14);
  p.Rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, Hex(sky), 6);
  p.Ellipse(cx - w * 0.15f, cy + h / 2, w * 0.45f, h * 0.3f, Hex(hill));
  p.Ellipse(cx + w * 0.3f, cy + h / 2, w * 0.35f, h * 0.22f, Alpha(Hex(hill), 0.8f));
  if (kind == 0) {
    Sun(p, cx + w * 0.2f, cy - h * 0.15f, h * 0.14f);
  } else if (kind == 1) {
    p.Star(cx + w * 0.18f, cy - h * 0.12f, h * 0.2f, h * 0.09f, Hex("#FFE14D"));
  } else if (kind == 2) {
    p.Crescent(cx + w * 0.2f, cy - h * 0.15f, h * 0.15f, h * 0.07f, -h * 0.04f, Hex("#FFF2A8"));
    // The horizontal centre serves as the seed, so frames at different places get different seeds.
    // The stars keep 10 pixels off the sides and top and stop at the middle, above the hills.
    Stars(p, static_cast<unsigned>(cx), 5, cx - w / 2 + 10, cy - h / 2 + 10, cx + w / 2 - 10, cy);
  } else {
    p.Heart(cx + w * 0.15f, cy - h * 0.12f, h * 0.26f, Hex("#FF6B9A"));
  }
}

// Everything is painted from back to front, and later shapes hide the rough ends of earlier ones,
// so the order of the blocks matters.
void StudioWall(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.VerticalGradient(Hex("#3B2A78"), Hex("#7A5CC8"));
  Stars(p, 77, 90, 0, 0, W, H * 0.45f);
  // Soft wainscot stripes.
  for (int i = 0; i < 64; ++i) {
    // Each of the 64 steps is W / 64 wide and its stripe W / 128, so stripes and gaps are equal.
    // The tops start at 0.62 of the height, under the golden rail that is painted next and reaches
    // down to 0.625.
    const float x = W * i / 64.0f;
    p.Rect(x, H * 0.62f, x + W / 128.0f, H * kFloorLine, A("#FFFFFF", 0.05f));
  }
  p.Rect(0, H * 0.6f, W, H * 0.625f, Hex("#F4B63F"));
  // The cosy corner: a round window onto the moon.
  const float wx = W * 0.14f, wy = H * 0.42f;
  p.Circle(wx, wy, H * 0.16f, Hex("#F4B63F"));
  // The smaller disc leaves a golden ring 0.02 of the height wide as the window's frame.
  p.Circle(wx, wy, H * 0.14f, Hex("#1F2A6B"));
  p.Crescent(wx + 30, wy - 20, H * 0.06f, 24, -10, Hex("#FFF2A8"));
  Stars(p, 5, 8, wx - H * 0.12f, wy - H * 0.1f, wx + H * 0.12f, wy + H * 0.1f);
  // The window bars come after the moon and stars so that they cross in front of them, and they
  // are just long enough to meet the ring.
  p.Rect(wx - 6, wy - H * 0.14f, wx + 6, wy + H * 0.14f, Hex("#F4B63F"));
  p.Rect(wx - H * 0.14f, wy - 6, wx + H * 0.14f, wy + 6, Hex("#F4B63F"));
  // The gallery of cartoons in the middle, under string lights.
  StringLights(p, W * 0.27f, W * 0.73f, H * 0.3f, H * 0.06f, 3);
  // These three lists run in parallel, one entry for each of the six pictures below. The third sky
  // is the dark one because the third picture gets the crescent and stars.
  const char* frames[] = {"#FF6B6B", "#FFD93B", "#5EC8FF", "#6FE07A", "#FF9EC4", "#C08CFF"};
  const char* skies[] = {"#9FE3FF", "#FFE7B8", "#2B3A8C", "#CFF7D8", "#FFD6E8", "#BEE8FF"};
  const char* hills[] = {"#5CCB5F", "#F29B4B", "#4A5BC0", "#3FAF6B", "#E86FA8", "#6FB8E8"};
  for (int i = 0; i < 6; ++i) {
    // The centres run from 0.32 to 0.68 of the width, which keeps the row inside the string lights
    // at 0.27 to 0.73.
    const float cx = W * (0.32f + 0.072f * i);
    const float cy = H * (i % 2 ? 0.54f : 0.49f);
    // With i % 4 the kinds come out as sun, star, moon, heart, sun, star.
    Frame(p, cx, cy, W * 0.045f, H * 0.13f, frames[i], skies[i], hills[i], i % 4);
  }
  // The little theatre on the right: an arch with a striped valance.
  const float tx = W * 0.86f;
  p.Rect(tx - W * 0.1f, H * 0.22f, tx + W * 0.1f, H * kFloorLine, Hex("#F4B63F"), 40);
  p.Rect(tx - W * 0.088f, H * 0.26f, tx + W * 0.088f, H * kFloorLine, Hex("#2A1B55"), 30);
  p.RadialGlow(tx, H * 0.6f, H * 0.3f, A("#FFE9A8", 0.35f));
  for (int i = 0; i < 9; ++i) {
    // Nine stripes share the opening's width of 0.176, twice the 0.088 on either side of tx. Even
    // stripes are red, so both outer ones match.
    const float x0 = tx - W * 0.088f + W * 0.176f * i / 9.0f;
    p.Rect(x0, H * 0.26f, x0 + W * 0.176f / 9.0f, H * 0.34f, Hex(i % 2 ? "#FFFFFF" : "#E8434E"));
    // A disc of half a stripe's width on the stripe's lower edge gives it a rounded end in the
    // same colour.
    p.Circle(x0 + W * 0.176f / 18.0f, H * 0.34f, W * 0.176f / 18.0f, Hex(i % 2 ? "#FFFFFF" : "#E8434E"));
  }
  p.Star(tx, H * 0.17f, 46, 20, Hex("#FFE14D"));
  // Marquee bulbs round the arch.
  for (int i = 0; i < 22; ++i) {
    // Dividing by 21 rather than 22 puts the first bulb at t = 0 and the last at t = 1, each 14
    // pixels inside the arch's sides.
    const float t = static_cast<float>(i) / 21.0f;
    const float x = tx - W * 0.1f + 14 + (W * 0.2f - 28) * t;
    p.RadialGlow(x, H * 0.22f + 12, 14, A("#FFF2A8", 0.5f));
    p.Circle(x, H * 0.22f + 12, 5, Hex("#FFF8D8"));
  }
  // The floor line.
  p.Rect(0, H * (kFloorLine - 0.004f), W, H, Hex("#C98446"));
}

void StudioFloor(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(Hex("#C98446"));
  Scatter s(41);
  const int rows = 24;
  for (int r = 0; r < rows; ++r) {
    const float y = H * r / rows;
    // The plank stops 2 pixels short of each row edge, and the seam line of width 4 fills that
    // space.
    p.Rect(0, y + 2, W, y + H / rows - 2, Hex(r % 2 ? "#D6925A" : "#C4803F"));
    p.Line(0, y, W, y, 4, Hex("#8E5529"));
    // One Scatter runs on through all the rows, so the joints fall differently from row to row.
    // The step has to stay above zero or this loop would not end.
    for (float x = s.Next() * W * 0.2f; x < W; x += W * s.Between(0.15f, 0.3f)) p.Line(x, y, x, y + H / rows, 3, Hex("#8E5529"));
  }
  // Tape marks where the actors stand.
  for (int i = 0; i < 5; ++i) {
    // The marks stand at 0.2, 0.35, 0.5, 0.65 and 0.8 of the width, evenly about the middle.
    const float x = W * (0.2f + 0.15f * i), y = H * 0.55f;
    p.Line(x - 26, y - 26, x + 26, y + 26, 9, A("#FFE14D", 0.9f));
    p.Line(x - 26, y + 26, x + 26, y - 26, 9, A("#FFE14D", 0.9f));
  }
  // A round spotlight pool.
  p.RadialGlow(W * 0.5f, H * 0.5f, W * 0.2f, A("#FFF2C0", 0.3f));
}

// Like the other single objects below, this starts from kClear instead of a wall or floor colour,
// and lays the shadow down first so that the feet stand on it.
void FilmCamera(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.4f);
  // The tripod.
  p.Line(W * 0.5f, H * 0.55f, W * 0.22f, H * 0.97f, 16, Hex("#3A3550"));
  p.Line(W * 0.5f, H * 0.55f, W * 0.78f, H * 0.97f, 16, Hex("#3A3550"));
  // The middle leg is lighter and painted last, so it looks nearest. All three legs meet at 0.55
  // of the height, where the body, which reaches down to 0.58, hides the joint.
  p.Line(W * 0.5f, H * 0.55f, W * 0.5f, H * 0.97f, 16, Hex("#4A4566"));
  // The body, two reels and the lens.
  p.Rect(W * 0.18f, H * 0.36f, W * 0.72f, H * 0.58f, Hex("#E8434E"), 22);
  p.Rect(W * 0.24f, H * 0.4f, W * 0.4f, H * 0.46f, A("#FFFFFF", 0.35f), 8);
  // The reel centres lie 0.28 of the width apart, twice the radius of 0.14, so the reels just
  // touch.
  for (float cx : {W * 0.3f, W * 0.58f}) {
    p.Circle(cx, H * 0.24f, W * 0.14f, Hex("#3A3550"));
    p.Circle(cx, H * 0.24f, W * 0.1f, Hex("#FFD93B"));
    for (int k = 0; k < 5; ++k) {
      // Five holes sit 72 degrees apart. Both offsets are scaled by the width, which keeps the
      // ring of holes round when the picture is not square.
      const float a = 2 * kPi * k / 5.0f;
      p.Circle(cx + std::cos(a) * W * 0.055f, H * 0.24f + std::sin(a) * W * 0.055f, W * 0.025f, Hex("#3A3550"));
    }
    p.Circle(cx, H * 0.24f, W * 0.02f, Hex("#3A3550"));
  }
  p.Polygon({{W * 0.72f, H * 0.42f}, {W * 0.9f, H * 0.36f}, {W * 0.9f, H * 0.58f}, {W * 0.72f, H * 0.52f}}, Hex("#3A3550"));
  // The glass spans 0.36 to 0.58 of the height, exactly the wide end of the hood, so the two must
  // be changed together.
  p.Ellipse(W * 0.9f, H * 0.47f, W * 0.03f, H * 0.11f, Hex("#5EC8FF"));
  p.Circle(W * 0.3f, H * 0.5f, W * 0.03f, Hex("#6FE07A"));
}

void DirectorsChair(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.42f);
  const Rgba wood = Hex("#A8672F");
  p.Line(W * 0.2f, H * 0.55f, W * 0.8f, H * 0.97f, 14, wood);
  p.Line(W * 0.8f, H * 0.55f, W * 0.2f, H * 0.97f, 14, wood);
  p.Rect(W * 0.16f, H * 0.1f, W * 0.22f, H * 0.6f, wood, 6);
  p.Rect(W * 0.78f, H * 0.1f, W * 0.84f, H * 0.6f, wood, 6);
  // The seat is painted over the posts and crossed legs, which hides where they meet.
  p.Rect(W * 0.14f, H * 0.5f, W * 0.86f, H * 0.58f, Hex("#2E6FD8"), 6);
  p.Rect(W * 0.2f, H * 0.14f, W * 0.8f, H * 0.32f, Hex("#2E6FD8"), 6);
  p.Star(W * 0.5f, H * 0.23f, H * 0.07f, H * 0.03f, Hex("#FFE14D"));
  p.Rect(W * 0.1f, H * 0.4f, W * 0.24f, H * 0.44f, wood, 4);
  p.Rect(W * 0.76f, H * 0.4f, W * 0.9f, H * 0.44f, wood, 4);
}

void Spotlight(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.985f, W * 0.35f);
  p.Line(W * 0.5f, H * 0.3f, W * 0.5f, H * 0.95f, 12, Hex("#3A3550"));
  p.Line(W * 0.5f, H * 0.8f, W * 0.25f, H * 0.97f, 10, Hex("#3A3550"));
  p.Line(W * 0.5f, H * 0.8f, W * 0.75f, H * 0.97f, 10, Hex("#3A3550"));
  // The glow comes after the pole and before the lamp, so it brightens the pole without washing
  // out the housing.
  p.RadialGlow(W * 0.5f, H * 0.2f, W * 0.5f, A("#FFF2A8", 0.45f));
  p.Polygon({{W * 0.26f, H * 0.1f}, {W * 0.74f, H * 0.1f}, {W * 0.66f, H * 0.32f}, {W * 0.34f, H * 0.32f}}, Hex("#FFB21A"));
  // The ellipse is as wide as the housing's upper edge, 0.26 to 0.74 of the width, and reads as
  // the open end of the lamp.
  p.Ellipse(W * 0.5f, H * 0.1f, W * 0.24f, H * 0.04f, Hex("#FFF8D8"));
  p.Rect(W * 0.44f, H * 0.3f, W * 0.56f, H * 0.34f, Hex("#3A3550"), 4);
}

void CurtainFront(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  // Folds of red velvet gathered at the bottom right by a golden cord.
  const int folds = 6;
  for (int i = 0; i < folds; ++i) {
    const float x0 = W * i / folds, x1 = W * (i + 1) / folds;
    // The pinch shrinks from left to right: 1 for the first fold, 0.5 for the fourth and about
    // 0.17 for the last. It scales how far the fold's lower end moves to the left, and the
    // highlight in the middle of the fold follows by the same amount.
    const float pinch = (1.0f - static_cast<float>(i) / folds);
    p.Polygon({{x0, 0}, {x1, 0}, {x1 - W * 0.08f * pinch, H}, {x0 - W * 0.08f * pinch, H}}, Hex(i % 2 ? "#D7263D" : "#B81D33"));
    p.Line((x0 + x1) / 2, 0, (x0 + x1) / 2 - W * 0.08f * pinch, H, W * 0.03f, A("#FF6B7A", 0.35f));
  }
  p.Rect(0, 0, W, H * 0.06f, Hex("#F4B63F"));
  // The upper half of each disc disappears into the rail of the same colour, and the lower half
  // shows as a scallop.
  for (int i = 0; i < 8; ++i) p.Circle(W * (i + 0.5f) / 8.0f, H * 0.06f, W * 0.04f, Hex("#F4B63F"));
  p.Line(0, H * 0.7f, W, H * 0.64f, 12, Hex("#FFD93B"));
  p.Circle(W * 0.9f, H * 0.65f, W * 0.06f, Hex("#FFD93B"));
}

void Clapboard(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.45f);
  p.Rect(W * 0.08f, H * 0.36f, W * 0.92f, H * 0.95f, Hex("#2E2840"), 14);
  for (int i = 0; i < 6; ++i) {
    // The last stripe starts at 0.78 of the width and its lower corner ends at 0.9, still inside
    // the board's edge at 0.92.
    const float x = W * (0.08f + 0.14f * i);
    p.Polygon({{x, H * 0.36f}, {x + W * 0.07f, H * 0.36f}, {x + W * 0.12f, H * 0.48f}, {x + W * 0.05f, H * 0.48f}}, Hex("#FFFFFF"));
  }
  // The striped clapper, open.
  p.Polygon({{W * 0.06f, H * 0.32f}, {W * 0.9f, H * 0.08f}, {W * 0.93f, H * 0.2f}, {W * 0.09f, H * 0.44f}}, Hex("#2E2840"));
  for (int i = 0; i < 5; ++i) {
    const float t0 = 0.05f + 0.18f * i, t1 = t0 + 0.09f;
    // Maps a place on the tilted clapper to the picture: t runs along its length and up across it,
    // where 0 is the upper edge and 1 the lower. So at(0, 0) is (0.06, 0.32) and at(1, 1) is
    // (0.93, 0.2), two corners of the bar above.
    auto at = [&](float t, float up) {
      return std::pair<float, float>{W * (0.06f + 0.84f * t) + W * 0.03f * up, H * (0.32f - 0.24f * t) + H * 0.12f * up};
    };
    // The extra 0.04 at the lower edge slants the stripes against the bar.
    p.Polygon({at(t0, 0), at(t1, 0), at(t1 + 0.04f, 1), at(t0 + 0.04f, 1)}, Hex("#FFFFFF"));
  }
  p.Line(W * 0.2f, H * 0.62f, W * 0.8f, H * 0.62f, 5, A("#FFFFFF", 0.7f));
  p.Line(W * 0.2f, H * 0.78f, W * 0.8f, H * 0.78f, 5, A("#FFFFFF", 0.7f));
}

void PottedPlant(Painter& p) {
  const float W = static_cast<float>(p.width()), H = static_cast<float>(p.height());
  p.Clear(kClear);
  Shadow(p, W * 0.5f, H * 0.98f, W * 0.35f);
  const char* greens[] = {"#3FAF6B", "#5CCB5F", "#2E9A58"};
  for (int i = 0; i < 9; ++i) {
    // The stems fan out from 27 to 153 degrees, from left to right. At i = 4 the angle is 90
    // degrees, and the leaf stands straight above the pot at 0.1 of the height.
    const float a = kPi * (0.15f + 0.7f * i / 8.0f);
    const float ex = W * 0.5f - std::cos(a) * W * 0.42f, ey = H * 0.6f - std::sin(a) * H * 0.5f;
    p.Line(W * 0.5f, H * 0.65f, ex, ey, 8, Hex("#2E7A45"));
    p.Ellipse(ex, ey, W * 0.1f, H * 0.06f, Hex(greens[i % 3]));
  }
  // The pot and its rim are painted after the stems and hide the point at 0.65 of the height where
  // they all start.
  p.Polygon({{W * 0.28f, H * 0.62f}, {W * 0.72f, H * 0.62f}, {W * 0.64f, H * 0.97f}, {W * 0.36f, H * 0.97f}}, Hex("#FF8A5B"));
  p.Rect(W * 0.25f, H * 0.6f, W * 0.75f, H * 0.67f, Hex("#FF6B4A"), 6);
}

}  // namespace

// The painters above are private to this file, so a new one can be reached only through a row in
// this table. The result of PaintFrom is passed on unchanged.
bool PaintStudioMotif(const std::string& motif, Painter& p) {
  return PaintFrom(
      {
          {"studio-wall", StudioWall},
          {"studio-floor", StudioFloor},
          {"film-camera", FilmCamera},
          {"directors-chair", DirectorsChair},
          {"spotlight", Spotlight},
          {"curtain-front", CurtainFront},
          {"clapboard", Clapboard},
          {"potted-plant", PottedPlant},
      },
      motif, p);
}

}  // namespace tools::content::painting
