#include "screens/placeholder/placeholder_screen.h"

#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/layout/screen_layout.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/handover/hand_over_records.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

namespace {

using S = EScreens;

// The road of a new cartoon, and the way back along it.
const std::vector<std::pair<S, S>>& ForwardMoves() {
  // From StoryArc the rows form a loop: background, character, animation, music, then StoryArc
  // again. A screen without a row here, such as Player or ExportVideo, gets no forward button.
  static const std::vector<std::pair<S, S>> moves = {
      {S::GenreSelect, S::StoryArc},           {S::GenreInterstitial, S::StoryArc},
      {S::StoryArc, S::BackgroundSelect},      {S::StoryArcInterstitial, S::BackgroundSelect},
      {S::BackgroundSelect, S::CharacterSelect}, {S::DrawBackground, S::CharacterSelect},
      {S::CharacterSelect, S::Animation},      {S::CustomizeCharacter, S::CharacterSelect},
      {S::DrawCharacter, S::ExtrudeDrawnCharacter}, {S::ExtrudeDrawnCharacter, S::CharacterSelect},
      {S::Animation, S::MusicSelect},          {S::MusicSelect, S::StoryArc},
      {S::Clapboard, S::Player},               {S::Preferences, S::AppCredits},
  };
  return moves;
}

// Not the forward table reversed: StoryArc goes back to MainMenu, not GenreSelect, and MusicSelect
// leads to StoryArc both ways. The two interstitials have no row, so they take the fallback in
// OnBack.
const std::vector<std::pair<S, S>>& BackMoves() {
  static const std::vector<std::pair<S, S>> moves = {
      {S::GenreSelect, S::MainMenu},          {S::StoryArc, S::MainMenu},
      {S::BackgroundSelect, S::StoryArc},     {S::DrawBackground, S::BackgroundSelect},
      {S::CharacterSelect, S::BackgroundSelect}, {S::CustomizeCharacter, S::CharacterSelect},
      {S::DrawCharacter, S::CharacterSelect}, {S::ExtrudeDrawnCharacter, S::DrawCharacter},
      {S::Animation, S::CharacterSelect},     {S::MusicSelect, S::StoryArc},
      {S::Clapboard, S::StoryArc},            {S::Player, S::MainMenu},
      {S::ExportVideo, S::MainMenu},          {S::Preferences, S::MainMenu},
      {S::AppCredits, S::Preferences},
  };
  return moves;
}

// Returns the first match, so a second row for the same screen would never be reached. Keep one
// row per screen in each table.
std::optional<S> Lookup(const std::vector<std::pair<S, S>>& moves, S screen) {
  for (const auto& [from, to] : moves) {
    if (from == screen) return to;
  }
  return std::nullopt;
}

// A cheerful pair of colours per screen, so that the road is easy to follow.
std::pair<engine::Color, engine::Color> Colours(S screen) {
  static const std::pair<engine::Color, engine::Color> kPalette[] = {
      {engine::Color(0.56f, 0.83f, 1.0f, 1.0f), engine::Color(1.0f, 0.93f, 0.8f, 1.0f)},
      {engine::Color(1.0f, 0.8f, 0.55f, 1.0f), engine::Color(1.0f, 0.95f, 0.85f, 1.0f)},
      {engine::Color(0.72f, 0.93f, 0.78f, 1.0f), engine::Color(0.97f, 1.0f, 0.9f, 1.0f)},
      {engine::Color(0.85f, 0.78f, 1.0f, 1.0f), engine::Color(1.0f, 0.92f, 0.96f, 1.0f)},
      {engine::Color(1.0f, 0.76f, 0.8f, 1.0f), engine::Color(1.0f, 0.95f, 0.88f, 1.0f)},
  };
  // The remainder keeps the index inside the five pairs, so screens whose values differ by five,
  // such as 2 and 7, share their colours.
  return kPalette[static_cast<std::size_t>(screen) % std::size(kPalette)];
}

}  // namespace

PlaceholderScreenController::PlaceholderScreenController(EScreens screen, engine::Component* eventSystem)
    : _screen(screen) {
  // Kept so that entering and leaving can hand it to PostScreenEnter and PreScreenExit.
  _eventSystem = eventSystem;
}

