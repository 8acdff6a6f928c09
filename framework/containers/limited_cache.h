/*
 * A small cache that keeps its entries in one vector, ordered by use. Put adds new entries at the
 * back and trims from the front, while Get moves a found entry to the back, so the front is the
 * next to go. Lookups scan the vector, so their cost grows with the number of entries.
 */
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "framework/containers/log_text.h"

namespace Skitmaster {

// Keeps at most `size` entries, dropping the least recently used.
template <typename KeyType, typename ValueType>
class LimitedCache {
 public:
  struct Item {
    KeyType Key;
    ValueType Value;
  };
  explicit LimitedCache(int size) : _size(size) {}
  int Count() const { return static_cast<int>(_cache.size()); }

  void Put(const KeyType& name, ValueType value) {
    if (IsNull(value)) {
      engine::Log::Error("attempting to cache a null sprite");
      return;
    }
    auto it = Find(name);
    if (it != _cache.end()) {
      engine::Log::Info("LimitedCache overwriting value:" + detail::TextOf(name));
      it->Value = std::move(value);
    } else {
      _cache.push_back(Item{name, std::move(value)});
    }
    while (static_cast<int>(_cache.size()) > _size) _cache.erase(_cache.begin());
  }
  ValueType Get(const KeyType& name) {
    auto it = Find(name);
    if (it == _cache.end()) return ValueType{};
    // Moved out before the erase, which invalidates the iterator.
    Item item = std::move(*it);
    _cache.erase(it);
    _cache.push_back(std::move(item));
    return _cache.back().Value;
  }
  // Leaves the order alone, so asking does not save an entry from being dropped.
  bool ContainsKey(const KeyType& name) const {
    return std::any_of(_cache.begin(), _cache.end(), [&](const Item& i) { return i.Key == name; });
  }

 private:
  typename std::vector<Item>::iterator Find(const KeyType& name) {
    return std::find_if(_cache.begin(), _cache.end(), [&](const Item& i) { return i.Key == name; });
  }
  static bool IsNull(const ValueType& v) {
    // Types that do not compare with nullptr, such as int, are never refused.
    if constexpr (requires { v == nullptr; }) {
      return v == nullptr;
    } else {
      return false;
    }
  }
  std::vector<Item> _cache;  // least recently used first
  int _size;
};

}  // namespace Skitmaster
