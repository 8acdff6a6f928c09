/*
 * Runs the main menu: it lists the saved cartoons behind an add entry at index 0, serves them to
 * the carousel as its data source, and turns taps into screen changes. The enter coroutine brings
 * up stage and camera, then the panels, then the carousel, and only at its end sets
 * _screenEnterCompleted, which lets Update move the camera and swap the corner buttons. The exit
 * coroutine clears that flag first and waits for its slides. Carousel events keep
 * _currentHighlightedCartoon current for the edit, export and delete buttons, while TakeAction
 * keeps two taps from starting two screen changes.
 */
#include "screens/menu/main_menu_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "bridge/crash/crash_reporting.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/character_methods.h"
#include "data/share/character_serializer.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/anim/animation_constants.h"
#include "framework/build_settings/build_settings.h"
#include "framework/build_settings/dev_options.h"
#include "framework/async/async.h"
#include "framework/localisation/text_resources.h"
#include "framework/math/math_utils.h"
#include "framework/traces/performance_tracker.h"
#include "platform/tween/ui_tweens.h"
#include "screens/handover/hand_over_records.h"
#include "screens/menu/button_character_sets.h"
#include "screens/menu/main_menu_cell.h"
#include "screens/menu/studio_stage.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "stage/settings/sync_scripts.h"
#include "ui/alerts/alert.h"
#include "ui/motion/ui_utils.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

namespace tw = platform::tween;
using Constants = AnimationConstants;
using Dir = UIUtils::EDirection;
using engine::Vector2;
using ScrollingMachine::ScrollerController;
using ScrollingMachine::ScrollerControllerUtil;

namespace {

void LogMenuEvent(std::string_view action) {
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::MainMenu::CATEGORY, action);
}

SkitCanvasSceneController* Stage() { return SkitCanvasSceneController::Instance(); }

// Looked up afresh on each call, inactive children included. The result is null when the stage,
// its background or the audio component is missing, so callers have to test it.
SkitCanvasAmbientAudio* AmbientAudio() {
  SkitCanvasSceneController* stage = Stage();
  Background* setting = stage ? stage->Background() : nullptr;
  return setting ? setting->sceneObject()->GetComponentInChildren<SkitCanvasAmbientAudio>(true) : nullptr;
}

}  // namespace

// The arguments travel in a RequiredData record, which OnStateFlowEnterState pops from the store.
// The result tells whether the change was accepted.
bool MainMenuController::ProceedToScreen(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                                         platform::video::MediaPlayer* appIntroMediaPlayer) {
  return AppScreensManager::ProceedToScreen(
      EScreens::MainMenu,
      std::make_shared<RequiredData>(showCartoonSavedMessage, std::move(highlightedCartoon), appIntroMediaPlayer),
      AppScreensManager::SLEEP_TIMEOUT);
}

// --- Life cycle ------------------------------------------------------------

void MainMenuController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  for (auto* group : {_layout.SettingsButtonCanvasGroup.Get(), _layout.VorloButtonCanvasGroup.Get(),
                      _layout.AddButtonCanvasGroup.Get(), _layout.ShadowsCanvasGroup.Get(), _layout.BottomCanvasGroup.Get(),
                      _layout.TopCanvasGroup.Get(), _layout.CartoonButtons.Get()}) {
    // Off, but left active: their buttons build their labels at once, so
    // that the screen's locale table translates them.
    if (!group) continue;
    group->SetAlpha(0.0f);
    // The flag has to agree with the alpha: UpdateCornerButtons, OnSelectionLost and the exit
    // slide a group off only when it is marked as on.
    UIUtils::SetAnimatedOn(group, false);
  }
}

void MainMenuController::ScreenAwake() {
  if (ScreenUtils::IsSmallScreen()) {
    // A tenth more space between the cards on small screens: a spacing of 20 becomes 22.
    if (auto* layout = _layout.CartoonButtonsLayout.Get()) layout->SetSpacing(layout->spacing() * 1.1f);
  }
}

void MainMenuController::ScreenStart() {
  BuildCartoonList();
  LogMenuEvent(QanalyticsEvents::MainMenu::ENTER);
}

