#pragma once
// What the app's short videos are drawn and written with: a software canvas
// of soft discs, gradients, pictures and FreeType text, the eases they move
// by, and the loop that encodes a drawn frame sequence as H.264 in MP4 with
// the engine's MP4 writer. The same calls give the same file.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools::intro {

struct RGB {
  float r, g, b;
};

RGB Mix(RGB a, RGB b, float t);
inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// How far t is through [start, start + length], 0..1.
inline float Window(float t, float start, float length) { return Clamp01((t - start) / length); }
float EaseOutBounce(float t);
float EaseOutBack(float t);

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Top to bottom, from `top` to `bottom`.
  void Gradient(RGB top, RGB bottom);
  void Blend(int x, int y, RGB c, float a);
  // A disc with a soft edge one pixel wide.
  void Disc(float cx, float cy, float radius, RGB c, float alpha = 1.0f);
  // A balloon: a shaded disc with a shine, a knot and a string.
  void Balloon(float cx, float cy, float r, RGB c, float alpha);
  // A picture (RGBA, top row first) scaled to `size` pixels square, centred
  // at (cx, cy), cut to a disc when `round`.
  void Picture(const std::vector<std::uint8_t>& rgba, int pictureSize, float cx, float cy, float size, bool round,
               float alpha);
  // A line of text centred on (cx, cy).
  void Glyphs(FT_Face face, const std::string& text, float cx, float cy, int pixelSize, RGB c, float alpha);
  // Top row first, three bytes a pixel.
  std::vector<std::uint8_t> Bytes() const;

 private:
  int w_, h_;
  std::vector<RGB> px_;
};

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
};

struct VideoFormat {
  int width = 960;
  int height = 540;
  int fps = 30;
  int frames = 0;
  int bitRate = 5'000'000;
};

// Draws every frame with `draw(canvas, index)` and writes them to `path`;
// a file that could not be finished is removed. Throws std::runtime_error
// naming `what` on failure.
void WriteVideo(const std::string& path, const VideoFormat& format, const std::function<void(Canvas&, int)>& draw,
                const std::string& what);

}  // namespace tools::intro
