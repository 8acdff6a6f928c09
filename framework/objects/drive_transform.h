#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace Vorlo::Core::SceneObjectUtils {

// Makes other objects follow this one once it has moved: world position and
// rotation, or (with driveWorldTransform false) the local pose.
class DriveTransform : public engine::Component {
 public:
  void AddSlave(engine::SceneObject* sceneObject);
  void ClearSlaves() { _slaveObjects.clear(); }
  void ForEachSlave(const std::function<void(engine::SceneObject*)>& action);
  void SetDriveWorldTransform(bool world) { _driveWorldTransform = world; }

 protected:
  void LateUpdate() override;

 private:
  bool _driveWorldTransform = true;
  std::vector<engine::Ref<engine::SceneObject>> _slaveObjects;
};

}  // namespace Vorlo::Core::SceneObjectUtils
