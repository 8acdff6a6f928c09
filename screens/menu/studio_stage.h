#pragma once
// The studio on the stage, shared by the screens that sit in it (the main
// menu, genre select, preferences, the clapboard): its setting row, the
// camera rig under its render-camera marker, and the way in that never
// leaves a screen waiting for a camera that is not there.
#include <functional>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/tasks/frame_task.h"
#include "framework/anim/generic_tweener.h"
#include "framework/async/async.h"
#include "framework/objects/drive_transform.h"
#include "stage/canvas/skit_canvas_ui.h"

namespace Skitmaster {

class SkitCanvas;

class StudioStage {
 public:
  static constexpr const char* BUNDLE = "backgrounds/studio-mainmenu/studio-mainmenu";

  // The studio camera as a studio screen holds it: the driver and animator
  // under the setting's render-camera marker once Attach has found them, or
  // fixed where it is (Attach failed, or the screen gave up waiting: Fix).
  // A screen whose carousel pans the studio has the camera follow the
  // carousel's percentage: Follow once, then Update every frame.
  class ScreenCamera {
   public:
    // Puts the stage camera on the driver under the setting's render-camera
    // marker. The camera counts as missing without a stage, a setting, a
    // marker, a driver or an animator, or when the animator has no state
    // `awaitedState` on layer 0; then the stage camera stays where it is,
    // one error naming `who` says that the screen enters with a fixed
    // camera, and the camera is fixed.
    bool Attach(const std::string& who, SkitCanvas* skitCanvas, const std::string& awaitedState);
    void Fix() { _fixed = true; }
    bool Fixed() const { return _fixed; }
    engine::Animator* Animator() const { return _animator.Get(); }
    // Sets the animator's float `parameter` to `startPercent` and eases it
    // toward each Update's percentage at `rate`.
    void Follow(std::string parameter, float startPercent, float rate);
    void Update(float percent);

   private:
    engine::Ref<Vorlo::Core::SceneObjectUtils::DriveTransform> _driver;
    engine::Ref<engine::Animator> _animator;
    std::optional<Vorlo::Core::AnimUtils::PercentInterpolator> _follow;
    std::string _parameter;
    bool _fixed = false;
  };

  // The first setting row of BUNDLE.
  static std::optional<Cartoons::Background> FindSetting();
  // The look the menus hide the stage with.
  static SkitCanvasVisualTarget HideLook();

  // The wait of a studio screen for its camera: while `animator` is not
  // yet known or not fully in `state` on layer 0, unless `gaveUp` (the way
  // out, a fixed camera). Logs "WaitWhile: {name} timeout." each period.
  static WaitWhile CameraWait(std::string name, const std::string& state, std::function<engine::Animator*()> animator,
                              std::function<bool()> gaveUp, float period);

  // Shows the studio with `showLook` and runs `onLoaded` once it is loaded;
  // when there is no studio row or it cannot be shown, logs one error
  // naming `who` and runs `onMissing` instead. Exactly one of them runs.
  static engine::FrameTask Show(std::string who, SkitCanvasVisualTarget showLook, std::function<void(SkitCanvas*)> onLoaded,
                                std::function<void()> onMissing);
};

}  // namespace Skitmaster