// Entry 0 is the add cell and holds no cartoon, so the first saved cartoon has index 1. The
// carousel's indices refer to this list directly. If the database read throws, the add cell
// remains and the menu still works.
void MainMenuController::BuildCartoonList() {
  _cartoons.clear();
  _cartoons.emplace_back(std::nullopt);
  try {
    for (auto& cartoon : Cartoons::AppDatabase().cartoons.RecordedCartoonsAndCleanup()) {
      _cartoons.emplace_back(std::move(cartoon));
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

// --- Enter and exit --------------------------------------------------------

engine::FrameTask MainMenuController::OnStateFlowEnterState(std::string previousState, std::string /*currentState*/) {
  // The coroutine can outlive the controller, so this reference is tested after the waits below
  // before members are touched again.
  engine::Ref<MainMenuController> self(this);
  _traces->Trace(TRACE_NAME, "mainmenu enter state");
  co_await AppScreensManager::PreScreenEnterCoroutine(this);

  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  // A default record stands in when none was passed, so the code below can use _requiredData
  // without testing it.
  if (!_requiredData) _requiredData = std::make_shared<RequiredData>();
  if (_requiredData->ShowCartoonSavedMessage) {
    Alert::Present("StandardAlert", "That's a wrap!", "Exported to your photo library");
  }

  // The show look; on a fresh boot the stage comes up from white.
  SkitCanvasVisualTarget look = Stage() ? Stage()->GetSkitCanvasUI()->StudioFogVisualTarget() : StudioStage::HideLook();
  const bool freshBoot = previousState == "AppStart";
  // On a fresh boot the stage is first hidden in white with a fade time of 0, and that is awaited
  // so that no other colour shows. Show below then gets the white look with the normal fade time;
  // the fog look comes later, in WaitForIntroVideo.
  if (freshBoot && Stage()) {
    look.ColorPreMultiply = engine::Color::White();
    look.VignetteColorInner = engine::Color::White();
    look.VignetteColorOuter = engine::Color::White();
    look.EffectFadeTime = 0.0f;
    engine::FrameTask whiteOut = Stage()->UnsetAndFadeOutCoroutine(look);
    co_await std::move(whiteOut);
    if (!self) co_return;
    look.ColorPreMultiply = engine::Color::White();
    look.EffectFadeTime = Constants::BACKGROUND_FADE_TIME;
  }

  // Stays 0, the add cell, when no cartoon is wanted or the wanted one is gone. With five entries
  // and a start index of 2, the percentage below is 2 / 4 = 0.5; a list of one entry gives 0,
  // which avoids dividing by zero.
  int startIndex = 0;
  if (const auto& wanted = _requiredData->HighlightedCartoon) {
    for (std::size_t i = 1; i < _cartoons.size(); ++i) {
      if (_cartoons[i] && _cartoons[i]->Id == wanted->Id) startIndex = static_cast<int>(i);
    }
  }
  // The carousel's own percentage for the start item, so that the camera
  // does not pan by itself once the carousel takes over.
  const float startPercent =
      _cartoons.size() > 1 ? static_cast<float>(startIndex) / static_cast<float>(_cartoons.size() - 1) : 0.0f;

  // Started as a task of its own, not awaited, because the camera wait below has to run alongside
  // it. The first callback attaches the camera; the second fixes it, and the camera wait reads
  // that state.
  StartTask(StudioStage::Show(
      "MainMenuController", look,
      [self, freshBoot, previousState, startPercent, look](SkitCanvas* skitCanvas) {
        if (self) self->OnStudioLoaded(skitCanvas, freshBoot, previousState, startPercent);
        // The intro video is waited for in a separate task, so the rest of the entry goes on
        // behind it.
        if (self && freshBoot) self->StartTask(self->WaitForIntroVideo(self->_requiredData->AppIntroMediaPlayer, look));
      },
      [self] {
        if (!self) return;
        self->_camera.Fix();
        self->_traces->Trace(TRACE_NAME, "main menu canvas should be visible");
      }));

  // The second predicate also answers true once the controller is gone, so that the wait does not
  // depend on a camera that no longer exists.
  WaitWhile cameraWait = StudioStage::CameraWait(
      "MainMenuScreenEnter.WaitUntilInMainMenuScrollerBlendTree", CAMERA_STATE,
      [self]() -> engine::Animator* { return self ? self->_camera.Animator() : nullptr; },
      [self] { return !self || self->_camera.Fixed(); }, CAMERA_WAIT_PERIOD);
  co_await std::move(cameraWait);
  if (!self) co_return;

  // The panels' intro.
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(shadows, Dir::None, Vector2(0.0f, 600.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, true,
                                 Constants::SHADOW_FADE_ON));
  }
  // The handles are kept so that the entry can wait for both slides further down, while the
  // thumbnails load in the meantime.
  engine::TaskHandle topSlide, bottomSlide;
  if (auto* top = _layout.TopCanvasGroup.Get()) topSlide = StartTask(UIUtils::AnimateOn(top, Dir::Down, Vector2(0.0f, -32.0f)));
  if (auto* bottom = _layout.BottomCanvasGroup.Get()) {
    bottomSlide = StartTask(UIUtils::AnimateOn(bottom, Dir::Up, Vector2(0.0f, 24.0f)));
  }

  // Has to finish before the carousel gets its data source, because SetupCell hands the loaded
  // sprites to the cells.
  engine::FrameTask characters = LoadCharacterThumbnails();
  co_await std::move(characters);
  if (!self) co_return;

  if (ScrollerController* scroller = _layout.CartoonScroller.Get()) {
    scroller->SetDataSource(this);
    // The handlers are connected before CutToItem, so a highlight raised by the cut reaches
    // OnItemHighlighted. WhileAlive ties them to the controller's life.
    _scrollerConnections = {
        scroller->ItemClicked.Add(engine::WhileAlive(self, &MainMenuController::OnItemClicked)),
        scroller->ItemHighlighted.Add(engine::WhileAlive(self, &MainMenuController::OnItemHighlighted)),
        scroller->SelectionLost.Add(engine::WhileAlive(self, &MainMenuController::OnSelectionLost))};
    scroller->CutToItem(static_cast<float>(startIndex));
  }

  auto pan = engine::Seconds(Constants::DEFAULT_CAMERA_PAN_DURATION);
  co_await pan;
  if (!self) co_return;
  // Cells set up until now slide in through the intro branch of MainMenuCell::ShowCell. From here
  // on, cells that scroll into view appear at once.
  _isInIntro = false;
  auto slides = engine::Until([topSlide, bottomSlide] { return !topSlide.IsRunning() && !bottomSlide.IsRunning(); });
  co_await slides;
  if (!self) co_return;

  // A failing state read is logged and costs only the permission question; the entry still
  // completes.
  try {
    const Cartoons::AppMomentos momentos = Cartoons::AppDatabase().state.Momentos();
    if (CrashReporting::ShouldAskForCrashReportUploadPermissions(momentos)) CrashReporting::AskForCrashReportUploadPermissions();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }

  // Forced, because SetLayout left the button groups off: without it, nothing would slide on when
  // _addButtonShowing already equals the current position.
  UpdateCornerButtons(true);
  if (GlobalUI* ui = GlobalUI::Instance()) {
    // The token is kept so that the exit can take this handler off again.
    _backKeyToken = ui->PushHardwareBackButtonHandler(engine::WhileAlive(self, &MainMenuController::OnHardwareBackButton));
  }
  // Update returns early until this is set, so the corner buttons and the camera's scroll
  // following do not interfere with the intro.
  _screenEnterCompleted = true;
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

void MainMenuController::OnStudioLoaded(SkitCanvas* skitCanvas, bool freshBoot, const std::string& previousState,
                                        float startPercent) {
  _studioLoaded = true;
  // The camera starts at the start item's percentage, which matches what the carousel reports
  // after its cut.
  if (_camera.Attach("MainMenuController", skitCanvas, CAMERA_STATE)) _camera.Follow(CAMERA_PERCENT, startPercent, CAMERA_RATE);
  if (freshBoot) {
    // Muted while the intro video plays; WaitForIntroVideo switches it on again and fades it in.
    if (SkitCanvasAmbientAudio* ambient = AmbientAudio()) ambient->SetEnabled(false);
  } else if (_camera.Animator() && previousState != "GenreSelect" && previousState != "Preferences") {
    // No jump when coming from GenreSelect or Preferences: the exit to those two screens leaves
    // the stage up, so the camera goes on from where it is.
    _camera.Animator()->SetTrigger("JumpToMainMenuInitialPosition");
  }
  _traces->Trace(TRACE_NAME, "main menu canvas should be visible");
  if (auto* animator = _camera.Animator()) animator->SetBool("OnMainMenu", true);
}

engine::FrameTask MainMenuController::WaitForIntroVideo(engine::Ref<platform::video::MediaPlayer> player,
                                                        SkitCanvasVisualTarget /*whiteLook*/) {
  engine::Ref<MainMenuController> self(this);
  while (player && IsIntroStillPlaying(player.Get())) co_await engine::NextFrame();
  if (!self) co_return;
  // Without a player the loop above ends at once and this is skipped. Otherwise the topmost
  // ancestor is destroyed, so the whole object tree that holds the video goes, not just the
  // player.
  if (player) {
    engine::SceneObject* root = player->sceneObject();
    while (root->parent()) root = root->parent();
    engine::Object::Destroy(root);
  }
  // The component has to be enabled before the fade, since OnStudioLoaded disabled it for the
  // video.
  if (SkitCanvasAmbientAudio* ambient = AmbientAudio()) {
    ambient->SetEnabled(true);
    FadeAmbientMusic(true);
  }
  if (auto* animator = _camera.Animator()) animator->SetTrigger("PlayIntro");
  // Replaces the white look with the fog look, using a fade time of its own.
  if (SkitCanvasSceneController* stage = Stage()) {
    SkitCanvasVisualTarget fog = stage->GetSkitCanvasUI()->StudioFogVisualTarget();
    fog.EffectFadeTime = 2.0f;
    engine::FrameTask fadeIn = stage->FadeInCoroutine(fog);
    co_await std::move(fadeIn);
  }
}

// An error, the end of the video or a lost control counts as over, so a broken video cannot hold
// up the menu. A player that has no metadata yet is still opening and counts as playing; one that
// has metadata but is paused does not.
bool MainMenuController::IsIntroStillPlaying(const platform::video::MediaPlayer* player) {
  if (!player || !player->HasControl() || player->IsFinished()) return false;
  if (player->LastError() != platform::video::MediaPlayer::ErrorCode::None) return false;
  return player->IsPlaying() || !player->HasMetaData();
}

void MainMenuController::OnAppIntroVideoTap(AppIntroVideo* introVideo) {
  if (introVideo) introVideo->StopAndFadeToWhite();
}

engine::FrameTask MainMenuController::LoadCharacterThumbnails() {
  engine::Ref<MainMenuController> self(this);
  // A complete set of three is reused; with a missing sprite or another count the choice and the
  // load start again.
  if (_characterThumbnails.size() == 3 &&
      std::all_of(_characterThumbnails.begin(), _characterThumbnails.end(), [](const auto& s) { return s != nullptr; })) {
    co_return;
  }
  _characterThumbnails.clear();
  std::vector<Cartoons::Character> found;
  try {
    const std::optional<std::string> text = TextResources::Load(ButtonCharacterSets::RESOURCE);
    if (!text) throw std::runtime_error(std::string("there is no resource ") + ButtonCharacterSets::RESOURCE);
    const ButtonCharacterSets::ButtonCharacterSet set = ButtonCharacterSets::GetRandomButtonCharacterSet(*text);
    Cartoons::CharacterQueries db = Cartoons::AppDatabase().characters;
    // This order fixes the positions in _characterThumbnails, which the cells match by index with
    // their own images.
    for (const auto& name : {set.Left, set.Middle, set.Right}) {
      const std::optional<Cartoons::Character> ch = db.FirstNamed(name.value_or(""));
      if (!ch) {
        engine::Log::Error("Unable to find character " + name.value_or(""));
        continue;
      }
      found.push_back(*ch);
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    // Three nulls, not an empty list: the cell then finds matching lengths and hides its three
    // images.
    _characterThumbnails.assign(3, nullptr);
    co_return;
  }
  // A name that is not in the database leaves fewer than three characters. The thumbnail list then
  // stays empty, and the cells leave their character images alone.
  if (found.size() != 3) co_return;
  for (const auto& ch : found) {
    // The result sits in shared storage because the callback may run after this coroutine has
    // gone. If no sprite arrives, a null is added below, which keeps the later characters in their
    // places.
    auto sprite = std::make_shared<std::shared_ptr<engine::render::Sprite>>();
    engine::FrameTask load = Cartoons::CharacterMethods::LoadMedallionSprite(
        *_content, ch, [sprite](std::shared_ptr<engine::render::Sprite> s) { *sprite = std::move(s); });
    co_await std::move(load);
    if (!self) co_return;
    _characterThumbnails.push_back(*sprite);
  }
}

engine::FrameTask MainMenuController::OnStateFlowExitState(std::string /*currentState*/, std::string nextState) {
  engine::Ref<MainMenuController> self(this);
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  // A token of 0 means that no handler is registered, as when the exit comes before the entry got
  // that far.
  if (GlobalUI* ui = GlobalUI::Instance(); ui && _backKeyToken) ui->RemoveHardwareBackButtonHandler(_backKeyToken);
  _backKeyToken = 0;
  // Stops Update from swapping corner buttons or moving the camera while the panels leave.
  _screenEnterCompleted = false;
  if (auto* panel = _layout.ScrollerCanvasGroup.Get()) {
    // Lets go of the blob shadows before the panel moves, so they fade where they are instead of
    // following the cells upwards. Inactive cells are included.
    for (auto* driver : panel->sceneObject()->GetComponentsInChildren<Vorlo::Core::SceneObjectUtils::DriveTransform>(true)) {
      driver->ClearSlaves();
    }
  }
  co_await engine::EndOfFrame();
  if (!self) co_return;

  if (auto* animator = _camera.Animator()) animator->SetBool("OnMainMenu", false);
  for (auto& shadow : _layout.BlobShadows) {
    if (shadow) tw::FadeTo(shadow.Get(), 0.0f, Constants::DEFAULT_ANIMATION_DURATION).SetTarget(shadow.Get());
  }
  // Not added to the running list, so the exit does not wait for this fade.
  if (auto* buttons = _layout.CartoonButtons.Get()) StartTask(UIUtils::AnimateOff(buttons, Dir::None, 128.0f, true));
  if (auto* panel = _layout.ScrollerCanvasGroup.Get()) {
    // Position matching is switched off before the panel slides, so that it does not pull the
    // titles back to their anchor.
    for (auto* match : panel->sceneObject()->GetComponentsInChildren<UIMatchRectTransformPosition>(true)) match->SetEnabled(false);
  }

  const float screenHeight = static_cast<float>(engine::Screen::height());
  std::vector<engine::TaskHandle> running;
  if (auto* p = _layout.ScrollerCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::Up, screenHeight)));
  if (auto* p = _layout.TopCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::Up)));
  if (auto* p = _layout.BottomCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::Down)));
  if (auto* p = _layout.ShadowsCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::None, 128.0f, true)));
  // The corner buttons leave with the screen, whichever are showing.
  for (auto* p : {_layout.SettingsButtonCanvasGroup.Get(), _layout.AddButtonCanvasGroup.Get()}) {
    if (p && UIUtils::IsAnimatedOn(p)) running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::Down)));
  }
  if (auto* p = _layout.VorloButtonCanvasGroup.Get(); p && UIUtils::IsAnimatedOn(p)) {
    running.push_back(StartTask(UIUtils::AnimateOff(p, Dir::Up)));
  }
  // Preferences and GenreSelect keep the stage and the left back button. For other screens the
  // button goes and the stage fades out, and the exit waits for that fade as well.
  if (nextState != "Preferences" && nextState != "GenreSelect") {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveBackButton(Dir::Left);
    if (SkitCanvasSceneController* stage = Stage()) {
      running.push_back(StartTask(stage->UnsetAndFadeOutCoroutine(stage->GetSkitCanvasUI()->FadedStudioFogVisualTarget())));
    }
  }
  // The handles are captured by value. With no panels the list is empty, none_of is true and the
  // exit ends without waiting.
  auto all = engine::Until([running] {
    return std::none_of(running.begin(), running.end(), [](const engine::TaskHandle& h) { return h.IsRunning(); });
  });
  co_await all;
}

