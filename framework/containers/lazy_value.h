#pragma once
#include <functional>
#include <optional>
#include <utility>

namespace Skitmaster {

// A value made by its loader on first read. A null result is not
// remembered, so the next read loads again.
template <typename T>
class LazyValue {
 public:
  explicit LazyValue(std::function<T()> loader) : _loader(std::move(loader)) {}
  const T& Value() {
    if (!_value || !Holds(*_value)) _value = _loader();
    return *_value;
  }
  operator const T&() { return Value(); }  // NOLINT: reads like the value

 private:
  static bool Holds(const T& v) {
    if constexpr (requires { v == nullptr; }) {
      return v != nullptr;
    } else {
      return true;
    }
  }
  std::function<T()> _loader;
  std::optional<T> _value;
};

}  // namespace Skitmaster
