#pragma once
// The developer scenes of development builds, opened with --scene NAME: the
// app starts as usual and the scene opens over the main menu once start-up
// has finished. Outside a development build none of them is registered or
// opened.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/text.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster::DeveloperScenes {

// The scene names, in the order --scene lists them.
const std::vector<std::string>& Names();
bool IsDeveloperScene(const std::string& name);
// Registers every developer scene (development builds only): they load
// their content from `content` and the exporter and the thumbnailer build
// drawn characters with `drawnCharacters` (both outlive the scenes).
void RegisterAll(Cartoons::ApplicationData& content, IDrawnCharacterBuilder& drawnCharacters);
// Opens `name` over the app once start-up has finished (development builds
// only; nothing for another name).
void OpenAfterStartUp(const std::string& name);

// Installs one provider over the app package's bundles as the asset and the
// character provider of `content`, as a scene opened on its own needs.
void InstallBundleProviders(Cartoons::ApplicationData& content);
// Rows in the order of their English names, and those names for a list.
template <typename Row>
void SortByName(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.HumanReadableName_en.value_or("") < b.HumanReadableName_en.value_or("");
  });
}
template <typename Row>
std::vector<engine::ui::Dropdown::OptionData> NamesOf(const std::vector<Row>& rows) {
  std::vector<engine::ui::Dropdown::OptionData> names;
  for (const auto& row : rows) names.emplace_back(row.HumanReadableName_en.value_or(""));
  return names;
}

// The pieces the scenes are laid out with: a canvas over everything with
// its own event system and a titled card; a plain label; a list; a button.
// In `scene`, or the active scene when none; the card is returned.
engine::SceneObject* MakeRoot(engine::Scene* scene, const std::string& name, const std::string& title);
// The same laid out on an existing object.
engine::SceneObject* MakeCard(engine::SceneObject* root, const std::string& title);
engine::ui::Text* PlainText(engine::SceneObject* parent, const std::string& name, const std::string& text,
                            const engine::Vector2& center, const engine::Vector2& size, int fontSize = 28);
engine::ui::Dropdown* List(engine::SceneObject* parent, const std::string& name, const engine::Vector2& center,
                           const engine::Vector2& size);
engine::SceneObject* PlainButton(engine::SceneObject* parent, const std::string& name, const std::string& label,
                                 const engine::Vector2& center, std::function<void()> onClick);

}  // namespace Skitmaster::DeveloperScenes
