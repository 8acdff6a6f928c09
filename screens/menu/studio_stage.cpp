/*
 * Brings the studio setting onto the stage and connects a menu screen to its animated camera. Show
 * looks up the setting row, has the stage fade it in and hands the loaded canvas to the screen's
 * callback; Attach takes such a canvas and ties the stage camera to the setting's rig. CameraWait
 * then holds a screen until the rig's animator reaches a state, and Follow and Update feed that
 * animator a smoothed percentage.
 */
#include "screens/menu/studio_stage.h"

#include <memory>

#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/objects/animator_extensions.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"

namespace Skitmaster {

using Vorlo::Core::SceneObjectUtils::DriveTransform;

std::optional<Cartoons::Background> StudioStage::FindSetting() {
  return Cartoons::AppDatabase().backgrounds.WithBundleName(BUNDLE);
}

bool StudioStage::ScreenCamera::Attach(const std::string& who, SkitCanvas* skitCanvas, const std::string& awaitedState) {
  Background* setting = skitCanvas ? skitCanvas->Background() : nullptr;
  engine::SceneObject* marker = setting ? setting->RenderCameraMarker() : nullptr;
  DriveTransform* driver = nullptr;
  engine::Animator* animator = nullptr;
  std::string missing;
  // Each branch relies on the ones before it: the driver is looked up only with a marker, the
  // state only with an animator. The stage camera is touched in the last branch alone, so a failed
  // check leaves it where it was.
  if (!skitCanvas || !setting) {
    missing = "no studio on the stage";
  } else if (!marker) {
    missing = "the studio has no render-camera marker";
  } else if (!(driver = marker->GetComponentInChildren<DriveTransform>(true))) {
    missing = "the studio's camera marker has no driver";
  } else if (!(animator = marker->GetComponent<engine::Animator>())) {
    missing = "the studio's camera marker has no animator";
  } else if (!animator->HasState(0, awaitedState)) {
    missing = "the studio's camera has no state \"" + awaitedState + "\"";
  } else if (engine::render::Camera* stageCamera = skitCanvas->RenderCamera()) {
    driver->AddSlave(stageCamera->sceneObject());
  }
  if (!missing.empty()) {
    engine::Log::Error(who + ": " + missing + "; entering with a fixed camera");
    _fixed = true;
    return false;
  }
  // Stored only after every check has passed. After a failed first Attach, Animator() stays null
  // and Update does nothing.
  _driver = driver;
  _animator = animator;
  return true;
}

void StudioStage::ScreenCamera::Follow(std::string parameter, float startPercent, float rate) {
  _parameter = std::move(parameter);
  // Written at once so that the first frame already shows the start position instead of easing
  // from the parameter's old value.
  if (engine::Animator* animator = _animator.Get()) animator->SetFloat(_parameter, startPercent);
  _follow.emplace(startPercent, rate);
}

void StudioStage::ScreenCamera::Update(float percent) {
  engine::Animator* animator = _animator.Get();
  if (!_follow || !animator) return;
  _follow->Update(percent, engine::Time::deltaTime(),
                  [this, animator](float value, bool) { animator->SetFloat(_parameter, value); });
}

WaitWhile StudioStage::CameraWait(std::string name, const std::string& state, std::function<engine::Animator*()> animator,
                                  std::function<bool()> gaveUp, float period) {
  return WaitWhile(
      std::move(name),
      [state, animator = std::move(animator), gaveUp = std::move(gaveUp)] {
        // Asked before the animator, so giving up ends the wait even when no animator ever
        // appears; a null animator alone keeps it waiting.
        if (gaveUp()) return false;
        engine::Animator* a = animator();
        return !a || !Vorlo::Core::Extensions::AnimatorExtensions::IsFullyInState(a, state, 0);
      },
      period);
}

SkitCanvasVisualTarget StudioStage::HideLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, std::nullopt, std::nullopt, std::nullopt, 0.0f, 0.0f,
                                0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}

engine::FrameTask StudioStage::Show(std::string who, SkitCanvasVisualTarget showLook,
                                    std::function<void(SkitCanvas*)> onLoaded, std::function<void()> onMissing) {
  // Shared by the load callback, the failure path and the code after the await, so whichever
  // answers first silences the others.
  auto answered = std::make_shared<bool>(false);
  auto missing = [who, answered, onMissing](const std::string& why) {
    if (*answered) return;
    *answered = true;
    engine::Log::Error(who + ": " + why + "; entering with a fixed camera");
    if (onMissing) onMissing();
  };
  const std::optional<Cartoons::Background> studio = FindSetting();
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (!studio || !stage) {
    // With both absent, the setting is the one reported.
    missing(!studio ? std::string("there is no studio setting \"") + BUNDLE + "\"" : "there is no stage");
    co_return;
  }
  engine::FrameTask show = stage->SetAndFadeInCoroutine(
      *studio, showLook,
      [answered, onLoaded, missing](SkitCanvas* skitCanvas) {
        if (!skitCanvas) return missing("the studio could not be loaded");
        if (*answered) return;
        *answered = true;
        if (onLoaded) onLoaded(skitCanvas);
      },
      HideLook());
  co_await std::move(show);
  // Covers a fade-in that ends without calling back. If the callback got a null canvas, the flag
  // is already true and no second error follows.
  if (!*answered) missing("the studio could not be shown");
}

}  // namespace Skitmaster
