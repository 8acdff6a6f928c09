// Preferences on the booted app, reached from the main menu's settings
// button by scripted taps: the easy-mode switch and the row it writes, the
// credits that roll and come back by themselves, the pages handed to the
// system's browser, the debug settings panel (the drag scheme, a confirmed
// delete of every cartoon) and what the build writes for the screen (the
// build's description and the licences of the linked libraries).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/testing/boot_fixture.h"
#include "data/bundles/asset_providers.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/text.h"
#include "framework/build_settings/build_settings.h"
#include "framework/build_settings/dev_options.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/web_view/web_view.h"
#include "export/credits/player_credits.h"
#include "screens/player/player_controller.h"
#include "screens/preferences/app_credits.h"
#include "screens/preferences/preferences_controller.h"
#include "screens/preferences/settings_controller.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Vorlo::Core::Extensions::SceneObjectExtensions;

// Reads the bytes unchanged. A file that can't be opened gives an empty string and no error, which
// is why the tests check for an empty result before they compare.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The shared libraries an ELF program names as needed, read from its
// dynamic section.
std::vector<std::string> NeededLibraries(const fs::path& program) {
  // Takes the file for a 64-bit ELF in this machine's byte order. A file too short for the header,
  // or one that can't be read, gives an empty list, so a caller has to check that something was
  // found.
  const std::string bytes = ReadText(program);
  std::vector<std::string> needed;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return needed;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  // The section headers are a plain array that starts `e_shoff` bytes into the file.
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNAMIC) continue;
    // The dynamic section's `sh_link` is the index of its string table. Library names are stored
    // there, and an entry's `d_val` is the offset of a name within that table.
    const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
    const auto* entry = reinterpret_cast<const Elf64_Dyn*>(bytes.data() + sections[i].sh_offset);
    // The entries carry no count here; the one tagged DT_NULL ends them.
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_NEEDED) needed.emplace_back(strings + entry->d_un.d_val);
    }
  }
  return needed;
}

// Sets an environment variable for its lifetime.
class ScopedEnv {
 public:
  // A null `value` removes the variable, which differs from setting it to an empty text. The old
  // value is copied into a string first, as the pointer from getenv may not survive the setenv
  // that follows.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Puts back the earlier state: the old value, or no variable at all if there was none. Several
  // of these in one scope are undone in reverse order, so two on the same name also end right.
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  // Empty when the variable did not exist, as opposed to one that held an empty text.
  std::optional<std::string> old_;
};

// Runs the screen in the booted app with the browser replaced by a list. Its helpers find objects
// by type or name in the loaded scenes, tap them, and read the settings straight from the
// database, so a test compares what is shown with what is stored.
class PreferencesScreenTest : public BootTest {
 protected:
  PreferencesScreenTest() {
    drawn = std::getenv("SKIT_SCREENSHOTS") != nullptr;
    // Stands in for the system's browser: it records the command and reports success, so nothing
    // is started and the screen sees no failure.
    WebView::SetLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv);
      return true;
    });
  }
  // The launcher set above captures `this`, so it must be gone before the fixture is.
  ~PreferencesScreenTest() override { WebView::SetLauncher({}); }

  // Returns the first match over all loaded scenes, in scene and root order, or nullptr. Nothing
  // is remembered between calls, so it finds the present object after a screen was left and opened
  // again.
  template <class T>
  static T* Find() {
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        if (auto* c = root->GetComponentInChildren<T>()) return c;
      }
    }
    return nullptr;
  }
  static PreferencesController* Screen() { return Find<PreferencesController>(); }
  // A null owner gives nullptr, so a call such as Part(Screen(), name) is fine without a screen.
  // The result alone therefore can't tell an absent button from an absent screen.
  static engine::SceneObject* Part(engine::Component* owner, const char* name) {
    return owner ? SceneObjectExtensions::FindChildSceneObjectByName(owner->sceneObject(), name) : nullptr;
  }
  // A failed ASSERT leaves just this helper; the test that called it goes on with its next line.
  void TapPart(engine::Component* owner, const char* name) {
    engine::SceneObject* part = Part(owner, name);
    ASSERT_NE(part, nullptr) << name;
    Tap(CentreOf(part));
  }
  // Waits in two steps, as the screen flow names the screen before the controller has finished
  // entering. The second wait is skipped when the first one fails.
  bool RunUntilPreferencesEntered() {
    return RunUntilInScreen(EScreens::Preferences, 900) &&
           engine::testing::RunUntilWorkersDone([] { return Screen() && Screen()->IsEntered(); }, 600);
  }
  // Home, then the settings corner button: preferences has entered.
  void OpenPreferences(bool boot = true) {
    // Without `boot` the app must already be running and on its way to the main menu.
    if (boot) {
      ASSERT_NE(BootToEnteredMainMenu(), nullptr);
    }
    // The menu's controller may not exist yet in the first frames, hence the null check inside the
    // wait.
    ASSERT_TRUE(RunUntil([] { return MainMenu() && MainMenu()->IsScreenEnterCompleted(); }, 900));
    RunFrames(40);  // the corner buttons slide in
    TapPart(MainMenu(), "SettingsButton");
    ASSERT_TRUE(RunUntilPreferencesEntered());
    RunFrames(10);
  }
  // Does nothing unless SKIT_SCREENSHOTS names a folder. With it, one more frame runs, so a test
  // must not depend on the exact frame count across a Shot.
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) {
      RunFrames(1);
      Screenshot((fs::path(dir) / ("preferences_" + name + ".png")).string());
    }
  }
  // Read through the connection, not from the screen, so an expectation on it proves that the
  // value was stored.
  static Cartoons::AppMomentos Momentos() { return Cartoons::AppMomentos::GetMomentos(Cartoons::DB::Connection()); }
  // A camera that is still blending doesn't count, even if its current state already has the right
  // name.
  static bool InCameraState(engine::Animator* animator, const char* state) {
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(state) && !animator->IsInTransition(0);
  }

  // One entry per launch, in the order of the taps: the program first, then its arguments.
  std::vector<std::vector<std::string>> opened;
};

