#include "app/app.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace skitmaster {

void StartApp(const engine::host::HostOptions&) {
  // The app boots from its process-wide scene.
  engine::SceneManager::RegisterScene("Global", [](engine::Scene&) {});
  engine::SceneManager::LoadScene("Global");
  engine::Log::Info("Skitmaster is running");
}

void StopApp() {}

}  // namespace skitmaster
