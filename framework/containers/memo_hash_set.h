/*
 * Caches a set for the length of one engine frame: the first Contains, begin or TryRefresh in a
 * frame clears and refills it, and later calls in that frame read the same contents.
 */
#pragma once
#include <functional>
#include <unordered_set>
#include <utility>

#include "engine/core/time.h"

namespace Skitmaster {

// A set refilled by its refresh action at most once per engine frame.
template <typename T>
class MemoHashSet {
 public:
  explicit MemoHashSet(std::function<void(std::unordered_set<T>&)> refreshAction)
      : _refreshAction(std::move(refreshAction)) {}
  bool TryRefresh() {
    const auto frame = static_cast<long long>(engine::Time::frameCount());
    if (frame == _frameCount) return false;
    _hashset.clear();
    _refreshAction(_hashset);
    _frameCount = frame;
    return true;
  }
  bool Contains(const T& obj) {
    TryRefresh();
    return _hashset.contains(obj);
  }
  // Iterators from an earlier frame end with the next refresh, which clears the set.
  auto begin() {
    TryRefresh();
    return _hashset.begin();
  }
  auto end() { return _hashset.end(); }

 private:
  std::unordered_set<T> _hashset;
  std::function<void(std::unordered_set<T>&)> _refreshAction;
  long long _frameCount = -1;
};

}  // namespace Skitmaster
