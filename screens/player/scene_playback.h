#pragma once
// How the playback screen plays one recorded scene on the stage: it hands
// the scene to the scene player, which rebuilds the cast, readies voice and
// music, and answers once with the start action (absent when the voice did
// not load) and the voice playhead that the screen reads every frame.
//
// The screen keeps to these two calls; the app's implementation is the
// scene player's, and tests may put one of their own in its place.
#include <functional>
#include <memory>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "recording/groups/playheads.h"

namespace Skitmaster {

class SkitCanvas;

class IScenePlayback {
 public:
  // The start action (empty when the voice did not load) and the playhead.
  using PlayReady = std::function<void(std::function<void()> playFunction, std::shared_ptr<IPlayhead> playhead)>;
  virtual ~IScenePlayback() = default;

  // Prepares `scene` on `skitCanvas` and calls `onPlayReady` exactly once.
  // `runner` is the component whose frame tasks load the voice.
  virtual void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, engine::Component* runner,
                         PlayReady onPlayReady) = 0;
  // Ends the playback of every group on the stage.
  virtual void StopPlayback(SkitCanvas* skitCanvas) = 0;

  // The app's scene playback (the scene player), or the one a test put in
  // its place.
  static IScenePlayback& Current();
  // Puts `playback` in place of the app's (null: back to the app's).
  static void Override(std::shared_ptr<IScenePlayback> playback);
};

}  // namespace Skitmaster
