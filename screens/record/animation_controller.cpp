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
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/cameras/cameras.h"
#include "stage/canvas/character_layout.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/loading/background_methods.h"
#include "stage/loading/character_methods.h"
#include "stage/medallions/medallion_util.h"
#include "stage/settings/background.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

using Cartoons::DB;
using engine::Log;
using engine::ui::CanvasGroup;

namespace {

// The cast of a screen opened on its own, when none of its named bundles has
// a character row: this many stock characters.
constexpr int kMockCastSize = 3;

template <typename T>
std::shared_ptr<T> Shared(AnimationController::IMode* mode) {
  return std::static_pointer_cast<T>(static_cast<T*>(mode)->shared_from_this());
}

}  // namespace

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
    if (group) group->SetAlpha(0.0f);
  }
}

void AnimationController::ScreenStart() {
  if (auto* border = _controls.Border16x9.Get()) _controls.BorderSetupColor = border->Color();
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) _requiredData = MockRequiredData();
  _touchOverlapMask = DefaultPicker::StageTouchMask();
  _characterDragScheme = Drag3D::ReadMomentos().CharacterDragScheme;
  engine::Ref<AnimationController> self(this);
  _uiUpdater = std::make_unique<UIUpdater>(
      this, _controls,
      [self] {
        if (self) self->OnBackButton();
      },
      nullptr);
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Record::CATEGORY,
                                                QanalyticsEvents::Record::ENTER);
}

std::shared_ptr<AnimationController::RequiredData> AnimationController::MockRequiredData() {
  auto& db = DB::Connection();
  const std::vector<Cartoons::Genre> genres = Cartoons::GenreMethods::Genres();
  if (genres.empty()) {
    Log::Error("AnimationController: no genre to make a cartoon of");
    return nullptr;
  }
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genres.front());
  Cartoons::CartoonTool::LoggedInsert(db, cartoon);
  const std::vector<Cartoons::SceneType> types = Cartoons::GenreMethods::GetSceneTypes(genres.front());
  Cartoons::CartoonScene scene =
      Cartoons::CartoonTool::MakeNewScene(cartoon.Id, types.empty() ? Cartoons::SceneType{} : types.front(), 0);
  Cartoons::CartoonTool::LoggedInsert(db, scene);

  std::vector<int> cast;
  for (const auto& bundle : _mockData._characterBundles) {
    if (auto ch = Cartoons::CharacterMethods::CharacterWithBundleName(bundle)) cast.push_back(ch->Id);
  }
  if (cast.empty()) {
    for (const auto& ch : db.Table<Cartoons::Character>().ToList()) {
      if (ch.IsHidden || ch.IsCustom) continue;
      cast.push_back(ch.Id);
      if (static_cast<int>(cast.size()) == kMockCastSize) break;
    }
  }
  std::optional<Cartoons::Background> setting = Cartoons::BackgroundMethods::BackgroundWithBundleName(_mockData._backgroundBundle);
  if (!setting) {
    for (const auto& bg : db.Table<Cartoons::Background>().ToList()) {
      if (!bg.IsHidden) {
        setting = bg;
        break;
      }
    }
  }
  if (setting) scene.BackgroundId = setting->Id;  // on the object only
  return RequiredData::MakeRecord(cartoon, scene, std::move(cast), false);
}

// --- Looks ----------------------------------------------------------------

