/*
 * Maps screen values to state names and back through one name table, and builds the app's screen
 * moves on that mapping. A move turns its target into a state name and passes it to the flow, with
 * the record and sleep time-out travelling in the same request. Slide directions use the names
 * too: a pair of screens becomes a trigger, and the trigger is the lookup key. A controller that
 * finds no record logs an error and, unless it is the main menu, takes the direct way home.
 */
#include "screens/flow/app_screens.h"

#include <array>
#include <map>
#include <utility>

#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace Skitmaster {

namespace {

// The size must match the entries: values -1 to 22 make 24. A larger size would compile, but the
// spare entries would hold value 0 and an empty name, so the empty string would pass as a screen
// name.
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

// The slide of a screen change, by the change's trigger.
const std::map<std::string, UIUtils::EDirection, std::less<>>& AnimationDirections() {
  static const std::map<std::string, UIUtils::EDirection, std::less<>> directions = {
      {AppScreensEnum::Hash(EScreens::AppStart, EScreens::AppStart), UIUtils::EDirection::Down},
  };
  return directions;
}

}  // namespace

// --- AppScreensEnum -------------------------------------------------------

std::string_view AppScreensEnum::Name(EScreens screen) {
  // Searches by value instead of indexing, because Invalid is -1 and shifts every position by one:
  // MainMenu has value 1 but sits at index 2.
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

// Matches the whole name, case included, and never throws. "Invalid" has an entry in the table and
// so counts as defined.
bool AppScreensEnum::IsScreenDefined(std::string_view stateName) {
  for (const auto& entry : kScreenNames) {
    if (entry.second == stateName) return true;
  }
  return false;
}

std::string AppScreensEnum::Hash(EScreens fromScreen, EScreens toScreen) {
  return Vorlo::StateFlow::StateFlowManager::GenerateStateChangeTriggerParam(Name(fromScreen), Name(toScreen));
}

UIUtils::EDirection AppScreensEnum::GetAnimationDirection(EScreens fromScreen, EScreens toScreen) {
  // Must run before the trigger is built. AppStart to Clapboard thus looks up the AppStart to
  // AppStart key and gives Down, while MainMenu to GenreSelect keeps its own key and finds
  // nothing.
  if (fromScreen == EScreens::AppStart) toScreen = EScreens::AppStart;
  const std::string trigger = Hash(fromScreen, toScreen);
  const auto& directions = AnimationDirections();
  auto it = directions.find(trigger);
  if (it == directions.end()) throw engine::MissingException("no slide direction for " + trigger);
  return it->second;
}

UIUtils::EDirection AppScreensEnum::GetAnimationDirection(std::string_view previousState,
                                                          std::string_view currentState) {
  return GetAnimationDirection(ParseScreenEnum(previousState), ParseScreenEnum(currentState));
}

// --- AppScreensManager ----------------------------------------------------

EScreens AppScreensManager::JumpToScreen() {
  const std::string& state = JumpToState();
  // Checking first turns an empty or unknown state into Invalid, where parsing it directly would
  // throw.
  return AppScreensEnum::IsScreenDefined(state) ? AppScreensEnum::ParseScreenEnum(state) : EScreens::Invalid;
}

void AppScreensManager::SetJumpToScreen(EScreens screen) {
  // Invalid is stored as an empty string, not as its table name, so no state called "Invalid" is
  // ever remembered.
  SetJumpToState(screen == EScreens::Invalid ? std::string() : std::string(AppScreensEnum::Name(screen)));
}

bool AppScreensManager::ProceedToScreen(EScreens target, std::shared_ptr<IRequiredData> record, int sleepTimeout) {
  return RequestScreen(std::string(AppScreensEnum::Name(target)), false, std::move(record), sleepTimeout);
}

bool AppScreensManager::ReturnToMainMenu() {
  // The true asks for a jump, so this works even from screens with no listed move to the main
  // menu, such as StoryArcInterstitial.
  return RequestScreen(std::string(AppScreensEnum::Name(EScreens::MainMenu)), true, nullptr, SLEEP_TIMEOUT);
}

// --- ScreenController -----------------------------------------------------

void ScreenController::HandleMissingRequiredData() {
  const std::string screen = ScreenStateName();
  // The main menu stops here, since sending it home would only ask for the screen it is already
  // on.
  if (GetScreenName() == EScreens::MainMenu) {
    engine::Log::Error("ScreenController: " + screen + " found no hand-over record");
    return;
  }
  engine::Log::Error("ScreenController: " + screen + " found no hand-over record of its own; returning to the main menu");
  AppScreensManager::ReturnToMainMenu();
}

}  // namespace Skitmaster
