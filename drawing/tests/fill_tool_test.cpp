/*
 * Checks the flood fill against hand-drawn pictures, random scribbles and a slow reference written
 * here for comparison. Picture turns rows of text into a bottom-up pixel array, the fill turns
 * that into a Mask with the same indexing, and MaskText turns the mask back into rows of text.
 * CalcFill, CalcFillQueued and ReferenceFill must give equal masks. They take two pixel arrays,
 * the first compared for colour and the second read for alpha.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "drawing/fill/fill_tool.h"
#include "engine/core/exception.h"

namespace DrawSystem {
namespace {

using engine::Color32;

// One character per pixel, the top row first: '.' empty, 's' a soft stroke
// edge (black, alpha 128), '#' opaque black, 'r' opaque red, 'q' red 2 off,
// 'Q' red 3 off (just beyond the threshold).
struct Picture {
  int w = 0, h = 0;
  std::vector<Color32> pixels;
  // Needs at least one row, and no row shorter than the first, which sets the width.
  explicit Picture(const std::vector<std::string>& rows) {
    h = static_cast<int>(rows.size());
    w = static_cast<int>(rows[0].size());
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
      for (int x = 0; x < w; ++x) {
        Color32 c(0, 0, 0, 0);
        switch (rows[r][x]) {
          case 's': c = Color32(0, 0, 0, 128); break;
          case '#': c = Color32(0, 0, 0, 255); break;
          case 'r': c = Color32(255, 0, 0, 255); break;
          case 'q': c = Color32(253, 0, 0, 255); break;
          case 'Q': c = Color32(252, 0, 0, 255); break;
          default: break;
        }
        // The text has its top row first but y grows upwards: with h = 3, row 0 goes to y = 2,
        // index x + 2w, and row 2 to y = 0.
        pixels[x + w * (h - 1 - r)] = c;
      }
    }
  }
};

// Undoes the flip in Picture, so the text lines up with the drawn rows. A value other than 0, 127
// or 255 becomes '?' and shows up in the failure message.
std::vector<std::string> MaskText(const Mask& m, int w, int h) {
  std::vector<std::string> rows;
  for (int r = 0; r < h; ++r) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      std::uint8_t v = m[x + w * (h - 1 - r)];
      row += v == 255 ? 'F' : v == 127 ? 'h' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A plain reference: the matching region grown eight-way to a fixed point,
// then its rim marked from the region's own neighbours.
Mask ReferenceFill(int w, int h, const std::vector<Color32>& colors, const std::vector<Color32>& alphas, int px,
                   int py) {
  auto at = [&](int x, int y) { return x + w * y; };
  const Color32 S = colors[at(px, py)];
  const int A = alphas[at(px, py)].a;
  auto matches = [&](int i) {
    // From a fully transparent seed the region takes in whatever is not opaque, so a soft edge of
    // alpha 128 belongs to it whatever its colour.
    if (A == 0 && alphas[i].a < 255) return true;
    auto sq = [](int d) { return d * d; };
    const Color32 c = colors[i];
    // Squares of at most 4 allow a difference of 2 per channel: 255 against 253 gives 4 and
    // matches, 255 against 252 gives 9 and does not.
    return sq(c.r - S.r) <= 4 && sq(c.g - S.g) <= 4 && sq(c.b - S.b) <= 4 && sq(c.a - S.a) <= 4;
  };
  std::vector<bool> in(static_cast<std::size_t>(w) * h, false);
  in[at(px, py)] = true;
  // Sweeps the picture until a whole pass adds no pixel. A pixel added early in a pass may pull in
  // later ones at once, which cannot change the end result.
  for (bool grew = true; grew;) {
    grew = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (in[at(x, y)] || !matches(at(x, y))) continue;
        for (int dy = -1; dy <= 1 && !in[at(x, y)]; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && in[at(nx, ny)]) {
              in[at(x, y)] = grew = true;
              break;
            }
          }
        }
      }
    }
  }
  Mask mask(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (in[at(x, y)]) {
        mask[at(x, y)] = 255;
        continue;
      }
      // Looks at `in`, not at the mask, so a rim pixel cannot turn its own neighbours into rim:
      // the rim stays one pixel wide.
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w && ny < h && in[at(nx, ny)]) touches = true;
        }
      }
      if (touches) mask[at(x, y)] = alphas[at(x, y)].a == 0 ? 127 : 255;
    }
  }
  return mask;
}

// The rows read from the top while y counts from the bottom, so the seed (6, 4) in a five-row
// picture lies in the first row.
struct FillCase {
  const char* name;
  std::vector<std::string> picture;
  int x, y;  // seed, from the bottom-left
  std::vector<std::string> expected;
};

TEST(FillTool, FillsTheRegionAndItsRimLikeThePlainReference) {
  // In the threshold case the seed is the 'r' at the left of the second row. 'q' joins the region,
  // 'Q' and '#' stop it and get the full rim, and the two empty pixels at the lower right touch no
  // region pixel and stay 0.
  const std::vector<FillCase> cases = {
      {"an empty canvas fills everywhere", {"....", "....", "...."}, 0, 0, {"FFFF", "FFFF", "FFFF"}},
      {"a seed inside a closed ring takes the soft edge and the first opaque pixels",
       {"#######", "#sssss#", "#s...s#", "#sssss#", "#######", "......."},
       3, 3,
       {"FFFFFFF", "FFFFFFF", "FFFFFFF", "FFFFFFF", "FFFFFFF", "......."}},
      {"a seed outside the ring stops on its opaque pixels",
       {".......", ".#####.", ".#...#.", ".#####.", "......."},
       0, 0,
       {"FFFFFFF", "FFFFFFF", "FF...FF", "FFFFFFF", "FFFFFFF"}},
      {"a one-pixel diagonal gap lets the fill through",
       {"...#...", "..#....", ".#.....", "#......", "......."},
       6, 4,
       {"FFFFFFF", "FFFFFFF", "FFFFFFF", "FFFFFFF", "FFFFFFF"}},
      {"paint within the threshold is one colour; its rim is full over paint, half over empty",
       {"......", ".rqrr.", ".rrQ#.", "......"},
       1, 2,
       {"hhhhhh", "hFFFFh", "hFFFFh", "hhhh.."}},
      {"a seed on paint fills only the connected same colour",
       {"rr.rr", "rr.rr"},
       0, 0,
       {"FFh..", "FFh.."}},
      {"the border is handled without reading outside",
       {"#.", ".#"},
       1, 1,
       {"FF", "FF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(c.picture);
    Mask mask = FillTool::CalcFill({p.w, p.h}, p.pixels, p.pixels, {c.x, c.y});
    EXPECT_EQ(MaskText(mask, p.w, p.h), c.expected);
    EXPECT_EQ(mask, ReferenceFill(p.w, p.h, p.pixels, p.pixels, c.x, c.y));
    EXPECT_EQ(mask, FillTool::CalcFillQueued({p.w, p.h}, p.pixels.data(), p.pixels.data(), {c.x, c.y}));
  }
}

TEST(FillTool, TheSpanFillGivesTheQueuedFillsMaskOnScribbles) {
  // Random scribbles of every kind of pixel, dense and sparse, seeded on
  // each kind: the span fill, the queued fill and the plain reference agree.
  std::mt19937 rng(7);
  const char kinds[] = {'.', 's', '#', 'r', 'q', 'Q'};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Plain remainders of a seeded engine, not a library distribution, give the same pictures on
    // each run and platform.
    const int w = 5 + static_cast<int>(rng() % 40), h = 3 + static_cast<int>(rng() % 30);
    const int empty = static_cast<int>(rng() % 90);  // percent of empty pixels
    std::vector<std::string> rows(static_cast<std::size_t>(h));
    for (auto& r : rows) {
      for (int x = 0; x < w; ++x) {
        r += static_cast<int>(rng() % 100) < empty ? '.' : kinds[1 + rng() % 5];
      }
    }
    Picture p(rows);
    std::vector<Color32> picker = p.pixels;
    // Makes the picker differ from the canvas, yet green values of 0 to 2 stay within the
    // threshold, so the same pixels match.
    for (auto& c : picker) c.g = static_cast<std::uint8_t>(rng() % 3);
    for (int seed = 0; seed < 4; ++seed) {
      const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
      Mask span = FillTool::CalcFill({w, h}, picker, p.pixels, {x, y});
      ASSERT_EQ(span, FillTool::CalcFillQueued({w, h}, picker.data(), p.pixels.data(), {x, y}));
      ASSERT_EQ(span, ReferenceFill(w, h, picker, p.pixels, x, y));
    }
  }
}

TEST(FillTool, WithAPickerMatchesColoursThereAndAlphaOnTheCanvas) {
  // The canvas shows one opaque black blob; the picker says its left half is
  // pen 0 black and its right half pen 3 black (alpha 252).
  Picture canvas({"####", "####"});
  std::vector<Color32> picker = canvas.pixels;
  for (int y = 0; y < 2; ++y) {
    // 252 is 3 away from the seed's 255, just over the threshold, so the region ends after column
    // 1. Column 2 becomes its rim, full because the canvas is opaque there.
    for (int x = 2; x < 4; ++x) picker[x + 4 * y].a = 252;
  }
  Mask mask = FillTool::CalcFill({4, 2}, picker, canvas.pixels, {0, 0});
  EXPECT_EQ(MaskText(mask, 4, 2), (std::vector<std::string>{"FFF.", "FFF."}));
  EXPECT_EQ(mask, ReferenceFill(4, 2, picker, canvas.pixels, 0, 0));
}

TEST(FillTool, RefusesASeedOutsideTheCanvas) {
  Picture p({"..", ".."});
  // One step past each of the four sides: with width 2, x = 2 is the first column outside.
  for (auto pos : {Vector2<int>(-1, 0), Vector2<int>(2, 0), Vector2<int>(0, 2), Vector2<int>(0, -1)}) {
    EXPECT_THROW(FillTool::CalcFill({2, 2}, p.pixels, p.pixels, pos), engine::ArgumentException);
  }
}

}  // namespace
}  // namespace DrawSystem
