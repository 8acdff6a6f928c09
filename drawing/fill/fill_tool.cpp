/*
 * Computes the mask of a flood fill from a start pixel, and maps a world point to the pixel to
 * start from. The overloads of CalcFill check sizes and formats, then pass raw pixel pointers to
 * the span fill. Two sources may differ: colors decides which pixels look alike, alphas tells
 * empty canvas from paint, and both share one row-by-row layout. CalcFillQueued gets the same mask
 * pixel by pixel.
 */
#include "drawing/fill/fill_tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/ops/rle.h"
#include "engine/core/exception.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace DrawSystem {

using engine::Color32;

// The format check guards the cast: the bytes can be read as Color32 only when a pixel is four
// 8-bit channels in that order.
static const Color32* PixelsOf(const engine::render::Texture2D& t) {
  if (t.format() != engine::render::TextureFormat::RGBA32) {
    throw engine::ArgumentException("FillTool: the canvas textures are RGBA");
  }
  return reinterpret_cast<const Color32*>(t.GetRawTextureData().data());
}

// Colours come from the picker and alphas from the canvas. One index is used for both, so their
// sizes must agree.
Mask FillTool::CalcFill(const engine::render::Texture2D& texture, const engine::render::Texture2D& picker,
                        Vector2<int> position) {
  if (picker.width() != texture.width() || picker.height() != texture.height()) {
    throw engine::ArgumentException("FillTool: the picker is not the canvas's size");
  }
  return CalcFill({texture.width(), texture.height()}, PixelsOf(picker), PixelsOf(texture), position);
}

Mask FillTool::CalcFill(const engine::render::Texture2D& texture, Vector2<int> position) {
  const Color32* p = PixelsOf(texture);
  return CalcFill({texture.width(), texture.height()}, p, p, position);
}

Mask FillTool::CalcFill(Vector2<int> size, const std::vector<Color32>& colors, const std::vector<Color32>& alphas,
                        Vector2<int> texPos) {
  // The pointer overload receives no lengths, so this is the last place where a short vector can
  // be caught. Widening before the multiplication keeps the product out of int range limits.
  std::size_t n = static_cast<std::size_t>(size.x) * size.y;
  if (colors.size() != n || alphas.size() != n) throw engine::ArgumentException("FillTool: the sources are not the size");
  return CalcFill(size, colors.data(), alphas.data(), texPos);
}

// Marks the pixel when it is queued, not when it is read, so a pixel reached from several
// neighbours enters the queue once. The caller must have checked that x and y lie inside.
bool FillTool::AddNeighbor(int x, int y, int width, int height, BitField& visited, std::vector<int>& queue) {
  int i = Enumerate(width, x, y);
  if (visited.Get(i)) return false;
  visited.SetTrue(i);
  queue.push_back(i);
  return true;
}

static inline int Sq(int d) { return d * d; }

namespace {

// Whether a pixel belongs to the seed's colour: with a transparent seed
// every pixel that is not fully opaque, otherwise a colour within the
// threshold on every channel.
struct Matcher {
  Color32 S;
  bool transparentSeed;
  bool operator()(const Color32& c, std::uint8_t a) const {
    // Opaque pixels are not ruled out here; with a transparent seed they go on to the colour test
    // like any other.
    if (transparentSeed && a < 255) return true;
    // The threshold is compared with squared differences, channel by channel and not as a sum. The
    // bytes are promoted to int before subtracting, so 10 - 20 is -10 and squares to 100 without
    // wrapping.
    return Sq(c.r - S.r) <= FillTool::FILL_COLOR_THRESHOLD && Sq(c.g - S.g) <= FillTool::FILL_COLOR_THRESHOLD &&
           Sq(c.b - S.b) <= FillTool::FILL_COLOR_THRESHOLD && Sq(c.a - S.a) <= FillTool::FILL_COLOR_THRESHOLD;
  }
};

void CheckSeed(Vector2<int> size, Vector2<int> texPos) {
  if (texPos.x < 0 || texPos.y < 0 || texPos.x >= size.x || texPos.y >= size.y) {
    throw engine::ArgumentException("FillTool: the position " + texPos.ToString() + " lies outside the canvas");
  }
}

}  // namespace

