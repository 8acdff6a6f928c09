// The studio as the build made it, on the booted app: its setting row is
// hidden from setting select, its camera rig holds every parameter, state,
// tag and trigger that the menus move it with, the add cell's character
// sets name stock characters, and a headless run enters the studio's
// screens without a camera wait timing out.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/testing/boot_fixture.h"
#include "data/testing/stored_rows.h"
#include "framework/objects/scene_object_extensions.h"
#include "data/db/db.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "framework/localisation/text_resources.h"
#include "screens/menu/button_character_sets.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/menu/studio_stage.h"

namespace Skitmaster::testing {
namespace {

using engine::AnimatorControllerParameterType;

// Adds to BootTest the two steps the tests share: booting until the main menu has been entered,
// and reaching its controller. Each test calls BootToMenu for itself, and Menu() is used only
// after it.
class StudioContentTest : public BootTest {
 protected:
  void BootToMenu() { ASSERT_NE(BootToEnteredMainMenu(), nullptr); }
  static MainMenuController* Menu() { return MainMenu(); }
};

// The menus address the rig by strings, so a parameter or state renamed in the built content would
// still compile. This test looks each one up on the live animator of the booted menu.
TEST_F(StudioContentTest, TheCameraRigHoldsWhatTheMenusMoveItWith) {
  BootToMenu();
  const auto studio = StudioStage::FindSetting();
  ASSERT_TRUE(studio.has_value());
  EXPECT_TRUE(studio->IsHidden);
  engine::Animator* animator = Menu()->CameraAnimator();
  ASSERT_NE(animator, nullptr);
  // Each row pairs a name with a type because HasParameter is asked for both: a parameter that
  // kept its name but turned from a Trigger into a Bool fails too.
  const struct {
    const char* name;
    AnimatorControllerParameterType type;
  } parameters[] = {
      {"MainMenuScrollerPercent", AnimatorControllerParameterType::Float},
      {"GenreSelectScrollerPercent", AnimatorControllerParameterType::Float},
      {"OnMainMenu", AnimatorControllerParameterType::Bool},
      {"OnGenreSelect", AnimatorControllerParameterType::Bool},
      {"PlayIntro", AnimatorControllerParameterType::Trigger},
      {"JumpToMainMenuInitialPosition", AnimatorControllerParameterType::Trigger},
      {"JumpToGenreSelectInitialPosition", AnimatorControllerParameterType::Trigger},
      {"OpenPreferences", AnimatorControllerParameterType::Trigger},
      {"JumpToPreferences", AnimatorControllerParameterType::Trigger},
      {"ClosePreferences", AnimatorControllerParameterType::Trigger},
  };
  for (const auto& p : parameters) EXPECT_TRUE(animator->HasParameter(p.name, p.type)) << p.name;
  // States are looked up on layer 0, the same layer whose tags are read below.
  for (const char* state : {"MainMenuScrollerBlendTree", "GenreSelectScrollerBlendTree", "Preferences"}) {
    EXPECT_TRUE(animator->HasState(0, state)) << state;
  }
  const auto& layer = animator->runtimeAnimatorController()->layers().at(0);
  // FindState gives an index, negative when the state is absent. The assertion ends the test
  // before that value is cast to an unsigned index.
  const int preferences = layer.FindState("Preferences");
  ASSERT_GE(preferences, 0);
  EXPECT_EQ(layer.states[static_cast<std::size_t>(preferences)].tag, "Preferences");
  // Only the preferences spot carries the tag its exit waits on.
  for (const auto& s : layer.states) {
    if (s.name != "Preferences") {
      EXPECT_NE(s.tag, "Preferences") << s.name;
    }
  }
}

// Gathers the sets of the main list and of each promotion into one vector, then looks up all three
// names of each set among the stored characters.
TEST_F(StudioContentTest, EveryAddCellCharacterIsAStockCharacter) {
  BootToMenu();
  const auto text = TextResources::Load(ButtonCharacterSets::RESOURCE);
  ASSERT_TRUE(text.has_value());
  const auto collection = ButtonCharacterSets::Read(*text);
  ASSERT_TRUE(collection.ButtonCharacterSets.has_value());
  ASSERT_TRUE(collection.Promotions.has_value());
  // A copy, because the promotions' sets are appended to it.
  std::vector<ButtonCharacterSets::ButtonCharacterSet> sets = *collection.ButtonCharacterSets;
  for (const auto& p : *collection.Promotions) {
    ASSERT_TRUE(p.ButtonCharacterSets.has_value());
    sets.insert(sets.end(), p.ButtonCharacterSets->begin(), p.ButtonCharacterSets->end());
  }
  // With no sets the loop below would check nothing and the test would pass.
  ASSERT_FALSE(sets.empty());
  std::set<std::string> stock;
  // Custom and hidden characters are left out, so a set that names one of them fails like a set
  // with an unknown name.
  for (const auto& ch : Cartoons::testing::Every<Cartoons::Character>()) {
    if (!ch.IsCustom && !ch.IsHidden) stock.insert(ch.HumanReadableName_en.value_or(""));
  }
  for (const auto& set : sets) {
    for (const auto& name : {set.Left, set.Middle, set.Right}) {
      ASSERT_TRUE(name.has_value());
      EXPECT_TRUE(stock.count(*name)) << *name << " is no stock character";
    }
  }
}

// Judges by the log: the run goes from the menu to the preferences and back, and then every
// captured entry is searched for the messages of a camera wait.
TEST_F(StudioContentTest, TheStudioScreensEnterWithoutACameraWaitTimingOut) {
  // Opened before the boot, so that what is logged while the menu first enters is searched as
  // well.
  engine::testing::LogCapture log;
  BootToMenu();
  engine::testing::RunFrames(40);
  // Preferences too, and home again.
  Tap(CentreOf(Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(Menu()->sceneObject(),
                                                                                         "SettingsButton")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Preferences, 900));
  engine::testing::RunFrames(30);
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
  for (const auto& e : log.entries()) {
    // Both halves must match: the wait's prefix and one of the three places that wait on the
    // camera. A "WaitWhile: " entry that names none of them does not fail the test.
    const bool cameraWait = e.message.find("WaitWhile: ") != std::string::npos &&
                            (e.message.find("MainMenuScreenEnter") != std::string::npos ||
                             e.message.find("GenreSelectScreenEnter") != std::string::npos ||
                             e.message.find("PreferencesController") != std::string::npos);
    EXPECT_FALSE(cameraWait) << e.message;
    EXPECT_EQ(e.message.find("fixed camera"), std::string::npos) << e.message;
  }
}

}  // namespace
}  // namespace Skitmaster::testing
