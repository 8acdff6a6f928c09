/*
 * Sends playback requests through a replaceable object: Current() answers with the override while
 * one is set, and otherwise with one lasting ScenePlayer, which forwards to CartoonPlayer's static
 * functions.
 */
#include "screens/scene_playback.h"

#include "recording/audio_clip_loaders.h"
#include "recording/cartoon_player.h"
#include "recording/event_files.h"

namespace Skitmaster {

namespace {

class ScenePlayer : public IScenePlayback {
 public:
  void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, engine::Component* runner,
                 PlayReady onPlayReady) override {
    CartoonPlayer::PlayScene(scene, skitCanvas, WWWAudioClipLoader::Make(runner), Factory(), std::move(onPlayReady));
  }
  void StopPlayback(SkitCanvas* skitCanvas) override { CartoonPlayer::StopPlayback(skitCanvas); }

 private:
  // The event files' reader, made once.
  static const CartoonPlayer::Factory& Factory() {
    static const CartoonPlayer::Factory factory = std::make_shared<BinaryEventFactory>();
    return factory;
  }
};

std::shared_ptr<IScenePlayback>& Overridden() {
  static std::shared_ptr<IScenePlayback> playback;
  return playback;
}

}  // namespace

IScenePlayback& IScenePlayback::Current() {
  // Looked up anew on each call, so an override counts from the next Current() on. Replacing an
  // override may destroy it, so don't keep the returned reference across an Override call.
  if (Overridden()) return *Overridden();
  static ScenePlayer app;
  return app;
}

void IScenePlayback::Override(std::shared_ptr<IScenePlayback> playback) { Overridden() = std::move(playback); }

}  // namespace Skitmaster