// --- Per frame -------------------------------------------------------------

void MainMenuController::Update() {
  if (!_screenEnterCompleted) return;
  ScrollerController* scroller = _layout.CartoonScroller.Get();
  if (scroller) _camera.Update(scroller->CurrentScrollPercentage());
  UpdateCornerButtons(false);
}

// The offset falls as the carousel moves on from entry 0. With a container 1000 wide and items 300
// wide the limit is -650: at -600 the add cell still shows at the edge, at -700 it is gone.
// Without a scroller the answer is false.
bool MainMenuController::IsAwayFromStart() const {
  const ScrollerController* scroller = _layout.CartoonScroller.Get();
  // Away once the add cell, with its own NEW CARTOON button, has scrolled
  // out of sight: while it still shows beside the centred card, a second
  // add button and a way back to it would only repeat it.
  return scroller && scroller->Offset() < -(scroller->ContainerWidth() + scroller->ItemWidth()) / 2.0f;
}

void MainMenuController::UpdateCornerButtons(bool force) {
  const bool away = IsAwayFromStart();
  // Update calls this every frame, so the slides start only when the state flips, or when the
  // entry forces them.
  if (away == _addButtonShowing && !force) return;
  _addButtonShowing = away;
  GlobalUI* ui = GlobalUI::Instance();
  auto slideOn = [this](engine::ui::CanvasGroup* group, Dir dir, Vector2 to) {
    if (group) StartTask(UIUtils::AnimateOn(group, dir, to));
  };
  // A group that is already off is left alone, which matters for the forced call, where some
  // groups have not been shown yet.
  auto slideOff = [this](engine::ui::CanvasGroup* group, Dir dir) {
    if (group && UIUtils::IsAnimatedOn(group)) StartTask(UIUtils::AnimateOff(group, dir));
  };
  if (away) {
    slideOn(_layout.AddButtonCanvasGroup.Get(), Dir::Right, Vector2(24.0f, 0.0f));
    slideOff(_layout.SettingsButtonCanvasGroup.Get(), Dir::Down);
    if (ui) {
      // GlobalUI holds on to the callback, so it gets a checked reference and not a plain this.
      engine::Ref<MainMenuController> self(this);
      ui->SetBackButtonCallback(
          [self] {
            if (self && self->_layout.CartoonScroller) self->_layout.CartoonScroller->GlideToItem(0.0f, 0.25f);
          },
          Dir::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
    }
    slideOff(_layout.VorloButtonCanvasGroup.Get(), Dir::Up);
  } else {
    slideOn(_layout.SettingsButtonCanvasGroup.Get(), Dir::Right, Vector2(0.0f, 16.0f));
    slideOff(_layout.AddButtonCanvasGroup.Get(), Dir::Down);
    if (ui) ui->RemoveBackButton(Dir::Up);
    if (_layout.VorloButtonCanvasGroup && DevOptions::ShouldShowVorlo()) slideOn(_layout.VorloButtonCanvasGroup.Get(), Dir::Right, Vector2(0.0f, 0.0f));
  }
}

// --- The carousel ----------------------------------------------------------

void MainMenuController::SetupCell(engine::SceneObject* cell, int index) {
  // Called by the carousel for a cell that may have shown another entry before. An index outside
  // the list leaves the cell as it is.
  auto* menuCell = cell ? cell->GetComponent<MainMenuCell>() : nullptr;
  if (!menuCell || index < 0 || index >= static_cast<int>(_cartoons.size())) return;
  engine::ui::CanvasGroup* shadow = nullptr;
  // The shadows are shared in rotation: with five of them, index 7 takes shadow 2. Two cells on
  // show at once get different shadows as long as their indices lie less than five apart.
  if (!_layout.BlobShadows.empty()) shadow = _layout.BlobShadows[static_cast<std::size_t>(index) % _layout.BlobShadows.size()].Get();
  engine::Ref<MainMenuController> self(this);
  menuCell->SetupCell(
      _cartoons[static_cast<std::size_t>(index)],
      engine::WhileAlive(self, &MainMenuController::OnAddCartoon),
      _characterThumbnails, index == 0, shadow, _layout.TitleAnchor.Get(), _isInIntro);
}

bool MainMenuController::CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) {
  auto* menuCell = cell ? cell->GetComponent<MainMenuCell>() : nullptr;
  // The cell decides, because the area that counts differs between the add cell and a card.
  return menuCell && menuCell->ContainsPoint(point);
}

