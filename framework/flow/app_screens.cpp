/*
 * Maps screens to state names, moves the app between them through its state flow, and controls
 * when a screen starts and takes input. A move asks the flow for a state by name and passes a
 * callback that stores the hand-over record and sets the sleep time-out. The new screen's
 * controller can then pop that record in its start, while the enter task waits for the start to
 * finish.
 */
#include "framework/flow/app_screens.h"

#include <array>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/async/async.h"

namespace Skitmaster {

namespace {

// Naming, parsing and the defined check all scan this table, so a new enumerator needs a row here
// and a larger array size. "Invalid" has a row too, so it parses and counts as defined.
constexpr std::array<std::pair<EScreens, std::string_view>, 24> kScreenNames{{
    {EScreens::Invalid, "Invalid"},
    {EScreens::AppStart, "AppStart"},
    {EScreens::MainMenu, "MainMenu"},
    {EScreens::StoryArc, "StoryArc"},
    {EScreens::BackgroundSelect, "BackgroundSelect"},
    {EScreens::DrawBackground, "DrawBackground"},
    {EScreens::CharacterSelect, "CharacterSelect"},
    {EScreens::CustomizeCharacter, "CustomizeCharacter"},
    {EScreens::DrawCharacter, "DrawCharacter"},
    {EScreens::ColorCharacter, "ColorCharacter"},
    {EScreens::PhotoFaces, "PhotoFaces"},
    {EScreens::Animation, "Animation"},
    {EScreens::MusicSelect, "MusicSelect"},
    {EScreens::Clapboard, "Clapboard"},
    {EScreens::ExportTitle, "ExportTitle"},
    {EScreens::ExportScene, "ExportScene"},
    {EScreens::ExportVideo, "ExportVideo"},
    {EScreens::Player, "Player"},
    {EScreens::ExtrudeDrawnCharacter, "ExtrudeDrawnCharacter"},
    {EScreens::GenreSelect, "GenreSelect"},
    {EScreens::GenreInterstitial, "GenreInterstitial"},
    {EScreens::StoryArcInterstitial, "StoryArcInterstitial"},
    {EScreens::Preferences, "Preferences"},
    {EScreens::AppCredits, "AppCredits"},
}};

}  // namespace

// --- AppScreensEnum -------------------------------------------------------

std::string_view AppScreensEnum::Name(EScreens screen) {
  for (const auto& [value, name] : kScreenNames) {
    if (value == screen) return name;
  }
  throw engine::ArgumentException("not a screen value: " + std::to_string(static_cast<int>(screen)));
}

EScreens AppScreensEnum::ParseScreenEnum(std::string_view stateName) {
  for (const auto& [value, name] : kScreenNames) {
    if (name == stateName) return value;
  }
  throw engine::ArgumentException("'" + std::string(stateName) + "' is not a screen name");
}

bool AppScreensEnum::IsScreenDefined(std::string_view stateName) {
  for (const auto& entry : kScreenNames) {
    if (entry.second == stateName) return true;
  }
  return false;
}

std::string AppScreensEnum::Hash(EScreens fromScreen, EScreens toScreen) {
  return Vorlo::StateFlow::StateFlowManager::GenerateStateChangeTriggerParam(Name(fromScreen), Name(toScreen));
}

// --- AppScreensManager ----------------------------------------------------

void AppScreensManager::Awake() {
  // The manager that wakes last becomes the current one. OnDestroy clears the pointer only if it
  // still names that manager, so an older one going away does not unset a newer one.
  s_instance = this;
  _globalScene = engine::SceneManager::GetSceneByName(ScreenController::GLOBAL_SCENE_NAME);
  // A flow already given through SetStateFlowManager is kept.
  if (!_stateFlowManager) _stateFlowManager = GetComponent<Vorlo::StateFlow::StateFlowManager>();
}

void AppScreensManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

bool AppScreensManager::ProceedToScreen(EScreens target, std::shared_ptr<IRequiredData> record, int sleepTimeout) {
  AppScreensManager* self = Instance();
  Vorlo::StateFlow::StateFlowManager* flow = self ? self->StateFlowManager() : nullptr;
  // Looked up before the flow is tested, so a value without a name throws even when there is no
  // flow.
  const std::string name(AppScreensEnum::Name(target));
  if (!flow) {
    engine::Log::Error("AppScreensManager: no screen flow to move to '" + name + "'");
    return false;
  }
  // record is captured by reference and moved into the store, so the callback has to run before
  // this function returns. Until it runs, the slot and the sleep time-out stay as they were.
  return flow->TriggerStateChange(name, false, true, [&record, sleepTimeout] {
    if (record) {
      if (RequiredDataManager* store = RequiredDataManager::Instance()) {
        store->Push(std::move(record));
      } else {
        engine::Log::Error("AppScreensManager: no hand-over store; the record is dropped");
      }
    }
    engine::Screen::SetSleepTimeout(sleepTimeout);
  });
}

bool AppScreensManager::ReturnToMainMenu() {
  AppScreensManager* self = Instance();
  Vorlo::StateFlow::StateFlowManager* flow = self ? self->StateFlowManager() : nullptr;
  if (!flow) return false;
  // The callback pushes no record, so whatever the hand-over slot holds stays there.
  return flow->TriggerStateChange(std::string(AppScreensEnum::Name(EScreens::MainMenu)), true, true,
                                  [] { engine::Screen::SetSleepTimeout(SLEEP_TIMEOUT); });
}

engine::FrameTask AppScreensManager::PreScreenEnterCoroutine(ScreenController* controller) {
  engine::Ref<ScreenController> screen(controller);
  // The Ref is tested first, so one that tests false ends the wait without a call to
  // IsStartCompleted.
  WaitWhile started("PreScreenEnterCoroutine.WaitForStartCompleted",
                    [screen] { return screen && !screen->IsStartCompleted(); }, START_WAIT_REPORT_PERIOD);
  co_await std::move(started);
}

void AppScreensManager::PostScreenEnter(engine::Component* eventSystem, bool enableEventSystem) {
  // With enableEventSystem false the component keeps its present state; it is not switched off
  // here.
  if (enableEventSystem && eventSystem) eventSystem->SetEnabled(true);
}

void AppScreensManager::PreScreenExit(engine::Component* eventSystem) {
  if (eventSystem) eventSystem->SetEnabled(false);
  ScreenExiting().Invoke();
}

engine::Event<>& AppScreensManager::ScreenExiting() {
  // Built on the first call, so listeners can subscribe without depending on static initialisation
  // order or on a manager.
  static engine::Event<> event;
  return event;
}

// --- ScreenController -----------------------------------------------------

void ScreenController::JumpToScreen(EScreens screen) {
  // Kept in a static, so the target can be set while no manager exists and is still there after
  // the scene change.
  AppScreensManager::SetJumpToScreen(screen);
  engine::SceneManager::LoadSceneAsync(GLOBAL_SCENE_NAME, engine::LoadSceneMode::Single);
}

void ScreenController::Awake() {
  if (engine::Component* events = _eventSystem.Get()) events->SetEnabled(false);
  // AppStart goes on although the app is not initialised yet; otherwise it would ask for a jump to
  // itself and not reach ScreenAwake.
  if (AppScreensManager::IsAppInitialized() || GetScreenName() == EScreens::AppStart) {
    ScreenAwake();
    return;
  }
  // The screen's scene was opened on its own: start the app, then come back.
  JumpToScreen(GetScreenName());
  sceneObject()->SetActive(false);
}

void ScreenController::OnEnable() {
  AppScreensManager* screens = AppScreensManager::Instance();
  if (auto* flow = screens ? screens->StateFlowManager() : nullptr) {
    flow->RegisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
  }
}

void ScreenController::OnDisable() {
  // IsAppInitialized is true only while a manager exists, so Instance() needs no null test below.
  if (!AppScreensManager::IsAppInitialized()) return;
  if (auto* flow = AppScreensManager::Instance()->StateFlowManager()) {
    flow->UnregisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
  }
}

void ScreenController::Start() {
  try {
    ScreenStart();
  } catch (...) {
    // A failed start counts as completed too, so PreScreenEnterCoroutine does not wait for it
    // forever; the exception still reaches the caller.
    _isStartCompleted = true;
    throw;
  }
  _isStartCompleted = true;
}

void ScreenController::HandleMissingRequiredData() {
  const std::string screen(AppScreensEnum::Name(GetScreenName()));
  // The main menu just logs, because going back would mean asking for the screen it is already on.
  if (GetScreenName() == EScreens::MainMenu) {
    engine::Log::Error("ScreenController: " + screen + " found no hand-over record");
    return;
  }
  engine::Log::Error("ScreenController: " + screen + " found no hand-over record of its own; returning to the main menu");
  AppScreensManager::ReturnToMainMenu();
}

}  // namespace Skitmaster
