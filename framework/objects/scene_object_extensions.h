#pragma once
// SceneObjectExtensions: walking an object's tree, layers, world bounds,
// finding a descendant by name and copying transforms between objects.
//
// GetBounds needs the render module; it is defined in
// scene_object_extensions_render.cpp and built with it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace Vorlo::Core::Extensions {

class SceneObjectExtensions {
 public:
  // The object, then each child in order, recursively (inactive ones too).
  static void RecurseSceneObject(engine::SceneObject* sceneObject, const std::function<void(engine::SceneObject*)>& action);
  // The same with each object's path: a child's path is its parent's, "/" and its name.
  static void RecurseSceneObject(engine::SceneObject* sceneObject, const std::string& path,
                                 const std::function<void(const std::string&, engine::SceneObject*)>& action);
  static void SetLayerRecursively(engine::SceneObject* sceneObject, int layer);
  // World bounds: a box of size zero at the object's world position, grown
  // to enclose the bounds of every renderer on the object and its active
  // descendants (an inactive object gives the zero-size box). Throws
  // MissingException for a missing object.
  static engine::Bounds GetBounds(engine::SceneObject* sceneObject);
  // The object itself or its first descendant (inactive ones too, depth
  // first) named `name`; null when there is none.
  static engine::SceneObject* FindChildSceneObjectByName(engine::SceneObject* sceneObject, std::string_view name);
  template <typename T>
  static T* GetFirstComponentInObjects(const std::vector<engine::SceneObject*>& objects) {
    for (auto* o : objects) {
      if (!o) continue;
      if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  static void CopyWorldPositionRotationFrom(engine::SceneObject* sceneObject, engine::SceneObject* master);
  // World position and rotation, then the master's world scale as the
  // object's local scale: a scale with a zero component first becomes
  // (1, 1, 1), and an object whose world scale is still flat (a parent
  // scaled to zero) gets (0, 0, 0). Under a scaled parent the object's world
  // scale is therefore the parent's times the master's:
  //
  //   parent scale (2, 4, 0.5), master world scale (3, 1.5, 2)
  //   -> local scale (3, 1.5, 2), world scale (6, 6, 1)
  static void CopyWorldTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master);
  static void CopyLocalTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master);
};

}  // namespace Vorlo::Core::Extensions
