#pragma once
// SceneObject: a node of a scene: active flag, layer, tag, parent and ordered
// children, and components (its Transform first).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;
class Scene;

class SceneObject : public Object {
 public:
  // A new object at the root of `scene` (the active scene when null).
  static SceneObject* Create(std::string name = "New Object", Scene* scene = nullptr);
  // A new object as the last child of `parent`.
  static SceneObject* Create(std::string name, SceneObject* parent);
  // An object outside every scene, owned by the caller: a template for
  // Instantiate (prefabs). Its components are not woken.
  static std::shared_ptr<SceneObject> CreateDetached(std::string name = "New Object");
  // The first active object named `name` in the loaded scenes, in scene
  // order and depth first from each scene's roots, then among the objects
  // kept across loads; null when none is.
  static SceneObject* Find(std::string_view name);

  // Copies `original` with its children and components into the active scene
  // (or under `parent`); handles inside the copy that named parts of the
  // original name the matching parts of the copy.
  static SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                                  bool worldPositionStays = false);

  ~SceneObject() override;

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  SceneObject* parent() const { return parent_; }
  // Moves under `parent` (null: to the root of its scene).
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

  // Adds a component. Adding a Transform subtype replaces the transform.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Visits this object and every descendant, parents before children.
  template <typename F>
  void ForEachInHierarchy(F&& f);

 protected:
  void DestroyNow() override;

 private:
  friend class Component;
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class Transform;

  explicit SceneObject(std::string name);
  static std::shared_ptr<SceneObject> Make(std::string name);

  void AttachComponent(std::shared_ptr<Component> c, std::shared_ptr<Component> (*cloner)(const Component&));
  void ReplaceTransform(std::shared_ptr<Transform> t);
  void RemoveComponent(Component* c);
  // Whether components here may run: in an activated scene and active.
  bool InLiveWorld() const;
  // Brings the live state of every component in the subtree up to date.
  void RefreshLiveState(bool stopTasksOnDeath);
  void SetSceneRecursive(Scene* scene);
  void DetachFromParentOrScene();

  template <typename T>
  static std::shared_ptr<Component> CloneAs(const Component& c);

  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  int layer_ = 0;
  std::string tag_ = "Untagged";
};

}  // namespace engine

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

template <typename T>
std::shared_ptr<Component> SceneObject::CloneAs(const Component& c) {
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_shared<T>(static_cast<const T&>(c));
  } else {
    return nullptr;
  }
}

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
  auto c = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  if constexpr (std::is_base_of_v<Transform, T>) {
    ReplaceTransform(std::move(c));
    raw->cloner_ = &CloneAs<T>;
  } else {
    AttachComponent(std::move(c), &CloneAs<T>);
  }
  return raw;
}

template <typename T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (auto& child : children_) {
    if (child->IsDestroyed()) continue;
    if (!includeInactive && !child->activeSelf()) continue;
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](auto& self, const SceneObject& node) -> void {
    if (!includeInactive && !node.activeSelf()) return;
    for (T* t : node.GetComponents<T>()) out.push_back(t);
    for (auto& child : node.children_) {
      if (!child->IsDestroyed()) self(self, *child);
    }
  };
  if (!includeInactive && !activeInHierarchy()) return out;
  visit(visit, *this);
  return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* node = this; node; node = node->parent_) {
    if (T* t = node->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename F>
void SceneObject::ForEachInHierarchy(F&& f) {
  f(*this);
  // Children may be added by f; index by position.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    auto keep = children_[i];
    keep->ForEachInHierarchy(f);
  }
}

}  // namespace engine
