#pragma once
// Calls into a camera's rendering for the modules above the renderer.
#include <cstdint>
#include <functional>

#include "engine/core/event.h"

namespace engine::render {

class Camera;

// Raised when a camera has drawn what it sees, with its target still bound,
// before its own onPostRender (which may read the picture back): what
// belongs to that camera's picture is drawn here (camera canvases).
Event<Camera*>& AfterCameraContent();

// What the modules above draw into a camera's picture there, as a number
// that changes whenever that drawing would (0: nothing): a camera whose
// renderers and stamp stay the same is not drawn again.
std::function<std::uint64_t(Camera&)>& CameraContentStamp();

}  // namespace engine::render
