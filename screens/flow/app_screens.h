#pragma once
// The app's screens: the screen enumeration, the process-wide screen manager
// over the app's state flow, and the base class of every screen controller
// (on the screens base and hand-over of framework/flow).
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
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "framework/flow/required_data.h"
#include "framework/flow/screens_base.h"
#include "framework/flow/state_flow.h"
#include "ui/motion/ui_utils.h"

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
  // The slide of a screen change, from the table of directions by trigger.
  // A change from AppStart is looked up as AppStart to AppStart (Down);
  // any other pair has no entry and throws engine::MissingException, as
  // does a state name that is no screen (engine::ArgumentException).
  static UIUtils::EDirection GetAnimationDirection(EScreens fromScreen, EScreens toScreen);
  static UIUtils::EDirection GetAnimationDirection(std::string_view previousState, std::string_view currentState);

  int ParseEnum(const std::string& stateName) const override { return static_cast<int>(ParseScreenEnum(stateName)); }
  bool IsDefined(const std::string& stateName) const override { return IsScreenDefined(stateName); }
};

using EScreens = AppScreensEnum::EScreens;

// The app's screen manager: the flow's moves by screen value.
class AppScreensManager : public ScreensManagerBase {
 public:
  static AppScreensManager* Instance() { return dynamic_cast<AppScreensManager*>(ScreensManagerBase::Instance()); }

  // The screen to show after start-up instead of the main menu (Invalid: none).
  static EScreens JumpToScreen();
  static void SetJumpToScreen(EScreens screen);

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
};

// The base of every screen controller of the app.
class ScreenController : public ScreenControllerBase {
 public:
  virtual EScreens GetScreenName() const = 0;
  std::string ScreenStateName() const final { return std::string(AppScreensEnum::Name(GetScreenName())); }

  // Remembers `screen` for after start-up and loads "Global" as the only scene.
  static void JumpToScreen(EScreens screen) { JumpToState(std::string(AppScreensEnum::Name(screen))); }

 protected:
  bool IsStartScreen() const override { return GetScreenName() == EScreens::AppStart; }
  // Logs it and, away from the main menu, asks for the main menu.
  void HandleMissingRequiredData() override;
};

}  // namespace Skitmaster
