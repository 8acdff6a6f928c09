#include "framework/objects/scene_object_utils.h"

#include <cmath>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/math/math_utils.h"

namespace Vorlo::Core::Extensions {

using MathUtils::Approximately;

namespace {
engine::SceneObject* Required(engine::SceneObject* o) {
  if (!o || o->IsDestroyed()) throw engine::MissingException("the scene object has been destroyed or was never set");
  return o;
}
engine::Transform* Required(engine::Transform* t) {
  if (!t || t->IsDestroyed()) throw engine::MissingException("the transform has been destroyed or was never set");
  return t;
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
  const engine::Vector3 target = master->transform()->lossyScale();
  const engine::Vector3 now = t->localScale();
  t->SetLocalScale({now.x * target.x / world.x, now.y * target.y / world.y, now.z * target.z / world.z});
}

void SceneObjectExtensions::CopyLocalTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master) {
  engine::Transform* dst = Required(sceneObject)->transform();
  engine::Transform* src = Required(master)->transform();
  dst->SetLocalPosition(src->localPosition());
  dst->SetLocalRotation(src->localRotation());
  dst->SetLocalScale(src->localScale());
}

void TransformExtensions::CopyWorldPositionRotationFrom(engine::Transform* dst, engine::Transform* src) {
  Required(dst)->SetPosition(Required(src)->position());
  dst->SetRotation(src->rotation());
}

bool TransformExtensions::IsIdentity(engine::Transform* transform) {
  Required(transform);
  const auto& p = transform->localPosition();
  if (!Approximately(p.x, 0.0f) || !Approximately(p.y, 0.0f) || !Approximately(p.z, 0.0f)) return false;
  const auto& s = transform->localScale();
  if (!Approximately(s.x, 1.0f) || !Approximately(s.y, 1.0f) || !Approximately(s.z, 1.0f)) return false;
  const auto& q = transform->localRotation();
  return Approximately(q.x, 0.0f) && Approximately(q.y, 0.0f) && Approximately(q.z, 0.0f) &&
         Approximately(q.w, 1.0f);
}

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

engine::Vector3 TransformExtensions::WorldToLocalPoint(engine::Transform* t, const engine::Vector3& point) {
  return t->InverseTransformPoint(point);
}
engine::Vector3 TransformExtensions::LocalToWorldPoint(engine::Transform* t, const engine::Vector3& point) {
  return t->TransformPoint(point);
}
engine::Vector3 TransformExtensions::WorldToLocalVector(engine::Transform* t, const engine::Vector3& vector) {
  return t->InverseTransformVector(vector);
}
engine::Vector3 TransformExtensions::LocalToWorldVector(engine::Transform* t, const engine::Vector3& vector) {
  return t->TransformVector(vector);
}
void TransformExtensions::SetPositionRelative(engine::Transform* parent, engine::Transform* child,
                                              const engine::Vector3& position) {
  parent->SetPosition(parent->position() - child->position() + position);
}

}  // namespace Skitmaster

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

namespace Vorlo::Core::ErrorHandlingUtils {

void ScopeGuard::Dispose() {
  if (!_action) return;
  auto action = std::exchange(_action, nullptr);
  action();
}

ScopeGuard::~ScopeGuard() {
  try {
    Dispose();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("a scope guard's action threw a non-standard exception");
  }
}

}  // namespace Vorlo::Core::ErrorHandlingUtils

namespace Vorlo::Core::CameraUtils {

float CameraUtils::GetVerticalFov(float cameraAspect, float horizontalFov) {
  constexpr float kDeg2Rad = 0.017453292519943295f;
  constexpr float kRad2Deg = 57.29577951308232f;
  return 2.0f * std::atan(std::tan(horizontalFov * kDeg2Rad / 2.0f) / cameraAspect) * kRad2Deg;
}

void ScreenMovementTracker::LateUpdate() {
  if (_numCurrentMovements != 0 && _dirty && _numPrevMovements == 0) AnyMovementBegan.Invoke();
  if (_numCurrentMovements == 0 && _dirty) {
    AllMovementFinished.Invoke();
    _dirty = false;
  }
  _numPrevMovements = _numCurrentMovements;
}

}  // namespace Vorlo::Core::CameraUtils