// A span fill: each run of matching pixels in a row is filled at once and
// the rows above and below are scanned one pixel wider for new runs (eight
// neighbours). A pixel next to the region that does not match is its rim:
// 255 under paint, 127 over empty canvas. The region is the one the queued
// fill finds, so the masks are equal.
Mask FillTool::CalcFill(Vector2<int> size, const Color32* colors, const Color32* alphas, Vector2<int> texPos) {
  CheckSeed(size, texPos);
  const int w = size.x, h = size.y;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  // While filling, the mask marks the region 255 and the rim with 1 (over
  // empty canvas) or 2 (under paint); the last pass gives the rim its values.
  constexpr std::uint8_t kRimHalf = 1, kRimFull = 2;
  Mask mask(count, 0);
  const int s = Enumerate(w, texPos.x, texPos.y);
  // Matching compares with the start pixel, not with the neighbour, so a gradient cannot creep
  // outward step by step and the order of the seeds does not change the mask.
  const Matcher match{colors[s], alphas[s].a == 0};
  auto inRegion = [&](int i) { return mask[i] == FILLED; };
  auto matches = [&](int i) { return match(colors[i], alphas[i].a); };
  auto rim = [&](int i) { mask[i] = alphas[i].a == 0 ? kRimHalf : kRimFull; };
  std::vector<Vector2<int>> seeds;
  seeds.push_back(texPos);
  while (!seeds.empty()) {
    const Vector2<int> seed = seeds.back();
    seeds.pop_back();
    const int y = seed.y, row = w * y;
    // A run can be seeded from the row above and from the row below; whichever seed comes second
    // finds it filled.
    if (inRegion(row + seed.x)) continue;
    int xl = seed.x, xr = seed.x;
    while (xl > 0 && !inRegion(row + xl - 1) && matches(row + xl - 1)) --xl;
    while (xr + 1 < w && !inRegion(row + xr + 1) && matches(row + xr + 1)) ++xr;
    // With matching pixels at 1 to 3 in a row of five and the seed at 2, xl is 1 and xr is 3:
    // three bytes are filled and pixels 0 and 4 become rim.
    std::memset(mask.data() + row + xl, FILLED, static_cast<std::size_t>(xr - xl + 1));
    if (xl > 0 && !inRegion(row + xl - 1)) rim(row + xl - 1);
    if (xr + 1 < w && !inRegion(row + xr + 1)) rim(row + xr + 1);
    // One pixel wider on both sides takes in the diagonal neighbours, clamped to the row.
    const int from = std::max(xl - 1, 0), to = std::min(xr + 1, w - 1);
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= h) continue;
      const int nrow = w * ny;
      bool inRun = false;
      for (int x = from; x <= to; ++x) {
        const int i = nrow + x;
        if (inRegion(i)) {
          inRun = false;
        } else if (matches(i)) {
          // One seed per run is enough, as it is widened both ways when taken, even past the range
          // scanned here.
          if (!inRun) seeds.emplace_back(x, ny);
          inRun = true;
        } else {
          rim(i);
          inRun = false;
        }
      }
    }
  }
  // Pixels the fill did not reach stay 0 and region pixels stay 255; just the two temporary rim
  // marks change.
  for (auto& m : mask) {
    m = m == kRimHalf ? HALF : m == kRimFull ? FILLED : m;
  }
  return mask;
}

Mask FillTool::CalcFillQueued(Vector2<int> size, const Color32* colors, const Color32* alphas, Vector2<int> texPos) {
  CheckSeed(size, texPos);
  const int w = size.x, h = size.y;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  Mask mask(count, 0);
  const int s = Enumerate(w, texPos.x, texPos.y);
  const std::uint8_t A = alphas[s].a;
  const Color32 S = colors[s];
  BitField visited(static_cast<int>(count));
  // First in, first out: a vector read from the front, since every pixel is
  // queued at most once.
  std::vector<int> queue;
  // A first guess at capacity, not a limit: the vector grows if the region and its rim need more.
  queue.reserve(static_cast<std::size_t>(0.6 * static_cast<double>(count)));
  queue.push_back(s);
  visited.SetTrue(s);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    // Read by index and copied, because queueing neighbours can reallocate the vector. In a canvas
    // 10 wide, index 23 is x = 3, y = 2.
    const int i = queue[head];
    const int x = i % w, y = i / w;
    const Color32 c = colors[i];
    const std::uint8_t a = alphas[i].a;
    bool matches;
    if (A == 0 && a < 255) {
      matches = true;
    } else {
      matches = Sq(c.r - S.r) <= FILL_COLOR_THRESHOLD && Sq(c.g - S.g) <= FILL_COLOR_THRESHOLD &&
                Sq(c.b - S.b) <= FILL_COLOR_THRESHOLD && Sq(c.a - S.a) <= FILL_COLOR_THRESHOLD;
    }
    if (!matches) {
      // A rim pixel gets its value but queues no neighbours, which is what stops the fill at the
      // edge.
      mask[i] = a == 0 ? HALF : FILLED;
      continue;
    }
    mask[i] = FILLED;
    const bool left = x > 0, right = x + 1 < w, down = y > 0, up = y + 1 < h;
    if (down) {
      if (left) AddNeighbor(x - 1, y - 1, w, h, visited, queue);
      AddNeighbor(x, y - 1, w, h, visited, queue);
      if (right) AddNeighbor(x + 1, y - 1, w, h, visited, queue);
    }
    if (left) AddNeighbor(x - 1, y, w, h, visited, queue);
    if (right) AddNeighbor(x + 1, y, w, h, visited, queue);
    if (up) {
      if (left) AddNeighbor(x - 1, y + 1, w, h, visited, queue);
      AddNeighbor(x, y + 1, w, h, visited, queue);
      if (right) AddNeighbor(x + 1, y + 1, w, h, visited, queue);
    }
  }
  return mask;
}

Vector2<int> FillTool::CalcTexturePosition(int width, int height, const engine::Vector3& point,
                                           const engine::render::Camera* camera) {
  if (!camera) camera = engine::render::Camera::main();
  if (!camera) throw engine::InvalidOperationException("FillTool: no main camera");
  // Half the visible height in world units; times the aspect it is half the width. The camera's
  // position is not used, so the world origin maps to the middle of the texture. With a size of 5
  // and an aspect of 2, x = 5 gives u = 0.75, or pixel 1536 of 2048.
  const float hh = camera->orthographicSize();
  const float a = camera->aspect();
  const float u = (point.x / (hh * a) + 1.0f) * 0.5f;
  const float v = (point.y / hh + 1.0f) * 0.5f;
  // Floor instead of a plain cast, so a point just left of or below the view gives -1 and not 0.
  // Nothing is clamped: a point on the right edge gives x = width, which CheckSeed refuses.
  return {static_cast<int>(std::floor(static_cast<float>(width) * u)),
          static_cast<int>(std::floor(static_cast<float>(height) * v))};
}

Vector2<int> FillTool::CalcTexturePosition(const engine::render::Texture2D& texture, const engine::Vector3& point) {
  return CalcTexturePosition(texture.width(), texture.height(), point);
}

}  // namespace DrawSystem
