#pragma once
// Operations on scene objects and transforms shared across the app, and a
// few small self-contained components.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Vorlo::Core::Extensions {

class SceneObjectExtensions {
 public:
  // The object, then each child in order, recursively (inactive ones too).
  static void RecurseSceneObject(engine::SceneObject* sceneObject, const std::function<void(engine::SceneObject*)>& action);
  // The same with each object's path: a child's path is its parent's, "/" and its name.
  static void RecurseSceneObject(engine::SceneObject* sceneObject, const std::string& path,
                                 const std::function<void(const std::string&, engine::SceneObject*)>& action);
  static void SetLayerRecursively(engine::SceneObject* sceneObject, int layer);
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
  // World position and rotation, then the master's world scale.
  static void CopyWorldTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master);
  static void CopyLocalTransformFrom(engine::SceneObject* sceneObject, engine::SceneObject* master);
};

class TransformExtensions {
 public:
  static void CopyWorldPositionRotationFrom(engine::Transform* dst, engine::Transform* src);
  // Local position about 0, scale about 1, rotation about the identity.
  static bool IsIdentity(engine::Transform* transform);
};

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

class TransformExtensions {
 public:
  static engine::Vector3 WorldToLocalPoint(engine::Transform* transform, const engine::Vector3& point);
  static engine::Vector3 LocalToWorldPoint(engine::Transform* transform, const engine::Vector3& point);
  static engine::Vector3 WorldToLocalVector(engine::Transform* transform, const engine::Vector3& vector);
  static engine::Vector3 LocalToWorldVector(engine::Transform* transform, const engine::Vector3& vector);
  // Moves `parent` so that its descendant `child` lands on `position`.
  static void SetPositionRelative(engine::Transform* parent, engine::Transform* child, const engine::Vector3& position);
};

class AnimatorExtensions {
 public:
  template <typename T>
  static T Clamp(const T& val, const T& min, const T& max) {
    if (val < min) return min;
    if (max < val) return max;
    return val;
  }
};

}  // namespace Skitmaster

namespace Vorlo::Core::SceneObjectUtils {

// Destruction that refuses a missing or destroyed object with
// "attempt to destroy null", so that a double destroy is noticed.
class DestroySafe {
 public:
  static void Destroy(engine::SceneObject* sceneObject);
  static void Destroy(engine::Component* component);
  static void DestroyImmediate(engine::Object* object);
};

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

// Holds its object's world position on the locked axes after every frame's
// updates.
class LockWorldPosition : public engine::Component {
 public:
  void LockX(bool v) { _lockX = v; }
  void LockY(bool v) { _lockY = v; }
  void LockZ(bool v) { _lockZ = v; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  bool _lockX = true, _lockY = true, _lockZ = true;
  engine::Vector3 _position{0.0f};
};

}  // namespace Vorlo::Core::SceneObjectUtils

namespace Vorlo::Core::ErrorHandlingUtils {

// Runs one clean-up action exactly once: on Dispose (which passes on what the
// action throws) or, failing that, when the guard is destroyed (which logs
// what it throws, as a destructor must not throw).
class ScopeGuard {
 public:
  explicit ScopeGuard(std::function<void()> action) : _action(std::move(action)) {}
  ScopeGuard(ScopeGuard&& other) noexcept : _action(std::exchange(other._action, nullptr)) {}
  ScopeGuard& operator=(ScopeGuard&&) = delete;
  ScopeGuard(const ScopeGuard&) = delete;
  ~ScopeGuard();
  void Dispose();

 private:
  std::function<void()> _action;
};

}  // namespace Vorlo::Core::ErrorHandlingUtils

namespace Vorlo::Core::CameraUtils {

class CameraUtils {
 public:
  // Degrees in, degrees out.
  static float GetVerticalFov(float cameraAspect, float horizontalFov);
};

// Counts running screen movements and says when the first begins and the
// last ends, after each frame's updates.
class ScreenMovementTracker : public engine::Component {
 public:
  void StartMovement() {
    ++_numCurrentMovements;
    _dirty = true;
  }
  void FinishMovement() { --_numCurrentMovements; }
  engine::Event<> AnyMovementBegan;
  engine::Event<> AllMovementFinished;

 protected:
  void LateUpdate() override;

 private:
  int _numCurrentMovements = 0;
  int _numPrevMovements = 0;
  bool _dirty = false;
};

}  // namespace Vorlo::Core::CameraUtils