void MainMenuController::OnItemClicked(engine::SceneObject* cell, int index) {
  ScrollerController* scroller = _layout.CartoonScroller.Get();
  auto* rect = cell ? dynamic_cast<engine::ui::RectTransform*>(cell->transform()) : nullptr;
  if (!scroller || !rect) return;
  // A tap on a card away from the centre only brings it there; a second tap then acts on it. With
  // items 300 wide, a cell at x = 149 counts as centred and one at 150 does not.
  if (!(std::fabs(rect->anchoredPosition().x) < 0.5f * scroller->ItemWidth())) {
    scroller->GlideToItem(static_cast<float>(index), 0.25f);
    return;
  }
  if (index <= 0 || index >= static_cast<int>(_cartoons.size())) {
    auto* menuCell = cell->GetComponent<MainMenuCell>();
    // A tap on the centred add cell is passed on as a click of its button, so both run the same
    // listeners. Inactive buttons are skipped, and the first match ends the search.
    for (auto* button : cell->GetComponentsInChildren<ButtonPrefabber>(false)) {
      if (button->sceneObject()->name() == "AddButtonPrefabber") {
        button->OnClick().Invoke();
        break;
      }
    }
    (void)menuCell;
    return;
  }
  // The entry is tested before TakeAction, so an empty entry does not use up the action.
  if (!_cartoons[static_cast<std::size_t>(index)] || !TakeAction()) return;
  // A copy, because the callbacks below run after this method has returned, when the list may have
  // been rebuilt.
  const Cartoons::Cartoon cartoon = *_cartoons[static_cast<std::size_t>(index)];
  LogMenuEvent(QanalyticsEvents::MainMenu::CREATION_PLAY);
  ScrollerControllerUtil::PlaySound(scroller);
  // The player opens once the punch animation is over. Its callback returns to the menu with the
  // same cartoon highlighted, so the carousel starts on it again.
  ScrollerControllerUtil::DOScrollerControllerPunch(cell->transform()).OnComplete([cartoon] {
    AppScreensManager::ProceedToScreen(EScreens::Player,
                                       std::make_shared<PlayerRequiredData>(cartoon, [cartoon] {
                                         MainMenuController::ProceedToScreen(false, cartoon, nullptr);
                                       }),
                                       AppScreensManager::SLEEP_TIMEOUT);
  });
}