SkitCanvasVisualTarget AnimationController::ShowLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::Animation, engine::Color::White(), std::nullopt,
                                std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, false, SkitCanvasUI::ColorPreMultiply);
}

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
    try {
      Cartoons::CartoonTool::SweepInterruptedTake(DB::Connection(), _requiredData->Scene);
    } catch (const std::exception& e) {
      Log::Error(std::string("AnimationController: the scene's interrupted take stays: ") + e.what());
    }
  }
  SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance();
  std::optional<Cartoons::Background> setting = Cartoons::CartoonSceneMethods::Background(_requiredData->Scene);
  if (!setting) setting = Cartoons::BackgroundMethods::BackgroundWithBundleName(_mockData._backgroundBundle);
  _skitCanvas = {};  // set once the setting has loaded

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
        [self](SkitCanvas* stage) {
          if (self) self->OnStageLoaded(stage);
        },
        HideLook(true))));
  } else {
    Log::Error("AnimationController: no stage or no setting for the scene");
  }
  for (auto& task : running) {
    auto wait = engine::While([&task] { return task.IsRunning(); });
    co_await std::move(wait);
  }
  if (!_skitCanvas) {
    // No stage will show: nothing to wait for but the child's way back.
    OnSettingFailure(setting ? setting->BundleName.value_or("") : "");
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
    co_return;
  }
  double lastReport = engine::Time::realtimeSinceStartup();
  while (stageController && !stageController->IsShown()) {
    if (engine::Time::realtimeSinceStartup() - lastReport >= 5.0) {
      Log::Info("AnimationScreenEnter.WaitForSkitCanvasReady timeout.");
      lastReport = engine::Time::realtimeSinceStartup();
    }
    co_await engine::NextFrame();
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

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

void AnimationController::OnStageLoaded(SkitCanvas* stage) {
  _skitCanvas = stage;
  CartoonPlayer::MakeStageRecordable(*stage);
  _stageStep = std::make_unique<Skitmaster::StageStep>(stage, _medallionLayer.Get(), _touchOverlapMask,
                                                       _characterDragScheme);
  // The stage shows between the letterbox bars.
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const float bar = Border16x9::BarHeight(engine::Vector2(w, h));
  _stageStep->SetVisibleRect(engine::Rect(0.0f, bar, w, h - 2.0f * bar));
  engine::Ref<AnimationController> self(this);
  auto mode = std::make_shared<Setup>(this);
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
        try {
          Cartoons::CartoonTool::ClearRecording(DB::Connection(), data->Scene);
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
        [self] {
          if (self) self->OnBackButton();
        },
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  SetMode(std::move(mode));
  _cartoonScript = cartoon;
  _sceneScript = scene;
  _charactersToAdd = std::move(characters);
}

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
    _mode.reset();
    EndTakeOnStage();
    _take->Stop(SkitCanvasSceneController::Instance(), true, nullptr);
  }
  if (SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade = stageController->FadeOutCoroutine(HideLook(false));
    co_await std::move(fade);
  }
  if (auto* stage = _skitCanvas.Get()) stage->DeinitializeAllButBackground();
}

// --- Modes ----------------------------------------------------------------

void AnimationController::SetMode(std::shared_ptr<IMode> mode) {
  if (!mode) {
    _mode.reset();
    return;
  }
  if (mode == _mode) return;
  _mode = std::move(mode);
  if (_uiUpdater) _mode->Visit(*_uiUpdater);
}

AnimationController::Setup::Setup(AnimationController* parent) : _parent(parent) {
  if (auto* border = parent->_controls.Border16x9.Get()) border->SetColor(parent->_controls.BorderSetupColor);
}

