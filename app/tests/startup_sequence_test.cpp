#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "bridge/crash/crash_reporting.h"
#include "data/bundles/asset_providers.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/device/device_services.h"
#include "screens/app_start/app_start_controller.h"
#include "screens/app_start/global_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/menu/studio_stage.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"

namespace Skitmaster::testing {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Skitmaster::AppScreensManager;
using Skitmaster::AppStartController;
using Skitmaster::EScreens;
using Skitmaster::GlobalController;

const std::vector<std::string> kStartupEvents = {
    "app start controller awake", "app start controller enter state", "initializeapplication",
    "load merge catalog start",   "merge catalog start",              "merge catalog stop",
    "initializeapplication done", "mainmenu enter state",             "main menu canvas should be visible"};

// The log lines of `capture` that hold one of `fragments`, in log order.
std::vector<std::string> InOrder(const LogCapture& capture, const std::vector<std::string>& fragments) {
  std::vector<std::string> seen;
  for (const auto& entry : capture.entries()) {
    for (const auto& f : fragments) {
      if (entry.message.find(f) != std::string::npos) seen.push_back(f);
    }
  }
  return seen;
}

using StartupSequenceTest = BootTest;

TEST_F(StartupSequenceTest, ColdStartRunsEveryStepInOrderAndOpensTheMainMenu) {
  LogCapture log;
  Boot();
  // Start-up's frames that draw nothing new are not held to the frame rate,
  // until the main menu enters.
  ASSERT_TRUE(RunUntil([&] {
    const auto events = TraceEvents();
    return std::find(events.begin(), events.end(), "merge catalog start") != events.end();
  }, 300));
  EXPECT_FALSE(engine::Application::paceUndrawnFrames());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_TRUE(AppScreensManager::IsAppInitialized());
  EXPECT_TRUE(engine::Application::paceUndrawnFrames());

  EXPECT_EQ(TraceEvents(), kStartupEvents);
  const std::vector<std::string> steps = {"Initializing application...", "Changing quality level from 0 to 1.",
                                          "Quality Level is now 1 (ID_LowEndDevice).", "Screen reader is OFF.",
                                          "Application is initialized!"};
  EXPECT_EQ(InOrder(log, steps), steps);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);

  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  ASSERT_TRUE(context.AppData().BuildSettings.has_value());

  // The stage among the process-wide parts comes up with the studio, and
  // the catalog brought the stock settings.
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  ASSERT_TRUE(stage);
  const auto studio = Skitmaster::StudioStage::FindSetting();
  ASSERT_TRUE(studio.has_value());
  EXPECT_TRUE(RunUntil([&] { return stage->IsShown() && stage->SkitCanvas() && stage->SkitCanvas()->IsBgLoaded(*studio); }, 300));
  EXPECT_EQ(static_cast<int>(Cartoons::testing::SettingsOfBundle(std::string("backgrounds/park/park")).size()),
            1);
  EXPECT_EQ(context.AppData().BuildSettings->ProductName, "Skitmaster");
  ASSERT_NE(context.AppData().AssetProvider, nullptr);
  EXPECT_EQ(context.AppData().AssetProvider, context.AppData().CharacterAssetProvider);
  EXPECT_TRUE(dialogs->shown.empty()) << "a complete install with no screen reader shows no dialog";

  // The intro stays over the main menu, whose record holds its player.
  auto* menu = engine::SceneManager::GetSceneByName("MainMenu")->GetRootGameObjects()[0]->GetComponent<
      Skitmaster::MainMenuController>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->Record(), nullptr);
  platform::video::MediaPlayer* player = menu->Record()->AppIntroMediaPlayer.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("AppStart"), nullptr);
  EXPECT_TRUE(player->sceneObject()->activeInHierarchy());
  // Once the video has ended, its canvas goes.
  ASSERT_TRUE(RunUntil([&] { return menu->Record()->AppIntroMediaPlayer.Get() == nullptr; }, 600));
}

