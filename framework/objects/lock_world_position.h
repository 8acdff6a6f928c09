#pragma once
// The camera watch needs the render module; LockWorldPosition is built with it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine::render {
class Camera;
}

namespace Vorlo::Core::SceneObjectUtils {

// Holds its object's world position on the locked axes after every frame's
// updates, and notes in the log when something moves the object after that,
// before a camera draws it.
class LockWorldPosition : public engine::Component {
 public:
  LockWorldPosition() = default;
  // A copy holds the same axes and position; it watches cameras of its own.
  LockWorldPosition(const LockWorldPosition& other);
  void LockX(bool v) { _lockX = v; }
  void LockY(bool v) { _lockY = v; }
  void LockZ(bool v) { _lockZ = v; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct CameraWatch {
    engine::Ref<engine::render::Camera> camera;
    engine::Connection connection = 0;
  };
  // Listens to the pre-render event of every camera that renders.
  void WatchCameras();
  void CheckBeforeRender(const engine::render::Camera& camera) const;

  bool _lockX = true, _lockY = true, _lockZ = true;
  engine::Vector3 _position{0.0f};
  std::vector<CameraWatch> _watches;
};

}  // namespace Vorlo::Core::SceneObjectUtils
