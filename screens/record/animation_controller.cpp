/*
 * Runs the record screen from entry to exit: it takes the request left for it, brings in the stage
 * and cast, then lets a current mode decide what touches and buttons do. ScreenStart has to fetch
 * _requiredData before OnStateFlowEnterState uses it. Entry loads the setting, OnStageLoaded fills
 * the stage, and OnSetupReady installs the first mode. After that Update and the button handlers
 * pass events to _mode and install the mode it returns. The ways out quiet the stage, clear the
 * mode and then ask for the next screen.
 */
#include "screens/record/animation_controller.h"


#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/background_methods.h"
#include "data/db/cartoon_methods.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_tool.h"
#include "engine/core/application.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "screens/handover/hand_over_records.h"
#include "screens/menu/main_menu_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/touch/animation_touch_action_manager.h"

namespace Skitmaster {

using engine::Log;
using engine::ui::CanvasGroup;

const std::shared_ptr<ICharacterEventSerializerFactory>& AnimationController::s_charEventSerializerFactory() {
  return TakeEventSerializerFactory();
}

// --- RequiredData ----------------------------------------------------------

std::shared_ptr<AnimationController::RequiredData> AnimationController::RequiredData::MakeRecord(
    const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene, std::vector<int> characters,
    bool shouldBlackoutTilLoaded) {
  auto r = std::make_shared<RequiredData>();
  r->Scene = scene;
  r->Cartoon = cartoon;
  r->Characters = std::move(characters);
  r->ShouldBlackoutTilLoaded = shouldBlackoutTilLoaded;
  r->RecordOperation = RecordOperation::RECORD;
  r->_hasScene = r->_hasCartoon = true;
  return r;
}

std::shared_ptr<AnimationController::RequiredData> AnimationController::RequiredData::MakeRerecord(
    const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene, bool shouldBlackoutTilLoaded) {
  // The cast is left empty on purpose: OnStateFlowEnterState fills it from the scene's rows before
  // the stage is loaded.
  auto r = MakeRecord(cartoon, scene, {}, shouldBlackoutTilLoaded);
  r->RecordOperation = RecordOperation::RERECORD;
  return r;
}

// --- Ways in --------------------------------------------------------------

bool AnimationController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                          std::vector<int> characters, bool shouldBlackoutTilLoaded) {
  return ProceedToScreen(RequiredData::MakeRecord(cartoon, scene, std::move(characters), shouldBlackoutTilLoaded));
}

bool AnimationController::ProceedToScreenRerecord(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                                  bool shouldBlackoutTilLoaded) {
  return ProceedToScreen(RequiredData::MakeRerecord(cartoon, scene, shouldBlackoutTilLoaded));
}

bool AnimationController::ProceedToScreen(std::shared_ptr<RequiredData> requiredData) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::move(requiredData), AppScreensManager::SLEEP_TIMEOUT);
}

// --- Creation and start ---------------------------------------------------

void AnimationController::Awake() {
  engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
  ScreenController::Awake();
}

void AnimationController::SetLayout(UIControls controls, Skitmaster::Countdown* countdown,
                                    engine::SceneObject* medallionLayer, MockData mockData) {
  _controls = std::move(controls);
  _countdown = countdown;
  _medallionLayer = medallionLayer;
  _mockData = std::move(mockData);
  for (auto* group : {_controls.BorderTop.Get(), _controls.BorderBottom.Get(), _controls.StartRecording.Get(),
                      _controls.StopRecording.Get()}) {
    // These groups start invisible. The two bars come on during entry through AnimateOn; controls
    // that are not set are passed over.
    if (group) group->SetAlpha(0.0f);
  }
}

