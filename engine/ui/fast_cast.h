#pragma once
// Down- and cross-casts of components on hot UI paths. The offset from a
// component to its T part depends only on the component's dynamic type, so
// it is worked out once per type with dynamic_cast and reused.
#include <cstddef>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/component.h"

namespace engine::ui {

template <typename T>
T* FastCast(Component* c) {
  if (!c) return nullptr;
  static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  const std::type_info* type = &typeid(*c);
  auto it = offsets.find(type);
  if (it == offsets.end()) {
    T* t = dynamic_cast<T*>(c);
    std::ptrdiff_t off = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNone;
    it = offsets.emplace(type, off).first;
  }
  if (it->second == kNone) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
}

// Calls f(T*) for each live component of `object` that is a T.
template <typename T, typename F>
void ForEachComponent(const SceneObject& object, F&& f) {
  for (auto& c : object.components()) {
    if (c->IsDestroyed()) continue;
    if (T* t = FastCast<T>(c.get())) f(t);
  }
}

}  // namespace engine::ui