// A development build's preferences open the exporters in place of the
// app; a release build has no such button.
TEST_F(PreferencesScreenTest, TheExporterButtonsOpenTheExportersInDevelopmentBuildsOnly) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case& c : {Case{"CharacterExporterButton", PreferencesController::CHARACTER_EXPORTER_SCENE},
                        Case{"BackgroundExporterButton", PreferencesController::BACKGROUND_EXPORTER_SCENE}}) {
    SCOPED_TRACE(c.button);
    {
      // The build kind has to be overridden before the screen opens, because the buttons are
      // chosen while its scene is built. The inner block ends this override before the next one
      // begins.
      DebugBuild::ScopedOverride release(false);
      OpenPreferences();
      EXPECT_EQ(Part(Screen(), c.button), nullptr);
      // Proves that the screen is there; without it the check above would also pass with no screen
      // at all.
      EXPECT_NE(Part(Screen(), "CreditsButton"), nullptr);
      // The second half needs a fresh boot, as OpenPreferences starts the app itself.
      Shutdown();
    }
    DebugBuild::ScopedOverride development(true);
    OpenPreferences();
    TapPart(Screen(), c.button);
    // Scenes are looked up by name since loading one takes some frames; the 30 frames after it
    // give the old scenes time to go.
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetSceneByName(c.scene) != nullptr; }, 120));
    RunFrames(30);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Preferences"), nullptr) << "the exporter replaced the app's scenes";
    EXPECT_NE(engine::SceneManager::GetSceneByName(c.scene), nullptr);
    Shutdown();
  }
}

