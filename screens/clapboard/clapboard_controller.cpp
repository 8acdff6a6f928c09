/*
 * Lets the user title a cartoon and name its director before it plays. ScreenStart picks the
 * cartoon and fills the fields. The enter coroutine then brings up the studio, slides the panel in
 * and sets _entered, which lets Update follow the focus and the forward button. OnDone edits the
 * member copy of the cartoon, stores it and asks for the player. _cartoon stays empty when there
 * is nothing to title, and _leaving holds the answer to the last request to change screens, so a
 * refused request can be repeated.
 */
#include "screens/clapboard/clapboard_controller.h"

#include <chrono>
#include <cmath>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/genre_methods.h"
#include "data/db/newest_cartoon.h"
#include "engine/animation/animator.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "export/cartoon_exporter.h"
#include "framework/math/math_utils.h"
#include "framework/objects/drive_transform.h"
#include "platform/tween/ui_tweens.h"
#include "screens/handover/hand_over_records.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/player/player_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "stage/settings/sync_scripts.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

namespace tw = platform::tween;
using engine::Vector2;

// --- Ways in and out -----------------------------------------------------------

bool ClapboardController::ProceedToScreen(const Cartoons::Cartoon& cartoon) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<CartoonRequiredData>(cartoon),
                                            AppScreensManager::SLEEP_TIMEOUT);
}

SkitCanvasVisualTarget ClapboardController::HideLook() { return SkitCanvasVisualTarget::PlainPreMultiplied(std::nullopt, false); }

void ClapboardController::ScreenAwake() {
  // The panel stays invisible until the enter coroutine restores its alpha just before the slide.
  // Otherwise it could be seen in its resting place first.
  if (auto* root = _rootCanvasGroup.Get()) root->SetAlpha(0.0f);
}

void ClapboardController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  std::shared_ptr<CartoonRequiredData> record = store ? store->Pop<CartoonRequiredData>() : nullptr;
  if (record && record->Cartoon.Id != 0) {
    // The row is read again by its id, so the fields show what is stored now. The caller's copy
    // serves only when no such row is found.
    _cartoon = Cartoons::AppDatabase().cartoons.Find(record->Cartoon.Id).value_or(record->Cartoon);
  } else {
    // Opened on its own: the newest cartoon that has a take.
    engine::Log::Info("Mocking in cartoon");
    _cartoon = Cartoons::NewestCartoon(true);
  }
  if (!_cartoon) {
    engine::Log::Error("ClapboardController: no cartoon with a recorded scene to title");
    // _cartoon is left empty here. The enter coroutine notices that and goes on to the main menu.
    return;
  }
  _genre = Cartoons::CartoonMethods::Genre(*_cartoon);
  if (auto* image = _screenshot.Get()) {
    std::shared_ptr<engine::render::Sprite> picture;
    // A picture that throws while loading costs only the picture: the sprite stays null and the
    // rest of the screen is still set up.
    try {
      picture = Cartoons::CartoonMethods::LoadThumbnailSprite(*_cartoon);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("ClapboardController: the cartoon's picture cannot be read: ") + e.what());
    }
    image->SetSprite(picture);
    // BuildScene gives the image a clear colour, so it has to turn white for a sprite to be seen.
    // Without a sprite it stays clear.
    image->SetColor(picture ? engine::Color::White() : engine::Color::Clear());
  }
  if (_cartoon->Director && !_cartoon->Director->empty()) {
    if (auto* f = _directorField.Get()) f->SetText(*_cartoon->Director);
  }
  if (_cartoon->Title && !_cartoon->Title->empty()) {
    if (auto* f = _titleField.Get()) f->SetText(*_cartoon->Title);
  }
  if (auto* f = _titleField.Get(); f && f->InputField()) {
    engine::Ref<ClapboardController> self(this);
    // The handler tests a Ref when it runs instead of relying on a raw this, so a submit that
    // arrives after the controller is gone does nothing.
    f->InputField()->onSubmit().Add([self](const std::string&) {
      if (self) self->OnTitleSubmit();
    });
  }
}

