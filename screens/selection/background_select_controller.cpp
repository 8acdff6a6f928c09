/*
 * Hands a cartoon and one of its scenes on from screen to screen, making sure that the scene has a
 * setting when it moves forward. ProceedToScreen packs both into a record, ScreenStart takes it
 * out, and OnBack and OnForward read it. Neither does anything without a record, and once a move
 * has returned true _proceeded blocks a second one.
 */
#include "screens/selection/background_select_controller.h"

#include "data/db/db.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "screens/handover/hand_over_records.h"
#include "screens/selection/character_select_controller.h"

namespace Skitmaster {

bool BackgroundSelectController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene) {
  return AppScreensManager::ProceedToScreen(EScreens::BackgroundSelect, std::make_shared<RequiredData>(cartoon, scene));
}

void BackgroundSelectController::ScreenStart() { _requiredData = PopRequiredData<RequiredData>(); }

void BackgroundSelectController::OnBack() {
  if (!_requiredData || _proceeded) return;
  _proceeded = AppScreensManager::ProceedToScreen(EScreens::StoryArc,
                                                std::make_shared<StoryArcRequiredData>(_requiredData->Cartoon));
}

void BackgroundSelectController::OnForward() {
  if (!_requiredData || _proceeded) return;
  // Works on a copy: a new setting goes to the database and the next screen, while the record
  // stays as it was handed over.
  Cartoons::CartoonScene scene = _requiredData->Scene;
  auto& db = Cartoons::DB::Connection();
  // An id whose row no longer exists counts as no setting, just like 0. A chosen setting that is
  // hidden is kept.
  if (scene.BackgroundId == 0 || !db.Find<Cartoons::Background>(scene.BackgroundId)) {
    std::optional<Cartoons::Background> first;
    for (const auto& setting : db.Table<Cartoons::Background>().ToList()) {
      if (!setting.IsHidden) {
        first = setting;
        break;
      }
    }
    if (!first) {
      engine::Log::Error("BackgroundSelectController: there is no stock setting to give the scene");
      return;
    }
    scene.BackgroundId = first->Id;
    db.Update(scene);
  }
  _proceeded = CharacterSelectController::ProceedToScreen(_requiredData->Cartoon, scene, {}, std::nullopt);
}

void BackgroundSelectController::BuildScene(engine::Scene& scene) {
  PlaceholderScreenController::BuildScene(scene, EScreens::BackgroundSelect,
                                          [](engine::SceneObject* canvas, engine::Component* eventSystem) {
                                            return canvas->AddComponent<BackgroundSelectController>(eventSystem);
                                          });
}

}  // namespace Skitmaster