TEST_F(PreferencesScreenTest, TheEasyModeSwitchWritesTheRowAndTheNextVisitShowsIt) {
  OpenPreferences();
  PreferencesController* screen = Screen();
  const PreferencesController::Layout& layout = screen->GetLayout();
  // The camera moved to the studio's corner; the version names the build.
  EXPECT_TRUE(InCameraState(screen->CameraAnimator(), "Preferences"));
  const std::string buildInfo = ReadText(fs::path(ResourcesFolder()) / "BuildInfo.txt");
  // An empty description would let the comparison below pass without the build having written
  // anything.
  ASSERT_FALSE(buildInfo.empty());
  ASSERT_TRUE(context.AppData().BuildSettings.has_value());
  EXPECT_EQ(layout.VersionText->TextString(), "Version " + context.AppData().BuildSettings->Version + " - " + buildInfo);
  // The tests may be built either way, so the button's absence is checked just for a release
  // build.
  if (!DevOptions::IsDevelopmentBuild()) {
    EXPECT_EQ(Part(screen, "DebugButton"), nullptr) << "the debug panel is for development builds";
  }

  // A fresh database starts in full motion, the state that the positions below rely on.
  ASSERT_FALSE(Momentos().EasyModeEnabled);
  // The highlight rests a quarter of the switch's width to either side of the centre: with a width
  // of 560 that is -140 for full motion and 140 for easy mode. The number is copied, so it still
  // serves after this screen is gone.
  const float quarter = layout.EasyModeToggle->sceneObject()->GetComponent<engine::ui::RectTransform>()->sizeDelta().x / 4.0f;
  EXPECT_FLOAT_EQ(layout.EasyModeHighlight->anchoredPosition().x, -quarter);
  EXPECT_FLOAT_EQ(layout.FullMotionGroup->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(layout.EasyModeGroup->alpha(), PreferencesController::DEHIGHLIGHT_ALPHA);
  Shot("full_motion");

  Tap(CentreOf(layout.EasyModeToggle->sceneObject()));
  EXPECT_TRUE(Momentos().EasyModeEnabled) << "stored at once";
  // The row is written at the tap, before the highlight has moved, so leaving in the middle of the
  // movement loses nothing.
  EXPECT_FALSE(layout.EasyModeToggle->interactable()) << "locked while the highlight moves";
  // A tap while it moves changes nothing.
  Tap(CentreOf(layout.EasyModeToggle->sceneObject()));
  // Had the second tap counted, it would have switched the stored value back to false.
  EXPECT_TRUE(Momentos().EasyModeEnabled);
  // Long enough for the highlight to arrive. The values now come from an animation, so they are
  // compared with a tolerance.
  RunFrames(30);
  EXPECT_TRUE(layout.EasyModeToggle->interactable());
  EXPECT_NEAR(layout.EasyModeHighlight->anchoredPosition().x, quarter, 0.01f);
  EXPECT_NEAR(layout.FullMotionGroup->alpha(), PreferencesController::DEHIGHLIGHT_ALPHA, 0.001f);
  EXPECT_NEAR(layout.EasyModeGroup->alpha(), 1.0f, 0.001f);
  Shot("easy_mode");

  // The back key goes home, the camera back to the main menu's row.
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
  ASSERT_TRUE(RunUntil([] { return MainMenu() && MainMenu()->IsScreenEnterCompleted(); }, 900));
  EXPECT_TRUE(InCameraState(MainMenu()->CameraAnimator(), "MainMenuScrollerBlendTree"));

  // The next visit (and the next boot) shows easy mode.
  for (bool reboot : {false, true}) {
    SCOPED_TRACE(reboot ? "after a new boot" : "next visit");
    // The first pass goes back in from the running main menu; the second starts the app anew on
    // the same stored data.
    if (reboot) Shutdown();
    OpenPreferences(reboot);
    const PreferencesController::Layout& again = Screen()->GetLayout();
    EXPECT_TRUE(again.EasyModeToggle->isOn());
    // Checked as an exact position: a stored choice is shown in its final place on entry.
    EXPECT_FLOAT_EQ(again.EasyModeHighlight->anchoredPosition().x, quarter);
    EXPECT_FLOAT_EQ(again.FullMotionGroup->alpha(), PreferencesController::DEHIGHLIGHT_ALPHA);
    // The second pass stays on the screen, which the tap after the loop needs.
    if (!reboot) {
      BackKey();
      ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
    }
  }
  // Switching back stores full motion.
  Tap(CentreOf(Screen()->GetLayout().EasyModeToggle->sceneObject()));
  EXPECT_FALSE(Momentos().EasyModeEnabled);
}

TEST_F(PreferencesScreenTest, TheCreditsRollOverTheDarkStudioAndComeBackByThemselves) {
  OpenPreferences();
  // Kept as a Ref from before the credits open, because the preferences screen can't be asked for
  // its camera while the credits are showing.
  engine::Ref<engine::Animator> camera(Screen()->CameraAnimator());
  ASSERT_TRUE(camera);
  TapPart(Screen(), "CreditsButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::AppCredits, 600));
  // Every section of the resource, after the column's two leading children.
  AppCredits* credits = Find<AppCredits>();
  ASSERT_NE(credits, nullptr);
  ASSERT_FALSE(credits->Sections.empty());
  const auto& children = credits->sceneObject()->children();
  // The first two children are not sections, so section 0 stands at child 2. More children may
  // follow the last section.
  ASSERT_GE(children.size(), credits->Sections.size() + 2);
  for (std::size_t i = 0; i < credits->Sections.size(); ++i) {
    // A section's header is the first text found in its child; comparing by index also checks the
    // order.
    auto* header = children[i + 2]->GetComponentInChildren<engine::ui::Text>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), credits->Sections[i].Header) << i;
  }
  RunFrames(240);
  Shot("credits");
  // The camera stayed in the corner: no move out and back.
  EXPECT_TRUE(InCameraState(camera.Get(), "Preferences"));

  // Without a touch, back to preferences when the roll has ended.
  engine::testing::LogCapture log;
  // The limit is 90 seconds at 60 frames each, 5400 frames; the wait ends as soon as preferences
  // is back.
  ASSERT_TRUE(RunUntilInScreen(EScreens::Preferences, 60 * 90));
  ASSERT_TRUE(RunUntilPreferencesEntered());
  EXPECT_TRUE(InCameraState(camera.Get(), "Preferences"));
  // The capture began after the roll had started, so this covers the return and not the opening of
  // the credits.
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(PreferencesScreenTest, LeavingTheCreditsEarlyComesBackOnceAndTheRollDoesNotFollow) {
  OpenPreferences();
  // Both ways out run in one session, so the second visit also shows that the first left nothing
  // behind.
  for (bool backKey : {true, false}) {
    SCOPED_TRACE(backKey ? "back key" : "X button");
    TapPart(Screen(), "CreditsButton");
    ASSERT_TRUE(RunUntilInScreen(EScreens::AppCredits, 600));
    RunFrames(30);
    if (backKey) {
      BackKey();
    } else {
      GlobalUI* ui = GlobalUI::Instance();
      ASSERT_NE(ui, nullptr);
      Tap(CentreOf(ui->BackButtonData()._button->sceneObject()));
    }
    ASSERT_TRUE(RunUntilPreferencesEntered());
    RunFrames(10);
  }
  // Long after the rolls would have ended, still here and nothing refused.
  engine::testing::LogCapture log;
  // 40 seconds at 60 frames each. If leaving early did not stop the roll, its own return would
  // come in this time and ask for a screen change from preferences.
  RunFrames(60 * 40);
  EXPECT_TRUE(InScreen(EScreens::Preferences));
  EXPECT_TRUE(Screen() && Screen()->IsEntered());
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

// The credits left at every moment of their life, by the X button and by
// the back key: while they come in, while they roll, as the roll ends by
// itself and after. Each time preferences comes back whole and a tap on
// its easy-mode switch reaches it.
TEST_F(PreferencesScreenTest, LeavingTheCreditsAtAnyMomentGivesBackAPreferencesScreenThatTakesTaps) {
  OpenPreferences();
  // The roll and its hang, in frames, from the credits' first frame.
  TapPart(Screen(), "CreditsButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::AppCredits, 600));
  // The roll's length depends on the height of the column, so it has to be measured on the real
  // credits.
  const float height = Find<AppCredits>()->sceneObject()->GetComponent<engine::ui::RectTransform>()->sizeDelta().y;
  // Seconds become frames at 60 a second and the fraction is cut off: a roll and hang of 30.25
  // seconds together would give 1815. The moments below therefore include frames on both sides of
  // the computed end.
  const int roll = static_cast<int>((PlayerCredits::RollDuration(height) + PlayerController::END_CREDITS_HANG_TIME) * 60.0f);
  // More than ten seconds, so that the moments at the start, in the middle and at the end stay
  // clearly apart.
  EXPECT_GT(roll, 60 * 10) << "a roll of " << height << " units";
  // This visit just measures; the rounds below start again from an entered screen.
  BackKey();
  ASSERT_TRUE(RunUntilPreferencesEntered());
  RunFrames(10);

  // A moment to leave the credits: the number of frames to let pass after the starting point.
  struct Moment {
    const char* what;
    bool rolling;  // counted from the roll's start, else from the tap on CREDITS
    int frames;
  };
  const Moment moments[] = {{"at the tap", false, 0},
                            {"a frame after the tap", false, 1},
                            {"while coming in", false, 5},
                            {"as the roll starts", true, 0},
                            {"as it has come in", true, 30},
                            {"mid roll", true, roll / 2},
                            {"two frames before the end", true, roll - 2},
                            {"a frame before the end", true, roll - 1},
                            {"at the end", true, roll},
                            {"a frame after the end", true, roll + 1}};
  for (const Moment& m : moments) {
    for (bool backKey : {true, false}) {
      SCOPED_TRACE(std::string(m.what) + (backKey ? ", back key" : ", X button"));
      // Read again in each round, since every completed round switches the setting once.
      const bool easy = Momentos().EasyModeEnabled;
      TapPart(Screen(), "CreditsButton");
      if (m.rolling) {
        // The roll starts some frames after the tap, and that number isn't fixed, so these moments
        // are counted from the roll itself.
        ASSERT_TRUE(RunUntil([] {
          auto* credits = Find<AppCreditsController>();
          return credits && credits->IsRolling();
        }, 600));
      }
      RunFrames(m.frames);
      if (backKey) {
        BackKey();
      } else if (GlobalUI* ui = GlobalUI::Instance(); ui && ui->BackButtonData()._button) {
        // At some moments there may be no back button to tap. Then nothing is pressed and the
        // round goes on, as the lines below also end credits that nobody has left.
        Tap(CentreOf(ui->BackButtonData()._button->sceneObject()));
      }
      // Whichever way it went, the credits end and preferences takes taps.
      ASSERT_TRUE(RunUntil([&] { return InScreen(EScreens::AppCredits) || InScreen(EScreens::Preferences); }, 600));
      // The first press may have come too early to count. The back key is pressed again just while
      // the credits are showing; in preferences it would lead on to the main menu.
      if (InScreen(EScreens::AppCredits)) BackKey();
      ASSERT_TRUE(RunUntilPreferencesEntered());
      // Lets the screen settle, so that a tap that fails can't be blamed on the return still being
      // under way.
      RunFrames(40);
      engine::ui::Toggle* toggle = Screen()->GetLayout().EasyModeToggle.Get();
      ASSERT_NE(toggle, nullptr);
      Tap(CentreOf(toggle->sceneObject()));
      // Compared with the value from before the round, because the setting alternates from round
      // to round.
      EXPECT_NE(Momentos().EasyModeEnabled, easy) << "the tap did not reach the switch";
      // The switch is locked while its highlight moves; without this pause the next round could
      // begin with it still locked.
      RunFrames(30);
    }
  }
}

TEST_F(PreferencesScreenTest, AStudioWithoutItsCameraStillOpensAndLeavesPreferences) {
  // The studio's bundle holds another setting, with no camera rig.
  const fs::path bundles = UseStreamingAssetsCopy() / "AssetBundles" / "backgrounds";
  // The files are a copy of the app's assets, so overwriting one does not touch what other tests
  // load. The name stays the studio's, so loading succeeds and just the camera is absent.
  fs::copy_file(bundles / "park" / "park", bundles / "studio-mainmenu" / "studio-mainmenu",
                fs::copy_options::overwrite_existing);
  engine::testing::LogCapture log;
  OpenPreferences();
  // The screen has entered although there is no animator; OpenPreferences has already waited for
  // that.
  EXPECT_EQ(Screen()->CameraAnimator(), nullptr);
  // The credits and back, then home: every way out still works.
  TapPart(Screen(), "CreditsButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::AppCredits, 600));
  BackKey();
  ASSERT_TRUE(RunUntilPreferencesEntered());
  RunFrames(10);
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
  int wayOut = 0;
  for (const auto& e : log.entries()) {
    // Both parts must be in the same message, so an error from another screen about its own camera
    // isn't counted.
    if (e.message.find("PreferencesController: ") != std::string::npos &&
        e.message.find("entering with a fixed camera") != std::string::npos) {
      ++wayOut;
    }
    // No wait in the controller may appear in the log: without a camera the screen must go on, not
    // sit out a time limit.
    EXPECT_EQ(e.message.find("WaitWhile: PreferencesController"), std::string::npos) << e.message;
  }
  // Preferences was entered twice, once from the main menu and once from the credits.
  EXPECT_EQ(wayOut, 2) << "one error per entry";
}

TEST_F(PreferencesScreenTest, PagesOpenInTheBrowserInTheDevicesLanguageOrInEnglish) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* code;
  };
  // LC_ALL wins over LANG, so the second case gives \"pt\" and not \"fr\". Country and encoding
  // are dropped: \"de_DE.UTF-8\" becomes \"de\". English stands in when there is no language, as
  // with \"C\" or nothing set, and when the text isn't a plain code: shell signs, path parts, or a
  // tag of 24 characters where 16 are allowed.
  const Case cases[] = {
      {nullptr, "de_DE.UTF-8", "de"},
      {"pt_BR", "fr_FR.UTF-8", "pt"},
      {nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "en"},
      {nullptr, "fr$(touch x)", "en"},
      {nullptr, "../../../etc", "en"},
      {nullptr, "a-very-long-language-tag", "en"},
  };
  auto page = [](const char* address, const std::string& code) {
    // Builds the expected address without LocalizedAddress, so a mistake there can't hide itself.
    // The address must hold \"{0}\", because replace throws when find has found nothing.
    std::string url = address;
    return url.replace(url.find("{0}"), 3, code);
  };
  OpenPreferences();
  // LC_MESSAGES ranks between LC_ALL and LANG. A value from the machine running the tests would
  // win over LANG and spoil the cases, so it is removed for the whole test.
  ScopedEnv noMessages("LC_MESSAGES", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "no LANG");
    // A null in the case removes the variable; both are put back at the end of each round, before
    // the next case sets its own.
    ScopedEnv all("LC_ALL", c.lcAll);
    ScopedEnv lang("LANG", c.lang);
    opened.clear();
    TapPart(Screen(), "PrivacyButton");
    TapPart(Screen(), "TermsButton");
    ASSERT_EQ(opened.size(), 2u);
    // The address is a single argument of its own, compared as a whole, so anything added to the
    // command or split from it would show.
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", page(BuildPages::PrivacyPolicyURL(), c.code)}));
    EXPECT_EQ(opened[1], (std::vector<std::string>{"xdg-open", page(BuildPages::TermsOfServiceURL(), c.code)}));
  }
  // The licences: the page the build wrote, from the read-only assets.
  opened.clear();
  TapPart(Screen(), "LicensesButton");
  const fs::path licences = fs::path(engine::Application::streamingAssetsPath()) / "licenses.html";
  ASSERT_TRUE(fs::is_regular_file(licences));
  ASSERT_EQ(opened.size(), 1u);
  // A local page is handed over as a file address made from its path, not as the bare path.
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", WebView::FileUrl(licences.string())}));
  EXPECT_TRUE(InScreen(EScreens::Preferences)) << "the pages open beside the app";
}

// No browser can open here (a run without a desktop): each page's button
// shows where the page is instead, and the alert closes back to the screen.
TEST_F(PreferencesScreenTest, WithoutABrowserEachPageSaysWhereItIs) {
  WebView::SetLauncher({});  // the real one, which finds no desktop
  // Both kinds of display have to be hidden, as either one would count as a desktop. The variables
  // stay hidden until the test ends.
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv lang("LANG", "de_DE.UTF-8"), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
  // Stops here if a desktop is still found, before a tap could start a real browser.
  ASSERT_FALSE(WebView::HasDesktop());
  OpenPreferences();
  struct Page {
    const char* button;
    const char* title;
    std::string address;
  };
  // The licences are given as a plain path that a person can look up, not as the file address a
  // browser gets. The other two carry \"de\", taken from LANG.
  const Page pages[] = {
      {"LicensesButton", "Licenses", (fs::path(engine::Application::streamingAssetsPath()) / "licenses.html").string()},
      {"PrivacyButton", "Privacy Policy", PreferencesController::LocalizedAddress(BuildPages::PrivacyPolicyURL(), "de")},
      {"TermsButton", "Terms of Service", PreferencesController::LocalizedAddress(BuildPages::TermsOfServiceURL(), "de")},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.button);
    TapPart(Screen(), page.button);
    ASSERT_TRUE(RunUntil([&] { return Shows(page.title); }, 60));
    // Message and address form one text, parted by a line break, so the alert has to show them
    // together and in this order.
    EXPECT_TRUE(Shows(std::string(PreferencesController::NO_BROWSER_MESSAGE) + "\n" + page.address));
    RunFrames(30);
    Shot(std::string("no_browser_") + page.button);
    // The back key must close the alert alone; the check after the wait shows that it did not also
    // leave the screen.
    BackKey();
    ASSERT_TRUE(RunUntil([&] { return !Shows(page.title); }, 120));
    EXPECT_TRUE(InScreen(EScreens::Preferences));
  }
}

