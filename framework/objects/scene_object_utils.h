#pragma once
// Operations on scene objects and transforms shared across the app, and a
// few small self-contained components.
//
// The members that need an engine module beyond the core are defined beside
// it, and built with it: world bounds, LockWorldPosition and SceneChecker in
// scene_object_render.cpp, the animator extensions in
// scene_object_animation.cpp, RectTransformExtensions in scene_object_ui.cpp.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tasks/frame_task.h"

namespace engine {
class Animator;
}
namespace engine::render {
class Camera;
}
namespace engine::ui {
class RectTransform;
}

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

class RectTransformExtensions {
 public:
  // The local scale at which the rectangle covers the whole screen:
  // (W·R / (H·w), R / h, 1) for a W × H screen, the reference height R of
  // the nearest canvas scaler at or above the rectangle, and the
  // rectangle's size w × h. Throws InvalidOperationException when no scaler
  // is above it and ArgumentException for an empty rectangle.
  static engine::Vector3 GetLocalScaleForFullScreen(const engine::ui::RectTransform* rect);
  // Anchors to the parent's corners, the lower-left offset (0, 0) and the
  // upper-right offset (1, 1): it covers its parent and reaches one unit
  // past it at the top and the right.
  static void FillParent(engine::ui::RectTransform* rect);
};

class AnimatorExtensions {
 public:
  // The layer's current state answers to `stateName` (its name or its
  // "Layer.State" path) and no transition runs on the layer.
  static bool IsFullyInState(const engine::Animator* animator, std::string_view stateName, int layer);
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
  // Sets the integer parameter to its value plus `delta`, clamped to
  // [min, max] (the sum cannot overflow).
  static void SetDeltaClampInteger(engine::Animator* animator, std::string_view parameterName, int delta, int min,
                                   int max);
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
// updates, and notes in the log when something moves the object after that,
// before a camera draws it.
class LockWorldPosition : public engine::Component {
 public:
  LockWorldPosition() = default;
  // A copy holds the same axes and position; it watches cameras of its own.
  LockWorldPosition(const LockWorldPosition& other);
  void LockX(bool v) { _lockX = v; }
  void LockY(bool v) { _lockY = v; }
  void LockZ(bool v) { _lockZ = v; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct CameraWatch {
    engine::Ref<engine::render::Camera> camera;
    engine::Connection connection = 0;
  };
  // Listens to the pre-render event of every camera that renders.
  void WatchCameras();
  void CheckBeforeRender(const engine::render::Camera& camera) const;

  bool _lockX = true, _lockY = true, _lockZ = true;
  engine::Vector3 _position{0.0f};
  std::vector<CameraWatch> _watches;
};

}  // namespace Vorlo::Core::SceneObjectUtils

namespace Vorlo::Core::DebugUtils {

// A development check of the scene: not too many cameras, and only approved
// shaders. It does nothing until its owner starts CheckSceneCoroutine.
class SceneChecker : public engine::Component {
 public:
  float secondsBetweenRefresh() const { return _secondsBetweenRefresh; }
  void SetSecondsBetweenRefresh(float seconds) { _secondsBetweenRefresh = seconds; }
  void SetApprovedShaderPrefixes(std::vector<std::string> prefixes) { _approvedShaderPrefixes = std::move(prefixes); }
  void SetMaxCameraCount(int count) { _maxCameraCount = count; }

  // Forever: waits the refresh time, then checks cameras and materials. It
  // ends by itself once this component is gone.
  engine::FrameTask CheckSceneCoroutine();
  // With more enabled cameras than allowed, logs so and turns every enabled
  // camera's culling mask to nothing.
  void CheckCameras();
  // Takes every material whose shader is not approved off the renderers
  // that draw with it (the slot then draws nothing), and names each
  // renderer's object in the log.
  void CheckMaterials();

 private:
  bool IsApproved(const std::string& shaderName) const;

  float _secondsBetweenRefresh = 3.0f;
  std::vector<std::string> _approvedShaderPrefixes{"VorloCore", "Unlit", "Mobile", "Hidden/InternalErrorShader"};
  int _maxCameraCount = 3;
};

}  // namespace Vorlo::Core::DebugUtils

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