bool AnimationController::Setup::HasRecordedScene() const {
  return _parent->_sceneScript.Id != 0 && Cartoons::CartoonSceneMethods::IsRecorded(_parent->_sceneScript);
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Update(const TouchList& touchUps,
                                                                               const TouchList& touchDowns) {
  _parent->StepStage(touchUps, touchDowns, StageStep::SETUP_DEAD_ZONE);
  return shared_from_this();
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Forward() {
  _parent->ProceedToMusic();
  return nullptr;
}

std::shared_ptr<AnimationController::IMode> AnimationController::Setup::Back() {
  _parent->ProceedToCharacterSelect();
  return nullptr;
}

AnimationController::CountdownMode::CountdownMode(AnimationController* parent) : _parent(parent) {
  // During the countdown no finger moves anything.
  parent->DropTouchActions();
}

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
    parent->_timerFill.Stop();
    engine::Ref<engine::ui::Image> image(timer);
    parent->_timerFill = parent->StartTask([](engine::Ref<engine::ui::Image> bar) -> engine::FrameTask {
      const double start = engine::Time::time();
      while (bar) {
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

void AnimationController::UIUpdater::SetControlVisiblility(const engine::Color& borderColor, ControlVisibility visibility,
                                                           const std::function<void()>& back,
                                                           const std::function<void()>& forward) {
  if (auto* border = _controls.Border16x9.Get()) border->SetColor(borderColor);
  AnimateCanvasGroup(_controls.StartRecording.Get(), (static_cast<int>(visibility) & static_cast<int>(ControlVisibility::StartRecording)) != 0,
                     engine::Vector2(0.0f));
  AnimateCanvasGroup(_controls.StopRecording.Get(), (static_cast<int>(visibility) & static_cast<int>(ControlVisibility::StopRecording)) != 0,
                     engine::Vector2(0.0f));
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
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
    if (tweener->enabled()) return;  // still sliding
  }
  engine::Component* host = _runner.Get();
  if (!host) return;
  if (show && !UIUtils::IsAnimatedOn(panel)) {
    host->StartTask(UIUtils::AnimateOn(panel, UIUtils::EDirection::Down, endPos,
                                       UIUtils::GetDistanceToOnscreen(panel, UIUtils::EDirection::Down, endPos), false,
                                       0.5f));
  } else if (!show && UIUtils::IsAnimatedOn(panel)) {
    host->StartTask(UIUtils::AnimateOff(panel, UIUtils::EDirection::Up,
                                        UIUtils::GetDistanceToOffscreen(panel, UIUtils::EDirection::Up), false, 0.5f));
  }
}

// --- Each frame -----------------------------------------------------------

void AnimationController::Update() {
  if (!EventSystemUtils::HasActiveEventSystem()) return;
  TouchList downs, ups;
  StageStep::CalcStageTouches(dynamic_cast<engine::ui::EventSystem*>(_eventSystem.Get()), downs, ups);
  if (!_mode) return;
  std::shared_ptr<IMode> mode = _mode;
  SetMode(mode->Update(ups, downs));
}

void AnimationController::StepStage(const TouchList& touchUps, const TouchList& touchDowns, float deadZoneShare) {
  if (_stageStep) _stageStep->Step(touchUps, touchDowns, deadZoneShare);
}

const std::vector<AnimationTouchActionPtr>& AnimationController::TouchActions() const {
  static const std::vector<AnimationTouchActionPtr> none;
  return _stageStep ? _stageStep->TouchActions() : none;
}

void AnimationController::DropTouchActions() {
  if (_stageStep) _stageStep->DropTouchActions();
}

void AnimationController::OnDestroy() {
  _stageStep.reset();
  ScreenController::OnDestroy();
}

// --- Buttons and ways out -------------------------------------------------

void AnimationController::OnBackButton() {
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

std::shared_ptr<AnimationController::IMode> AnimationController::PrepareToLeaveScreen() {
  if (_mode && _mode->Id() != ModeId::PostPlay) {
    Log::Info("Stop playback");
    if (SkitCanvas* stage = _skitCanvas.Get()) {
      if (auto* voice = stage->VoiceAudioSource()) voice->Stop();
      if (auto* music = stage->MusicAudioSource()) {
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
  AppScreensManager::ProceedToScreen(
      EScreens::CharacterSelect, std::make_shared<CharacterSelectRequiredData>(_cartoonScript, _sceneScript,
                                                                               _charactersToAdd, std::nullopt));
}

void AnimationController::ProceedToMusic() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  LogCastAnalytics();
  AppScreensManager::ProceedToScreen(EScreens::MusicSelect,
                                     std::make_shared<MusicSceneRequiredData>(_cartoonScript, _sceneScript));
}

void AnimationController::ProceedToStoryArc() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  auto& db = DB::Connection();
  if (Cartoons::CartoonSceneMethods::Thumbnails(_sceneScript).empty()) {
    SaveThumbnails(db, ScreenshotCamera(), _sceneScript.Id, [] {});
  }
  if (Cartoons::CartoonSceneMethods::CharacterScripts(_sceneScript).empty()) {
    if (SkitCanvas* stage = _skitCanvas.Get(); stage && stage->Characters()) {
      for (const auto& child : stage->Characters()->children()) {
        if (auto* character = child->GetComponent<Character>()) {
          Cartoons::CharacterScript row =
              Cartoons::CartoonTool::MakeNewCharacterScript(character->CharacterId(), _sceneScript.Id);
          Cartoons::CartoonTool::LoggedInsert(db, row);
        }
      }
    }
  }
  AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(_cartoonScript));
}

void AnimationController::OnRedo() {
  PrepareToLeaveScreen();
  SetMode(nullptr);
  ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene, _requiredData->Characters, true);
}

void AnimationController::LogCastAnalytics() {
  using QanalyticsEvents::Characters;
  using QanalyticsEvents::Record;
  namespace Q = Qanalytics::Extensions;
  Qanalytics::ILog* log = Qanalytics::Log::Instance();
  auto& db = DB::Connection();
  const std::vector<int> ids = Cartoons::CartoonSceneMethods::Characters(_requiredData->Scene);
  Q::ILogMethods::LogEvent(log, Record::CATEGORY, Record::NUMBER_OF_CHARACTERS,
                           Qanalytics::IntParameters{{"numberCharacters", static_cast<int>(ids.size())}});
  const Cartoons::AppMomentos momentos = Cartoons::AppMomentos::GetMomentos(db);
  for (int id : ids) {
    const std::optional<Cartoons::Character> ch = Cartoons::CharacterMethods::CharacterWithId(id);
    if (!ch) continue;  // its row is gone: nothing to tell
    if (!Cartoons::CharacterMethods::IsDrawn(*ch)) {
      const std::string slug = TextUtils::GetSlug(ch->BundleName.value_or(""));
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK,
                               Qanalytics::StringParameters{{"characterSlug", slug}});
      const bool colours = db.Table<Cartoons::CharacterCustomColor>().Where(&Cartoons::CharacterCustomColor::CharacterId, id).Count() > 0;
      const bool textures =
          db.Table<Cartoons::CharacterTextureReplace>().Where(&Cartoons::CharacterTextureReplace::CharacterId, id).Count() > 0;
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK_CUSTOMIZED,
                               Qanalytics::StringParameters{{"characterInfo", slug + "-" + (colours ? "True" : "False") +
                                                                                  "-" + (textures ? "True" : "False")}});
    }
    if (ch->RemoteIdent) {
      Q::ILogMethods::LogEvent(
          log, Characters::CATEGORY, Characters::DOWNLOADED_ASSET,
          Qanalytics::StringParameters{{"assetId", *ch->RemoteIdent},
                                       {"addedThisSession", ch->AddedTime > momentos.SessionStartTime ? "True" : "False"}});
    }
  }
}

// --- The take -------------------------------------------------------------

void AnimationController::OnPressRecordButton() {
  if (!_mode || _mode->Id() != ModeId::Setup) return;
  engine::Ref<AnimationController> self(this);
  ComponentExtensions::PerformAfter(this, engine::Microphone::RequestUserAuthorization(), [self] {
    if (!self) return;
    if (engine::Microphone::HasUserAuthorization()) {
      self->StartCountdown();
      return;
    }
    self->_permissionDeniedAlert =
        Alert::Present("StandardAlert", Localized::Str(PERMISSION_ALERT_TITLE), Localized::Str(PERMISSION_ALERT_MESSAGE),
                       {}, {}, {}, {}, [self] {
                         if (self) self->_permissionDeniedAlert = Alert();
                       });
    Log::Error("we don't have access to the microphone");
  });
}

void AnimationController::OnApplicationFocus(bool) {
  if (!_permissionDeniedAlert.IsDismissed() && engine::Microphone::HasUserAuthorization()) {
    _permissionDeniedAlert.Dismiss();
    StartCountdown();
  }
}

void AnimationController::OnApplicationPause(bool paused) {
  if (paused && _mode) {
    std::shared_ptr<IMode> mode = _mode;
    mode->PauseApplication();
  }
}

engine::render::Camera* AnimationController::ScreenshotCamera() const {
  SkitCanvas* stage = _skitCanvas.Get();
  return stage ? stage->RenderCamera() : nullptr;
}

void AnimationController::StartCountdown() {
  if (!_mode || _mode->Id() != ModeId::Setup) return;
  auto& db = DB::Connection();
  Cartoons::CartoonTool::ClearRecording(db, _sceneScript);
  engine::Ref<AnimationController> self(this);
  SaveThumbnails(db, ScreenshotCamera(), _sceneScript.Id, [self] {
    if (!self) return;
    if (auto* countdown = self->_countdown.Get()) {
      countdown->SetCountdownFinishAction([self] {
        if (self) self->OnCountdownFinish();
      });
      countdown->sceneObject()->SetActive(true);
    }
    self->SetMode(std::make_shared<CountdownMode>(self.Get()));
  });
}

void AnimationController::SaveThumbnails(SQLite::SQLiteConnection& db, engine::render::Camera* camera, int sceneId,
                                         const std::function<void()>& completion) {
  Cartoons::ThumbnailMethods::SaveSceneThumbnails(db, camera, sceneId, THUMBNAIL_HEIGHT, THUMBNAIL_ASPECT_RATIO);
  completion();
}

void AnimationController::OnCountdownFinish() {
  if (auto* countdown = _countdown.Get()) countdown->sceneObject()->SetActive(false);
  StartRecording();
}

void AnimationController::StartRecording() {
  Log::Info("Start recording:" + std::to_string(engine::Time::realtimeSinceStartup()));
  _recordingTimerCoroutine = StartTask(RecordingTimer());
  if (SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance()) {
    StartTask(stageController->FadeInCoroutine(HideLook(true)));
  }
  engine::Ref<AnimationController> self(this);
  ComponentExtensions::PerformAtEndOfFrame(this, [self] {
    if (self) self->BeginTake();
  });
}

void AnimationController::BeginTake() {
  SkitCanvas* stage = _skitCanvas.Get();
  try {
    if (!stage) throw engine::MissingException("no stage to record");
    _take = Take::Start(DB::Connection(), *stage, _sceneScript, *s_charEventSerializerFactory());
    _audioClip.reset();
    _startRecordTime = _take->StartTime();
  } catch (const std::exception& e) {
    OnTakeStartFailure(e);
    return;
  }
  auto mode = std::make_shared<Record>(this);
  SetMode(mode);
  TouchList held;
  Touches::CalcHeldTouches(held);
  mode->Update({}, held);
}

void AnimationController::OnTakeStartFailure(const std::exception& error) {
  Log::Error(std::string("the take could not start: ") + error.what());
  EndTakeOnStage();
  _take.reset();
  // The thumbnails were taken for this take: it leaves nothing.
  try {
    Cartoons::CartoonTool::ClearRecording(DB::Connection(), _sceneScript);
  } catch (const std::exception& e) {
    Log::Error(std::string("the failed take's thumbnails stay until the sweep: ") + e.what());
  }
  _audioClip.reset();
  _startRecordTime = 0.0;
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE), Localized::Str(RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    log->LogError(QanalyticsEvents::Session::ERROR, error.what(), &error);
  }
  SetMode(std::make_shared<Setup>(this));
}

void AnimationController::OnTakeLost(const std::string& reason) {
  Log::Error("the take is lost: " + reason);
  _audioClip.reset();
  _startRecordTime = 0.0;
  if (_take) _sceneScript = _take->Scene();
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE), Localized::Str(RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    log->LogError(QanalyticsEvents::Session::ERROR, reason, nullptr);
  }
  SetMode(std::make_shared<Setup>(this));
}

