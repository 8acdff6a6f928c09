#include "framework/objects/drive_transform.h"

#include "framework/objects/scene_object_extensions.h"

namespace Vorlo::Core::SceneObjectUtils {

void DriveTransform::AddSlave(engine::SceneObject* sceneObject) {
  for (const auto& s : _slaveObjects) {
    if (s.Get() == sceneObject) return;
  }
  _slaveObjects.emplace_back(sceneObject);
}

void DriveTransform::ForEachSlave(const std::function<void(engine::SceneObject*)>& action) {
  for (const auto& s : _slaveObjects) {
    if (auto* o = s.Get()) action(o);
  }
}

void DriveTransform::LateUpdate() {
  if (!transform()->hasChanged()) return;
  for (const auto& s : _slaveObjects) {
    auto* o = s.Get();
    if (!o) continue;
    if (_driveWorldTransform) {
      Extensions::SceneObjectExtensions::CopyWorldPositionRotationFrom(o, sceneObject());
    } else {
      Extensions::SceneObjectExtensions::CopyLocalTransformFrom(o, sceneObject());
    }
  }
}

}  // namespace Vorlo::Core::SceneObjectUtils
