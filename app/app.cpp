#include "app/app.h"

#include "app/app_scenes.h"
#include "drawing/character/draw_character_controller.h"
#include "drawing/character/drawn_character_files.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "screens/devtools/developer_scenes.h"

namespace Skitmaster {

std::string CheckOptions(const engine::host::HostOptions& options) { return AppScenes::CheckSceneName(options.scene); }

void StartApp(const engine::host::HostOptions& options) {
  AppScenes::RegisterAll();
  // Drawn characters on the stage are built by the drawing screens' builder;
  // drawings taken back for more work in an earlier run are gone.
  DrawCharacterController::RegisterDrawnCharacterBuilder();
  DrawnCharacterFiles::EmptyReturnedDrawings();
  // A screen opened on its own starts the app first and is shown after.
  engine::SceneManager::LoadScene(AppScenes::FirstScene(options.scene));
  // A developer scene (development builds) opens once start-up has finished.
  DeveloperScenes::OpenAfterStartUp(options.scene);
  engine::Log::Info("Skitmaster is running");
}

void StopApp() {}

}  // namespace Skitmaster
