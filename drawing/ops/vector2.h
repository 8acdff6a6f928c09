#pragma once
// The canvas's generic pair {x, y} (texture sizes, pixel positions): the
// framework's one.
#include "framework/async/component_extensions.h"

namespace DrawSystem {

template <typename T>
using Vector2 = Skitmaster::Vector2<T>;

}  // namespace DrawSystem