engine::FrameTask ClapboardController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  engine::Ref<ClapboardController> self(this);
  // The entry is completed before the menu is requested. _entered stays false on this path, so
  // Update does nothing in the meantime.
  if (!_cartoon) {
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
    MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
    co_return;
  }
  GlobalUI* ui = GlobalUI::Instance();
  if (ui) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &ClapboardController::OnBack),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }

  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    std::optional<Cartoons::Background> studio = Cartoons::AppDatabase().backgrounds.WithBundleName(STUDIO_SETTING);
    // Remembered separately because the fallback below overwrites `studio`. Only the real studio
    // may run OnStudioLoaded, which looks for that setting's camera marker.
    const bool isStudio = studio.has_value();
    if (!isStudio) {
      // Without the studio the clapboard still opens, over a setting seen
      // through the studio's fog from a fixed camera.
      engine::Log::Error(std::string("ClapboardController: no studio setting ") + STUDIO_SETTING +
                         "; the clapboard stands before a fixed camera");
      studio = stage->GetDefaultBackground();
    }
    if (studio && stage->GetSkitCanvasUI()) {
      // Started as a task of its own and not awaited, so the panel slides in while the setting
      // loads. The callback may therefore run late, which is why it tests self.
      StartTask(stage->SetAndFadeInCoroutine(
          *studio, stage->GetSkitCanvasUI()->StudioFogVisualTarget(),
          [self, isStudio](SkitCanvas* canvas) {
            if (self && isStudio) self->OnStudioLoaded(canvas);
          },
          HideLook()));
    }
  }

  if (auto* root = _rootCanvasGroup.Get()) {
    root->SetAlpha(1.0f);
    auto slide = UIUtils::AnimateOn(root, UIUtils::EDirection::Down, Vector2(0.0f), 128.0f, false, 0.5f);
    co_await std::move(slide);
  }
  // On an Android phone the title does not take the focus by itself; the user has to tap it.
  if (!ScreenUtils::IsAndroidPhone()) FocusLater(_titleField.Get());
  if (ui) {
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &ClapboardController::OnDone),
        UIUtils::EDirection::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavLightContentLight,
        "", _genre ? Cartoons::GenreMethods::GetButtonLightColor(*_genre) : engine::Color(1.0f, 0.8f, 0.3f, 1.0f), false);
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  // Set last, so that Update neither moves the panel during the slide nor touches the forward
  // button before this screen has set it up.
  _entered = true;
}

void ClapboardController::OnStudioLoaded(SkitCanvas* canvas) {
  Skitmaster::Background* setting = canvas ? canvas->Background() : nullptr;
  engine::SceneObject* marker = setting ? setting->RenderCameraMarker() : nullptr;
  auto* drive = marker ? marker->GetComponentInChildren<Vorlo::Core::SceneObjectUtils::DriveTransform>() : nullptr;
  // Each pointer above is null when the one before it is, so a non-null drive proves that canvas
  // is not null and may be dereferenced in the second test.
  if (!drive || !canvas->RenderCamera()) {
    engine::Log::Error("ClapboardController: the studio has no camera to follow; the clapboard stands before a fixed camera");
  } else {
    drive->AddSlave(canvas->RenderCamera()->sceneObject());
    if (auto* animator = marker->GetComponent<engine::Animator>()) {
      animator->SetTrigger("JumpToGenreSelectInitialPosition");
      animator->SetBool("OnGenreSelect", true);
    }
  }
  // The ambient sound goes off even when no camera was found, so this stands outside the branch
  // above.
  if (canvas) {
    if (auto* ambient = canvas->sceneObject()->GetComponentInChildren<SkitCanvasAmbientAudio>()) ambient->SetEnabled(false);
  }
}

void ClapboardController::FocusLater(VorloInputField* field) {
  if (!field) return;
  engine::Ref<VorloInputField> ref(field);
  // The Ref is passed as a parameter and not captured. Parameters are copied into the coroutine's
  // frame, while captures live in the temporary lambda, which is gone before the wait ends.
  StartTask([](engine::Ref<VorloInputField> f) -> engine::FrameTask {
    auto wait = engine::Seconds(0.5f);
    co_await std::move(wait);
    if (f) f->Focus();
  }(ref));
}

// --- Per frame ---------------------------------------------------------------------

void ClapboardController::Update() {
  if (!_entered) return;
  const VorloInputField* title = _titleField.Get();
  const VorloInputField* director = _directorField.Get();
  // The mode is worked out afresh from the focus on each frame. The title wins if both fields
  // claim it, and with neither focused the panel goes back to rest.
  EEditMode mode = EEditMode::None;
  if (title && title->IsFocused()) {
    mode = EEditMode::Title;
  } else if (director && director->IsFocused()) {
    mode = EEditMode::Director;
  }
  SetEditMode(mode);
  // Both fields need a text for the bread crumb to show. Once a change of screen has been
  // accepted, the global button is left alone.
  if (GlobalUI* ui = GlobalUI::Instance(); ui && !_leaving) {
    ui->SetForwardBreadCrumbEnabled(title && director && !title->Text().empty() && !director->Text().empty());
  }
}

void ClapboardController::SetEditMode(EEditMode mode) {
  // Update calls this on each frame. Without this test the tween would restart every time and the
  // panel would hardly move.
  if (mode == _currentEditMode) return;
  MoveRootPanel(mode);
  _currentEditMode = mode;
}