std::shared_ptr<AnimationController::IMode> AnimationController::OnCaptureFailure(const std::exception_ptr& error) {
  Log::Error("error recording video");
  // The take goes: the scene is left unrecorded.
  EndTakeOnStage();
  _take->Stop(nullptr, false, nullptr);
  _sceneScript = _take->Scene();
  _audioClip.reset();
  _startRecordTime = 0.0;
  Log::Info("proceed to storyarc");
  AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(_cartoonScript));
  Log::Info("present alert");
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE), Localized::Str(RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log->LogError(QanalyticsEvents::Session::ERROR, e.what(), &e);
    } catch (...) {
      log->LogError(QanalyticsEvents::Session::ERROR, "the capture failed", nullptr);
    }
  }
  return nullptr;
}

engine::FrameTask AnimationController::RecordingTimer() {
  co_await engine::Seconds(ANIMATION_MAX_LENGTH_SEC);
  if (!_mode) co_return;
  SetMode(nullptr);
  engine::Ref<AnimationController> self(this);
  StopRecording([self] {
    Alert::Present("TimedMessageAlert", "", OUT_OF_TIME_MESSAGE, {}, {}, {}, {}, [self] {
      if (self) self->ProceedToMusic();
    });
  });
}

void AnimationController::OnPressStopButton() {
  if (!_mode) return;
  SetMode(nullptr);
  engine::Ref<AnimationController> self(this);
  StopRecording([self] {
    if (self) self->ProceedToMusic();
  });
}