void MainMenuController::OnItemHighlighted(int index) {
  // The add cell has nothing to edit, export or delete, so reaching it counts as losing the
  // selection.
  if (index <= 0 || index >= static_cast<int>(_cartoons.size())) {
    OnSelectionLost();
    return;
  }
  // A copy, so the buttons keep a valid cartoon even if _cartoons is rebuilt.
  _currentHighlightedCartoon = _cartoons[static_cast<std::size_t>(index)];
  if (auto* buttons = _layout.CartoonButtons.Get()) {
    StartTask(UIUtils::AnimateOn(buttons, Dir::None, Vector2(0.0f, -200.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, true,
                                 Constants::FAST_FADE_OUT));
  }
}

void MainMenuController::OnSelectionLost() {
  _currentHighlightedCartoon.reset();
  // The selection can be lost several times in a row; the check keeps the fade from starting again
  // when the buttons are already off.
  if (auto* buttons = _layout.CartoonButtons.Get(); buttons && UIUtils::IsAnimatedOn(buttons)) {
    StartTask(UIUtils::AnimateOff(buttons, Dir::None, UIUtils::ELEMENT_TWEEN_DISTANCE, true, Constants::FAST_FADE_OUT));
  }
}

// --- The buttons -----------------------------------------------------------

bool MainMenuController::TakeAction() {
  // The first caller claims the action and later taps get false, so a quick double tap starts one
  // screen change.
  if (_actionTaken) return false;
  _actionTaken = true;
  return true;
}

void MainMenuController::OnAddCartoon() {
  if (!TakeAction()) return;
  // A refused change gives the claim back; otherwise the menu would stay up with its buttons dead.
  if (!AppScreensManager::ProceedToScreen(EScreens::GenreSelect)) _actionTaken = false;
}

void MainMenuController::OnSettings() {
  if (!TakeAction()) return;
  LogMenuEvent(QanalyticsEvents::MainMenu::PREFERENCES);
  if (!AppScreensManager::ProceedToScreen(EScreens::Preferences)) _actionTaken = false;
}

void MainMenuController::OnVorlo() {
  // Stays set until the gallery is dismissed or fails to open, so further taps do not present it
  // twice.
  if (_galleryOpen) return;
  _galleryOpen = true;
  FadeAmbientMusic(false);
  if (ScrollerController* scroller = _layout.CartoonScroller.Get()) {
    for (MainMenuCell* cell : scroller->sceneObject()->GetComponentsInChildren<MainMenuCell>(true)) cell->DisableBreadCrumbs();
  }
  try {
    Sharing::ITotNest& gallery = _importer->Gallery();
    gallery.Initialize("Skitmaster", "", GallerySettings::ApiClientKey(), "Skitmaster");
    // The controller passes itself as the handler: OnAddAsset and OnDismissGallery are the calls
    // that come back.
    gallery.PresentGallery(Sharing::GalleryHandlerHandle(this));
  } catch (const std::exception& e) {
    // No gallery came up (a run without one): the menu carries on as before
    // the tap.
    engine::Log::Warning(std::string("The gallery could not be opened: ") + e.what());
    _galleryOpen = false;
    FadeAmbientMusic(true);
    // The tap is answered: the child learns why nothing opens.
    Alert::Present("StandardAlert", NO_GALLERY_TITLE, NO_GALLERY_MESSAGE, "OK");
    return;
  }
  // Logged after the try block, so an attempt that failed does not count as a started gallery.
  LogMenuEvent(QanalyticsEvents::MainMenu::GALLERY_STARTED);
}

void MainMenuController::OnDismissGallery(Sharing::IGallery* /*gallery*/) {
  // Undoes what OnVorlo set up: the button works again and the music returns.
  _galleryOpen = false;
  FadeAmbientMusic(true);
  LogMenuEvent(QanalyticsEvents::MainMenu::GALLERY_ENDED);
}

void MainMenuController::OnAddAsset(Sharing::IGallery* /*gallery*/, const quorva::mosaiq::v1::Asset* asset) {
  if (!asset) {
    engine::Log::Warning("OnAddAsset called with a null Asset!");
    return;
  }
  // An item without its name would match a row that has no gallery name.
  if (asset->resource_name().empty()) {
    engine::Log::Warning("OnAddAsset called with an Asset without a resource name");
    return;
  }
  // An unknown content type gives null and ends here with a warning, so the importer is not handed
  // an empty method.
  std::shared_ptr<Assets::AssetImporter::IImportMethod> method = CalcImportMethod(asset->content_type());
  if (!method) {
    engine::Log::Warning("Unrecognized asset type!");
    return;
  }
  _importer->Import(asset->resource_name(), std::move(method));
}

std::shared_ptr<Assets::AssetImporter::IImportMethod> MainMenuController::CalcImportMethod(const std::string& contentType) {
  using Import = Assets::AssetImporter::MosaiqImporter;
  // The shared-item zip imports, made once; a new import method per item.
  static const Import::ImportFunc settingImport = &Cartoons::BackgroundSerializer::VorloImportToApp;
  static const Import::ImportFunc characterImport = &Cartoons::CharacterSerializer::VorloImportToApp;
  // Settings and characters can be imported; other types fall through to null, which OnAddAsset
  // reports.
  if (contentType == Sharing::RealTotNest::SettingAssetType) return std::make_shared<Import>(settingImport);
  if (contentType == Sharing::RealTotNest::CharacterAssetType) return std::make_shared<Import>(characterImport);
  return nullptr;
}

void MainMenuController::OnEditClicked() {
  // The selection is tested first: a tap with nothing highlighted must not claim the action, since
  // no screen change would follow to justify it.
  if (!_currentHighlightedCartoon || !TakeAction()) return;
  LogMenuEvent(QanalyticsEvents::MainMenu::CREATION_EDIT);
  if (!AppScreensManager::ProceedToScreen(EScreens::StoryArc,
                                          std::make_shared<StoryArcRequiredData>(*_currentHighlightedCartoon))) {
    _actionTaken = false;
  }
}

void MainMenuController::OnExportClicked() {
  if (!_currentHighlightedCartoon || !TakeAction()) return;
  auto record = std::make_shared<ExportVideoRequiredData>(*_currentHighlightedCartoon, [](bool succeeded) {
    // The export's outcome becomes the saved message flag, so the alert appears after a success
    // only. No cartoon is passed back, and the menu starts at the add cell.
    MainMenuController::ProceedToScreen(succeeded, std::nullopt, nullptr);
  });
  // The display is kept awake for the export, unlike the other screen changes here, which do not
  // ask for it.
  if (!AppScreensManager::ProceedToScreen(EScreens::ExportVideo, record, engine::Screen::NeverSleep)) _actionTaken = false;
}

void MainMenuController::OnDeleteClicked() {
  if (!_currentHighlightedCartoon) return;
  // The alert acts on the cartoon of this moment, whatever is highlighted later.
  const Cartoons::Cartoon cartoon = *_currentHighlightedCartoon;
  engine::Ref<MainMenuController> self(this);
  Alert::PresentData data;
  data.Title = "Delete this cartoon?";
  data.Message = Cartoons::CartoonPresentableNames::PresentableTitle(cartoon);
  Alert::ButtonData confirm;
  // The alert may be answered after the menu has gone, hence the check. The second button slot
  // below stays empty, so only the confirming button carries an action.
  confirm.Action = [self, cartoon] {
    if (self) self->DeleteCartoon(cartoon);
  };
  data.Buttons = {confirm, std::nullopt};
  Alert::Present("DeleteOrCancelAlert", data);
}

void MainMenuController::DeleteCartoon(const Cartoons::Cartoon& cartoon) {
  bool deleted = false;
  try {
    Cartoons::AppDatabase().cartoons.Delete(cartoon);
    deleted = true;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Also after a delete that failed part-way: the list shows what is left.
  BuildCartoonList();
  // Deleting an entry shifts the later ones: with entry 2 gone, the former 3 becomes 2. The
  // carousel has to be reset, because its cells were filled from the old indices.
  if (ScrollerController* scroller = _layout.CartoonScroller.Get()) scroller->ResetScrollingMachine();
  if (deleted) LogMenuEvent(QanalyticsEvents::MainMenu::CREATION_DELETE);
}

void MainMenuController::OnHardwareBackButton() {
  if (IsAwayFromStart()) {
    // Takes the same path as the on-screen arrow that UpdateCornerButtons installed, so the first
    // press glides back to the add cell and a press there leaves the app.
    if (GlobalUI* ui = GlobalUI::Instance()) ui->PressBackButton();
    return;
  }
  engine::Log::Info("MainMenuController: the back key leaves the app");
  engine::Application::Quit();
}

void MainMenuController::FadeAmbientMusic(bool fadeIn) {
  SkitCanvasSceneController* stage = Stage();
  // Does nothing while the stage is absent or hidden.
  if (!stage || !stage->IsShown()) return;
  SkitCanvasAmbientAudio* ambient = AmbientAudio();
  if (!ambient) return;
  // The fade is started on the audio component, not on this controller, so it is not one of the
  // menu's own tasks.
  ambient->StartTask(fadeIn ? ambient->FadeInCoroutine() : ambient->FadeOutCoroutine());
}

}  // namespace Skitmaster
