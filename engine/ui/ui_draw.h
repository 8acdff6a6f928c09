#pragma once
// Draws the root canvases over the cameras' picture, once per frame, and
// each camera canvas into its camera's picture when that camera renders.
//
// The canvases' graphics are gathered into batches (one draw each) that stay
// on the GPU: after a change to the UI the batches are built again, and only
// those whose vertices differ are uploaded; a frame without changes draws
// the batches as they are (or, with nothing else on the screen changing,
// is not drawn at all). A graphic joins an earlier batch of its material,
// texture and clip when nothing drawn in between overlaps it, which leaves
// every pixel as it was. While nothing but the frame's clear lies under the
// root canvases and some batch changes from frame to frame (a texture drawn
// into, a material whose values move), the batches that hold still are drawn
// once into a picture of the screen, and each frame copies that picture and
// draws only the others over it.
#include <cstddef>

namespace engine::ui {

class UiDraw {
 public:
  // What the last frame did.
  struct Stats {
    bool laidOut = false;     // the layout ran
    bool rebuilt = false;     // the batches were built again
    int batches = 0;          // batches drawn (none in a frame not drawn)
    int uploads = 0;          // batches sent to the GPU
    bool layered = false;     // drawn over the picture of the batches that held still
  };

  // Hooks drawing into the running engine's frame (once per engine).
  static void Attach();
  // Lays out what changed, brings the batches up to date and draws them into
  // the bound target.
  static void DrawAll();
  // Lays out and builds the batches again, changed or not, without drawing
  // (for tests and measurements); returns the number of batches.
  static std::size_t BuildBatches();
  static const Stats& lastFrameStats();
  // On by default. Off, every batch is drawn in every frame drawn (for tests
  // and measurements).
  static void SetLayering(bool on);
};

}  // namespace engine::ui
