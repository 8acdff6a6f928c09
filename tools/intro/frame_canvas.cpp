/*
 * Shapes, pictures and text are drawn in software into a grid of float colours, and a sequence of
 * such grids is encoded as a video. Discs, pictures and glyphs reach the pixels through Blend,
 * which clips and mixes, so callers may draw partly or wholly off the canvas. WriteVideo gives its
 * callback a fresh canvas per frame, turns the result into bytes and passes it to the MP4 writer.
 * Text needs the face held by a Font, which must outlive the drawing.
 */
#include "tools/intro/frame_canvas.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/media/mp4_writer.h"

namespace tools::intro {

// t is not clamped here, so values outside 0..1 run past a or b; Blend caps its alpha before
// calling.
RGB Mix(RGB a, RGB b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Four parabolas joined where each reaches 1, the landing height, with ever shallower dips between
// them: down to 0.75, 0.9375 and 0.984375. For example t = 0.5 takes the second branch and gives
// 0.7656.
float EaseOutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Starts at 0, peaks near 1.1 at about t = 0.58 and settles at 1, so sizes scaled by it briefly
// exceed their final value.
float EaseOutBack(float t) {
  const float c1 = 1.70158f, c3 = c1 + 1.0f;
  const float u = t - 1.0f;
  return 1.0f + c3 * u * u * u + c1 * u * u;
}

void Canvas::Gradient(RGB top, RGB bottom) {
  for (int y = 0; y < h_; ++y) {
    // Dividing by h_ - 1 rather than h_ lets the last row reach `bottom` itself.
    const RGB c = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(h_ - 1));
    // Rows are overwritten, not blended, so a gradient has to come before anything drawn on top of
    // it.
    std::fill(px_.begin() + static_cast<std::ptrdiff_t>(y) * w_, px_.begin() + static_cast<std::ptrdiff_t>(y + 1) * w_, c);
  }
}

void Canvas::Blend(int x, int y, RGB c, float a) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
  RGB& p = px_[static_cast<std::size_t>(y) * w_ + x];
  p = Mix(p, c, std::min(a, 1.0f));
}

void Canvas::Disc(float cx, float cy, float radius, RGB c, float alpha) {
  if (radius <= 0.0f || alpha <= 0.0f) return;
  // The box is one pixel wider than the disc on each side to hold the soft edge.
  const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
  const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Coverage falls from 1 to 0 across the rim: with radius 10, a pixel centre at distance 9.5
      // gets 1, at 10 gets 0.5 and at 10.5 gets 0.
      Blend(x, y, c, Clamp01(radius - d + 0.5f) * alpha);
    }
  }
}

void Canvas::Balloon(float cx, float cy, float r, RGB c, float alpha) {
  const RGB ink{0.18f, 0.165f, 0.31f};
  for (int i = 0; i < 40; ++i) {
    const float t = static_cast<float>(i) / 40.0f;
    // The bend depends on cx and not on time, so strings at different places curve differently.
    const float sway = std::sin(t * 6.0f + cx * 0.01f) * 4.0f;
    // Dots lie 1.3 r / 40 apart, about 1.7 pixels for r = 52, and are 2.8 across, so they merge
    // into a line.
    Disc(cx + sway, cy + r + 6.0f + t * r * 1.3f, 1.4f, ink, 0.6f * alpha);
  }
  // The knot goes first so that the body covers its upper part.
  Disc(cx, cy + r * 0.98f, r * 0.16f, Mix(c, ink, 0.25f), alpha);
  Disc(cx, cy, r, Mix(c, ink, 0.18f), alpha);
  // Smaller and shifted up and left, this disc leaves a darker rim that is widest at the lower
  // right.
  Disc(cx - r * 0.06f, cy - r * 0.06f, r * 0.9f, c, alpha);
  Disc(cx - r * 0.35f, cy - r * 0.38f, r * 0.2f, RGB{1.0f, 1.0f, 1.0f}, 0.65f * alpha);
}

