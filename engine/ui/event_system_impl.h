/*
 * Finds and calls the handlers of one interface: GetEventHandler searches from an object up
 * through its parents, Execute calls those on a single object, and ExecuteHierarchy joins the two.
 */
#pragma once
// Template parts of event_system.h.
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine::ui::ExecuteEvents {

template <typename H>
bool Execute(SceneObject* target, const std::function<void(H&)>& f) {
  if (!target || target->IsDestroyed() || !target->activeInHierarchy()) return false;
  // Collected as Refs before the first call, since a handler may add, remove or destroy
  // components. Each is checked again just before its turn.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components()) {
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
  }
  for (auto& ref : handlers) {
    Component* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    Guarded([&] { f(*dynamic_cast<H*>(c)); });
  }
  // True once a handler was found, even if it was disabled before its turn.
  return !handlers.empty();
}

template <typename H>
SceneObject* GetEventHandler(SceneObject* start) {
  for (SceneObject* node = start; node; node = node->parent()) {
    if (node->IsDestroyed() || !node->activeInHierarchy()) continue;
    for (auto& c : node->components()) {
      if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return node;
    }
  }
  return nullptr;
}

template <typename H>
SceneObject* ExecuteHierarchy(SceneObject* start, const std::function<void(H&)>& f) {
  SceneObject* target = GetEventHandler<H>(start);
  if (target) Execute<H>(target, f);
  return target;
}

}  // namespace engine::ui::ExecuteEvents
