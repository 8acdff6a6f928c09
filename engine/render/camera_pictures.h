#pragma once
// What a camera's picture shows, taken without drawing: enough to tell
// whether drawing it again would change it, and by how much things moved.
// The render system keeps the look of each camera's last drawing and
// compares the look of the current frame with it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

class Camera;
class Renderer;

struct CameraPicture {
  struct Seen {
    std::uint64_t renderer = 0;  // registration order: unique while it lives
    std::uint64_t state = 0;     // mesh, materials, values, sorting
    // The corners of its local bounds in the camera's target pixels (NaN
    // behind the camera).
    std::array<Vector2, 8> corners{};
  };
  std::int64_t camera = 0;       // instance id
  std::uint64_t settings = 0;    // projection kind, viewport, clearing, target, lighting
  std::vector<Seen> seen;        // by renderer
};

struct PictureChange {
  enum Kind {
    None,     // drawing again gives the same picture
    Moved,    // only places changed: by `moved` target pixels at most
    Changed,  // anything else
  } kind = None;
  float moved = 0.0f;
};

// The look of `camera` now. `extraStamp` is what modules above the renderer
// draw into its picture (its canvases), folded into the settings.
CameraPicture LookOf(Camera& camera, const std::vector<Renderer*>& renderers, std::uint64_t extraStamp);

// How `now` differs from `drawn`.
PictureChange Compare(const CameraPicture& drawn, const CameraPicture& now);

// One renderer's move between two looks: its entry in `seen`, how far it
// moved (in target pixels, at most over its corners) and the box round its
// places before and after (in target pixels from the viewport's corner).
struct SeenMove {
  std::size_t index = 0;
  float pixels = 0.0f;
  Rect area;
};
// Each renderer that moved between `drawn` and `now`; none when anything
// but places changed, or a moved renderer reaches behind the camera.
std::optional<std::vector<SeenMove>> MovesBetween(const CameraPicture& drawn, const CameraPicture& now);

}  // namespace engine::render