// Takes the nearest source pixel, without smoothing. `rgba` must hold pictureSize * pictureSize *
// 4 bytes.
void Canvas::Picture(const std::vector<std::uint8_t>& rgba, int pictureSize, float cx, float cy, float size, bool round,
                     float alpha) {
  if (size < 1.0f || alpha <= 0.0f || pictureSize <= 0) return;
  const float half = size / 2.0f;
  const int x0 = static_cast<int>(std::floor(cx - half)), x1 = static_cast<int>(std::ceil(cx + half));
  const int y0 = static_cast<int>(std::floor(cy - half)), y1 = static_cast<int>(std::ceil(cy + half));
  const float scale = static_cast<float>(pictureSize) / size;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f - cx, py = static_cast<float>(y) + 0.5f - cy;
      const float edge = round ? Clamp01(half - std::hypot(px, py) + 0.5f) : 1.0f;
      if (edge <= 0.0f) continue;
      // The box is rounded outwards, so border pixels can map just outside the picture; the clamp
      // keeps them on its edge.
      const int sx = std::clamp(static_cast<int>((px + half) * scale), 0, pictureSize - 1);
      const int sy = std::clamp(static_cast<int>((py + half) * scale), 0, pictureSize - 1);
      const std::uint8_t* s = &rgba[(static_cast<std::size_t>(sy) * pictureSize + sx) * 4];
      Blend(x, y, RGB{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f}, edge * alpha * (s[3] / 255.0f));
    }
  }
}

void Canvas::Glyphs(FT_Face face, const std::string& text, float cx, float cy, int pixelSize, RGB c, float alpha) {
  // Also keeps a zero or negative size, as an ease may give at its start, from being cast to
  // unsigned.
  if (pixelSize < 2 || alpha <= 0.0f) return;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  int width = 0;
  for (char ch : text) {
    // Advances are in 1/64 pixel. Both passes drop the fraction and skip characters that fail to
    // load, so the measured width matches what is drawn.
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  int penX = static_cast<int>(cx) - width / 2;
  // The baseline sits a third of the size below cy, which puts capitals roughly in the middle.
  const int baseline = static_cast<int>(cy) + pixelSize / 3;
  for (char ch : text) {
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) continue;
    // The slot is overwritten by the next FT_Load_Char, so the glyph is drawn before moving on.
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const float a = static_cast<float>(g->bitmap.buffer[row * g->bitmap.pitch + col]) / 255.0f;
        Blend(penX + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row), c, a * alpha);
      }
    }
    penX += static_cast<int>(g->advance.x >> 6);
  }
}

std::vector<std::uint8_t> Canvas::Bytes() const {
  std::vector<std::uint8_t> out(px_.size() * 3);
  for (std::size_t i = 0; i < px_.size(); ++i) {
    out[i * 3 + 0] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].r) * 255.0f));
    out[i * 3 + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].g) * 255.0f));
    out[i * 3 + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].b) * 255.0f));
  }
  return out;
}

Font::Font(const std::string& path) {
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType could not start");
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    // The destructor does not run when a constructor throws, so the library is released here.
    FT_Done_FreeType(library);
    throw std::runtime_error("cannot read the font " + path);
  }
}

Font::~Font() {
  // The face belongs to the library and goes first.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void WriteVideo(const std::string& path, const VideoFormat& format, const std::function<void(Canvas&, int)>& draw,
                const std::string& what) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  engine::media::Mp4Writer::Options options;
  options.width = format.width;
  options.height = format.height;
  options.frameRate = format.fps;
  options.bitRate = format.bitRate;
  options.threads = 4;  // a fixed count: the same file on every machine
  try {
    engine::media::Mp4Writer video(path, options);
    // Alpha is set to 255 once; the loop below writes just the three colour bytes, so the reused
    // buffer stays opaque.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(format.width) * format.height * 4, 255);
    for (int i = 0; i < format.frames; ++i) {
      Canvas canvas(format.width, format.height);
      draw(canvas, i);
      const std::vector<std::uint8_t> rgb = canvas.Bytes();
      for (std::size_t p = 0, q = 0; p < rgb.size(); p += 3, q += 4) {
        rgba[q] = rgb[p];
        rgba[q + 1] = rgb[p + 1];
        rgba[q + 2] = rgb[p + 2];
      }
      video.WriteFrame(rgba.data());
    }
    // Inside the try, so that a failure while finishing also removes the file.
    video.Close();
  } catch (const std::exception& e) {
    std::error_code ec;
    // The error_code form does not throw, which would otherwise hide the original error.
    std::filesystem::remove(path, ec);
    throw std::runtime_error("writing " + what + " " + path + ": " + e.what());
  }
}

}  // namespace tools::intro
