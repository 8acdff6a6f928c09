/*
 * Spreads a container's children evenly in a row around a centre point.
 */
#include "stage/character_layout.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/objects/scene_object_extensions.h"

namespace Skitmaster {

void CharacterLayout::LayoutGeneric(engine::Transform* container, const engine::Vector2& c, float s) {
  const int n = container->childCount();
  for (int i = 0; i < n; ++i) {
    engine::Transform* child = container->GetChild(i);
    const engine::Vector3 scale = child->localScale();
    // Measuring at scale 1 keeps a child's own scale out of its height; the scale is put back
    // after placing.
    child->SetLocalScale(engine::Vector3(1.0f));
    const float h = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(child->sceneObject()).extents.y;
    // Three children at spacing 1 get x offsets -1, 0 and 1.
    child->SetPosition({c.x + s * (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f), c.y - h, 0.0f});
    child->SetLocalScale(scale);
  }
}

}  // namespace Skitmaster
