#pragma once
// Pictures for the tracing and mesh tests: a transparent RGBA canvas with
// opaque rectangles and disks painted on it.
#include <cstdint>
#include <memory>

#include "engine/render/texture.h"

namespace Skitmaster::testing_drawings {

class Canvas {
 public:
  Canvas(int width, int height)
      : texture_(engine::render::Texture2D::Create(width, height, engine::render::TextureFormat::RGBA32, false)) {
    texture_->SetPixels32(std::vector<engine::Color32>(static_cast<std::size_t>(width) * height, {0, 0, 0, 0}));
  }
  // Pixels x .. x + w - 1, y .. y + h - 1 (row 0 at the bottom).
  void Rect(int x, int y, int w, int h, std::uint8_t alpha = 255) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) Set(i, j, alpha);
    }
  }
  // Pixels whose centre lies within r of (cx, cy).
  void Disk(float cx, float cy, float r, std::uint8_t alpha = 255) {
    for (int j = static_cast<int>(cy - r) - 1; j <= static_cast<int>(cy + r) + 1; ++j) {
      for (int i = static_cast<int>(cx - r) - 1; i <= static_cast<int>(cx + r) + 1; ++i) {
        const float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
        if (dx * dx + dy * dy <= r * r) Set(i, j, alpha);
      }
    }
  }
  const std::shared_ptr<engine::render::Texture2D>& Texture() const { return texture_; }

 private:
  void Set(int x, int y, std::uint8_t alpha) {
    if (x < 0 || y < 0 || x >= texture_->width() || y >= texture_->height()) return;
    auto& raw = texture_->rawData();
    const std::size_t at = (static_cast<std::size_t>(y) * texture_->width() + x) * 4;
    raw[at] = 200;
    raw[at + 1] = 120;
    raw[at + 2] = 40;
    raw[at + 3] = alpha;
  }
  std::shared_ptr<engine::render::Texture2D> texture_;
};

}  // namespace Skitmaster::testing_drawings
