/*
 * Builds and runs the two clip scenes, title and credits. A scene's builder makes a camera and its
 * canvas, puts the timer, the sync and the controller on the canvas root and hands the controller
 * its pieces. The controller's Start then takes the cartoon, fills in the texts and starts the
 * animation on the clock. FollowSteps ties it to the timer: the first step stops the clock's
 * animation, and from then on the picture is computed from the step's time. Disabling a controller
 * unloads its scene.
 */
#include "export/export_clips.h"

#include <functional>
#include <utility>

#include "data/db/newest_cartoon.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/camera_canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "export/credits/player_credits.h"
#include "export/credits/title_card.h"
#include "export/reel_scene_exporter.h"
#include "platform/tween/tween.h"
#include "stage/cameras/cameras.h"

namespace Skitmaster {

namespace {

using engine::SceneObject;
using engine::Vector2;

// Above the stage's and the screens' cameras.
constexpr float ON_SCREEN_DEPTH = 100.0f;

// The cartoon of the record `name`, else the newest one.
std::optional<Cartoons::Cartoon> TakeCartoon(const char* name) {
  std::shared_ptr<CartoonRequiredData> record;
  // A missing store counts as a missing record, so both lead to the newest cartoon. The cartoon is
  // copied out at the end, so the result does not depend on the record staying alive.
  if (RequiredDataManager* store = RequiredDataManager::Instance()) record = store->Pop<CartoonRequiredData>(name);
  if (!record) record = ExportTitleController::MakeMockData();
  if (!record) return std::nullopt;
  return record->Cartoon;
}

// The clip's camera, drawing into a picture of the capture's size (the
// screen only when `onScreen`, over every other camera), and the canvas it
// draws, under a full-picture background.
SceneObject* MakeClipCanvas(engine::Scene& scene, const char* name, const engine::Color& background,
                            bool onScreen = false) {
  auto* cameraObject = SceneObject::Create(std::string(name) + "Camera", &scene);
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetOrthographic(true);
  camera->SetBackgroundColor(background);
  if (onScreen) {
    camera->SetDepth(ON_SCREEN_DEPTH);
  } else {
    const Reelcatch::Vector2 size = Camera16x9::CalcCaptureSize();
    camera->SetTargetTexture(engine::render::RenderTexture::Create(size.x, size.y, 24));
  }
  auto* root = SceneObject::Create(name, &scene);
  root->AddComponent<engine::ui::RectTransform>();
  root->AddComponent<engine::ui::Canvas>();
  root->AddComponent<engine::ui::CameraCanvas>()->SetWorldCamera(camera);
  // Made first under the root, so that what the caller adds later lies over it.
  auto* sky = SceneObject::Create("Background", root);
  sky->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* image = sky->AddComponent<engine::ui::Image>();
  image->SetColor(background);
  image->SetRaycastTarget(false);
  return root;
}

// A clip filmed step by step (a ReelTimer beside `clip`): the scene is
// ready to film once its texts are in, and from the first step on its
// animation follows the steps (`show` at each step's time) instead of the
// clock (`stopClock`, once).
void FollowSteps(engine::Component* clip, std::function<void()> stopClock, std::function<void(float)> show) {
  SceneObject* object = clip->sceneObject();
  auto* timer = object->GetComponent<Reelcatch::ReelTimer>();
  // Timer and sync are looked up on the clip's own object. Without a timer the animation stays on
  // the clock and the sync is not marked ready.
  if (!timer) return;
  // A bool captured by value could not be changed inside this non-mutable lambda, and copies of
  // the handler would each have their own; the pointer gives them one flag.
  auto stepped = std::make_shared<bool>(false);
  timer->OnTimerUpdate.Add([stepped, stopClock = std::move(stopClock), show = std::move(show)](float t) {
    // `exchange` returns the old value: false at the first step, true afterwards. The clock is
    // stopped before `show`, since a tween still running could write over the value set here.
    if (!std::exchange(*stepped, true)) stopClock();
    show(t);
  });
  if (auto* sync = object->GetComponent<Reelcatch::ReelSync>()) sync->SetIsReady(true);
}

// The scene `name`, unloaded when it is still there.
void UnloadScene(const char* name) {
  engine::Scene* scene = engine::SceneManager::GetSceneByName(name);
  if (scene && scene->isLoaded()) engine::SceneManager::UnloadSceneAsync(scene);
}

}  // namespace

std::shared_ptr<CartoonRequiredData> ExportTitleController::MakeMockData() {
  auto cartoon = Cartoons::NewestCartoon(false);
  return cartoon ? std::make_shared<CartoonRequiredData>(*cartoon) : nullptr;
}

void ExportTitleController::BuildScene(engine::Scene& scene, bool onScreen) {
  SceneObject* root = MakeClipCanvas(scene, "ExportTitle", engine::Color(0.56f, 0.83f, 1.0f, 1.0f), onScreen);
  TitleCard card = TitleCard::Build(root);
  root->AddComponent<Reelcatch::ReelTimer>();
  root->AddComponent<Reelcatch::ReelSync>();
  auto* c = root->AddComponent<ExportTitleController>();
  // Start reads these three, so they have to be set before it runs.
  c->_title = card.title;
  c->_director = card.director;
  c->_titleCanvasGroup = card.group;
}

void ExportTitleController::Start() {
  auto cartoon = TakeCartoon(REQUIREDDATA_NAME);
  if (!cartoon) {
    // Opened on its own before any cartoon was made: the default names.
    engine::Log::Info("ExportTitle: there is no cartoon yet; the card shows the default title");
    cartoon = Cartoons::Cartoon{};
  }
  PlayerCredits::SetupTitle(*cartoon, _title.Get(), _director.Get());
  // Plays the card in real time, which is what a scene opened on its own shows; when the clip is
  // filmed, the first step ends it.
  StartTask(PlayerCredits::ShowTitle(_titleCanvasGroup.Get()));
  // The timer's handler can outlive the card, so it holds Refs and checks them at each use instead
  // of keeping raw pointers.
  engine::Ref<ExportTitleController> self(this);
  engine::Ref<engine::ui::CanvasGroup> group(_titleCanvasGroup.Get());
  FollowSteps(
      this,
      [self, group] {
        // Both are needed: stopping the task keeps it from starting its next fade, and killing the
        // tween ends a fade already under way.
        if (self) self->StopAllTasks();
        if (group) platform::tween::Tweens::Kill(group.Get());
      },
      [group](float t) {
        if (group) group->SetAlpha(PlayerCredits::TitleAlpha(t));
      });
}

void ExportTitleController::OnDisable() { UnloadScene(CartoonExporter::TITLE_SCENE); }

void ExportCreditsController::BuildScene(engine::Scene& scene) {
  SceneObject* root = MakeClipCanvas(scene, "ExportCredits", engine::Color(0.12f, 0.09f, 0.3f, 1.0f));
  const Reelcatch::Vector2 size = Camera16x9::CalcCaptureSize();
  // Half the picture's height plus the drop: a capture 720 high gives 360 + THE_END_DROP.
  EndCredits* credits = EndCredits::Create(root, static_cast<float>(size.y) * 0.5f + EndCredits::THE_END_DROP);
  root->AddComponent<Reelcatch::ReelTimer>();
  root->AddComponent<Reelcatch::ReelSync>();
  root->AddComponent<ExportCreditsController>()->_endCredits = credits;
}

void ExportCreditsController::Start() {
  const auto cartoon = TakeCartoon(REQUIREDDATA_NAME);
  // Unlike the title card, the credits have no default to fall back on, so nothing is set up or
  // rolled.
  if (!cartoon || !_endCredits) {
    engine::Log::Error("ExportCredits: there is no cartoon to show");
    return;
  }
  PlayerCredits::SetupEndCredits(*cartoon, _endCredits.Get());
  engine::Ref<engine::ui::RectTransform> rect(_endCredits->Rect());
  // Read after SetupEndCredits, which fills the credits, and before RollCredits starts to move
  // them: RolledPosition needs the resting position and the final height.
  const Vector2 start = rect->anchoredPosition();
  const float height = rect->sizeDelta().y;
  PlayerCredits::RollCredits(rect.Get());
  FollowSteps(
      this, [rect] { if (rect) platform::tween::Tweens::Kill(rect.Get()); },
      [rect, start, height](float t) {
        if (rect) rect->SetAnchoredPosition(PlayerCredits::RolledPosition(start, height, t));
      });
}

void ExportCreditsController::OnDisable() { UnloadScene(CartoonExporter::CREDITS_SCENE); }

void RegisterExportScenes() {
  if (!engine::SceneManager::IsRegistered(CartoonExporter::TITLE_SCENE)) {
    // The lambda is needed because BuildScene takes a second parameter, and a default argument is
    // lost when a function is passed as a pointer. The credits builder has one parameter and is
    // passed directly.
    engine::SceneManager::RegisterScene(CartoonExporter::TITLE_SCENE,
                                        [](engine::Scene& scene) { ExportTitleController::BuildScene(scene); });
  }
  if (!engine::SceneManager::IsRegistered(CartoonExporter::CREDITS_SCENE)) {
    engine::SceneManager::RegisterScene(CartoonExporter::CREDITS_SCENE, ExportCreditsController::BuildScene);
  }
}

}  // namespace Skitmaster
