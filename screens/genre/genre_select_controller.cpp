/*
 * Runs the genre screen from entry to exit and acts as the carousel's data source. Entry brings up
 * the studio, waits for the camera, loads the posters one by one and only then hands itself to the
 * scroller, which has SetupCell fill cells from _genres and the thumbnail cache. Update passes the
 * scroll position to the camera, and a tap leads on to the interstitial. The coroutines hold a Ref
 * to the controller and test it after each wait, because the screen can be destroyed meanwhile.
 */
#include "screens/genre/genre_select_controller.h"

#include <algorithm>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/genre_methods.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/async.h"
#include "framework/math/math_utils.h"
#include "platform/tween/ui_tweens.h"
#include "screens/genre/genre_cell.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/menu/studio_stage.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

namespace tw = platform::tween;
using Dir = UIUtils::EDirection;
using ScrollingMachine::ScrollerController;
using ScrollingMachine::ScrollerControllerUtil;

bool GenreSelectController::ProceedToScreen() { return AppScreensManager::ProceedToScreen(SCREEN_NAME); }

void GenreSelectController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  // Invisible until the entry coroutine animates the group on.
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) shadows->SetAlpha(0.0f);
}

engine::FrameTask GenreSelectController::OnStateFlowEnterState(std::string previousState, std::string /*currentState*/) {
  engine::Ref<GenreSelectController> self(this);
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (!self) co_return;

  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  const SkitCanvasVisualTarget look = stage ? stage->GetSkitCanvasUI()->StudioFogVisualTarget() : StudioStage::HideLook();
  // Not awaited: the studio loads alongside, and its callbacks attach and fix the camera that the
  // wait below looks at.
  StartTask(StudioStage::Show(
      "GenreSelectController", look,
      [self, previousState](SkitCanvas* skitCanvas) {
        if (self) self->OnStudioLoaded(skitCanvas, previousState);
      },
      [self] {
        if (self) self->_camera.Fix();
      }));

  // Both lambdas allow for a destroyed controller: the animator becomes null and the second
  // condition true, so the wait has a way to end.
  WaitWhile cameraWait = StudioStage::CameraWait(
      "GenreSelectScreenEnter.WaitUntilInGenreSelectScrollerBlendTree", CAMERA_STATE,
      [self]() -> engine::Animator* { return self ? self->_camera.Animator() : nullptr; },
      [self] { return !self || self->_camera.Fixed(); }, CAMERA_WAIT_PERIOD);
  co_await std::move(cameraWait);
  if (!self) co_return;

  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(shadows, Dir::None, engine::Vector2(0.0f, 600.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, true,
                                 AnimationConstants::SHADOW_FADE_ON));
  }
  engine::FrameTask genres = SetupGenres();
  co_await std::move(genres);
  if (!self) co_return;

  // Cells set up until now slide in from below; cells filled later, while scrolling, appear at
  // once.
  _isInIntro = false;
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &GenreSelectController::OnBack),
        Dir::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  _entered = true;
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

void GenreSelectController::OnStudioLoaded(SkitCanvas* skitCanvas, const std::string& previousState) {
  // The lines below use the animator directly, so they may run only once the camera is attached.
  if (!_camera.Attach("GenreSelectController", skitCanvas, CAMERA_STATE)) return;
  _camera.Follow(CAMERA_PERCENT, 0.0f, CAMERA_RATE);
  // From any screen but the main menu, the camera is told to jump to its start.
  if (previousState != "MainMenu") _camera.Animator()->SetTrigger("JumpToGenreSelectInitialPosition");
  _camera.Animator()->SetBool("OnGenreSelect", true);
}

engine::FrameTask GenreSelectController::SetupGenres() {
  engine::Ref<GenreSelectController> self(this);
  _genres = Cartoons::GenreMethods::Genres();
  _genreThumbnailCache.clear();
  // One poster after another.
  for (const Cartoons::Genre& genre : std::vector<Cartoons::Genre>(_genres)) {
    const std::string bundle = genre.BundleName.value_or("");
    engine::FrameTask load = Cartoons::GenreMethods::LoadPosterSpriteCoroutine(
        _content->AssetProvider, genre, [self, bundle](std::shared_ptr<engine::render::Texture2D> poster) {
          // A null poster is not stored; SetupCell then finds no entry and the cell shows an empty
          // frame.
          if (self && poster) self->_genreThumbnailCache[bundle] = std::move(poster);
        });
    co_await std::move(load);
    if (!self) co_return;
  }
  if (ScrollerController* scroller = _layout.GenreScroller.Get()) {
    // Set after the loop so that the loaded posters are in the cache when the scroller asks for
    // its first cells.
    scroller->SetDataSource(this);
    scroller->ItemClicked.Add(engine::WhileAlive(self, &GenreSelectController::OnPosterClicked));
    // With two or more genres the view starts midway between posters 0 and 1; a single genre stays
    // where the scroller puts it.
    if (_genres.size() > 1) scroller->CutToItem(0.5f);
  }
  _genresReady = true;
}