TEST_F(PreferencesScreenTest, TheBuildWritesItsDescriptionAndTheLicencesOfEveryLinkedLibrary) {
  // Reads what the build has written straight from its output folder; the app isn't booted for
  // this.
  const std::string buildInfo = ReadText(fs::path(SKIT_SHARE_DIR) / "Resources" / "BuildInfo.txt");
  EXPECT_NE(buildInfo.find("build "), std::string::npos) << buildInfo;
  const std::string page = ReadText(fs::path(SKIT_SHARE_DIR) / "StreamingAssets" / "licenses.html");
  ASSERT_FALSE(page.empty());
  const std::vector<std::string> libraries = NeededLibraries(SKITMASTER_PROGRAM);
  // The program surely needs several libraries. An unreadable program would give an empty list,
  // and the loop below would then pass without checking anything.
  ASSERT_GE(libraries.size(), 5u);
  // Looks for the exact name by which the program asks for the library, so linking a new one fails
  // here until the page lists it.
  for (const std::string& library : libraries) EXPECT_NE(page.find(library), std::string::npos) << library;
  // Each with its licence, named from its copyright file.
  EXPECT_EQ(page.find(">unknown<"), std::string::npos);
  for (const char* known : {"sqlite3", "FFmpeg", "LGPL-2.1+", "yaml-cpp"}) {
    EXPECT_NE(page.find(known), std::string::npos) << known;
  }
}

