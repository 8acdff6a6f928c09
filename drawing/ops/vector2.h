#pragma once
// A plain pair {x, y}: texture sizes and pixel positions of the canvas.
#include <string>

namespace DrawSystem {

template <typename T>
struct Vector2 {
  T x{};
  T y{};
  constexpr Vector2() = default;
  constexpr Vector2(T xval, T yval) : x(xval), y(yval) {}
  bool operator==(const Vector2&) const = default;
  std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

}  // namespace DrawSystem