void GenreSelectController::SetupCell(engine::SceneObject* cell, int index) {
  auto* genreCell = cell ? cell->GetComponent<GenreCell>() : nullptr;
  if (!genreCell || index < 0 || index >= static_cast<int>(_genres.size())) return;
  engine::ui::CanvasGroup* shadow = nullptr;
  // The shadows are shared out in turn: with four of them, cell 5 gets 5 % 4 = 1, the same as cell
  // 1. Cells on screen together need different remainders.
  if (!_layout.BlobShadows.empty()) shadow = _layout.BlobShadows[static_cast<std::size_t>(index) % _layout.BlobShadows.size()].Get();
  const Cartoons::Genre& genre = _genres[static_cast<std::size_t>(index)];
  auto poster = _genreThumbnailCache.find(genre.BundleName.value_or(""));
  genreCell->SetupCell(genre, shadow, _isInIntro, poster != _genreThumbnailCache.end() ? poster->second : nullptr);
}

bool GenreSelectController::CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) {
  auto* genreCell = cell ? cell->GetComponent<GenreCell>() : nullptr;
  return genreCell && genreCell->ContainsPoint(point);
}

void GenreSelectController::Update() {
  ScrollerController* scroller = _layout.GenreScroller.Get();
  // The camera follows the carousel only after SetupGenres has run to its end.
  if (!_genresReady || !scroller) return;
  _camera.Update(scroller->DataSource() ? scroller->CurrentScrollPercentage() : 0.0f);
}

void GenreSelectController::OnPosterClicked(engine::SceneObject* cell, int /*index*/) {
  auto* genreCell = cell ? cell->GetComponent<GenreCell>() : nullptr;
  if (!genreCell || !genreCell->Genre() || _posterTaken) return;
  // The poster's action runs once.
  _posterTaken = true;
  // Copied, because the punch ends later and the cell may hold another genre by then.
  const Cartoons::Genre genre = *genreCell->Genre();
  Qanalytics::Extensions::ILogMethods::LogEvent(
      Qanalytics::Log::Instance(), QanalyticsEvents::Creation::CATEGORY, QanalyticsEvents::Creation::STARTED,
      Qanalytics::StringParameters{{"genreSlug", TextUtils::GetSlug(genre.BundleName.value_or(""))}});
  ScrollerControllerUtil::PlaySound(_layout.GenreScroller.Get());
  engine::Ref<GenreSelectController> self(this);
  ScrollerControllerUtil::DOScrollerControllerPunch(cell->transform()).OnComplete([self, genre] {
    // If the interstitial does not open, the posters accept taps again.
    if (!InterstitialController::ProceedToGenreInterstitialScreen(genre) && self) self->_posterTaken = false;
  });
}

void GenreSelectController::OnBack() { MainMenuController::ProceedToScreen(false, std::nullopt, nullptr); }

engine::FrameTask GenreSelectController::OnStateFlowExitState(std::string /*currentState*/, std::string nextState) {
  engine::Ref<GenreSelectController> self(this);
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  _entered = false;
  // There is no animator if the screen is left before the studio camera was attached.
  if (auto* animator = _camera.Animator()) animator->SetBool("OnGenreSelect", false);
  for (auto& shadow : _layout.BlobShadows) {
    // These fades are not added to running; the exit waits for the fade of the whole group below.
    if (shadow) tw::FadeTo(shadow.Get(), 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION).SetTarget(shadow.Get());
  }
  std::vector<engine::TaskHandle> running;
  if (auto* panel = _layout.ScrollerCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(panel, Dir::Up, static_cast<float>(engine::Screen::height()))));
  }
  // The main menu uses the same studio, so the stage is kept when going there and faded out for
  // other screens.
  if (nextState != "MainMenu") {
    if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
      running.push_back(StartTask(stage->UnsetAndFadeOutCoroutine(stage->GetSkitCanvasUI()->FadedStudioFogVisualTarget())));
    }
  }
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(shadows, Dir::None, UIUtils::ELEMENT_TWEEN_DISTANCE, true)));
  }
  // The tasks are already running side by side, so waiting for them in turn takes as long as the
  // slowest: 0.3 s and 0.5 s end after 0.5 s, not 0.8 s.
  for (const engine::TaskHandle& handle : running) {
    auto done = engine::Until([handle] { return !handle.IsRunning(); });
    co_await done;
    if (!self) co_return;
  }
}

}  // namespace Skitmaster
