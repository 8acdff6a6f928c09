/*
 * Checks that the screens of the flow have scenes and that a scene name leads to the right first
 * scene, then tries the main menu in the booted app. The menu tests share a fixture that boots to
 * the menu, push input and run frames before they look at the result. Several read the GlobalUI
 * singleton, where the number of back key handlers tells who is listening: one is the bottom
 * handler alone, two is the menu on top of it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/app_scenes.h"
#include "app/testing/boot_fixture.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "framework/localisation/localized.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/app_start/app_start_controller.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/flow/app_screen_flow.h"
#include "screens/genre/genre_select_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/music/music_select_controller.h"
#include "screens/placeholder/placeholder_screen.h"
#include "screens/player/player_controller.h"
#include "screens/preferences/preferences_controller.h"
#include "screens/record/animation_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {
namespace {

using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Skitmaster::EScreens;
using Skitmaster::GlobalUI;
using Skitmaster::MainMenuController;

// The context is declared before the engine, so it is destroyed after it, and the scenes are
// registered only once the engine exists.
TEST(AppScenesTest, EveryScreenHasASceneAndOnlyScreensOpenOnTheirOwn) {
  AppContext context;
  engine::Engine engine;
  AppScenes::RegisterAll(context);
  EXPECT_TRUE(engine::SceneManager::IsRegistered("Global"));
  // The flow table is walked rather than a list kept here, so a state added to it is checked for
  // its backing scene without a change to this test.
  for (const auto& state : Skitmaster::AppScreenFlow::Table().states) {
    EXPECT_TRUE(engine::SceneManager::IsRegistered(state.backingScene)) << state.name;
  }
  struct Case {
    const char* name;
    bool accepted;
    const char* first;
  };
  // AppStart is reached through Global, while StoryArc and AppCredits are their own first scenes.
  // Names must match in full and in case, so storyarc and ../Global are refused. For a refused
  // name `first` is not looked at.
  const Case cases[] = {{"", true, "Global"},          {"Global", true, "Global"},
                        {"AppStart", true, "Global"},  {"StoryArc", true, "StoryArc"},
                        {"AppCredits", true, "AppCredits"}, {"Invalid", false, ""},
                        {"storyarc", false, ""},       {"../Global", false, ""}};
  for (const Case& c : cases) {
    const std::string problem = AppScenes::CheckSceneName(c.name);
    EXPECT_EQ(problem.empty(), c.accepted) << c.name << ": " << problem;
    if (c.accepted) {
      EXPECT_EQ(AppScenes::FirstScene(c.name), c.first);
    } else {
      // A refusal has to help whoever typed the name; MainMenu stands in for the whole list of
      // screens.
      EXPECT_NE(problem.find("MainMenu"), std::string::npos) << "the complaint lists the screens";
    }
  }
}

class MainMenuTest : public BootTest {
 protected:
  // Failures here are EXPECTs because an ASSERT cannot return from a function with a result. The
  // caller has to check for null, which comes back when the scene is not loaded or its first root
  // object has no menu controller.
  MainMenuController* BootToMenu() {
    Boot();
    EXPECT_TRUE(RunUntilInScreen(EScreens::MainMenu));
    auto* scene = engine::SceneManager::GetSceneByName("MainMenu");
    return scene ? scene->GetRootGameObjects()[0]->GetComponent<MainMenuController>() : nullptr;
  }
};

TEST_F(MainMenuTest, TheBackKeyQuitsFromTheMenuButClosesAnAlertFirst) {
  MainMenuController* menu = BootToMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsBackKeyHandlerPushed());
  // The bottom handler and the menu's own.
  EXPECT_EQ(GlobalUI::Instance()->HardwareBackButtonHandlerCount(), 2u);

  Skitmaster::Alert alert = Skitmaster::Alert::Present("StandardAlert", "Hello", "An alert over the menu");
  RunFrames(1);
  // One press may do only one thing. If the key went on to the menu after closing the alert, the
  // quit would already be requested here; with both handlers still in place, it is the second
  // press that quits.
  BackKey();
  EXPECT_TRUE(alert.IsDismissed());
  EXPECT_FALSE(QuitRequested()) << "the alert took the key";
  EXPECT_EQ(GlobalUI::Instance()->HardwareBackButtonHandlerCount(), 2u);

  BackKey();
  EXPECT_TRUE(QuitRequested());
}

TEST_F(MainMenuTest, NewCartoonAndBackHomeLeavesNoButtonsOfTheScreenThatWent) {
  MainMenuController* menu = BootToMenu();
  ASSERT_NE(menu, nullptr);
  // The intro plays over the menu: tap it away first.
  engine::Ref<platform::video::MediaPlayer> intro = menu->Record()->AppIntroMediaPlayer;
  Tap(engine::Vector2(640.0f, 400.0f));
  // `intro` is the test's own reference, so it turns empty when the player object is destroyed,
  // not merely when the menu drops its reference. Until then the intro lies over the add cell and
  // could take the next tap.
  ASSERT_TRUE(RunUntil([&] { return !intro; }, 60));
  // The add cell's button starts a cartoon.
  ASSERT_TRUE(RunUntil([&] { return menu->IsScreenEnterCompleted(); }, 300));
  // The add cell is item 0 of the cartoon scroller.
  engine::SceneObject* add = menu->GetLayout().CartoonScroller->FindCell(0);
  ASSERT_NE(add, nullptr);
  Tap(CentreOf(Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(add, "AddButtonPrefabber")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::GenreSelect));
  EXPECT_EQ(GlobalUI::Instance()->HardwareBackButtonHandlerCount(), 1u) << "only the bottom handler is left";
  RunFrames(40);  // the global buttons slide on
  GlobalUI::ButtonData& back = GlobalUI::Instance()->BackButtonData();
  GlobalUI::ButtonData& forward = GlobalUI::Instance()->ForwardButtonData();
  ASSERT_TRUE(back._isAdded);
  EXPECT_FALSE(forward._isAdded) << "genre select moves on by its posters";
  // Taken while the button is on the screen; once it has slid away its centre would no longer be
  // the place to tap.
  const engine::Vector2 homeAt = CentreOf(back._button->sceneObject());

  // The back key presses the genre screen's back button: home again, and
  // the button slides away with the screen.
  BackKey();
  EXPECT_FALSE(QuitRequested());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  // The count has gone from 2 on the menu to 1 on genre select and back to 2, so the menu has put
  // its handler back exactly once.
  EXPECT_EQ(GlobalUI::Instance()->HardwareBackButtonHandlerCount(), 2u);
  RunFrames(40);
  for (GlobalUI::ButtonData* b : {&back, &forward}) {
    EXPECT_FALSE(b->_isAdded);
    // An emptied callback matters as much as the button being gone: it could otherwise still call
    // into the genre screen that was left.
    EXPECT_FALSE(b->Callback);
  }
  EXPECT_FALSE(back._button->CanvasGroup()->sceneObject()->activeInHierarchy()) << "off the screen";
  EXPECT_FALSE(forward._breadCrumb->activeInHierarchy());

  // A tap where the back button was reaches the menu's own corner button
  // under it (GALLERY, which says this run has no gallery), never the
  // button that went.
  engine::testing::LogCapture log;
  Tap(homeAt);
  RunFrames(30);
  EXPECT_TRUE(InScreen(EScreens::MainMenu));
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
  ASSERT_TRUE(Shows(MainMenuController::NO_GALLERY_TITLE));
  BackKey();
  // The message has to be gone before the next press, or that press could go to it instead of the
  // menu. The first key therefore closes the message and the second quits.
  ASSERT_TRUE(RunUntil([] { return !Shows(MainMenuController::NO_GALLERY_TITLE); }, 120));
  EXPECT_FALSE(QuitRequested());
  BackKey();
  EXPECT_TRUE(QuitRequested());
}

TEST_F(MainMenuTest, TheScreensTextsGoThroughTheLocaleTable) {
  // The shipped table has the context of every localised canvas.
  BootToMenu();
  // The list is written by hand: a new screen with localised texts is covered only once its
  // context is added here.
  for (const char* context :
       {Skitmaster::AppStartController::LOCALE_CONTEXT, MainMenuController::LOCALE_CONTEXT,
        Skitmaster::PlaceholderScreenController::LOCALE_CONTEXT, Skitmaster::AnimationController::LOCALE_CONTEXT,
        Skitmaster::StoryArcController::LOCALE_CONTEXT, Skitmaster::BackgroundSelectController::LOCALE_CONTEXT,
        Skitmaster::CharacterSelectController::LOCALE_CONTEXT, Skitmaster::CustomizeCharacterController::LOCALE_CONTEXT,
        Skitmaster::GenreSelectController::LOCALE_CONTEXT, Skitmaster::PreferencesController::LOCALE_CONTEXT,
        Skitmaster::MusicSelectController::LOCALE_CONTEXT, Skitmaster::ClapboardController::LOCALE_CONTEXT,
        Skitmaster::PlayerController::LOCALE_CONTEXT, "AppCredits"}) {
    EXPECT_TRUE(Skitmaster::Localized::LangHash().contains(context)) << context;
  }

  // A table with a translation changes the label the child sees.
  UseResourcesWithout({});
  // Opening the stream empties the file, so only these three contexts remain in it. The stream is
  // a temporary that closes at the end of the statement, which puts the whole text on disk before
  // the boot below.
  std::ofstream(ResourcesFolder() / "Locales/en-US.yaml")
      << "en-US:\n  AppStart: {}\n  PlaceholderScreen: {}\n  MainMenu:\n    settings: GROWN-UPS\n";
  MainMenuController* menu = BootToMenu();
  ASSERT_TRUE(RunUntil([&] { return menu->IsScreenEnterCompleted(); }, 300));
  auto* scene = engine::SceneManager::GetSceneByName("MainMenu");
  auto* button = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      scene->GetRootGameObjects()[0], "SettingsButton");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetComponentInChildren<engine::ui::Text>(true), nullptr);
  // The label comes from the key `settings` in the context MainMenu, which shows that the button's
  // text is looked up and not fixed in the layout.
  EXPECT_EQ(button->GetComponentInChildren<engine::ui::Text>(true)->text(), "GROWN-UPS");
}

TEST_F(MainMenuTest, ATapOnTheIntroFadesItToWhiteAndItGoes) {
  MainMenuController* menu = BootToMenu();
  ASSERT_NE(menu, nullptr);
  engine::Ref<platform::video::MediaPlayer> player = menu->Record()->AppIntroMediaPlayer;
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->IsPlaying());
  // The intro component sits on the parent of the player's object, so it is reached through the
  // player.
  auto* intro = player->sceneObject()->parent()->GetComponent<Skitmaster::AppIntroVideo>();
  ASSERT_NE(intro, nullptr);

  const engine::Vector2 middle(640.0f, 400.0f);
  // Pressed and lifted by hand with one frame for each, so that the fade is looked at one frame
  // after the finger lifts, while the intro still exists.
  input->Push(engine::InputEvent::TouchDown(0, middle));
  RunFrames(1);
  input->Push(engine::InputEvent::TouchUp(0, middle));
  RunFrames(1);
  EXPECT_TRUE(intro->IsFadingToWhite());
  EXPECT_TRUE(intro->FadeToWhite()->sceneObject()->activeSelf());
  // 0.25 s of fading, then the video stops and the menu lets the intro go.
  ASSERT_TRUE(RunUntil([&] { return !player; }, 60));
  EXPECT_FALSE(QuitRequested());
}

}  // namespace
}  // namespace Skitmaster::testing
