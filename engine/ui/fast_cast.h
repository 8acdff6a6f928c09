#pragma once
// Down- and cross-casts of components on hot UI paths. The offset from a
// component to its T part depends only on the component's dynamic type, so
// it is worked out once per type with dynamic_cast and reused; the types met
// last are kept in a small table in front of the map.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/component.h"

namespace engine::ui {

template <typename T>
T* FastCast(Component* c) {
  if (!c) return nullptr;
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  struct Entry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNone;
  };
  static Entry recent[16];
  static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  const std::type_info* type = &typeid(*c);
  Entry& e = recent[(reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 60];
  if (e.type != type) {
    auto it = offsets.find(type);
    if (it == offsets.end()) {
      T* t = dynamic_cast<T*>(c);
      std::ptrdiff_t off = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNone;
      it = offsets.emplace(type, off).first;
    }
    e = {type, it->second};
  }
  if (e.offset == kNone) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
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