TEST_F(StartupSequenceTest, LaunchesAreCountedAndTheFirstOneIsAnnounced) {
  struct Launch {
    int launchCount;
    bool initialLaunchEvent;
    bool asksForCrashReports;  // when the main menu is entered
  };
  const Launch launches[] = {{1, true, false}, {2, false, false}, {3, false, true}, {4, false, true}};
  SQLite::DateTime firstLaunch{};
  const std::string askLine = Skitmaster::CrashReporting::ASK_LOG_LINE;
  for (const Launch& expected : launches) {
    const std::size_t hitsBefore = AnalyticsHits().size();
    Shutdown();  // the last run gives the log back before this one takes it
    engine::testing::LogCapture log;
    ASSERT_NE(BootToEnteredMainMenu(), nullptr) << expected.launchCount;
    // The main menu's entry asks, once, from the third launch on; nothing
    // answers, so the next launch asks again.
    EXPECT_EQ(log.CountContaining(engine::LogType::Info, askLine), expected.asksForCrashReports ? 1 : 0)
        << expected.launchCount;
    const Cartoons::AppMomentos m = Cartoons::AppMomentos::GetMomentos(Cartoons::DB::Connection());
    EXPECT_EQ(m.LaunchCount, expected.launchCount);
    if (expected.launchCount == 1) firstLaunch = m.InitialLaunchTime;
    EXPECT_NE(m.InitialLaunchTime, SQLite::ZeroDate);
    EXPECT_EQ(m.InitialLaunchTime, firstLaunch) << "only the first launch sets it";
    const std::string hits = AnalyticsHits().substr(hitsBefore);
    EXPECT_EQ(hits.find("InitialLaunch") != std::string::npos, expected.initialLaunchEvent) << hits;
    EXPECT_NE(hits.find("\"Launch\""), std::string::npos) << hits;
    EXPECT_FALSE(m.DidAskCrashReportUploadPermissions) << "an ask that nobody answered stores nothing";
  }
  // Once an answer is stored, whichever it is, the question is not asked again.
  for (bool answer : {false, true}) {
    Skitmaster::CrashReporting::RecordCrashReportUploadPermissionsAnswer(answer);
    Shutdown();
    engine::testing::LogCapture log;
    ASSERT_NE(BootToEnteredMainMenu(), nullptr);
    EXPECT_EQ(log.CountContaining(engine::LogType::Info, askLine), 0) << "answered " << answer;
  }
}

// A failure while reading the settings, opening the database or merging
// the catalog leaves the app on the start screen, not initialised, and says
// so; the only way on is to quit, and the run then ends as a failure.
TEST_F(StartupSequenceTest, AFailedUnguardedStepStopsStartUpWithAQuitAlert) {
  windowed = true;
  struct Case {
    const char* name;
    std::function<void(BootTest&)> damage;
    const char* logged;
  };
  const Case cases[] = {
      {"no build settings", [](BootTest& t) { t.UseResourcesWithout({"blds.yaml"}); }, "blds"},
      {"database cannot open",
       [](BootTest& t) { std::filesystem::create_directories(t.data() / "database.db" / "in-the-way"); }, ""},
      {"damaged build settings",
       [](BootTest& t) {
         t.UseResourcesWithout({});
         std::ofstream(t.ResourcesFolder() / "blds.yaml") << "appID: com.quorva.skitmaster\nsurprise: 1\n";
       },
       "surprise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseBuiltContent();
    c.damage(*this);
    dialogs->shown.clear();
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return !dialogs->shown.empty(); }, 300));
    RunFrames(30);
    EXPECT_FALSE(AppScreensManager::IsAppInitialized());
    EXPECT_TRUE(InScreen(EScreens::AppStart));
    EXPECT_EQ(engine::SceneManager::GetSceneByName("MainMenu"), nullptr);
    // The alert waits at the frame rate.
    EXPECT_TRUE(engine::Application::paceUndrawnFrames());
    EXPECT_GE(log.Count(engine::LogType::Exception), 1);
    if (*c.logged) {
      std::string exceptions;
      for (const auto& e : log.entries()) {
        if (e.type == engine::LogType::Exception) exceptions += e.message + "\n";
      }
      EXPECT_TRUE(log.Contains(engine::LogType::Exception, c.logged)) << exceptions;
    }
    const auto events = TraceEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "initializeapplication done"), 0);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, AppStartController::STARTUP_ERROR_TITLE);
    EXPECT_EQ(dialogs->shown[0].buttons, std::vector<std::string>{"QUIT"});
    EXPECT_FALSE(QuitRequested());
    dialogs->Click(0);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(ExitCode(), GlobalController::STARTUP_FAILED_EXIT_CODE);
    Shutdown();
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
  }
}

