#include "tools/intro/intro_video.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "engine/media/mp4_writer.h"

namespace tools::intro {

namespace {

struct RGB {
  float r, g, b;
};

RGB Mix(RGB a, RGB b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The main menu's sky: soft blue above, warm sand below.
constexpr RGB kSkyTop{0.56f, 0.83f, 1.0f};
constexpr RGB kSkyBottom{1.0f, 0.93f, 0.8f};
constexpr RGB kInk{0.18f, 0.165f, 0.31f};
constexpr RGB kBalloons[] = {{1.0f, 0.54f, 0.24f}, {1.0f, 0.35f, 0.43f}, {0.42f, 0.3f, 0.88f},
                             {0.18f, 0.76f, 0.48f}, {1.0f, 0.82f, 0.2f}};

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Window(float t, float start, float length) { return Clamp01((t - start) / length); }

float EaseOutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float EaseOutBack(float t) {
  const float c1 = 1.70158f, c3 = c1 + 1.0f;
  const float u = t - 1.0f;
  return 1.0f + c3 * u * u * u + c1 * u * u;
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}

  void Sky() {
    for (int y = 0; y < h_; ++y) {
      const RGB c = Mix(kSkyTop, kSkyBottom, static_cast<float>(y) / static_cast<float>(h_ - 1));
      std::fill(px_.begin() + static_cast<std::ptrdiff_t>(y) * w_, px_.begin() + static_cast<std::ptrdiff_t>(y + 1) * w_, c);
    }
  }

  void Blend(int x, int y, RGB c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
    RGB& p = px_[static_cast<std::size_t>(y) * w_ + x];
    p = Mix(p, c, std::min(a, 1.0f));
  }

  // A disc with a soft edge one pixel wide.
  void Disc(float cx, float cy, float radius, RGB c, float alpha = 1.0f) {
    if (radius <= 0.0f || alpha <= 0.0f) return;
    const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        Blend(x, y, c, Clamp01(radius - d + 0.5f) * alpha);
      }
    }
  }

  // A balloon: a shaded disc with a shine, a knot and a string.
  void Balloon(float cx, float cy, float r, RGB c, float alpha) {
    for (int i = 0; i < 40; ++i) {
      const float t = static_cast<float>(i) / 40.0f;
      const float sway = std::sin(t * 6.0f + cx * 0.01f) * 4.0f;
      Disc(cx + sway, cy + r + 6.0f + t * r * 1.3f, 1.4f, kInk, 0.6f * alpha);
    }
    Disc(cx, cy + r * 0.98f, r * 0.16f, Mix(c, kInk, 0.25f), alpha);
    Disc(cx, cy, r, Mix(c, kInk, 0.18f), alpha);
    Disc(cx - r * 0.06f, cy - r * 0.06f, r * 0.9f, c, alpha);
    Disc(cx - r * 0.35f, cy - r * 0.38f, r * 0.2f, RGB{1.0f, 1.0f, 1.0f}, 0.65f * alpha);
  }

  void Glyphs(FT_Face face, const std::string& text, float cx, float cy, int pixelSize, RGB c, float alpha) {
    if (pixelSize < 2 || alpha <= 0.0f) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int width = 0;
    for (char ch : text) {
      if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    int penX = static_cast<int>(cx) - width / 2;
    const int baseline = static_cast<int>(cy) + pixelSize / 3;
    for (char ch : text) {
      if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) continue;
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

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(px_.size() * 3);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      out[i * 3 + 0] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].r) * 255.0f));
      out[i * 3 + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].g) * 255.0f));
      out[i * 3 + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].b) * 255.0f));
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<RGB> px_;
};

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Font(const std::string& path) {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType could not start");
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      FT_Done_FreeType(library);
      throw std::runtime_error("cannot read the font " + path);
    }
  }
  ~Font() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
};

