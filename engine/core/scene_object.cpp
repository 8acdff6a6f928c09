/*
 * Builds, finds, moves, copies and destroys the nodes of a scene tree. Ownership runs downwards
 * through shared pointers, from scene to roots to children and components, while parent_, scene_
 * and transform_ are raw pointers back or across that must be kept in step. Slot 0 of components_
 * holds the Transform, and transform_ points to it. Operations that change the tree first link the
 * node and set its scene, then call RefreshLiveState, which lets components start or stop by the
 * new state.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

Scene* ActiveOrDefaultScene() { return Engine::Get().ActiveOrDefaultScene(); }

// Gives components a lookup from a part of the original to its copy while Instantiate remaps them.
// It refers to the caller's map, so it must not outlive it; anything outside the copied tree
// yields null.
class MapView : public ReferenceMap {
 public:
  explicit MapView(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
  Object* Find(const Object* original) const override {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() = default;

std::shared_ptr<SceneObject> SceneObject::Make(std::string name) {
  // The constructor is private, so make_shared can't reach it.
  std::shared_ptr<SceneObject> obj(new SceneObject(std::move(name)));
  auto t = std::make_shared<Transform>();
  t->owner_ = obj.get();
  // Remembers the concrete type, so that Instantiate can copy the component through a base
  // pointer.
  t->cloner_ = &CloneAs<Transform>;
  obj->transform_ = t.get();
  obj->components_.push_back(std::move(t));
  return obj;
}

SceneObject* SceneObject::Create(std::string name, Scene* scene) {
  if (!scene) scene = ActiveOrDefaultScene();
  auto obj = Make(std::move(name));
  obj->scene_ = scene;
  scene->roots_.push_back(obj);
  // Comes after the object is in the scene's roots and knows its scene, since the live state
  // depends on both.
  obj->RefreshLiveState(false);
  return obj.get();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  // The cast picks the Scene overload; a bare nullptr would fit both.
  if (!parent) return Create(std::move(name), static_cast<Scene*>(nullptr));
  auto obj = Make(std::move(name));
  obj->parent_ = parent;
  obj->scene_ = parent->scene_;
  parent->children_.push_back(obj);
  obj->RefreshLiveState(false);
  return obj.get();
}

std::shared_ptr<SceneObject> SceneObject::CreateDetached(std::string name) { return Make(std::move(name)); }

SceneObject* SceneObject::Find(std::string_view name) {
  struct Walk {
    std::string_view name;
    SceneObject* Visit(SceneObject& node) const {
      // An inactive node hides its whole subtree, so an active child below it is not found either.
      if (node.IsDestroyed() || !node.activeSelf()) return nullptr;
      if (node.name() == name) return &node;
      for (const auto& child : node.children()) {
        if (SceneObject* hit = Visit(*child)) return hit;
      }
      return nullptr;
    }
  };
  for (int i = 0; i < SceneManager::sceneCount(); ++i) {
    for (SceneObject* root : SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      if (SceneObject* hit = Walk{name}.Visit(*root)) return hit;
    }
  }
  // Then the objects kept across scene loads.
  if (Scene* kept = Engine::Get().DontDestroyScene()) {
    for (SceneObject* root : kept->GetRootGameObjects()) {
      if (SceneObject* hit = Walk{name}.Visit(*root)) return hit;
    }
  }
  return nullptr;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* node = this; node; node = node->parent_) {
    if (!node->activeSelf_) return false;
  }
  return true;
}

bool SceneObject::InLiveWorld() const {
  // A detached template has no scene, so this is false for it and its components stay asleep.
  return scene_ && scene_->activated_ && scene_->loaded_ && !IsDestroyed() && activeInHierarchy();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent the flag still changes, but activeInHierarchy stays false until the
  // parent is active too.
  activeSelf_ = active;
  RefreshLiveState(true);
}

void SceneObject::RefreshLiveState(bool stopTasksOnDeath) {
  ForEachInHierarchy([stopTasksOnDeath](SceneObject& node) {
    // Component code may add or remove components during the refresh; the copy keeps the loop
    // valid and each component alive.
    auto comps = node.components_;
    for (auto& c : comps) c->RefreshLive();
    if (stopTasksOnDeath && !node.InLiveWorld()) {
      for (auto& c : comps) c->StopAllTasks();
    }
  });
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  ForEachInHierarchy([scene](SceneObject& node) { node.scene_ = scene; });
}

// Removes the list's owning pointer, so the caller must hold a shared_ptr of its own. scene_ is
// left as it was, for the caller to set anew.
void SceneObject::DetachFromParentOrScene() {
  auto same = [this](const std::shared_ptr<SceneObject>& o) { return o.get() == this; };
  if (parent_) {
    std::erase_if(parent_->children_, same);
    parent_ = nullptr;
  } else if (scene_) {
    std::erase_if(scene_->roots_, same);
  }
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  // No change, no work. The one exception is a detached object with a null parent: it has no scene
  // yet and goes on to be placed in one.
  if (newParent == parent_ && (newParent || scene_)) return;
  // Walks up from the new parent. Meeting this object, be it the new parent itself or further up,
  // would mean a loop that no upward walk could leave.
  for (SceneObject* p = newParent; p; p = p->parent_) {
    if (p == this) throw InvalidOperationException("an object can't be parented under its own descendant");
  }
  // The world pose is computed through the current parents, so it has to be read before detaching.
  Vector3 worldPos = transform_->position();
  Quaternion worldRot = transform_->rotation();
  Vector3 worldScale = transform_->lossyScale();

  auto self = std::static_pointer_cast<SceneObject>(shared_from_this());
  DetachFromParentOrScene();
  if (newParent) {
    newParent->children_.push_back(self);
    parent_ = newParent;
    SetSceneRecursive(newParent->scene_);
  } else {
    // An object whose scene is no longer loaded, or that never had one, goes to the active or
    // default scene.
    Scene* s = scene_ && scene_->loaded_ ? scene_ : ActiveOrDefaultScene();
    s->roots_.push_back(self);
    SetSceneRecursive(s);
  }
  if (worldPositionStays) {
    Transform* pt = parent_ ? parent_->transform_ : nullptr;
    Vector3 parentScale = pt ? pt->lossyScale() : Vector3(1.0f);
    // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. A parent scale of 0
    // can't be undone, so that axis gets 0 instead of a division by zero.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    transform_->localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                               safeDiv(worldScale.z, parentScale.z)};
    transform_->localRotation_ = pt ? glm::inverse(pt->rotation()) * worldRot : worldRot;
    transform_->localPosition_ = pt ? pt->InverseTransformPoint(worldPos) : worldPos;
  }
  transform_->MarkChanged();
  RefreshLiveState(true);
}

int SceneObject::GetSiblingIndex() const {
  // A detached object falls back to its own children, where it can't be found, so the result is 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [this](auto& o) { return o.get() == this; });
  if (it == list->end()) return;
  auto self = *it;
  list->erase(it);
  // Clamped after the removal, so the index counts the other siblings. With three siblings two are
  // left, and an index of 5 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, self);
  if (parent_) transform_->MarkChanged();  // draw order of UI siblings follows this
}

void SceneObject::AttachComponent(std::shared_ptr<Component> c,
                                  std::shared_ptr<Component> (*cloner)(const Component&)) {
  c->owner_ = this;
  c->cloner_ = cloner;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The owner has to be set and the component listed before it can go live.
  raw->RefreshLive();
}

// Swaps the Transform in slot 0 for a new one with the same local position, rotation and scale.
// Pointers to the old one go stale: it is marked destroyed, loses its owner and is handed to the
// engine. The caller sets cloner_ afterwards.
void SceneObject::ReplaceTransform(std::shared_ptr<Transform> t) {
  Transform* old = transform_;
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  t->owner_ = this;
  std::shared_ptr<Component> previous = components_[0];
  components_[0] = t;
  transform_ = t.get();
  previous->MarkDestroyed();
  previous->owner_ = nullptr;
  if (Engine::Exists()) Engine::Get().Bury(previous);
  transform_->MarkChanged();
  transform_->RefreshLive();
}

// transform_ is not updated here, so the component passed must not be the Transform. A component
// that is not in the list is ignored.
void SceneObject::RemoveComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  // Handed over before the erase, which ends the iterator and drops this object's reference.
  if (Engine::Exists()) Engine::Get().Bury(*it);
  components_.erase(it);
}

// Takes the subtree down in three passes: mark every node, stop every component, then call
// OnDestroy. Marking first makes InLiveWorld false throughout, so nothing can go live again during
// the callbacks, and a nested call on the same node returns at once.
void SceneObject::DestroyNow() {
  if (IsDestroyed()) return;
  // Detaching below removes the owning pointer, so this one keeps the object alive to the end.
  auto self = std::static_pointer_cast<SceneObject>(shared_from_this());
  // Leave the live world first: OnDisable for everything that was enabled,
  // and every task of the subtree stops.
  ForEachInHierarchy([](SceneObject& node) { node.MarkDestroyed(); });
  ForEachInHierarchy([](SceneObject& node) {
    auto comps = node.components_;
    for (auto& c : comps) {
      if (c->live_) c->GoDead(false);
      c->StopAllTasks();
    }
  });
  // A pass of its own, so that the whole subtree has stopped before the first OnDestroy runs.
  // Components that never awoke are marked without the callback.
  ForEachInHierarchy([](SceneObject& node) {
    auto comps = node.components_;
    for (auto& c : comps) {
      if (c->awoken_ && !c->IsDestroyed()) Guarded([&] { c->OnDestroy(); });
      c->MarkDestroyed();
    }
  });
  // Only the top node is unlinked; its descendants stay attached and go with it.
  DetachFromParentOrScene();
  if (Engine::Exists()) Engine::Get().Bury(self);
}

// Copies the tree first and records each original with its copy in a map, then remaps references,
// places the copy and lets it go live last. The copy's local scale is taken over unchanged,
// whatever the parent's scale.
SceneObject* SceneObject::Instantiate(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
  std::unordered_map<const Object*, Object*> map;
  auto cloneTree = [&map](auto& self, const SceneObject& node) -> std::shared_ptr<SceneObject> {
    std::shared_ptr<SceneObject> copy(new SceneObject(node.name()));
    copy->activeSelf_ = node.activeSelf_;
    copy->layer_ = node.layer_;
    copy->tag_ = node.tag_;
    map[&node] = copy.get();
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
      const auto& c = node.components_[i];
      // Destroyed components are skipped, except in slot 0, because the copy needs a Transform
      // there.
      if (c->IsDestroyed() && i != 0) continue;
      std::shared_ptr<Component> cc = c->cloner_ ? c->cloner_(*c) : nullptr;
      if (!cc) {
        // A Transform that can't be copied is replaced by a plain one; any other component is
        // dropped.
        if (i == 0) cc = std::make_shared<Transform>();
        Log::Error("Instantiate: a component of '" + node.name() + "' can't be copied and was left out.");
        if (!cc) continue;
      }
      cc->owner_ = copy.get();
      cc->cloner_ = c->cloner_;
      map[c.get()] = cc.get();
      if (i == 0) copy->transform_ = static_cast<Transform*>(cc.get());
      copy->components_.push_back(std::move(cc));
    }
    for (auto& child : node.children_) {
      if (child->IsDestroyed()) continue;
      auto cc = self(self, *child);
      cc->parent_ = copy.get();
      copy->children_.push_back(std::move(cc));
    }
    return copy;
  };

  auto copy = cloneTree(cloneTree, original);
  copy->SetName(original.name() + "(Clone)");
  // Remapping waits until the whole tree is copied, since a component may refer to a node that
  // comes later, such as its next sibling.
  MapView view(map);
  copy->ForEachInHierarchy([&view](SceneObject& node) {
    for (auto& c : node.components_) c->RemapReferences(view);
  });

  Vector3 worldPos = original.transform_->position();
  Quaternion worldRot = original.transform_->rotation();
  if (parent) {
    parent->children_.push_back(copy);
    copy->parent_ = parent;
    copy->SetSceneRecursive(parent->scene_);
    // Without the flag the copy keeps the original's local pose, now relative to the new parent.
    if (worldPositionStays) {
      copy->transform_->localPosition_ = parent->transform_->InverseTransformPoint(worldPos);
      copy->transform_->localRotation_ = glm::inverse(parent->transform_->rotation()) * worldRot;
    }
  } else {
    Scene* scene = ActiveOrDefaultScene();
    scene->roots_.push_back(copy);
    copy->SetSceneRecursive(scene);
    // A root has no parent, so its local pose is its world pose. The original's world pose is used
    // here whatever worldPositionStays says.
    copy->transform_->localPosition_ = worldPos;
    copy->transform_->localRotation_ = worldRot;
  }
  copy->transform_->MarkChanged();
  // Comes last, so that components going live find their references, scene and position already
  // set.
  copy->RefreshLiveState(false);
  return copy.get();
}

}  // namespace engine
