#pragma once
#include <cstddef>
#include <map>
#include <utility>

#include "engine/core/exception.h"

namespace Vorlo::Core::CollectionUtils {

// A read-only view of a map.
template <typename TKey, typename TValue>
class ImmutableDictionary {
 public:
  explicit ImmutableDictionary(std::map<TKey, TValue> map) : _map(std::move(map)) {}
  bool ContainsKey(const TKey& key) const { return _map.contains(key); }
  // Throws engine::MissingException for a key that is not present.
  const TValue& operator[](const TKey& key) const {
    auto it = _map.find(key);
    if (it == _map.end()) throw engine::MissingException("ImmutableDictionary: the key is not present");
    return it->second;
  }
  std::size_t Count() const { return _map.size(); }

 private:
  std::map<TKey, TValue> _map;
};

}  // namespace Vorlo::Core::CollectionUtils
