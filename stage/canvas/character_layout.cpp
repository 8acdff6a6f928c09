#include "stage/canvas/character_layout.h"

#include "data/db/rows.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"

namespace Skitmaster {

void CharacterLayout::Layout(SkitCanvas& skitCanvas) {
  engine::SceneObject* characters = skitCanvas.Characters();
  if (!characters) return;
  const engine::Vector3 camera = skitCanvas.CameraPosition();
  LayoutGeneric(characters->transform(), {camera.x, camera.y}, CHARACTER_SPACING);
}

void CharacterLayout::LayoutGeneric(engine::Transform* container, const engine::Vector2& c, float s) {
  const int n = container->childCount();
  bool snapping = false, askedSnapping = false;
  for (int i = 0; i < n; ++i) {
    engine::Transform* child = container->GetChild(i);
    const engine::Vector3 scale = child->localScale();
    child->SetLocalScale(engine::Vector3(1.0f));
    const float h = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(child->sceneObject()).extents.y;
    const engine::Vector3 at{c.x + s * (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f), c.y - h, 0.0f};
    child->SetPosition(at);
    child->SetLocalScale(scale);
    auto* character = child->GetComponent<Character>();
    if (!character) continue;
    character->Pin();
    if (!askedSnapping) {
      snapping = Cartoons::Drag3D::GetIsSnappingToZ();
      askedSnapping = true;
    }
    if (snapping) character->SnapPositionToZ(engine::Ray(at - engine::Vector3(0.0f, 0.0f, 10.0f), {0.0f, 0.0f, 1.0f}));
  }
}

}  // namespace Skitmaster