void AnimationController::ScreenStart() {
  // The border's own colour is noted before _controls is handed to the UIUpdater below, so the
  // updater is built with it already filled in.
  if (auto* border = _controls.Border16x9.Get()) _controls.BorderSetupColor = border->Color();
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  // Covers both a missing store and a screen opened without data. The result can still be null,
  // which entry checks for.
  if (!_requiredData) _requiredData = MockRequiredData();
  _touchOverlapMask = DefaultPicker::StageTouchMask();
  _characterDragScheme = Cartoons::AppMomentos::CurrentOrDefaults().CharacterDragScheme;
  engine::Ref<AnimationController> self(this);
  _uiUpdater = std::make_unique<UIUpdater>(
      this, _controls,
      engine::WhileAlive(self, &AnimationController::OnBackButton),
      nullptr);
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Record::CATEGORY,
                                                QanalyticsEvents::Record::ENTER);
}

// --- Looks ----------------------------------------------------------------

SkitCanvasVisualTarget AnimationController::ShowLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::Animation, engine::Color::White(), std::nullopt,
                                std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, false, SkitCanvasUI::ColorPreMultiply);
}

// Differs from ShowLook in its type and in the colour, which is white only when asked for. Entry
// passes true for the look given along with ShowLook, and exit passes false for the fade out.
SkitCanvasVisualTarget AnimationController::HideLook(bool colorPreMultiply) {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None,
                                colorPreMultiply ? std::optional<engine::Color>(engine::Color::White()) : std::nullopt,
                                std::nullopt, std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt,
                                std::nullopt, std::nullopt, false, SkitCanvasUI::ColorPreMultiply);
}

// --- Entry and exit -------------------------------------------------------

