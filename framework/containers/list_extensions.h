#pragma once
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

namespace Skitmaster {

class ListExtensions {
 public:
  // Removes the item at `index` and destroys it (at the end of the frame).
  template <typename T>
  static void RemoveAtAndDestroy(std::vector<T*>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
      throw engine::ArgumentException("RemoveAtAndDestroy: index out of range");
    }
    T* item = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    engine::Object::Destroy(item);
  }
  template <typename T>
  static void RemoveAtAndDestroy(std::vector<engine::Ref<T>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
      throw engine::ArgumentException("RemoveAtAndDestroy: index out of range");
    }
    engine::Ref<T> item = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    engine::Object::Destroy(item.Get());
  }
  // Puts the items in a uniformly random order, drawn from the run's random
  // choices (main thread only).
  template <typename T>
  static void Shuffle(std::vector<T>& list) {
    std::mt19937& rng = engine::Random::Shared();
    std::vector<T> drawn;
    drawn.reserve(list.size());
    while (!list.empty()) {
      std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
      const std::size_t i = pick(rng);
      drawn.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& item : drawn) list.push_back(std::move(item));
  }
};

}  // namespace Skitmaster