// Adds what the debug panel needs: cartoons to delete, a way to open the panel in either kind of
// build, and access to the alert's two buttons.
class SettingsPanelTest : public PreferencesScreenTest {
 protected:
  // A recorded cartoon, which the main menu lists.
  void SeedRecordedCartoon() {
    auto& c = Cartoons::DB::Connection();
    // Falls back to a default value when the table has no rows, so seeding itself does not fail on
    // them.
    const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
    const auto type = Cartoons::testing::FirstOf<Cartoons::SceneType>(c).value_or(Cartoons::SceneType{});
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    cartoon.Title = "Seeded";
    // The cartoon goes in first because the scene is made with its Id.
    Cartoons::testing::Add(cartoon, c);
    Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    Cartoons::testing::Add(scene, c);
    // The file is named after the scene's Id, so two seeded cartoons don't share a recording. That
    // is why the scene is added first and saved a second time once its path is known.
    const std::string voice = "audio-recordings/seed-" + std::to_string(scene.Id) + ".wav";
    fs::create_directories(data() / "audio-recordings");
    // 8000 silent samples in one channel at 16000 a second: half a second of sound. The file lies
    // under the data folder, while the row keeps the path relative to it.
    engine::media::WriteWavFile((data() / voice).string(), std::vector<std::int16_t>(8000, 0), 1, 16000);
    scene.AudioRecordingPath = voice;
    Cartoons::testing::Save(scene, c);
  }
  // The panel as the debug button opens it (a development build shows that
  // button; this one may not, so the test opens the panel the same way).
  SettingsController* OpenPanel() {
    PreferencesController* screen = Screen();
    if (!screen) return nullptr;
    // Asks the screen itself, not the build kind, whether there is a button.
    if (engine::SceneObject* button = Part(screen, "DebugButton")) {
      Tap(CentreOf(button));
    } else {
      // Without the button the test has to add the step home itself, as the panel just raises the
      // event and goes nowhere on its own.
      SettingsController::Create(screen->sceneObject())->OnDeleteUserContentEvent.Add([] {
        MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
      });
    }
    RunFrames(2);
    return Find<SettingsController>();
  }
  static engine::SceneObject* AlertButton(const char* slot) {
    // Goes by way of the slot, because the button has the same name in both. Returns nullptr when
    // no alert is open or the slot has no button.
    auto* alert = Find<AlertPrefabBase>();
    auto* holder = alert ? SceneObjectExtensions::FindChildSceneObjectByName(alert->sceneObject(), slot) : nullptr;
    return holder ? SceneObjectExtensions::FindChildSceneObjectByName(holder, "Button") : nullptr;
  }
};