engine::FrameTask AnimationController::OnStateFlowEnterState(std::string, std::string) {
  engine::FrameTask started = AppScreensManager::PreScreenEnterCoroutine(this);
  co_await std::move(started);
  if (!_requiredData) {
    AppScreensManager::ReturnToMainMenu();
    co_return;
  }
  // What an interrupted take of this scene left goes before anything shows.
  if (_requiredData->Scene.Id != 0 && !Take::IsEnding(_requiredData->Scene.Id)) {
    // Skipped for a scene with Id 0 and for one whose take is still ending, as its rows are still
    // in use. A failed sweep is only logged, so the screen opens anyway.
    try {
      Cartoons::AppDatabase().cartoons.SweepInterruptedTake(_requiredData->Scene);
    } catch (const std::exception& e) {
      Log::Error(std::string("AnimationController: the scene's interrupted take stays: ") + e.what());
    }
  }
  SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance();
  std::optional<Cartoons::Background> setting = Cartoons::CartoonSceneMethods::Background(_requiredData->Scene);
  if (!setting) setting = Cartoons::BackgroundMethods::BackgroundWithBundleName(_mockData._backgroundBundle);
  // Cleared so that the test after the waits tells whether OnStageLoaded ran during this entry; a
  // stage left from before would hide a failed load.
  _skitCanvas = {};  // set once the setting has loaded

  // The bars and the setting are started together and waited for afterwards, so entry takes as
  // long as the slowest of them and not their sum.
  std::vector<engine::TaskHandle> running;
  if (auto* top = _controls.BorderTop.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOn(top, UIUtils::EDirection::Down, static_cast<engine::ui::RectTransform*>(top->transform())->anchoredPosition(),
                                                   128.0f, false, 0.5f)));
  }
  if (auto* bottom = _controls.BorderBottom.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOn(bottom, UIUtils::EDirection::Up,
                                                   static_cast<engine::ui::RectTransform*>(bottom->transform())->anchoredPosition(), 128.0f, false, 0.5f)));
  }

  if (_requiredData->RecordOperation == RecordOperation::RERECORD) {
    // The cast comes back from the take's rows; they are read before the old
    // take is cleared, so that the way back still offers that cast.
    _requiredData->Characters = Cartoons::CartoonSceneMethods::Characters(_requiredData->Scene);
  }
  if (stageController && setting) {
    engine::Ref<AnimationController> self(this);
    running.push_back(StartTask(stageController->SetAndFadeInCoroutine(
        *setting, ShowLook(),
        engine::WhileAlive(self, &AnimationController::OnStageLoaded),
        HideLook(true))));
  } else {
    Log::Error("AnimationController: no stage or no setting for the scene");
  }
  for (auto& task : running) {
    // The condition holds task by reference, so running must not be changed while this loop waits.
    // Tasks that have already ended cost no real wait.
    auto wait = engine::While([&task] { return task.IsRunning(); });
    co_await std::move(wait);
  }
  if (!_skitCanvas) {
    // No stage will show: nothing to wait for but the child's way back.
    OnSettingFailure(setting ? setting->BundleName.value_or("") : "");
    // The screen's entry has to be closed on this path too. Returning here also avoids the loop
    // below, which would wait for a stage that is not coming.
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
    co_return;
  }
  double lastReport = engine::Time::realtimeSinceStartup();
  // Waits until the stage is shown, however long that takes. The five seconds only space out the
  // log lines: a wait of 12 seconds writes two of them and goes on.
  while (stageController && !stageController->IsShown()) {
    if (engine::Time::realtimeSinceStartup() - lastReport >= 5.0) {
      Log::Info("AnimationScreenEnter.WaitForSkitCanvasReady timeout.");
      lastReport = engine::Time::realtimeSinceStartup();
    }
    co_await engine::NextFrame();
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

// Leaves the screen only from the alert's callback, so the player sees the message first. The Ref
// makes that callback do nothing if the screen has gone in the meantime. An empty bundleName means
// that no setting was found at all.
void AnimationController::OnSettingFailure(const std::string& bundleName) {
  Log::Error("AnimationController: the setting \"" + bundleName + "\" cannot be shown; back to the story arc");
  engine::Ref<AnimationController> self(this);
  Alert::Present("StandardAlert", Localized::Str(SETTING_FAILED_TITLE), Localized::Str(SETTING_FAILED_MESSAGE), {}, {}, {}, {},
                 [self] {
                   if (!self) return;
                   self->SetMode(nullptr);
                   AppScreensManager::ProceedToScreen(EScreens::StoryArc);
                 });
}

// Called once the setting has loaded. It prepares the stage and starts bringing in the cast, but
// installs no mode itself: that waits for the cast, through ready and OnSetupReady.
void AnimationController::OnStageLoaded(SkitCanvas* stage) {
  _skitCanvas = stage;
  CartoonPlayer::MakeStageRecordable(*stage);
  _stageStep = std::make_unique<Skitmaster::StageStep>(stage, _medallionLayer.Get(), _touchOverlapMask,
                                                       _characterDragScheme);
  // The stage shows between the letterbox bars.
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const float bar = Border16x9::BarHeight(engine::Vector2(w, h));
  // One bar is cut from the bottom and one from the top: on a screen 800 high with bars of 60, the
  // rectangle starts at 60 and is 680 high.
  _stageStep->SetVisibleRect(engine::Rect(0.0f, bar, w, h - 2.0f * bar));
  engine::Ref<AnimationController> self(this);
  auto mode = std::make_shared<Setup>(this);
  // The callbacks hold their own share of the data, so it stays valid however long the cast takes
  // to load and whatever becomes of _requiredData.
  const auto data = _requiredData;
  auto ready = [self, mode, data](std::vector<int> characters) {
    if (self) self->OnSetupReady(mode, data->Cartoon, data->Scene, std::move(characters));
  };
  switch (data->RecordOperation) {
    case RecordOperation::RECORD:
      AddCharacters(stage, data->Characters, [ready, data] { ready(data->Characters); });
      break;
    case RecordOperation::RERECORD: {
      // The recorded cast stands where the take began; then the old take goes.
      CartoonPlayer::SetupScene(data->Scene, stage, s_charEventSerializerFactory(), [ready, data] {
        // Clearing has to wait for this callback, since SetupScene builds the stage from the
        // recording that is cleared here. An error is caught so that ready still runs; otherwise
        // the screen would be left without a mode.
        try {
          Cartoons::AppDatabase().cartoons.ClearRecording(data->Scene);
        } catch (const std::exception& e) {
          Log::Error(std::string("AnimationController: the old take could not be cleared: ") + e.what());
        }
        ready(data->Characters);
      });
      break;
    }
    default:
      throw engine::InvalidOperationException("unrecognized record operation");
  }
}

void AnimationController::OnSetupReady(std::shared_ptr<IMode> mode, const Cartoons::Cartoon& cartoon,
                                       const Cartoons::CartoonScene& scene, std::vector<int> characters) {
  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<AnimationController> self(this);
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &AnimationController::OnBackButton),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  SetMode(std::move(mode));
  // Copies that the ways out pass to the next screen. They are filled after SetMode, so the mode's
  // Visit runs before they hold this scene.
  _cartoonScript = cartoon;
  _sceneScript = scene;
  _charactersToAdd = std::move(characters);
}