// A catalog cut short is a damaged install: the child is told so, as when
// the built-in resources are missing, and start-up stops there instead of
// opening an empty menu; with a whole catalog the next start is a good one.
TEST_F(StartupSequenceTest, ACutCatalogIsReportedAsADamagedInstallAndTheNextGoodStartWorks) {
  windowed = true;
  UseResourcesWithout({});
  const std::filesystem::path catalog = ResourcesFolder() / "AssetCatalog.prefab";
  std::filesystem::resize_file(catalog, std::filesystem::file_size(catalog) / 2);
  {
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return !dialogs->shown.empty(); }, 300));
    RunFrames(30);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "The content catalog 'AssetCatalog' cannot be read"));
    EXPECT_FALSE(AppScreensManager::IsAppInitialized());
    EXPECT_TRUE(InScreen(EScreens::AppStart));
    EXPECT_TRUE(engine::Application::paceUndrawnFrames());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, GlobalController::INSTALL_ERROR_TITLE);
    EXPECT_EQ(dialogs->shown[0].message, GlobalController::INSTALL_ERROR_MESSAGE);
    EXPECT_EQ(dialogs->shown[0].buttons, std::vector<std::string>{"QUIT"});
    dialogs->Click(0);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(ExitCode(), GlobalController::STARTUP_FAILED_EXIT_CODE);
    Shutdown();
  }

  UseBuiltContent();
  dialogs->shown.clear();
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_GT(Cartoons::testing::CountOf<Cartoons::Character>(), 0);
}

// A failure inside the block after the merge skips the rest of the block
// (the launch count, the launch events, the tween set-up) and the app
// still opens the main menu.
TEST_F(StartupSequenceTest, AFailedGuardedStepIsLoggedAndSkipped) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  // The app-state row now refuses to be written.
  Cartoons::testing::RefuseUpdatesOf("AppMomentos", "the disk is full");
  const std::size_t hitsBefore = AnalyticsHits().size();

  Shutdown();
  LogCapture log;
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_TRUE(AppScreensManager::IsAppInitialized());
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "the disk is full"));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Application is initialized!"));
  EXPECT_EQ(Cartoons::AppMomentos::GetMomentos(Cartoons::DB::Connection()).LaunchCount, 1);
  EXPECT_EQ(AnalyticsHits().substr(hitsBefore).find("\"Launch\""), std::string::npos) << "the launch events are skipped";
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(StartupSequenceTest, MissingResourceCheckIsReportedAndQuits) {
  windowed = true;
  struct Case {
    bool withAssets;
    const char* action;
  };
  for (const Case& c : {Case{true, "ResourceLoadError"}, Case{false, "OBBError"}}) {
    SCOPED_TRACE(c.action);
    UseBuiltContent();
    UseResourcesWithout({"resource_availability_check.txt"});
    if (!c.withAssets) UseNoStreamingAssets();
    dialogs->shown.clear();
    const std::size_t hitsBefore = AnalyticsHits().size();
    Boot();
    RunFrames(2);
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown[0].title, "Skitmaster didn\u2019t download correctly");
    EXPECT_EQ(dialogs->shown[0].message, "Please uninstall and re-download it from the Storlyx");
    EXPECT_EQ(dialogs->shown[0].buttons, std::vector<std::string>{"QUIT"});
    const std::string hits = AnalyticsHits().substr(hitsBefore);
    EXPECT_NE(hits.find("\"APP\""), std::string::npos) << hits;
    EXPECT_NE(hits.find(c.action), std::string::npos) << hits;
    // Sent before start-up opened the database: no history yet, and the
    // database is not opened for it.
    EXPECT_NE(hits.find("\"cd\":{\"1\":\"0\",\"2\":\"0\"}"), std::string::npos) << hits;
    if (c.withAssets) {
      // The rest of start-up goes on behind the alert; the back key quits.
      EXPECT_TRUE(RunUntilInScreen(EScreens::MainMenu));
      dialogs->Cancel();
    } else {
      dialogs->Click(0);
    }
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(ExitCode(), GlobalController::STARTUP_FAILED_EXIT_CODE);
  }
}