TEST_F(SettingsPanelTest, TheDragSchemeAndTheSwitchesAreStored) {
  OpenPreferences();
  SettingsController* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  engine::ui::Dropdown* scheme = panel->GetLayout().ControlScheme.Get();
  ASSERT_NE(scheme, nullptr);
  // On a fresh database the first scheme is chosen; the caption proves that the dropdown wrote its
  // own text over the empty label.
  EXPECT_EQ(scheme->value(), 0);
  EXPECT_EQ(scheme->captionText()->text(), "Classic drag");
  EXPECT_FALSE(panel->GetLayout().HalfResBufferCheckMark->activeSelf());
  Shot("settings_panel");

  // The list opens; its third row is the scheme that snaps to depth.
  Tap(CentreOf(scheme->sceneObject()));
  ASSERT_TRUE(scheme->IsExpanded());
  Shot("drag_schemes");
  // Rows are taken from the opened list, so the template they are copied from isn't counted.
  const auto rows = scheme->list()->GetComponentsInChildren<engine::ui::Toggle>();
  ASSERT_EQ(rows.size(), 3u);
  Tap(CentreOf(rows[2]->sceneObject()));
  EXPECT_FALSE(scheme->IsExpanded());
  // Ties the third row to its enum value: reordering the options or the enum would break this.
  EXPECT_EQ(Momentos().CharacterDragScheme, Cartoons::Drag3D::Scheme::ClassicWithSnapToZ);
  // The new scheme also reaches the code that asks for it during a drag, without a restart.
  EXPECT_TRUE(Cartoons::Drag3D::GetIsSnappingToZ());

  TapPart(panel, "HalfRes");
  EXPECT_TRUE(Momentos().HalfResBufferEnabled);
  EXPECT_TRUE(panel->GetLayout().HalfResBufferCheckMark->activeSelf());
  // Each control saves the whole row, so the check after reopening also shows that no save undid
  // an earlier one.
  TapPart(panel, "EasyMode");
  EXPECT_TRUE(Momentos().EasyModeEnabled);

  // Closed and opened again, the panel shows what is stored.
  TapPart(panel, "Dismiss");
  // The panel is destroyed with a short delay, so it is looked for again after two frames.
  RunFrames(2);
  EXPECT_EQ(Find<SettingsController>(), nullptr);
  // A new panel with a new controller, so its marks can come from nowhere but the stored row.
  panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetLayout().ControlScheme->value(), 2);
  EXPECT_TRUE(panel->GetLayout().EasyModeCheckMark->activeSelf());
  EXPECT_TRUE(panel->GetLayout().HalfResBufferCheckMark->activeSelf());
}

