#include "app/app.h"

#include "app/app_scenes.h"
#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "platform/gallery/stand_in_gallery.h"
#include "screens/export/export_video_controller.h"
#include "screens/devtools/developer_scenes.h"

namespace Skitmaster {

std::string CheckOptions(const engine::host::HostOptions& options) {
  if (!options.galleryDir.empty()) {
    try {
      platform::gallery::GalleryIndex::Read(options.galleryDir);
    } catch (const std::exception& e) {
      return std::string("--gallery: ") + e.what();
    }
  }
  return AppScenes::CheckSceneName(options.scene);
}

void PrepareApp(const engine::host::HostOptions& /*options*/) {
  // Opens it, or makes it with its schema on a first start; a failure is
  // met again when the start-up sequence opens it.
  Cartoons::AppDatabase();
}

void StartApp(AppContext& context, const engine::host::HostOptions& options) {
  AppScenes::RegisterAll(context);
  // What an export cut short by the app's end (a kill) left behind goes.
  ExportVideoController::SweepLeftovers();
  // The gallery of this run: the shared items of a folder, when one is given.
  if (!options.galleryDir.empty()) {
    platform::gallery::SetCurrentSdk(std::make_shared<platform::gallery::StandInGallery>(options.galleryDir));
  }
  // A screen opened on its own starts the app first and is shown after.
  engine::SceneManager::LoadScene(AppScenes::FirstScene(options.scene));
  // A developer scene (development builds) opens once start-up has finished.
  DeveloperScenes::OpenAfterStartUp(options.scene);
  engine::Log::Info("Skitmaster is running");
}

void StopApp() { platform::gallery::SetCurrentSdk(nullptr); }

}  // namespace Skitmaster
