#pragma once
// Characters from their recipes (content/characters/*.yaml): each recipe
// becomes a character bundle (the prefab of rigid parts on a joint tree, its
// meshes, its animator controller). A part is a few shapes (rounded boxes,
// ellipsoids, capsules, cones, lathed and extruded outlines), each coloured
// by a colour region the child can recolour; the recipe names the face
// plate and its features, the posable limbs, the cloth and the moves, and
// the tool makes the clips (idle, walk, talk, blink, the character's own
// action and explode) and the animator the stage drives. A recipe whose
// text and tool are unchanged since the last build is not built again.
//
// The thumbnail and medallion bundles are photographed from the built
// bundle by the app's own photographer (devtools/character_photos).
#include <filesystem>
#include <string>

namespace tools::content {

// What the catalog lists of a stock character.
struct CharacterEntry {
  std::string bundleName, thumbnailBundleName, medallionBundleName, name, playsetName;
  float uiSortKey = 0.0f;
};

// Builds the recipe's bundle under `bundles` (AssetBundles). Throws
// std::runtime_error naming the recipe and the reason.
CharacterEntry BuildCharacter(const std::filesystem::path& recipe, const std::filesystem::path& bundles,
                              const std::filesystem::path& stamps, const std::string& toolIdentity);

}  // namespace tools::content
