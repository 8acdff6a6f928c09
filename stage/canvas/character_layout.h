#pragma once
// CharacterLayout: putting a loaded character on the stage (Place), and the
// first row of characters on the stage, centred, one spacing apart, each
// standing with its middle on the centre line, pinned, and dropped onto the
// ground when the drag scheme keeps characters at their depth.
#include <functional>

#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Skitmaster {

class SkitCanvas;

class CharacterLayout {
 public:
  static constexpr float CHARACTER_SPACING = 1.0f;
  // The lowest the feet of the first row stand in the stage camera's view,
  // as a share of its height from the bottom edge.
  static constexpr float GROUND_VIEW_MARGIN = 0.06f;
  // Uniform numbers in [0, 1] for the spot and the idle's start.
  using Random01 = std::function<float()>;

  // Puts the loaded character `object` on the stage: under its characters
  // (before the first that comes later in the cast, so the cast stands in
  // the order asked for whatever order its loads finish in), at a random spot of the 10 x 6.5 area round their origin, named by a new
  // GUID, at `sortingLayer`, idling from a random point of its idle, and
  // measured with the setting's camera bounds and the stage camera. Throws
  // engine::MissingException for an object without a Character.
  static void Place(SkitCanvas& skitCanvas, engine::SceneObject& object, int sortingLayer, const Random01& random01);
  // Lays out the stage's characters around the x and y of its camera
  // position, CHARACTER_SPACING apart, then stands each on the ground under
  // its feet at its own depth (in front of the setting's props), or on the
  // lowest ground the camera shows when that lies out of view, and pins it.
  static void Layout(SkitCanvas& skitCanvas);
  // Places the children of `charactersTransform` in child order at
  // (c.x + s (i - (n - 1) / 2), c.y - half their height at scale 1, 0), then
  // pins each character and, while the drag scheme snaps to depth, snaps it
  // along +z.
  static void LayoutGeneric(engine::Transform* charactersTransform, const engine::Vector2& center,
                            float characterSpacing);
};

}  // namespace Skitmaster
