#include "screens/flow/app_screen_flow.h"

#include <utility>
#include <vector>

namespace Skitmaster {

namespace {

using S = EScreens;

// Every move that a screen (or a callback it hands on) asks for, by the
// screen that is current when the request is made. Jumps (start-up's jump to
// a screen opened on its own, the way home from a screen without its record)
// play the target state directly and need no entry here.
const std::vector<std::pair<S, S>>& RequestedMoves() {
  static const std::vector<std::pair<S, S>> moves = {
      // Start-up opens the main menu.
      {S::AppStart, S::MainMenu},
      // Main menu: play, edit, export, new cartoon, settings.
      {S::MainMenu, S::Player},
      {S::MainMenu, S::StoryArc},
      {S::MainMenu, S::ExportVideo},
      {S::MainMenu, S::GenreSelect},
      {S::MainMenu, S::Preferences},
      // Preferences: back home (also after deleting every cartoon), credits.
      {S::Preferences, S::MainMenu},
      {S::Preferences, S::AppCredits},
      {S::AppCredits, S::Preferences},
      // Genre select: back home; a chosen genre goes through the tutorial
      // interstitial when it is switched on, else straight to the story arc.
      {S::GenreSelect, S::MainMenu},
      {S::GenreSelect, S::GenreInterstitial},
      {S::GenreSelect, S::StoryArc},
      {S::GenreInterstitial, S::StoryArc},
      // Story arc: back (to genre select while nothing is recorded, else
      // home), play (clapboard), music, start a recorded scene over, open a
      // scene (through its interstitial when switched on).
      {S::StoryArc, S::GenreSelect},
      {S::StoryArc, S::MainMenu},
      {S::StoryArc, S::Clapboard},
      {S::StoryArc, S::MusicSelect},
      {S::StoryArc, S::Animation},
      {S::StoryArc, S::StoryArcInterstitial},
      {S::StoryArc, S::BackgroundSelect},
      {S::StoryArcInterstitial, S::BackgroundSelect},
      // Setting select: pick, draw or edit a drawn setting, back.
      {S::BackgroundSelect, S::CharacterSelect},
      {S::BackgroundSelect, S::DrawBackground},
      {S::BackgroundSelect, S::StoryArc},
      // Draw setting: its callback reopens setting select (cancelled) or
      // goes on to character select (saved).
      {S::DrawBackground, S::BackgroundSelect},
      {S::DrawBackground, S::CharacterSelect},
      // Character select: record, back, draw a character, edit one.
      {S::CharacterSelect, S::Animation},
      {S::CharacterSelect, S::BackgroundSelect},
      {S::CharacterSelect, S::DrawCharacter},
      {S::CharacterSelect, S::CustomizeCharacter},
      // Customise: its callback reopens character select.
      {S::CustomizeCharacter, S::CharacterSelect},
      // Draw character: on to the extrude screen; cancelled, back to
      // character select.
      {S::DrawCharacter, S::ExtrudeDrawnCharacter},
      {S::DrawCharacter, S::CharacterSelect},
      // Extrude: back to the drawing, or done (callback to character select).
      {S::ExtrudeDrawnCharacter, S::DrawCharacter},
      {S::ExtrudeDrawnCharacter, S::CharacterSelect},
      // Record screen: back to character select (or home without a mode),
      // on to music, to the story arc, and a new take of the same scene.
      {S::Animation, S::CharacterSelect},
      {S::Animation, S::MainMenu},
      {S::Animation, S::MusicSelect},
      {S::Animation, S::StoryArc},
      {S::Animation, S::Animation},
      // Music: forward and back to the story arc, start over (record again).
      {S::MusicSelect, S::StoryArc},
      {S::MusicSelect, S::Animation},
      // Clapboard: back, or play the titled cartoon.
      {S::Clapboard, S::StoryArc},
      {S::Clapboard, S::Player},
      // Playback and export return home through their completion actions.
      {S::Player, S::MainMenu},
      {S::ExportVideo, S::MainMenu},
  };
  return moves;
}

Vorlo::StateFlow::StateFlowTable MakeTable() {
  Vorlo::StateFlow::StateFlowTable table;
  table.name = "AppScreens";
  table.entryState = std::string(AppScreensEnum::Name(S::AppStart));
  for (int v = static_cast<int>(S::AppStart); v <= static_cast<int>(S::AppCredits); ++v) {
    const auto screen = static_cast<S>(v);
    table.states.push_back({std::string(AppScreensEnum::Name(screen)), AppScreenFlow::BackingSceneName(screen)});
  }
  for (const auto& [from, to] : RequestedMoves()) {
    table.transitions.emplace_back(std::string(AppScreensEnum::Name(from)), std::string(AppScreensEnum::Name(to)));
  }
  return table;
}

}  // namespace

const Vorlo::StateFlow::StateFlowTable& AppScreenFlow::Table() {
  static const Vorlo::StateFlow::StateFlowTable table = MakeTable();
  return table;
}

std::shared_ptr<const engine::AnimatorController> AppScreenFlow::BuildController() {
  return Table().ToFlowGraph().Build();
}

std::string AppScreenFlow::BackingSceneName(EScreens screen) { return std::string(AppScreensEnum::Name(screen)); }

bool AppScreenFlow::IsRequested(EScreens from, EScreens to) {
  return Table().HasTransition(AppScreensEnum::Name(from), AppScreensEnum::Name(to));
}

}  // namespace Skitmaster
