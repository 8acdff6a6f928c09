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
#include "framework/async/async.h"
#include "framework/objects/drive_transform.h"
#include "stage/canvas/skit_canvas_ui.h"

namespace Skitmaster {

class SkitCanvas;

class StudioStage {
 public:
  static constexpr const char* BUNDLE = "backgrounds/studio-mainmenu/studio-mainmenu";

  // The driver and animator of the studio camera, or why there is none.
  struct Camera {
    Vorlo::Core::SceneObjectUtils::DriveTransform* Driver = nullptr;
    engine::Animator* Animator = nullptr;
    std::string Missing;  // empty when both were found
    explicit operator bool() const { return Missing.empty(); }
  };

  // The first setting row of BUNDLE.
  static std::optional<Cartoons::Background> FindSetting();
  // Puts the stage camera on the driver under the setting's render-camera
  // marker. The camera counts as missing without a stage, a setting, a
  // marker, a driver or an animator, or when the animator has no state
  // `awaitedState` on layer 0; then the stage camera stays where it is and
  // one error naming `who` says that the screen enters with a fixed camera.
  static Camera AttachCamera(const std::string& who, SkitCanvas* skitCanvas, const std::string& awaitedState);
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