void Draw(Canvas& canvas, FT_Face face, int index) {
  const float t = static_cast<float>(index) / static_cast<float>(IntroVideo::FPS);
  const float w = static_cast<float>(IntroVideo::WIDTH), h = static_cast<float>(IntroVideo::HEIGHT);
  // Everything but the sky leaves in the last half second.
  const float show = 1.0f - Window(t, IntroVideo::SECONDS - 0.55f, 0.5f);
  canvas.Sky();

  // Confetti drifting down from the top.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = 0; i < 70; ++i) {
    const float x = u(rng) * w, speed = 60.0f + u(rng) * 90.0f, phase = u(rng) * h, size = 3.0f + u(rng) * 5.0f;
    const RGB c = kBalloons[i % 5];
    const float y = std::fmod(phase + t * speed, h + 40.0f) - 20.0f;
    canvas.Disc(x + std::sin(t * 3.0f + static_cast<float>(i)) * 10.0f, y, size, c, 0.8f * Window(t, 0.2f, 0.6f) * show);
  }

  // Five balloons bounce in, one after another, and then bob.
  for (int i = 0; i < 5; ++i) {
    const float start = 0.1f + 0.14f * static_cast<float>(i);
    const float drop = EaseOutBounce(Window(t, start, 0.9f));
    const float x = w * (0.16f + 0.17f * static_cast<float>(i));
    const float rest = h * (i % 2 == 0 ? 0.64f : 0.58f);
    const float bob = std::sin((t - start) * 2.6f + static_cast<float>(i)) * 7.0f * Window(t, start + 0.9f, 0.4f);
    const float y = -80.0f + (rest + 80.0f) * drop + bob;
    canvas.Balloon(x, y, 52.0f, kBalloons[i], show);
  }

  // The title pops up over them.
  const float pop = EaseOutBack(Window(t, 0.9f, 0.6f));
  const int size = static_cast<int>(std::lround(118.0f * pop));
  const float titleY = h * 0.3f;
  canvas.Glyphs(face, "Skitmaster", w / 2.0f + 4.0f, titleY + 5.0f, size, kInk, 0.35f * show);
  canvas.Glyphs(face, "Skitmaster", w / 2.0f, titleY, size, kInk, show);
  // A twinkle above the title.
  const float twinkle = Window(t, 1.5f, 0.3f) * (0.6f + 0.4f * std::sin(t * 9.0f));
  canvas.Disc(w * 0.77f, h * 0.16f, 10.0f * twinkle, RGB{1.0f, 1.0f, 1.0f}, show);
  canvas.Disc(w * 0.23f, h * 0.2f, 7.0f * twinkle, RGB{1.0f, 0.95f, 0.6f}, show);
}

}  // namespace

std::vector<std::uint8_t> IntroVideo::RenderFrame(int index, const std::string& fontPath) {
  Font font(fontPath);
  Canvas canvas(WIDTH, HEIGHT);
  Draw(canvas, font.face, index);
  return canvas.Bytes();
}

void IntroVideo::Write(const std::string& path, const std::string& fontPath) {
  Font font(fontPath);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  engine::media::Mp4Writer::Options options;
  options.width = WIDTH;
  options.height = HEIGHT;
  options.frameRate = FPS;
  options.bitRate = 5'000'000;
  options.threads = 4;  // a fixed count: the same file on every machine
  try {
    engine::media::Mp4Writer video(path, options);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(WIDTH) * HEIGHT * 4, 255);
    const int count = static_cast<int>(SECONDS * FPS);
    for (int i = 0; i < count; ++i) {
      Canvas canvas(WIDTH, HEIGHT);
      Draw(canvas, font.face, i);
      const std::vector<std::uint8_t> rgb = canvas.Bytes();
      for (std::size_t p = 0, q = 0; p < rgb.size(); p += 3, q += 4) {
        rgba[q] = rgb[p];
        rgba[q + 1] = rgb[p + 1];
        rgba[q + 2] = rgb[p + 2];
      }
      video.WriteFrame(rgba.data());
    }
    video.Close();
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw std::runtime_error("writing the intro video " + path + ": " + e.what());
  }
}

}  // namespace tools::intro
