/*
 * Builds the objects a DrawingController works with and hands it their references. The frame,
 * paper and image go under the caller's UI parent; the cameras, the lines container and the
 * composite plane go straight into the scene, the cameras and the plane on one layer. The result
 * is wired but idle: the controller's Setup must follow, as it makes the render targets and
 * switches the drawing camera on.
 */
#include "drawing/canvas/canvas_scene.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace DrawSystem {

using engine::SceneObject;

using engine::Vector3;

namespace {
// Half the height of the view, so 20 world units fit from bottom to top. Both cameras use it,
// which keeps the picker lined up with the colours.
constexpr float kOrthographicSize = 10.0f;
}

// The order is a contract: pens are stored by index, also in the picker's pixels, so a new pen
// belongs at the end.
std::vector<DrawingController::NamedMaterial> MakePenMaterials() {
  return {{"Solid", MakeCanvasMaterial(CanvasShaders::Pen, "Solid")},
          {"Eraser", MakeCanvasMaterial(CanvasShaders::Eraser, "Eraser")}};
}

// Looks the name up first, then claims the highest unnamed layer from 31 down to 12; if 31 is
// taken, 30 gets the name and later calls find it there. With none free, the canvas shares layer
// 0.
int DrawingLayer() {
  using engine::render::LayerMask;
  int layer = LayerMask::NameToLayer("Drawing");
  if (layer >= 0) return layer;
  for (int i = 31; i >= 12; --i) {
    if (LayerMask::LayerToName(i).empty()) {
      LayerMask::SetLayerName(i, "Drawing");
      return i;
    }
  }
  return 0;
}

static engine::render::Camera* MakeCamera(engine::Scene& scene, const char* name, int layer) {
  SceneObject* o = SceneObject::Create(name, &scene);
  o->transform()->SetPosition(Vector3(0, 0, -10));
  auto* c = o->AddComponent<engine::render::Camera>();
  c->SetOrthographic(true);
  c->SetOrthographicSize(kOrthographicSize);
  // A mask of one bit: the camera sees the canvas's layer and nothing else.
  c->SetCullingMask(1 << layer);
  c->SetBackgroundColor(engine::Color(0, 0, 0, 0));
  return c;
}

CanvasScene BuildCanvasScene(engine::Scene& scene, SceneObject* uiParent, bool hasMaterial) {
  CanvasShaders::Register();
  const int layer = DrawingLayer();
  CanvasScene out;

  out.frame = SceneObject::Create("DrawingFrame", uiParent);
  out.frame->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  out.frame->AddComponent<engine::ui::Mask>()->SetShowMaskGraphic(false);
  SceneObject* paper = SceneObject::Create("ImageAndPaper", out.frame);
  auto* paperRect = paper->AddComponent<engine::ui::RectTransform>();
  paperRect->StretchToParent();
  SceneObject* imageObject = SceneObject::Create("DrawingImage", paper);
  imageObject->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* image = imageObject->AddComponent<engine::ui::RawImage>();
  image->SetMaterial(engine::render::Material::Create(CanvasShaders::Image));

  engine::render::Camera* drawCamera = MakeCamera(scene, "DrawingCamera", layer);
  drawCamera->SetEnabled(false);  // until Setup gives it its target
  SceneObject* lines = SceneObject::Create("Lines", &scene);
  SceneObject* plane = SceneObject::Create("CompositePlane", &scene);
  plane->SetLayer(layer);
  // Farther from the cameras at z = -10 than the strokes, which lie at z = 0 or nearer, so the
  // baked picture stays behind them.
  plane->transform()->SetPosition(Vector3(0, 0, 1));
  plane->AddComponent<engine::render::MeshFilter>();
  auto* planeRenderer = plane->AddComponent<engine::render::MeshRenderer>();
  planeRenderer->SetSharedMaterial(engine::render::Material::Create(CanvasShaders::Composite));

  // Sits on the camera's own object because Setup finds the drawing camera with GetComponent.
  auto* canvas = drawCamera->sceneObject()->AddComponent<DrawingController>();
  canvas->_lines = lines;
  canvas->_compositePlane = planeRenderer;
  canvas->_penMaterials = MakePenMaterials();
  canvas->_imageAndPaper = paperRect;
  canvas->_image = image;
  canvas->_hasMaterial = hasMaterial;
  if (hasMaterial) {
    engine::render::Camera* materialCamera = MakeCamera(scene, "MaterialCamera", layer);
    // Clears nothing between renders, so what is in the picker stays until the controller wipes or
    // replaces it.
    materialCamera->SetClearFlags(engine::render::CameraClearFlags::Nothing);
    materialCamera->sceneObject()->AddComponent<MaterialCamera>();
    // Asleep until a stroke or fill gives it something to draw; the controller's
    // ActivateMaterialCamera wakes it.
    materialCamera->sceneObject()->SetActive(false);
    canvas->_materialCamera = materialCamera;
  }
  out.controller = canvas;
  return out;
}

}  // namespace DrawSystem
