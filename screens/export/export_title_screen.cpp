#include "screens/export/export_title_screen.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "export/export_clips.h"

namespace Skitmaster {

engine::FrameTask ExportTitleScreenController::OnStateFlowEnterState(std::string, std::string) {
  co_await engine::NextFrame();
}

engine::FrameTask ExportTitleScreenController::OnStateFlowExitState(std::string, std::string) {
  co_await engine::NextFrame();
}

bool ExportTitleScreenController::OpensAsScreen() {
  if (!AppScreensManager::IsAppInitialized()) return true;
  AppScreensManager* screens = AppScreensManager::Instance();
  auto* flow = screens ? screens->StateFlowManager() : nullptr;
  auto* state = flow ? flow->CurrentState() : nullptr;
  return state && state->StateName() == AppScreensEnum::Name(EScreens::ExportTitle);
}

void ExportTitleScreenController::BuildScene(engine::Scene& scene) {
  if (!OpensAsScreen()) {
    ExportTitleController::BuildScene(scene);
    return;
  }
  // The card's camera and canvas hang under the screen's controller, which
  // before start-up puts itself to sleep (and the card with it) and starts
  // the app.
  ExportTitleController::BuildScene(scene, true);
  const std::vector<engine::SceneObject*> card = scene.GetRootGameObjects();
  auto* screen = engine::SceneObject::Create("ExportTitleScreen", &scene);
  screen->AddComponent<ExportTitleScreenController>();
  for (engine::SceneObject* root : card) root->SetParent(screen, false);
}

}  // namespace Skitmaster