TEST_F(SettingsPanelTest, DeletingEveryCartoonAsksFirstAndThenGoesHome) {
  // The first boot provides the database to seed; the second, after the shutdown, starts with the
  // cartoons already in it.
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  SeedRecordedCartoon();
  SeedRecordedCartoon();
  // Counted before the deletion, to show later that the characters were spared.
  const std::size_t characters = Cartoons::testing::Every<Cartoons::Character>().size();
  Shutdown();
  OpenPreferences();
  SettingsController* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  auto cartoons = [] { return Cartoons::testing::Every<Cartoons::Cartoon>().size(); };
  // Both seeds must be there, or the check for zero at the end would prove nothing.
  ASSERT_EQ(cartoons(), 2u);

  // Cancelled: nothing goes.
  TapPart(panel, "DeleteData");
  // Gives the alert time to come in before its button is tapped.
  RunFrames(30);
  ASSERT_NE(AlertButton("Slot1"), nullptr);
  Shot("delete_alert");
  // The second slot is the one OnDeleteData gave no data; it closes the alert without calling
  // DeleteData.
  Tap(CentreOf(AlertButton("Slot1")));
  RunFrames(30);
  EXPECT_EQ(cartoons(), 2u);
  EXPECT_TRUE(InScreen(EScreens::Preferences));

  // Confirmed: every cartoon goes, characters stay, and home shows the add cell alone.
  TapPart(panel, "DeleteData");
  RunFrames(30);
  ASSERT_NE(AlertButton("Slot0"), nullptr);
  // The first slot carries the delete.
  Tap(CentreOf(AlertButton("Slot0")));
  // The way home is taken by the listener of the panel's event, so arriving also proves that the
  // event was raised.
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
  EXPECT_EQ(cartoons(), 0u);
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::Character>().size(), characters);
  ASSERT_TRUE(RunUntil([] { return MainMenu() && MainMenu()->IsScreenEnterCompleted(); }, 900));
  EXPECT_EQ(MainMenu()->Cartoons().size(), 1u);
}

