#pragma once
// Component: behaviour attached to a scene object. The engine calls its
// lifecycle methods in the frame order of the host (see engine.h).
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class FrameTask;
class TaskHandle;
struct TaskRecord;
class ReferenceMap;

class Component : public Object {
 public:
  ~Component() override;

  SceneObject* sceneObject() const { return owner_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object is active in a running scene.
  bool isActiveAndEnabled() const { return live_; }

  template <typename T>
  T* GetComponent() const;

  // Starts a frame task owned by this component: it runs at once up to its
  // first wait, and ends when the component is destroyed or its object is
  // deactivated (disabling the component alone does not stop it).
  TaskHandle StartTask(FrameTask task);
  void StopAllTasks();

 protected:
  Component() = default;
  // A copy (for Instantiate) is a fresh, unattached component.
  Component(const Component& other);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 public:
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}

  // After Instantiate copied a hierarchy: point handles that named objects of
  // the original at their copies.
  virtual void RemapReferences(const ReferenceMap& map) {}

 protected:
  void DestroyNow() override;

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Transform;

  using Cloner = std::shared_ptr<Component> (*)(const Component&);

  // Lifecycle plumbing, driven by SceneObject and Engine.
  void EnsureAwake();
  void RefreshLive();
  void GoLive();
  void GoDead(bool stopTasks);
  void RunStart();

  SceneObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  bool updatable_ = true;         // takes part in Start/Update/LateUpdate
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool updatedOnce_ = false;      // LateUpdate follows a first Update
  bool live_ = false;             // OnEnable has run, OnDisable has not
  bool startQueued_ = false;
  std::int32_t liveSlot_ = -1;    // index in the engine's update list
  std::vector<std::weak_ptr<TaskRecord>> tasks_;
};

// Maps objects of an original hierarchy to their copies.
class ReferenceMap {
 public:
  virtual ~ReferenceMap() = default;
  virtual Object* Find(const Object* original) const = 0;

  template <typename T>
  void Remap(Ref<T>& ref) const {
    if (T* p = ref.Get()) {
      if (Object* copy = Find(p)) ref = Ref<T>(dynamic_cast<T*>(copy));
    }
  }
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
}  // namespace engine
