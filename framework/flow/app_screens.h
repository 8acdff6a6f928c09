#pragma once
// The app's screens: the screen enumeration, the process-wide screen manager
// with the app's state flow, the hand-over of records between screens, and
// the base class of every screen controller.
//
// A screen moves on through the target's static ProceedToScreen, which hands
// its record over only when the flow accepts the change:
//
//   void StoryArcController::ProceedToScreen(Cartoons::Cartoon cartoon) {
//     AppScreensManager::ProceedToScreen(EScreens::StoryArc,
//                                        std::make_shared<RequiredData>(cartoon));
//   }
//
// and the target takes it in ScreenStart with PopRequiredData<RequiredData>().
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "framework/flow/state_flow.h"

namespace Skitmaster {

class AppScreensEnum : public engine::Component, public Vorlo::StateFlow::IStateFlowStateEnum {
 public:
  enum class EScreens : int {
    Invalid = -1,
    AppStart = 0,
    MainMenu = 1,
    StoryArc = 2,
    BackgroundSelect = 3,
    DrawBackground = 4,
    CharacterSelect = 5,
    CustomizeCharacter = 6,
    DrawCharacter = 7,
    ColorCharacter = 8,
    PhotoFaces = 9,
    Animation = 10,
    MusicSelect = 11,
    Clapboard = 12,
    ExportTitle = 13,
    ExportScene = 14,
    ExportVideo = 15,
    Player = 16,
    ExtrudeDrawnCharacter = 17,
    GenreSelect = 18,
    GenreInterstitial = 19,
    StoryArcInterstitial = 20,
    Preferences = 21,
    AppCredits = 22,
  };

  // The value name ("MainMenu"); the state of the flow has this name.
  static std::string_view Name(EScreens screen);
  // The value of a value name; throws engine::ArgumentException for any
  // other text.
  static EScreens ParseScreenEnum(std::string_view stateName);
  static bool IsScreenDefined(std::string_view stateName);
  // The flow's trigger for the pair.
  static std::string Hash(EScreens fromScreen, EScreens toScreen);

  int ParseEnum(const std::string& stateName) const override { return static_cast<int>(ParseScreenEnum(stateName)); }
  bool IsDefined(const std::string& stateName) const override { return IsScreenDefined(stateName); }
};

using EScreens = AppScreensEnum::EScreens;

// A hand-over record: what one screen gives the next.
class IRequiredData {
 public:
  virtual ~IRequiredData() = default;
  // Whether every field that the target screen needs is set.
  virtual bool Verify() const = 0;
};

// The single anonymous hand-over slot, and named records that stay until
// they are taken.
class RequiredDataManager : public engine::Component {
 public:
  static RequiredDataManager* Instance() { return s_instance; }

  // Replaces whatever the slot holds.
  void Push(std::shared_ptr<IRequiredData> data) { _requiredData = std::move(data); }
  // The slot's record if it is a T, else null; the slot is emptied either way.
  template <typename T>
  std::shared_ptr<T> Pop() {
    auto data = std::move(_requiredData);
    _requiredData.reset();
    return std::dynamic_pointer_cast<T>(data);
  }
  bool HasRequiredData() const { return _requiredData != nullptr; }

  void Push(const std::string& name, std::shared_ptr<IRequiredData> data) { _namedRequiredData[name] = std::move(data); }
  // Null when no record has that name (nothing changes); else the record if
  // it is a T, else null, and the record is removed either way.
  template <typename T>
  std::shared_ptr<T> Pop(const std::string& name) {
    auto it = _namedRequiredData.find(name);
    if (it == _namedRequiredData.end()) return nullptr;
    auto data = std::move(it->second);
    _namedRequiredData.erase(it);
    return std::dynamic_pointer_cast<T>(data);
  }
  bool HasRequiredData(const std::string& name) const { return _namedRequiredData.contains(name); }

 protected:
  void Awake() override { s_instance = this; }
  void OnDestroy() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static inline RequiredDataManager* s_instance = nullptr;
  std::shared_ptr<IRequiredData> _requiredData;
  std::map<std::string, std::shared_ptr<IRequiredData>, std::less<>> _namedRequiredData;
};

class ScreenController;

class AppScreensManager : public engine::Component {
 public:
  // The screen sleep time-out of ordinary screens, in seconds.
  static constexpr int SLEEP_TIMEOUT = 300;
  // How often a slow screen start is reported while its enter task waits.
  static constexpr float START_WAIT_REPORT_PERIOD = 5.0f;

