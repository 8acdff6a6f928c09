#pragma once
// The canvas as a screen lays it out: a frame (a UI rectangle the screen
// places) clipping the paper, which pans and zooms, with the image that
// shows the drawing; the drawing camera with the composite plane and the
// lines container in a layer of their own; the pens; and, when asked, the
// material camera of the picker.
#include "drawing/canvas/drawing_controller.h"

namespace engine {
class Scene;
}

namespace DrawSystem {

struct CanvasScene {
  engine::SceneObject* frame = nullptr;  // place it with its RectTransform
  DrawingController* controller = nullptr;
};

// The pen list: "Solid" (index 0) and "Eraser" (index 1).
std::vector<DrawingController::NamedMaterial> MakePenMaterials();
// The layer of the canvas's objects ("Drawing"), named on first use.
int DrawingLayer();

CanvasScene BuildCanvasScene(engine::Scene& scene, engine::SceneObject* uiParent, bool hasMaterial);

}  // namespace DrawSystem
