#pragma once
// MyTouch: one finger as the app's touch code sees it, its position and its
// id. Touches answers with it and TouchInputWrapper caches it.
#include "engine/core/math.h"

namespace Skitmaster {

struct MyTouch {
  engine::Vector2 position{0.0f};  // device pixels, origin bottom left, y up
  int fingerId = 0;

  MyTouch() = default;
  MyTouch(const engine::Vector2& position_, int fingerId_) : position(position_), fingerId(fingerId_) {}
};

}  // namespace Skitmaster
