#include "app/app.h"

#include "app/app_scenes.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace Skitmaster {

std::string CheckOptions(const engine::host::HostOptions& options) { return AppScenes::CheckSceneName(options.scene); }

void StartApp(const engine::host::HostOptions& options) {
  AppScenes::RegisterAll();
  // A screen opened on its own starts the app first and is shown after.
  engine::SceneManager::LoadScene(AppScenes::FirstScene(options.scene));
  engine::Log::Info("Skitmaster is running");
}

void StopApp() {}

}  // namespace Skitmaster
