/*
 * Turns a character's stacking level into a sorting layer per renderer and a stencil reference per
 * material. SetSortingLayer stores the level and pushes it to the renderers in one go, and Start
 * applies level 0 when no level has been set by then.
 */
#include "stage/character.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace Skitmaster {

void Character::SetSortingLayer(int level) {
  if (level < 0 || level >= kLevelCount) {
    engine::Log::Error("Character sorting layer " + std::to_string(level) + " is outside 0.." +
                       std::to_string(kLevelCount - 1) + "; clamped");
    // The static function below indexes CharacterLayers with the level unchecked, so 9 must become
    // 6 and -1 must become 0 first.
    level = level < 0 ? 0 : kLevelCount - 1;
  }
  _sortingLayer = level;
  _sortingLayerInitialized = true;
  if (sceneObject()) SetRenderersBySortingLayer(*sceneObject(), level);
}

void Character::SetRenderersBySortingLayer(engine::SceneObject& characterObject, int level) {
  const int n = kLevelCount;
  for (auto* renderer : characterObject.GetComponentsInChildren<engine::render::Renderer>(true)) {
    bool anyReverse = false;
    bool anyNormal = false;
    for (const auto& material : renderer->sharedMaterials()) {
      if (!material) continue;
      if (material->HasProperty(kReverseOrderProperty)) {
        anyReverse = true;
      } else {
        anyNormal = true;
      }
      if (material->HasProperty(kStencilRefProperty)) {
        // Goes into the shared material itself, so renderers using the same material all get this
        // value.
        material->SetFloat(kStencilRefProperty, static_cast<float>(n - level));
      }
    }
    if (anyReverse) {
      if (anyNormal) {
        engine::Log::Error("A single renderer must not contain both _ReverseCharacterRenderingOrder and normal materials.");
      }
      // Mirrored index: level 0 gives CharacterLayers[6], "Character1".
      renderer->SetSortingLayerName(std::string(CharacterLayers[n - level - 1]));
    } else {
      renderer->SetSortingLayerName(std::string(CharacterLayers[level]));
    }
  }
}

void Character::Start() {
  if (!_sortingLayerInitialized) SetSortingLayer(0);
}

}  // namespace Skitmaster
