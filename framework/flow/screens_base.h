#pragma once
// The screens of an app that runs as a state flow, one state per screen,
// named by their states: the process-wide manager that owns the flow, and
// the base of every screen controller with the life cycle that each screen
// goes through. An app adds its own list of screens on top (a typed
// ProceedToScreen and GetScreenName over its screen enumeration).
//
// A screen's controller lives in the screen's backing scene and, while it
// is enabled, is the flow's enter/exit handler:
//
//   FrameTask OnStateFlowEnterState(std::string, std::string) override {
//     co_await ScreensManagerBase::PreScreenEnterCoroutine(this);  // waits for ScreenStart
//     ... buttons, panels ...
//     ScreensManagerBase::PostScreenEnter(_eventSystem.Get(), true); // input on
//   }
//   FrameTask OnStateFlowExitState(std::string, std::string) override {
//     ScreensManagerBase::PreScreenExit(_eventSystem.Get());         // input off, global buttons off
//     ...
//   }
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "framework/flow/required_data.h"
#include "framework/flow/state_flow.h"

namespace Skitmaster {

class ScreenControllerBase;

class ScreensManagerBase : public engine::Component {
 public:
  // The screen sleep time-out of ordinary screens, in seconds.
  static constexpr int SLEEP_TIMEOUT = 300;
  // How often a slow screen start is reported while its enter task waits.
  static constexpr float START_WAIT_REPORT_PERIOD = 5.0f;

  static ScreensManagerBase* Instance() { return s_instance; }
  Vorlo::StateFlow::StateFlowManager* StateFlowManager() const { return _stateFlowManager.Get(); }
  void SetStateFlowManager(Vorlo::StateFlow::StateFlowManager* flow) { _stateFlowManager = flow; }

  // False while no manager exists; setting it then does nothing.
  static bool IsAppInitialized() { return s_instance && s_instance->_appInitialized; }
  static void SetIsAppInitialized(bool initialized) {
    if (s_instance) s_instance->_appInitialized = initialized;
  }
  // The state to show once start-up has finished, remembered by a screen
  // whose scene was opened on its own (empty: none).
  static const std::string& JumpToState() { return s_jumpToState; }
  static void SetJumpToState(std::string state) { s_jumpToState = std::move(state); }
  engine::Scene* GlobalScene() const { return _globalScene; }
  void SetGlobalScene(engine::Scene* scene) { _globalScene = scene; }

  // Asks the flow for `state` (playing it directly with `jumpToState`),
  // waiting for the old screen's handler to go. Only when the flow accepts
  // does `record` (when given) go into the hand-over slot and the screen
  // sleep time-out become `sleepTimeout` (seconds, or
  // engine::Screen::NeverSleep). Returns whether the change was accepted.
  static bool RequestScreen(const std::string& state, bool jumpToState, std::shared_ptr<IRequiredData> record,
                            int sleepTimeout);

  // Waits until the screen's start has run, logging a timeout line every
  // few seconds while it waits.
  static engine::FrameTask PreScreenEnterCoroutine(ScreenControllerBase* controller);
  static void PostScreenEnter(engine::Component* eventSystem, bool enableEventSystem);
  // Input off, then the global navigation leaves (ScreenExiting listeners).
  static void PreScreenExit(engine::Component* eventSystem);
  // Raised by PreScreenExit; the global buttons slide away on it.
  static engine::Event<>& ScreenExiting();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline ScreensManagerBase* s_instance = nullptr;
  static inline std::string s_jumpToState;
  engine::Ref<Vorlo::StateFlow::StateFlowManager> _stateFlowManager;
  bool _appInitialized = false;
  engine::Scene* _globalScene = nullptr;
};

// The base of every screen controller. The screen's scene loads with the
// flow's state; the controller registers as the flow's enter/exit handler
// while it is enabled.
class ScreenControllerBase : public engine::Component, public Vorlo::StateFlow::IStateFlowEnterExitStateHandler {
 public:
  static constexpr const char* GLOBAL_SCENE_NAME = "Global";

  bool IsStartCompleted() const { return _isStartCompleted; }
  // The name of this screen's state in the flow.
  virtual std::string ScreenStateName() const = 0;

  // The screen's UI event system (any component that can be switched on and
  // off); it stays off until the screen has entered.
  void SetEventSystem(engine::Component* eventSystem) { _eventSystem = eventSystem; }
  engine::Component* EventSystem() const { return _eventSystem.Get(); }

  // Remembers `state` for after start-up and loads "Global" as the only scene.
  static void JumpToState(const std::string& state);

  // Whether this screen is the one that starts the app, and so never waits
  // for start-up to have run.
  virtual bool IsStartScreen() const { return false; }

 protected:
  virtual void ScreenAwake() {}
  virtual void ScreenStart() {}
  // What the screen does when its hand-over record is missing; this one
  // logs an error.
  virtual void HandleMissingRequiredData();

  // Created with its scene: input off; a screen whose scene was opened on
  // its own before start-up remembers itself, reloads "Global" and goes to
  // sleep; any other screen gets ScreenAwake.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Runs ScreenStart; the screen counts as started even when it throws.
  void Start() override;

  // The hand-over record of this screen. Without one (or with one of
  // another type) it runs HandleMissingRequiredData and returns null: the
  // screen then must not do its work.
  template <typename T>
  std::shared_ptr<T> PopRequiredData() {
    RequiredDataManager* store = RequiredDataManager::Instance();
    std::shared_ptr<T> record = store ? store->Pop<T>() : nullptr;
    if (!record) HandleMissingRequiredData();
    return record;
  }

  engine::Ref<engine::Component> _eventSystem;

 private:
  bool _isStartCompleted = false;
};

}  // namespace Skitmaster
