#pragma once
// CharacterLayout: the first row of characters on the stage, centred, one
// spacing apart, each standing with its middle on the centre line.
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace Skitmaster {

class CharacterLayout {
 public:
  static constexpr float CHARACTER_SPACING = 1.0f;
  // Places the children of `charactersTransform` in child order at
  // (c.x + s (i - (n - 1) / 2), c.y - half their height at scale 1, 0).
  static void LayoutGeneric(engine::Transform* charactersTransform, const engine::Vector2& center,
                            float characterSpacing);
};

}  // namespace Skitmaster
