#pragma once
// The development overlay that draws the frame's debug lines (DebugLines)
// in the world, over the picture, and empties the sink for the next frame.
// Its object carries DevelopmentBuildOnly, so outside a development build it
// never opens and the sink stays off.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"

namespace Skitmaster {

class DebugLinesOverlay : public engine::Component {
 public:
  static constexpr const char* OBJECT_NAME = "DebugLinesOverlay";
  // The overlay's object in `scene`, inactive outside a development build.
  static engine::SceneObject* Create(engine::Scene* scene);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // How many lines the last frame drew.
  std::size_t LinesDrawn() const { return _drawn; }

 private:
  std::shared_ptr<engine::render::Mesh> _mesh;
  std::size_t _drawn = 0;
};

}  // namespace Skitmaster
