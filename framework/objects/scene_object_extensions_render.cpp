// SceneObjectExtensions::GetBounds, built with the render module.
#include "engine/core/exception.h"
#include "engine/render/renderer.h"
#include "framework/objects/scene_object_extensions.h"

namespace Vorlo::Core::Extensions {

engine::Bounds SceneObjectExtensions::GetBounds(engine::SceneObject* sceneObject) {
  if (!sceneObject || sceneObject->IsDestroyed()) {
    throw engine::MissingException("GetBounds: the scene object has been destroyed or was never set");
  }
  engine::Bounds bounds(sceneObject->transform()->position(), engine::Vector3(0.0f));
  for (const auto* renderer : sceneObject->GetComponentsInChildren<engine::render::Renderer>()) {
    bounds.Encapsulate(renderer->bounds());
  }
  return bounds;
}

}  // namespace Vorlo::Core::Extensions