// Nobody can answer an alert in a headless run: a failed start-up shows it
// and ends the run at once with a non-zero exit code.
TEST_F(StartupSequenceTest, AHeadlessRunWhoseStartUpFailsEndsWithExitCode1) {
  struct Case {
    const char* name;
    std::function<void(BootTest&)> damage;
    const char* title;
  };
  const Case cases[] = {
      {"garbage database",
       [](BootTest& t) { std::ofstream(t.data() / "database.db") << std::string(4096, 'Z'); },
       AppStartController::STARTUP_ERROR_TITLE},
      {"missing built-in resources", [](BootTest& t) { t.UseResourcesWithout({"resource_availability_check.txt"}); },
       GlobalController::INSTALL_ERROR_TITLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseBuiltContent();
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    c.damage(*this);
    dialogs->shown.clear();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return QuitRequested(); }, 300));
    EXPECT_EQ(ExitCode(), GlobalController::STARTUP_FAILED_EXIT_CODE);
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown[0].title, c.title);
    Shutdown();
  }
}

TEST_F(StartupSequenceTest, AScreenReaderGetsTheWelcomeNoticeAndTheMenuStillOpens) {
  Skitmaster::Accessibility::SetProbeForTesting([] { return true; });
  LogCapture log;
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Screen reader is ON."));
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].title, "Welcome!");
  EXPECT_EQ(dialogs->shown[0].buttons, (std::vector<std::string>{"Continue", "Exit"}));
  dialogs->Click(1);
  EXPECT_TRUE(QuitRequested());
}

TEST_F(StartupSequenceTest, TraceLinesAreMessageAndTwoTimes) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  const auto lines = TraceLines();
  ASSERT_EQ(lines.size(), kStartupEvents.size());
  EXPECT_EQ(lines[0], "app start controller awake:0:0");
  const std::regex line(R"(^([a-z ]+):([0-9.e+-]+):([0-9.e+-]+)$)");
  float previous = 0.0f;
  for (const auto& l : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    const float sinceStart = std::stof(m[2]), sincePrevious = std::stof(m[3]);
    EXPECT_GE(sinceStart, previous) << l;
    EXPECT_NEAR(sinceStart - previous, sincePrevious, 1e-5f) << l;
    previous = sinceStart;
  }
}

TEST_F(StartupSequenceTest, AScreenOpenedOnItsOwnIsShownAfterStartUp) {
  Boot("StoryArc");
  EXPECT_EQ(AppScreensManager::JumpToScreen(), EScreens::StoryArc);
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc));
  EXPECT_TRUE(AppScreensManager::IsAppInitialized());
  EXPECT_TRUE(engine::Application::paceUndrawnFrames());
  EXPECT_EQ(AppScreensManager::JumpToScreen(), EScreens::Invalid);
  const auto events = TraceEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "initializeapplication done"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "mainmenu enter state"), 0);
  RunFrames(2);
  for (const char* name : {"AppStart", "MainMenu"}) EXPECT_EQ(engine::SceneManager::GetSceneByName(name), nullptr);
  // The intro was not kept: nothing is left of it.
  bool introLeft = false;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      introLeft = introLeft || root->GetComponentInChildren<Skitmaster::AppIntroVideo>(true) != nullptr;
    }
  }
  EXPECT_FALSE(introLeft);
}

}  // namespace
}  // namespace Skitmaster::testing