void ClapboardController::MoveRootPanel(EEditMode mode) {
  auto* root = _rootCanvasGroup ? _rootCanvasGroup->sceneObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!root) return;
  // Zero is the resting place. While a field is edited the panel moves by the negated position of
  // the focus marker: BuildScene puts that at (0, -60), so the panel goes to (0, 60), upwards.
  Vector2 target(0.0f);
  if (mode != EEditMode::None) {
    if (auto* focus = _focusTarget.Get()) target = -focus->anchoredPosition();
  }
  // The running tween is stopped first, so that two tweens never pull the panel to different
  // places.
  _panelMove.Kill();
  _panelMove = tw::AnchorPosTo(root, target, FADE_DURATION).SetEase(tw::Ease::InOutSine);
}

void ClapboardController::OnTitleSubmit() {
  if (ScreenUtils::IsAndroidPhone()) return;
  // A director that is already filled in does not take the focus, so pressing return after a
  // change of title leaves that name alone.
  if (VorloInputField* director = _directorField.Get(); director && director->Text().empty()) FocusLater(director);
}

// --- Back and done -------------------------------------------------------------------

void ClapboardController::OnBack() {
  if (_leaving || !_cartoon) return;
  // A refused change gives false, so back can be pressed again. Typed texts are not written on
  // this path.
  _leaving = AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(*_cartoon));
}

int ClapboardController::CreationMinutes(const Cartoons::DateTime& created, const Cartoons::DateTime& now) {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - created).count();
  // In the default rounding mode nearbyint takes halves to the even number: 150 s is 2.5 minutes
  // and gives 2, while 210 s is 3.5 and gives 4.
  return static_cast<int>(std::nearbyint(minutes));
}

void ClapboardController::LogTitledEvents(const Cartoons::Cartoon& cartoon) {
  Qanalytics::ILog* log = Qanalytics::Log::Instance();
  if (!log) return;
  const auto genre = Cartoons::CartoonMethods::Genre(cartoon);
  Qanalytics::IntParameters numbers;
  numbers.Add("sceneCount", static_cast<std::int32_t>(Cartoons::CartoonMethods::Scenes(cartoon).size()));
  numbers.Add("cartoonLengthSeconds", static_cast<std::int32_t>(Cartoons::CartoonMethods::Duration(cartoon)));
  numbers.Add("cartoonCreationLengthMinutes", CreationMinutes(cartoon.CreationDate, Cartoons::UtcNow()));
  Qanalytics::StringParameters texts;
  texts.Add("genreSlug", TextUtils::GetSlug(genre && genre->BundleName ? *genre->BundleName : std::string()));
  log->LogEvent(QanalyticsEvents::Creation::CATEGORY, QanalyticsEvents::Creation::FINISHED, &numbers, &texts);
}

bool ClapboardController::StoreTitled(const Cartoons::Cartoon& cartoon) {
  // The texts, the mark and the count go together, so that no creation
  // counts twice; the report follows the commit.
  const bool counted = Cartoons::AppDatabase().state.SaveTitled(cartoon);
  if (counted) LogTitledEvents(cartoon);
  return counted;
}

void ClapboardController::OnDone() {
  if (_done || _leaving || !_cartoon) return;
  // Set before anything is stored, so a second quick press returns at the test above.
  _done = true;
  // An empty title is stored as the one the title card shows for it.
  const std::string typed = _titleField ? _titleField->Text() : std::string();
  // A title of nothing but spaces and tabs counts as empty. Any other text is stored just as
  // typed, including spaces around it.
  _cartoon->Title = typed.find_first_not_of(" \t") == std::string::npos
                        ? Cartoons::CartoonPresentableNames::DEFAULT_TITLE
                        : typed;
  _cartoon->Director = _directorField ? _directorField->Text() : std::string();
  StoreTitled(*_cartoon);
  // The callback captures this copy, so it does not depend on the controller still existing when
  // it runs.
  const Cartoons::Cartoon cartoon = *_cartoon;
  _leaving = PlayerController::ProceedToScreen(cartoon, [cartoon] { MainMenuController::ProceedToScreen(false, cartoon, nullptr); });
  // A refused change leaves the child here, free to press again.
  if (!_leaving) _done = false;
}

engine::FrameTask ClapboardController::OnStateFlowExitState(std::string, std::string) {
  // Covers exits that did not start with OnBack or OnDone as well: presses during the slide are
  // ignored and Update leaves the forward button alone.
  _leaving = true;
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (auto* panel = _screenshotContainer.Get()) {
    auto slide = UIUtils::AnimateOff(panel, UIUtils::EDirection::Up,
                                     UIUtils::GetDistanceToOffscreen(panel, UIUtils::EDirection::Up), false, 0.5f);
    co_await std::move(slide);
  }
  // The stage fades only after the panel has slid off, as the slide is awaited first.
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance(); stage && stage->GetSkitCanvasUI()) {
    auto fade = stage->UnsetAndFadeOutCoroutine(stage->GetSkitCanvasUI()->FadedStudioFogVisualTarget());
    co_await std::move(fade);
  }
}

}  // namespace Skitmaster
