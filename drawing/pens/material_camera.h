#pragma once
// The camera that draws the picker: every stroke and fill under the lines
// container again, in its colour with its pen material index as alpha
// ((255 - index) / 255). Its object is active only for the frame in which
// the canvas asked for it; after drawing it gives every object its own
// material back and deactivates itself.
#include <cstdint>
#include <map>
#include <vector>

#include "drawing/pens/pens.h"
#include "engine/core/event.h"
#include "engine/render/renderer.h"

namespace DrawSystem {

class MaterialCamera : public engine::Component {
 public:
  // The container of the canvas's stroke objects, and the two materials the
  // copies are made of (made of the override shader when not set).
  void Setup(engine::SceneObject* lines, std::shared_ptr<engine::render::Material> lineMaterial = nullptr,
             std::shared_ptr<engine::render::Material> fillMaterial = nullptr);

  // An object of the drawing camera's layer that is not a stroke (the
  // composite plane): hidden while this camera draws, so that the picker
  // keeps the pens of what was baked into it.
  void HideWhileDrawing(engine::render::Renderer* renderer);

  void OnEnable() override;
  void OnDisable() override;

  // Called around its camera's drawing; public for a camera drawn on demand.
  void BeforeRender();
  void AfterRender();

 private:
  engine::Ref<engine::SceneObject> _lines;
  std::shared_ptr<engine::render::Material> _lineMaterial;
  std::shared_ptr<engine::render::Material> _fillMaterial;
  std::map<std::int64_t, std::shared_ptr<engine::render::Material>> _oldMaterials;
  std::vector<engine::Ref<engine::render::Renderer>> _hidden;
  std::vector<engine::Ref<engine::render::Renderer>> _hiddenNow;
  bool _drawing = false;
  engine::Ref<engine::render::Camera> _camera;
  engine::Connection _pre = 0, _post = 0;
};

}  // namespace DrawSystem
