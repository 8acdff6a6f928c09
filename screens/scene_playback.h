#pragma once
// How the playback screen plays one recorded scene on the stage: it hands
// the scene to the scene player, which rebuilds the cast, readies voice and
// music, and answers once with the start action (absent when the voice did
// not load) and the voice clock that the screen reads every frame.
//
// The screen keeps to these two calls; the app's implementation goes to the
// scene player, and tests may put one of their own in its place.
#include <functional>
#include <memory>

#include "data/db/rows.h"
#include "engine/core/component.h"

namespace Skitmaster {

class SkitCanvas;

// The clock of a scene being played: the voice recording's position.
class IScenePlayhead {
 public:
  virtual ~IScenePlayhead() = default;
  // Seconds since the start of the scene's recording.
  virtual float Time() const = 0;
  // The share of the recording that has played: 0 at the start.
  virtual float Progress() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual void Pause() = 0;
  virtual void Play() = 0;
};

// The clock of a scene that cannot play: stopped at its start.
class StoppedScenePlayhead : public IScenePlayhead {
 public:
  float Time() const override { return 0.0f; }
  float Progress() const override { return 0.0f; }
  bool IsPlaying() const override { return false; }
  void Pause() override {}
  void Play() override {}
};

class IScenePlayback {
 public:
  using PlayReady = std::function<void(std::function<void()> playFunction, std::shared_ptr<IScenePlayhead> playhead)>;
  virtual ~IScenePlayback() = default;

  // Prepares `scene` on `skitCanvas` and calls `onPlayReady` exactly once.
  // `runner` is the component whose frame tasks load the voice.
  virtual void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, engine::Component* runner,
                         PlayReady onPlayReady) = 0;
  // Ends the playback of every group on the stage.
  virtual void StopPlayback(SkitCanvas* skitCanvas) = 0;

  // The app's scene playback, or the one a test put in its place.
  static IScenePlayback& Current();
  // Puts `playback` in place of the app's (null: back to the app's).
  static void Override(std::shared_ptr<IScenePlayback> playback);
};

}  // namespace Skitmaster
