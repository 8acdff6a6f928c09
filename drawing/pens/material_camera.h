#pragma once
// The camera that draws the picker: every stroke and fill under the lines
// container again, in its colour with its pen material index as alpha
// ((255 - index) / 255). Its object is active only for the frame in which
// the canvas asked for it; after drawing it gives every object its own
// material back and deactivates itself.
#include <cstdint>
#include <map>

#include "drawing/pens/pens.h"
#include "engine/core/event.h"

namespace DrawSystem {

class MaterialCamera : public engine::Component {
 public:
  // The container of the canvas's stroke objects, and the two materials the
  // copies are made of (made of the override shader when not set).
  void Setup(engine::SceneObject* lines, std::shared_ptr<engine::render::Material> lineMaterial = nullptr,
             std::shared_ptr<engine::render::Material> fillMaterial = nullptr);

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
  engine::Ref<engine::render::Camera> _camera;
  engine::Connection _pre = 0, _post = 0;
};

}  // namespace DrawSystem
