#include "framework/objects/scene_object_extensions.h"

#include "engine/core/exception.h"
#include "framework/math/math_utils.h"
#include "framework/objects/transform_extensions.h"

namespace Vorlo::Core::Extensions {

using MathUtils::Approximately;

namespace {
engine::SceneObject* Required(engine::SceneObject* o) {
  if (!o || o->IsDestroyed()) throw engine::MissingException("the scene object has been destroyed or was never set");
  return o;
}
}  // namespace

void SceneObjectExtensions::RecurseSceneObject(engine::SceneObject* sceneObject,
                                               const std::function<void(engine::SceneObject*)>& action) {
  Required(sceneObject)->ForEachInHierarchy([&](engine::SceneObject& o) {
    if (!o.IsDestroyed()) action(&o);
  });
}

void SceneObjectExtensions::RecurseSceneObject(
    engine::SceneObject* sceneObject, const std::string& path,
    const std::function<void(const std::string&, engine::SceneObject*)>& action) {
  Required(sceneObject);
  action(path, sceneObject);
  const auto children = sceneObject->children();
  for (const auto& child : children) {
    if (!child->IsDestroyed()) RecurseSceneObject(child.get(), path + "/" + child->name(), action);
  }
}

void SceneObjectExtensions::SetLayerRecursively(engine::SceneObject* sceneObject, int layer) {
  RecurseSceneObject(sceneObject, [layer](engine::SceneObject* o) { o->SetLayer(layer); });
}

engine::SceneObject* SceneObjectExtensions::FindChildSceneObjectByName(engine::SceneObject* sceneObject,
                                                                       std::string_view name) {
  Required(sceneObject);
  if (sceneObject->name() == name) return sceneObject;
  for (const auto& child : sceneObject->children()) {
    if (child->IsDestroyed()) continue;
    if (auto* found = FindChildSceneObjectByName(child.get(), name)) return found;
  }
  return nullptr;
}

void SceneObjectExtensions::CopyWorldPositionRotationFrom(engine::SceneObject* sceneObject,
                                                          engine::SceneObject* master) {
  TransformExtensions::CopyWorldPositionRotationFrom(Required(sceneObject)->transform(), Required(master)->transform());
}

void SceneObjectExtensions::CopyWorldTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master) {
  CopyWorldPositionRotationFrom(sceneObject, master);
  engine::Transform* t = sceneObject->transform();
  const engine::Vector3 local = t->localScale();
  if (Approximately(local.x * local.y * local.z, 0.0f)) t->SetLocalScale({1.0f, 1.0f, 1.0f});
  const engine::Vector3 world = t->lossyScale();
  if (Approximately(world.x * world.y * world.z, 0.0f)) {
    t->SetLocalScale({0.0f, 0.0f, 0.0f});
    return;
  }
  // world · master / world, each step rounded in float: the master's world
  // scale, up to the last bit.
  const engine::Vector3 target = master->transform()->lossyScale();
  t->SetLocalScale({world.x * target.x / world.x, world.y * target.y / world.y, world.z * target.z / world.z});
}

void SceneObjectExtensions::CopyLocalTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master) {
  engine::Transform* dst = Required(sceneObject)->transform();
  engine::Transform* src = Required(master)->transform();
  dst->SetLocalPosition(src->localPosition());
  dst->SetLocalRotation(src->localRotation());
  dst->SetLocalScale(src->localScale());
}

}  // namespace Vorlo::Core::Extensions
