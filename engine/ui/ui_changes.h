#pragma once
// Change counts of the UI. Everything that can alter what the canvases show
// counts itself here (a rectangle, a text, a colour, a sprite, an active flag,
// a canvas group's alpha, ...), so that the canvases are laid out and their
// batches rebuilt only after something changed, and an unchanged frame costs
// nothing.
#include <cstdint>

namespace engine::ui {

class UiChanges {
 public:
  // A change that can move or resize laid-out rectangles: sizes, anchors,
  // placement, the hierarchy, active flags, texts, layout settings. What is
  // drawn changes with it.
  static void Layout() {
    ++layout_;
    ++graphics_;
  }
  // A change of what is drawn that leaves every rectangle where it is:
  // colours, alpha, sprites, materials, meshes.
  static void Graphics() { ++graphics_; }

  static std::uint64_t layoutCount() { return layout_; }
  static std::uint64_t graphicsCount() { return graphics_; }

 private:
  static inline std::uint64_t layout_ = 1;
  static inline std::uint64_t graphics_ = 1;
};

}  // namespace engine::ui