void AnimationController::EndTakeOnStage() {
  _recordingTimerCoroutine.Stop();
  _recordingTimerCoroutine = {};
  _timerFill.Stop();
  if (_stageStep) {
    _stageStep->DropTouchActions();
    _stageStep->DropMedallions();
  }
}

void AnimationController::StopRecording(const std::function<void()>& completion) {
  Log::Info("stop:" + std::to_string(engine::Time::realtimeSinceStartup()));
  EndTakeOnStage();
  std::shared_ptr<Take> take = _take;
  if (!take) {
    OnTakeLost("no take to stop");
    return;
  }
  // The voice is written in the background; the screen moves on once the
  // take is kept, on a runner that outlives the screen.
  engine::Component* runner = SkitCanvasSceneController::Instance();
  engine::Ref<AnimationController> self(this);
  take->Stop(runner ? runner : this, true, [self, take, completion](Take::EEnd end, const std::string& reason) {
    if (!self) return;
    if (end == Take::EEnd::Discarded) {
      self->OnTakeLost(reason);
      return;
    }
    self->_sceneScript = take->Scene();
    self->_audioClip = take->VoiceClip();
    if (completion) completion();
  });
}

void AnimationController::PlayCurrentScene(std::function<void(std::shared_ptr<IPlayhead>)> onComplete) {
  SkitCanvas* stage = _skitCanvas.Get();
  if (!stage) return;
  std::shared_ptr<IAudioClipLoader> loader;
  if (_audioClip) {
    const auto path = Cartoons::CartoonSceneMethods::AbsoluteAudioRecordingPath(_sceneScript);
    loader = PassAudioClipLoader::Make(_audioClip, path ? path->string() : std::string());
  } else {
    loader = WWWAudioClipLoader::Make(this);
  }
  CartoonPlayer::PlayScene(_sceneScript, stage, loader, s_charEventSerializerFactory(),
                           [onComplete](CartoonPlayer::PlayFunction play, std::shared_ptr<IPlayhead> playhead) {
                             if (play) play();
                             if (onComplete) onComplete(std::move(playhead));
                           });
}

