#include "framework/objects/destroy_safe.h"

#include "engine/core/exception.h"

namespace Vorlo::Core::SceneObjectUtils {

namespace {
constexpr const char* kDestroyNull = "attempt to destroy null";
}

void DestroySafe::Destroy(engine::SceneObject* sceneObject) {
  if (!sceneObject || sceneObject->IsDestroyed()) throw engine::MissingException(kDestroyNull);
  engine::Object::Destroy(sceneObject);
}

void DestroySafe::Destroy(engine::Component* component) {
  if (!component || component->IsDestroyed()) throw engine::MissingException(kDestroyNull);
  engine::Object::Destroy(component);
}

void DestroySafe::DestroyImmediate(engine::Object* object) {
  if (!object || object->IsDestroyed()) throw engine::MissingException(kDestroyNull);
  engine::Object::DestroyImmediate(object);
}

}  // namespace Vorlo::Core::SceneObjectUtils
