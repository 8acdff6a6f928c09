#pragma once
// Calls into a camera's rendering for the modules above the renderer.
#include "engine/core/event.h"

namespace engine::render {

class Camera;

// Raised when a camera has drawn what it sees, with its target still bound,
// before its own onPostRender (which may read the picture back): what
// belongs to that camera's picture is drawn here (camera canvases).
Event<Camera*>& AfterCameraContent();

}  // namespace engine::render