// --- The cast -------------------------------------------------------------

void AnimationController::AddCharacters(SkitCanvas* stage, const std::vector<int>& characterIds,
                                        std::function<void()> onComplete) {
  if (characterIds.empty()) {
    if (onComplete) onComplete();
    return;
  }
  engine::Ref<SkitCanvas> stageRef(stage);
  AddCharactersDirect(stage, characterIds, [stageRef, onComplete] {
    if (SkitCanvas* s = stageRef.Get()) CharacterLayout::Layout(*s);
    if (onComplete) onComplete();
  });
}

void AnimationController::AddCharactersDirect(SkitCanvas* stage, const std::vector<int>& characterIds,
                                              std::function<void()> onComplete) {
  CartoonPlayer::AddCharactersInOrder(
      stage, characterIds,
      [](std::size_t, engine::SceneObject* object) {
        if (auto* character = object ? object->GetComponent<Character>() : nullptr) {
          character->SetCurrentScale(1.0f);
          character->StartTask(GrowCharacter(character));
        }
      },
      std::move(onComplete));
}

std::optional<engine::FrameTask> AnimationController::AddCharacter(SkitCanvas* stage, int characterId,
                                                                   CartoonPlayer::CharacterCallback callback) {
  const int onStage = stage && stage->Characters() ? stage->Characters()->transform()->childCount() : 0;
  if (!stage || onStage >= MAX_NUM_CHARACTERS) {
    Log::Error("trying to add too many characters:" + std::to_string(onStage));
    return std::nullopt;
  }
  return CartoonPlayer::AddCharacterDirect(stage, characterId, stage->CharacterCount(), std::move(callback));
}

engine::FrameTask AnimationController::GrowCharacter(Character* character) {
  engine::Ref<engine::Transform> t(character->transform());
  t->SetLocalScale(engine::Vector3(0.0f));
  co_await engine::Seconds(0.2f);
  const double start = engine::Time::time();
  constexpr float kGrow = AnimationConstants::CHARACTER_GROW_DURATION;
  while (t) {
    const float k = std::min(1.0f, static_cast<float>((engine::Time::time() - start) / kGrow));
    const float s = Vorlo::Core::MathUtils::CurveUtils::FastOutSlowIn01(k);
    t->SetLocalScale(engine::Vector3(s));
    if (k >= 1.0f) co_return;
    co_await engine::NextFrame();
  }
}

}  // namespace Skitmaster