// The bars and the root slide off without being waited for; only the stage's fade holds up the
// exit.
engine::FrameTask AnimationController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (auto* g = _controls.BorderTop.Get()) StartTask(UIUtils::AnimateOff(g, UIUtils::EDirection::Up, 128.0f, false, 0.5f));
  if (auto* g = _controls.BorderBottom.Get()) {
    StartTask(UIUtils::AnimateOff(g, UIUtils::EDirection::Down, 128.0f, false, 0.5f));
  }
  if (auto* g = _controls.Root.Get()) StartTask(UIUtils::AnimateOff(g, UIUtils::EDirection::Up, 128.0f, false, 0.5f));
  // A take that is still running when the screen goes (a way out that did
  // not stop it first) is stopped and kept.
  if (_take && _take->IsRunning()) {
    // The mode goes before the take is stopped, so that Update and the buttons have no mode to act
    // on while the exit waits for the fade.
    _mode.reset();
    EndTakeOnStage();
    _take->Stop(SkitCanvasSceneController::Instance(), true, nullptr);
  }
  if (SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade = stageController->FadeOutCoroutine(HideLook(false));
    co_await std::move(fade);
  }
  // Done after the fade, so the characters stay in the picture until it has finished. The Ref is
  // read only now because the stage may have gone during the wait.
  if (auto* stage = _skitCanvas.Get()) stage->DeinitializeAllButBackground();
}

// --- Modes ----------------------------------------------------------------

void AnimationController::SetMode(std::shared_ptr<IMode> mode) {
  // A null mode is dropped without a Visit, so the updater is not told and the controls keep what
  // the last mode gave them.
  if (!mode) {
    _mode.reset();
    return;
  }
  // A mode that returns itself from Update stays in place, and this test keeps it from being
  // visited again on every frame.
  if (mode == _mode) return;
  _mode = std::move(mode);
  if (_uiUpdater) _mode->Visit(*_uiUpdater);
}

// --- Each frame -----------------------------------------------------------

void AnimationController::Update() {
  if (!EventSystemUtils::HasActiveEventSystem()) return;
  TouchList downs, ups;
  StageStep::CalcStageTouches(dynamic_cast<engine::ui::EventSystem*>(_eventSystem.Get()), downs, ups);
  if (!_mode) return;
  // The local copy keeps the mode alive during its own call, since a way out called from inside it
  // clears _mode. Such a mode must then return null, or SetMode would install it again.
  std::shared_ptr<IMode> mode = _mode;
  SetMode(mode->Update(ups, downs));
}

void AnimationController::StepStage(const TouchList& touchUps, const TouchList& touchDowns, float deadZoneShare) {
  // Does nothing until OnStageLoaded has made the stage step, so a mode may call it without
  // checking.
  if (_stageStep) _stageStep->Step(touchUps, touchDowns, deadZoneShare);
}

const std::vector<AnimationTouchActionPtr>& AnimationController::TouchActions() const {
  // The method returns a reference, so the empty answer needs a list that outlives the call. The
  // other list belongs to _stageStep and must not be kept past its replacement or OnDestroy.
  static const std::vector<AnimationTouchActionPtr> none;
  return _stageStep ? _stageStep->TouchActions() : none;
}

