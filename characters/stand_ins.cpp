/*
 * Opens a plain screen in place of the draw-character screen and reports a back press to the
 * opener as cancelled. The cancel callback travels as RequiredData: ProceedToScreen hands it to
 * AppScreensManager, ScreenStart pops it, and OnBack uses it up.
 */
#include "characters/stand_ins.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Skitmaster {

namespace {

bool OpenStandIn(EScreens screen, std::function<void()> cancel) {
  return AppScreensManager::ProceedToScreen(screen, std::make_shared<StandInScreenController::RequiredData>(std::move(cancel)));
}

}  // namespace

bool DrawCharacterController::ProceedToScreen(Callback callback) {
  return OpenStandIn(EScreens::DrawCharacter, [callback] {
    if (callback) callback(-1, EResult::CANCELLED);
  });
}

bool DrawCharacterController::ProceedToScreen(const Cartoons::DrawnCharacter&, Callback callback) {
  return ProceedToScreen(std::move(callback));
}

void StandInScreenController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  auto record = store ? store->Pop<RequiredData>() : nullptr;
  if (record) _cancel = record->Cancel;
}

void StandInScreenController::OnBack() {
  if (!_cancel) {
    PlaceholderScreenController::OnBack();
    return;
  }
  // Moved to a local and cleared before the call, so the function stays alive even if it destroys
  // this controller, and a second press takes the base class's path.
  std::function<void()> cancel = std::move(_cancel);
  _cancel = nullptr;
  cancel();
}

void StandInScreenController::BuildScene(engine::Scene& scene, EScreens screen) {
  PlaceholderScreenController::BuildScene(scene, screen, [screen](engine::SceneObject* canvas, engine::Component* eventSystem) {
    return canvas->AddComponent<StandInScreenController>(screen, eventSystem);
  });
}

}  // namespace Skitmaster
