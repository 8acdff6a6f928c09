/*
 * Plays scenes through CartoonPlayer unless another playback has been put in its place. Current()
 * looks at the override on each call, so a change counts from the next call, and a null override
 * brings the app's player back.
 */
#include "screens/player/scene_playback.h"

#include "recording/events/event_files.h"
#include "recording/playback/audio_clip_loaders.h"
#include "recording/playback/cartoon_player.h"

namespace Skitmaster {

namespace {

class ScenePlayer : public IScenePlayback {
 public:
  void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, engine::Component* runner,
                 PlayReady onPlayReady) override {
    // Takes are read back with the serializer they were written with.
    CartoonPlayer::PlayScene(scene, skitCanvas, WWWAudioClipLoader::Make(runner), TakeEventSerializerFactory(),
                             std::move(onPlayReady));
  }
  void StopPlayback(SkitCanvas* skitCanvas) override { CartoonPlayer::StopPlayback(skitCanvas); }
};

// A static inside a function is made on first use, so the order in which files set up their
// statics does not matter.
std::shared_ptr<IScenePlayback>& Overridden() {
  static std::shared_ptr<IScenePlayback> playback;
  return playback;
}

}  // namespace

// The reference must not be kept across a later Override(), which may destroy the object behind
// it.
IScenePlayback& IScenePlayback::Current() {
  if (Overridden()) return *Overridden();
  static ScenePlayer app;
  return app;
}

void IScenePlayback::Override(std::shared_ptr<IScenePlayback> playback) { Overridden() = std::move(playback); }

}  // namespace Skitmaster