void AnimationController::DropTouchActions() {
  if (_stageStep) _stageStep->DropTouchActions();
}

void AnimationController::OnDestroy() {
  // The stage step is built on the stage and the medallion layer, so it is let go before the base
  // class tears the screen down.
  _stageStep.reset();
  ScreenController::OnDestroy();
}

// --- Buttons and ways out -------------------------------------------------

void AnimationController::OnBackButton() {
  // While the screen has a mode, that mode decides what going back means. With none, as before the
  // cast is ready, the button leads to the main menu.
  if (_mode) {
    std::shared_ptr<IMode> mode = _mode;
    SetMode(mode->Back());
  } else {
    MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
  }
}

void AnimationController::OnForwardButton() {
  if (!_mode) return;
  std::shared_ptr<IMode> mode = _mode;
  SetMode(mode->Forward());
}

// Silences the stage and stops playback, but only if there is a mode and it is not PostPlay. The
// ways out must therefore call it before SetMode(nullptr); the other way round it would do nothing
// and the sound would run on. It returns null in every case, which suits a mode that has to hand
// back its successor.
std::shared_ptr<AnimationController::IMode> AnimationController::PrepareToLeaveScreen() {
  if (_mode && _mode->Id() != ModeId::PostPlay) {
    Log::Info("Stop playback");
    if (SkitCanvas* stage = _skitCanvas.Get()) {
      if (auto* voice = stage->VoiceAudioSource()) voice->Stop();
      if (auto* music = stage->MusicAudioSource()) {
        // The voice is cut at once, while the music sinks from its present volume to 0 over a
        // quarter of a second and stops only then. The source can vanish during that time, hence
        // the Ref in both callbacks.
        engine::Ref<engine::AudioSource> source(music);
        ComponentExtensions::Animate(
            this, music->volume(), 0.0f, 0.25f,
            [source](float v) {
              if (source) source->SetVolume(v);
            },
            [source] {
              if (source) source->Stop();
            });
      }
      if (CartoonPlayer::IsPlaying(stage)) CartoonPlayer::StopPlayback(stage);
    }
  }
  return nullptr;
}

void AnimationController::ProceedToCharacterSelect() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  // Passes on the cast that OnSetupReady kept, not the characters standing on the stage now.
  AppScreensManager::ProceedToScreen(
      EScreens::CharacterSelect, std::make_shared<CharacterSelectRequiredData>(_cartoonScript, _sceneScript,
                                                                               _charactersToAdd, std::nullopt));
}

void AnimationController::ProceedToMusic() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  // Only this way out reports the cast. It reads the scene in _requiredData, not _sceneScript.
  LogCastAnalytics();
  AppScreensManager::ProceedToScreen(EScreens::MusicSelect,
                                     std::make_shared<MusicSceneRequiredData>(_cartoonScript, _sceneScript));
}

void AnimationController::ProceedToStoryArc() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  std::vector<int> cast;
  if (SkitCanvas* stage = _skitCanvas.Get(); stage && stage->Characters()) {
    // The cast is read from the stage itself, so it reflects characters added or removed since
    // setup. Children without a Character are passed over, and with no stage the list stays empty.
    for (const auto& child : stage->Characters()->children()) {
      if (auto* character = child->GetComponent<Character>()) cast.push_back(character->CharacterId());
    }
  }
  // Has to come before the change of screen, because the exit strips the stage down to its
  // background and the picture would lack the cast.
  Cartoons::AppDatabase().cartoons.KeepStage(_sceneScript, ScreenshotCamera(), THUMBNAIL_HEIGHT, THUMBNAIL_ASPECT_RATIO,
                                             cast);
  AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(_cartoonScript));
}

void AnimationController::OnRedo() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  // Starts a plain RECORD request even if this visit was a rerecord. The cast is still known then,
  // because entry read it into _requiredData before the old take was cleared.
  ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene, _requiredData->Characters, true);
}

}  // namespace Skitmaster
