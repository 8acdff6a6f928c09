#include "screens/menu/studio_stage.h"

#include <memory>

#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/objects/animator_extensions.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"

namespace Skitmaster {

using Vorlo::Core::SceneObjectUtils::DriveTransform;

std::optional<Cartoons::Background> StudioStage::FindSetting() {
  return Cartoons::AppDatabase().backgrounds.WithBundleName(BUNDLE);
}

StudioStage::Camera StudioStage::AttachCamera(const std::string& who, SkitCanvas* skitCanvas, const std::string& awaitedState) {
  Camera camera;
  Background* setting = skitCanvas ? skitCanvas->Background() : nullptr;
  engine::SceneObject* marker = setting ? setting->RenderCameraMarker() : nullptr;
  if (!skitCanvas || !setting) {
    camera.Missing = "no studio on the stage";
  } else if (!marker) {
    camera.Missing = "the studio has no render-camera marker";
  } else if (!(camera.Driver = marker->GetComponentInChildren<DriveTransform>(true))) {
    camera.Missing = "the studio's camera marker has no driver";
  } else if (!(camera.Animator = marker->GetComponent<engine::Animator>())) {
    camera.Missing = "the studio's camera marker has no animator";
  } else if (!camera.Animator->HasState(0, awaitedState)) {
    camera.Missing = "the studio's camera has no state \"" + awaitedState + "\"";
  } else if (engine::render::Camera* stageCamera = skitCanvas->RenderCamera()) {
    camera.Driver->AddSlave(stageCamera->sceneObject());
  }
  if (!camera.Missing.empty()) {
    engine::Log::Error(who + ": " + camera.Missing + "; entering with a fixed camera");
    camera.Driver = nullptr, camera.Animator = nullptr;
  }
  return camera;
}

WaitWhile StudioStage::CameraWait(std::string name, const std::string& state, std::function<engine::Animator*()> animator,
                                  std::function<bool()> gaveUp, float period) {
  return WaitWhile(
      std::move(name),
      [state, animator = std::move(animator), gaveUp = std::move(gaveUp)] {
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
  if (!*answered) missing("the studio could not be shown");
}

}  // namespace Skitmaster
