/*
 * Fetches a scene object's own mesh through its mesh filter and recognises a copied mesh by its
 * name.
 */
#include "framework/render/mesh_utils.h"

#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace Vorlo::Core::MeshUtils {

std::shared_ptr<engine::render::Mesh> MeshUtils::GetClonedMesh(engine::SceneObject* sceneObject) {
  if (!sceneObject || sceneObject->IsDestroyed()) {
    throw engine::MissingException("GetClonedMesh: the scene object has been destroyed or was never set");
  }
  auto* filter = sceneObject->GetComponent<engine::render::MeshFilter>();
  return filter ? filter->mesh() : nullptr;
}

bool MeshUtils::IsClonedMesh(const engine::render::Mesh* mesh, const engine::render::Mesh* possibleClone) {
  if (!mesh || !possibleClone) return false;
  // Names are the whole test: an unrelated mesh called "Body(Clone)" also counts as a copy of
  // "Body".
  return possibleClone->name() == mesh->name() + ENGINE_CLONE_SUFFIX;
}

}  // namespace Vorlo::Core::MeshUtils
