#pragma once
// Settings from their recipes (content/settings/*.yaml): each recipe becomes
// a setting bundle (the prefab of the layered diorama, its painted pictures,
// its ambient sound and ambient animations) and, for a stock setting, a
// thumbnail bundle whose picture is the setting seen from its first camera
// spot. A recipe whose text and tool are unchanged since the last build is
// not built again.
#include <filesystem>
#include <string>

namespace tools::content {

// What the catalog lists of a stock setting.
struct SettingEntry {
  std::string bundleName, thumbnailBundleName, title, playsetName, locationId;
  float uiSortKey = 0.0f;
  bool isHidden = false;
};

// Builds the recipe's bundles under `bundles` (AssetBundles). `stamps` is a
// folder of the build's own bookkeeping; `toolIdentity` changes whenever the
// tool does. Throws std::runtime_error naming the recipe and the reason.
SettingEntry BuildSetting(const std::filesystem::path& recipe, const std::filesystem::path& bundles,
                          const std::filesystem::path& stamps, const std::string& toolIdentity);

}  // namespace tools::content