  static AppScreensManager* Instance() { return s_instance; }
  Vorlo::StateFlow::StateFlowManager* StateFlowManager() const { return _stateFlowManager.Get(); }
  void SetStateFlowManager(Vorlo::StateFlow::StateFlowManager* flow) { _stateFlowManager = flow; }

  // False while no manager exists; setting it then does nothing.
  static bool IsAppInitialized() { return s_instance && s_instance->_appInitialized; }
  static void SetIsAppInitialized(bool initialized) {
    if (s_instance) s_instance->_appInitialized = initialized;
  }
  // The screen to show after start-up instead of the main menu (Invalid: none).
  static EScreens JumpToScreen() { return s_jumpToScreen; }
  static void SetJumpToScreen(EScreens screen) { s_jumpToScreen = screen; }
  engine::Scene* GlobalScene() const { return _globalScene; }
  void SetGlobalScene(engine::Scene* scene) { _globalScene = scene; }

  // The move every screen's ProceedToScreen makes: asks the app's flow for
  // `target` (no jump, waiting for the old screen's handler to go); only
  // when the flow accepts does `record` (when given) go into the hand-over
  // slot and the screen sleep time-out become `sleepTimeout` (seconds, or
  // engine::Screen::NeverSleep). Returns whether the change was accepted.
  static bool ProceedToScreen(EScreens target, std::shared_ptr<IRequiredData> record = nullptr,
                              int sleepTimeout = SLEEP_TIMEOUT);
  // Leaves the current screen for the main menu by playing its state
  // directly: the way out of a screen that has nothing to work on.
  static bool ReturnToMainMenu();

  // Waits until the screen's start has run, logging a timeout line every
  // few seconds while it waits.
  static engine::FrameTask PreScreenEnterCoroutine(ScreenController* controller);
  static void PostScreenEnter(engine::Component* eventSystem, bool enableEventSystem);
  // Input off, then the global navigation leaves (ScreenExiting listeners).
  static void PreScreenExit(engine::Component* eventSystem);
  // Raised by PreScreenExit; the global buttons slide away on it.
  static engine::Event<>& ScreenExiting();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline AppScreensManager* s_instance = nullptr;
  static inline EScreens s_jumpToScreen = EScreens::Invalid;
  engine::Ref<Vorlo::StateFlow::StateFlowManager> _stateFlowManager;
  bool _appInitialized = false;
  engine::Scene* _globalScene = nullptr;
};

// The base of every screen controller. The screen's scene loads with the
// flow's state; the controller registers as the flow's enter/exit handler
// while it is enabled.
class ScreenController : public engine::Component, public Vorlo::StateFlow::IStateFlowEnterExitStateHandler {
 public:
  bool IsStartCompleted() const { return _isStartCompleted; }
  virtual EScreens GetScreenName() const = 0;

  // The screen's UI event system (any component that can be switched on and
  // off); it stays off until the screen has entered.
  void SetEventSystem(engine::Component* eventSystem) { _eventSystem = eventSystem; }
  engine::Component* EventSystem() const { return _eventSystem.Get(); }

  // Remembers `screen` for after start-up and loads "Global" as the only scene.
  static void JumpToScreen(EScreens screen);

  static constexpr const char* GLOBAL_SCENE_NAME = "Global";

 protected:
  virtual void ScreenAwake() {}
  virtual void ScreenStart() {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // The hand-over record of this screen. Without one (or with one of
  // another type) it logs an error, asks for the main menu and returns null:
  // the screen then must not do its work.
  template <typename T>
  std::shared_ptr<T> PopRequiredData() {
    RequiredDataManager* store = RequiredDataManager::Instance();
    std::shared_ptr<T> record = store ? store->Pop<T>() : nullptr;
    if (!record) HandleMissingRequiredData();
    return record;
  }

  engine::Ref<engine::Component> _eventSystem;

 private:
  void HandleMissingRequiredData();
  bool _isStartCompleted = false;
};

}  // namespace Skitmaster
