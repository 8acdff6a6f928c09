#pragma once
// Skitmaster::Character: the component on the root of every stage character.
// This holds its stacking level among the characters on the stage: level 0
// is in front, 6 at the back. A level chooses the sorting layers of the
// character's renderers and the stencil reference of its materials.
#include <array>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class Character : public engine::Component {
 public:
  static constexpr int kLevelCount = 7;
  // Sorting-layer names by level: the front level draws in "Character7".
  static constexpr std::array<std::string_view, kLevelCount> CharacterLayers = {
      "Character7", "Character6", "Character5", "Character4", "Character3", "Character2", "Character1"};
  static constexpr std::string_view kStencilRefProperty = "_StencilRefForStacking";
  static constexpr std::string_view kReverseOrderProperty = "_ReverseCharacterRenderingOrder";

  Character() = default;
  Character(const Character& other) = default;

  int SortingLayer() const { return _sortingLayer; }
  // Stores the level (clamped to 0..6, with an error logged for any other
  // value), marks it as set and re-applies it to every renderer at once.
  void SetSortingLayer(int level);
  bool HasSortingLayerBeenInitialized() const { return _sortingLayerInitialized; }

  // For every renderer under `characterObject`, inactive ones included:
  // materials with "_StencilRefForStacking" get 7 - level; a renderer with a
  // "_ReverseCharacterRenderingOrder" material draws in "Character{level+1}",
  // any other in "Character{7-level}". `level` must lie in 0..6.
  static void SetRenderersBySortingLayer(engine::SceneObject& characterObject, int level);

 protected:
  void Start() override;

 private:
  bool _sortingLayerInitialized = false;
  int _sortingLayer = 0;
};

}  // namespace Skitmaster