std::optional<EScreens> PlaceholderScreenController::BackTarget(EScreens screen) { return Lookup(BackMoves(), screen); }

std::optional<EScreens> PlaceholderScreenController::ForwardTarget(EScreens screen) {
  return Lookup(ForwardMoves(), screen);
}

void PlaceholderScreenController::ScreenStart() {
  // Whatever the screen before handed over is meant for the real screen.
  if (RequiredDataManager* store = RequiredDataManager::Instance()) store->Pop<IRequiredData>();
}

bool PlaceholderScreenController::Proceed(EScreens target) {
  // The main menu is entered through its own controller's ProceedToScreen; every other target
  // takes the general route.
  if (target == EScreens::MainMenu) return MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
  return AppScreensManager::ProceedToScreen(target);
}

void PlaceholderScreenController::OnBack() {
  if (auto target = BackTarget(_screen)) {
    Proceed(*target);
  } else {
    // Reached only by screens without a back row, for example GenreInterstitial. A row that names
    // MainMenu goes through Proceed instead.
    AppScreensManager::ReturnToMainMenu();
  }
}

void PlaceholderScreenController::OnForward() {
  if (auto target = ForwardTarget(_screen)) Proceed(*target);
}

engine::FrameTask PlaceholderScreenController::OnStateFlowEnterState(std::string, std::string) {
  // The buttons are set only once this wait has finished.
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (GlobalUI* ui = GlobalUI::Instance()) {
    // The global buttons are not owned by this screen, so their callbacks are bound through this
    // reference and WhileAlive rather than a bare pointer.
    engine::Ref<PlaceholderScreenController> self(this);
    // The missing-row test must come first, since the second half dereferences the optional.
    // ExportVideo gets the Home button, DrawBackground the back arrow.
    const bool home = !BackTarget(_screen) || *BackTarget(_screen) == EScreens::MainMenu;
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &PlaceholderScreenController::OnBack),
        UIUtils::EDirection::Right, home ? GlobalUI::EButtonTypes::Home : GlobalUI::EButtonTypes::BackArrow,
        UIStyles::EButtonStyles::GlobalNavLight, "");
    if (ForwardTarget(_screen)) {
      ui->SetForwardButtonCallback(
          engine::WhileAlive(self, &PlaceholderScreenController::OnForward),
          UIUtils::EDirection::Left, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavHighlight,
          "NEXT");
    }
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask PlaceholderScreenController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  co_await engine::EndOfFrame();
}

void PlaceholderScreenController::BuildScene(engine::Scene& scene, EScreens screen) {
  // The lambda captures the screen by value, so the controller is made for the same screen that
  // names and colours the canvas.
  BuildScene(scene, screen, [screen](engine::SceneObject* canvas, engine::Component* eventSystem) {
    return canvas->AddComponent<PlaceholderScreenController>(screen, eventSystem);
  });
}

void PlaceholderScreenController::BuildScene(engine::Scene& scene, EScreens screen, const ControllerMaker& addController) {
  using namespace ScreenLayout;
  const std::string name(AppScreensEnum::Name(screen));
  ScreenRoot r = MakeScreenRoot(scene, name);
  const auto [top, bottom] = Colours(screen);
  Backdrop(r.root, top, bottom);
  // The seed depends only on the screen, so it is the same on every build: value 0 gives 17, value
  // 3 gives 23774.
  Confetti(r.root, static_cast<unsigned>(screen) * 7919u + 17u, 26);
  Label(r.root, SpacedName(name), UIStyles::EFontStyles::Display3, UIStyles::EColorStyles::Dark,
        engine::Vector2(0.0f, 30.0f), engine::Vector2(1160.0f, 140.0f));
  Label(r.root, "Coming soon!", UIStyles::EFontStyles::Headline2, UIStyles::EColorStyles::Highlight,
        engine::Vector2(0.0f, -70.0f), engine::Vector2(900.0f, 70.0f));
  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  // Added last, so the labels and the LocalizedCanvas are already in place when the controller is
  // constructed.
  addController(r.root, r.eventSystem);
}

}  // namespace Skitmaster
