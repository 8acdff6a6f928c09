#pragma once
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace Vorlo::Core::SceneObjectUtils {

// Destruction that refuses a missing or destroyed object with
// "attempt to destroy null", so that a double destroy is noticed.
class DestroySafe {
 public:
  static void Destroy(engine::SceneObject* sceneObject);
  static void Destroy(engine::Component* component);
  static void DestroyImmediate(engine::Object* object);
};

}  // namespace Vorlo::Core::SceneObjectUtils
