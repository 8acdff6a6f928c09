/*
 * Takes a scene and a cast of character ids from setting select to the record screen. The record
 * made by ProceedToScreen is popped in ScreenStart and read by both moves, which do nothing
 * without it. An empty cast is filled from the stock characters on the way forward, and _proceeded
 * stops a second move after one has succeeded.
 */
#include "screens/selection/character_select_controller.h"

#include "data/db/db.h"
#include "engine/core/scene_object.h"
#include "screens/record/animation_controller.h"
#include "screens/selection/background_select_controller.h"

namespace Skitmaster {

bool CharacterSelectController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                                std::vector<int> characters, std::optional<int> glideToCharId) {
  return AppScreensManager::ProceedToScreen(
      EScreens::CharacterSelect, std::make_shared<RequiredData>(cartoon, scene, std::move(characters), glideToCharId));
}

std::vector<int> CharacterSelectController::StockCast(int count) {
  std::vector<int> cast;
  for (const auto& ch : Cartoons::DB::Connection().Table<Cartoons::Character>().ToList()) {
    // Checked before adding, so a count of 0 gives an empty cast. With too few matching rows the
    // cast is shorter than `count`.
    if (static_cast<int>(cast.size()) == count) break;
    if (!ch.IsHidden && !ch.IsCustom) cast.push_back(ch.Id);
  }
  return cast;
}

void CharacterSelectController::ScreenStart() { _requiredData = PopRequiredData<RequiredData>(); }

void CharacterSelectController::OnBack() {
  if (!_requiredData || _proceeded) return;
  _proceeded = BackgroundSelectController::ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene);
}

void CharacterSelectController::OnForward() {
  if (!_requiredData || _proceeded) return;
  // The stock characters go into this copy, so the record's own cast stays empty.
  std::vector<int> cast = _requiredData->Characters;
  if (cast.empty()) cast = StockCast(STOCK_CAST_SIZE);
  _proceeded = AnimationController::ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene, std::move(cast), false);
}

void CharacterSelectController::BuildScene(engine::Scene& scene) {
  PlaceholderScreenController::BuildScene(scene, EScreens::CharacterSelect,
                                          [](engine::SceneObject* canvas, engine::Component* eventSystem) {
                                            return canvas->AddComponent<CharacterSelectController>(eventSystem);
                                          });
}

}  // namespace Skitmaster
