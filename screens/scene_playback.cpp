#include "screens/scene_playback.h"

#include "engine/core/log.h"

namespace Skitmaster {

namespace {

// Until the stage can replay takes, a scene answers at once with no start
// action and a clock stopped at its start: the screen moves on past it.
class UnavailableScenePlayback : public IScenePlayback {
 public:
  void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas*, engine::Component*, PlayReady onPlayReady) override {
    engine::Log::Error("scene " + std::to_string(scene.Id) + " cannot be played: there is no scene player");
    onPlayReady(nullptr, std::make_shared<StoppedScenePlayhead>());
  }
  void StopPlayback(SkitCanvas*) override { engine::Log::Info("stop playing"); }
};

std::shared_ptr<IScenePlayback>& Overridden() {
  static std::shared_ptr<IScenePlayback> playback;
  return playback;
}

}  // namespace

IScenePlayback& IScenePlayback::Current() {
  if (Overridden()) return *Overridden();
  static UnavailableScenePlayback app;
  return app;
}

void IScenePlayback::Override(std::shared_ptr<IScenePlayback> playback) { Overridden() = std::move(playback); }

}  // namespace Skitmaster
