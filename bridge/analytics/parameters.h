#pragma once
// The parameter dictionaries of an analytics event: text keys in the order
// they were added, which is the order their hits are sent in.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/exception.h"

namespace Qanalytics {

template <typename V>
class Parameters {
 public:
  using Entry = std::pair<std::string, V>;

  Parameters() = default;
  // Later duplicates of a key are refused, as by Add.
  Parameters(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Add(e.first, e.second);
  }

  // Adds a new key; a key that is already there is refused with an
  // ArgumentException and the dictionary is left as it was.
  void Add(std::string key, V value) {
    if (Contains(key)) throw engine::ArgumentException("an analytics parameter \"" + key + "\" is already present");
    entries_.emplace_back(std::move(key), std::move(value));
  }
  // Adds the key, or replaces its value in place.
  void Set(std::string key, V value) {
    for (auto& e : entries_) {
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    }
    entries_.emplace_back(std::move(key), std::move(value));
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  const V* Find(std::string_view key) const {
    for (const auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const Parameters&, const Parameters&) = default;

 private:
  std::vector<Entry> entries_;
};

// Number parameters (32-bit signed) and text parameters.
using IntParameters = Parameters<std::int32_t>;
using StringParameters = Parameters<std::string>;

}  // namespace Qanalytics
