// The record screen's modes (Setup, CountdownMode, Record) and the controls each shows.
#include "screens/record/animation_controller.h"

#include <cmath>
#include <filesystem>
#include <utility>
#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "engine/audio/microphone.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "framework/anim/animation_constants.h"
#include "framework/anim/generic_tweener.h"
#include "framework/async/async.h"
#include "framework/async/component_extensions.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"
#include "framework/math/curve_utils.h"
#include "framework/math/math_utils.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/tween/tween.h"
#include "recording/events/recordable_object.h"
#include "recording/groups/recordable_group.h"
#include "recording/playback/audio_clip_loaders.h"
#include "recording/playback/cartoon_player.h"
#include "recording/record/cartoon_recorder.h"
#include "recording/record/take.h"
#include "screens/handover/hand_over_records.h"
#include "screens/menu/main_menu_controller.h"

namespace Skitmaster {

using engine::Log;
using engine::ui::CanvasGroup;

// --- Modes ----------------------------------------------------------------

AnimationController::Setup::Setup(AnimationController* parent) : _parent(parent) {
  // The border is painted as soon as the mode is built, not only when the UI visitor reaches it. A
  // layout without a border is accepted and skipped.
  if (auto* border = parent->_controls.Border16x9.Get()) border->SetColor(parent->_controls.BorderSetupColor);
}

// A scene whose Id is 0 counts as not recorded without IsRecorded being asked at all.
bool AnimationController::Setup::HasRecordedScene() const {
  return _parent->_sceneScript.Id != 0 && Cartoons::CartoonSceneMethods::IsRecorded(_parent->_sceneScript);
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Update(const TouchList& touchUps,
                                                                               const TouchList& touchDowns) {
  // Setup steps the stage with its own dead zone and returns itself, so no touch ends this mode.
  // It ends through Forward, Back or a mode set by the controller.
  _parent->StepStage(touchUps, touchDowns, StageStep::SETUP_DEAD_ZONE);
  return shared_from_this();
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Forward() {
  // Leaving the screen has no following mode, so the result is null and whoever takes it must
  // allow for that. Back does the same.
  _parent->ProceedToMusic();
  return nullptr;
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Back() {
  _parent->ProceedToCharacterSelect();
  return nullptr;
}

// The effect belongs to construction: building this mode already drops the touch actions, before
// it is made current or visited.
AnimationController::CountdownMode::CountdownMode(AnimationController* parent) : _parent(parent) {
  // During the countdown no finger moves anything.
  parent->DropTouchActions();
}

// Update returns the same mode every frame, so the end of the countdown has to come from outside
// this class. The UI visitor passes no callbacks for this mode, so a call here is unexpected: it
// is logged and the mode stays.
std::shared_ptr<AnimationController::IMode> AnimationController::CountdownMode::Forward() {
  Log::Error("Countdown mode doesn't handle Forward");
  return shared_from_this();
}

std::shared_ptr<AnimationController::IMode> AnimationController::CountdownMode::Back() {
  Log::Error("Countdown mode doesn't handle Back");
  return shared_from_this();
}

AnimationController::Record::Record(AnimationController* parent) : _parent(parent) {
  if (auto* timer = parent->_controls.RecordingTimer.Get()) {
    timer->SetFillAmount(0.0f);
    // The fill of an earlier take is stopped first, or two tasks would write different amounts to
    // the same bar.
    parent->_timerFill.Stop();
    engine::Ref<engine::ui::Image> image(timer);
    // The image goes in as a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda. The reference is tested again on
    // each frame, so the loop ends once the image is gone.
    parent->_timerFill = parent->StartTask([](engine::Ref<engine::ui::Image> bar) -> engine::FrameTask {
      const double start = engine::Time::time();
      while (bar) {
        // The share of the longest take that has passed: 15 s of 60 gives 0.25. The last write can
        // be slightly above 1, as 60.03 s gives 1.0005. This task only paints the bar and does not
        // stop the take.
        const float t = static_cast<float>((engine::Time::time() - start) / ANIMATION_MAX_LENGTH_SEC);
        bar->SetFillAmount(t);
        if (t >= 1.0f) co_return;
        co_await engine::NextFrame();
      }
    }(image));
  }
}

std::shared_ptr<AnimationController::IMode> AnimationController::Record::Update(const TouchList& touchUps,
                                                                                const TouchList& touchDowns) {
  if (const std::shared_ptr<Take>& take = _parent->_take) {
    // A capture error is polled here each frame, ahead of the stage step. When there is one, the
    // stage is not stepped in that frame and OnCaptureFailure picks the mode that follows.
    if (std::exception_ptr error = take->CaptureError()) return _parent->OnCaptureFailure(error);
  }
  _parent->StepStage(touchUps, touchDowns, StageStep::RECORD_DEAD_ZONE);
  return shared_from_this();
}

std::shared_ptr<AnimationController::IMode> AnimationController::Record::Forward() {
  Log::Error("Record mode doesn't handle Forward");
  return shared_from_this();
}

std::shared_ptr<AnimationController::IMode> AnimationController::Record::Back() {
  Log::Error("Record mode doesn't handle Back");
  return shared_from_this();
}

// Pausing the application takes the same path as the stop button, so a take ends there and is not
// resumed. The other two modes ignore a pause.
void AnimationController::Record::PauseApplication() { _parent->OnPressStopButton(); }

// --- Controls per mode ----------------------------------------------------

void AnimationController::UIUpdater::Visit(Setup&) {
  SetControlVisiblility(_controls.BorderSetupColor, ControlVisibility::StartRecording, _onBackCallback,
                        _onForwardCallback);
}

void AnimationController::UIUpdater::Visit(CountdownMode&) {
  SetControlVisiblility(_controls.BorderSetupColor, ControlVisibility::None, nullptr, nullptr);
}

void AnimationController::UIUpdater::Visit(Record&) {
  SetControlVisiblility(_controls.BorderSetupColor, ControlVisibility::StopRecording, nullptr, nullptr);
}

// The visibility values are bits, tested separately for each panel. For StopRecording (4), 4 & 2
// is 0 and hides the start panel, while 4 & 4 is 4 and shows the stop panel. None hides both.
void AnimationController::UIUpdater::SetControlVisiblility(const engine::Color& borderColor, ControlVisibility visibility,
                                                           const std::function<void()>& back,
                                                           const std::function<void()>& forward) {
  if (auto* border = _controls.Border16x9.Get()) border->SetColor(borderColor);
  AnimateCanvasGroup(_controls.StartRecording.Get(), (static_cast<int>(visibility) & static_cast<int>(ControlVisibility::StartRecording)) != 0,
                     engine::Vector2(0.0f));
  AnimateCanvasGroup(_controls.StopRecording.Get(), (static_cast<int>(visibility) & static_cast<int>(ControlVisibility::StopRecording)) != 0,
                     engine::Vector2(0.0f));
  GlobalUI* ui = GlobalUI::Instance();
  // Without the global UI only the navigation buttons are left alone; the border and panels are
  // already handled.
  if (!ui) return;
  // A nullptr callback arrives as an empty function, which tests false and so removes the button.
  // Removal names the opposite direction to the one used when the button is set.
  if (back) {
    ui->SetBackButtonCallback(back, UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow,
                              UIStyles::EButtonStyles::GlobalNavLight, "");
  } else {
    ui->RemoveBackButton(UIUtils::EDirection::Left);
  }
  if (forward) {
    ui->SetForwardButtonCallback(forward, UIUtils::EDirection::Left, GlobalUI::EButtonTypes::ForwardArrow,
                                 UIStyles::EButtonStyles::GlobalNavLight, "", std::nullopt, false);
  } else {
    ui->RemoveForwardButton(UIUtils::EDirection::Right);
  }
}

void AnimationController::UIUpdater::AnimateCanvasGroup(CanvasGroup* panel, bool show, const engine::Vector2& endPos) {
  if (!panel) return;
  for (auto* tweener : panel->sceneObject()->GetComponents<Vorlo::Core::AnimUtils::GenericTweener>()) {
    // A request that comes while a tweener on the panel is enabled is dropped, not queued, so the
    // panel keeps the slide it has begun.
    if (tweener->enabled()) return;  // still sliding
  }
  engine::Component* host = _runner.Get();
  if (!host) return;
  // The wanted state is compared with the present one, so visiting the same mode again starts no
  // second slide. Only showing uses endPos.
  if (show && !UIUtils::IsAnimatedOn(panel)) {
    host->StartTask(UIUtils::AnimateOn(panel, UIUtils::EDirection::Down, endPos,
                                       UIUtils::GetDistanceToOnscreen(panel, UIUtils::EDirection::Down, endPos), false,
                                       0.5f));
  } else if (!show && UIUtils::IsAnimatedOn(panel)) {
    host->StartTask(UIUtils::AnimateOff(panel, UIUtils::EDirection::Up,
                                        UIUtils::GetDistanceToOffscreen(panel, UIUtils::EDirection::Up), false, 0.5f));
  }
}

}  // namespace Skitmaster
