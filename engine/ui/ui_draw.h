#pragma once
// Draws the root canvases over the cameras' picture, once per frame.
#include <cstddef>

namespace engine::ui {

class UiDraw {
 public:
  // Hooks drawing into the running engine's frame (once per engine).
  static void Attach();
  // Lays out and draws every root canvas into the bound target.
  static void DrawAll();
  // Builds the batches without drawing (for tests and measurements); returns
  // the number of batches.
  static std::size_t BuildBatches();
};

}  // namespace engine::ui
