#pragma once
// CharacterLayout: the first row of characters on the stage, centred, one
// spacing apart, each standing with its middle on the centre line, pinned,
// and dropped onto the ground when the drag scheme keeps characters at
// their depth.
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace Skitmaster {

class SkitCanvas;

class CharacterLayout {
 public:
  static constexpr float CHARACTER_SPACING = 1.0f;
  // Lays out the stage's characters around the x and y of its camera
  // position, CHARACTER_SPACING apart.
  static void Layout(SkitCanvas& skitCanvas);
  // Places the children of `charactersTransform` in child order at
  // (c.x + s (i - (n - 1) / 2), c.y - half their height at scale 1, 0), then
  // pins each character and, while the drag scheme snaps to depth, snaps it
  // along +z.
  static void LayoutGeneric(engine::Transform* charactersTransform, const engine::Vector2& center,
                            float characterSpacing);
};

}  // namespace Skitmaster