// LocalizedAddress works on its arguments alone, so this needs no booted app.
TEST(PreferencesAddressTest, TheLanguageCodeIsTakenOnlyWhenItIsPlain) {
  struct Case {
    const char* address;
    const char* code;
    const char* expected;
  };
  // The limit is tested on both sides: 16 letters are taken, 17 give \"en\". Capitals, \"-\" and
  // \"_\" are allowed; an empty code, a slash, a question mark or a letter outside ASCII replaces
  // the whole code with \"en\" and doesn't just drop the odd character. Every \"{0}\" is filled
  // in, while \"{1}\" and \"{ 0}\" stay as they are.
  const Case cases[] = {
      {"https://x.example/{0}/p", "de", "https://x.example/de/p"},
      {"https://x.example/{0}/p", "zh-Hant_TW", "https://x.example/zh-Hant_TW/p"},
      {"https://x.example/{0}/p", "abcdefghijklmnop", "https://x.example/abcdefghijklmnop/p"},
      {"https://x.example/{0}/p", "abcdefghijklmnopq", "https://x.example/en/p"},
      {"https://x.example/{0}/p", "", "https://x.example/en/p"},
      {"https://x.example/{0}/p", "de/../..", "https://x.example/en/p"},
      {"https://x.example/{0}/p", "de?x=1", "https://x.example/en/p"},
      {"https://x.example/{0}/p", "d\xc3\xa9", "https://x.example/en/p"},
      {"https://x.example/p?lang={0}&again={0}", "fr", "https://x.example/p?lang=fr&again=fr"},
      {"https://x.example/{1}/{ 0}/p", "fr", "https://x.example/{1}/{ 0}/p"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferencesController::LocalizedAddress(c.address, c.code), c.expected) << c.address << " " << c.code;
  }
}

}  // namespace
}  // namespace Skitmaster::testing
