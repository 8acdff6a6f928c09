#pragma once
// MeshUtils: a scene object's own copy of its mesh, so that changes to it
// stay on that object.
#include <memory>

#include "engine/render/mesh.h"

namespace engine {
class SceneObject;
}

namespace Vorlo::Core::MeshUtils {

class MeshUtils {
 public:
  // What the engine appends to the name of a copied mesh or scene object.
  static constexpr const char* ENGINE_CLONE_SUFFIX = "(Clone)";

  // The object's mesh filter's per-object mesh: a copy of the shared mesh
  // made on the first call, the same copy afterwards. Null when the object
  // has no mesh filter (the engine has no skinned renderers); callers check.
  static std::shared_ptr<engine::render::Mesh> GetClonedMesh(engine::SceneObject* sceneObject);
  // Whether `possibleClone` is named as the engine names a copy of `mesh`.
  static bool IsClonedMesh(const engine::render::Mesh* mesh, const engine::render::Mesh* possibleClone);
};

}  // namespace Vorlo::Core::MeshUtils
