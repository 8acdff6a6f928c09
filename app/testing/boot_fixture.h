#pragma once
// The app booted headless through its own scenes, from fresh data and
// cache folders, with the content that the build made. A test may boot
// several times (one engine per boot) and may lay out a damaged install
// first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "platform/dialogs/native_dialogs.h"
#include "screens/flow/app_screens.h"
#include "screens/menu/main_menu_controller.h"

namespace Skitmaster::testing {

class BootTest : public ::testing::Test {
 public:
  BootTest();
  ~BootTest() override;

  // A copy of the built resources without the named files, used for the
  // next boot.
  void UseResourcesWithout(const std::vector<std::string>& files);
  void UseNoStreamingAssets();
  // A copy of the built streaming assets, used for the next boot, for a test
  // to damage; its folder.
  std::filesystem::path UseStreamingAssetsCopy();
  // The resources folder of the next boot.
  std::filesystem::path ResourcesFolder() const { return resources_; }
  // Back to the content that the build made.
  void UseBuiltContent();

  // A new engine and the first scene (the normal boot, or a screen's scene
  // opened on its own).
  void Boot(const std::string& firstScene = "Global");
  // Ends the current engine (the database stays on disk).
  void Shutdown();

  bool InScreen(Skitmaster::EScreens screen) const;
  // The main menu whose scene is loaded, or null.
  static Skitmaster::MainMenuController* MainMenu();
  // Boots and waits until the main menu has entered, tapping the intro
  // video away (at a spot where the menu has no button) until it has gone.
  Skitmaster::MainMenuController* BootToEnteredMainMenu();
  bool RunUntilInScreen(Skitmaster::EScreens screen, int maxFrames = 900);
  void BackKey();
  // A finger down and up at `at` (screen pixels, y up), a frame each.
  void Tap(const engine::Vector2& at);
  // The middle of a UI object on the screen.
  static engine::Vector2 CentreOf(const engine::SceneObject* uiObject);
  // Whether a text of any loaded scene reads `text`.
  static bool Shows(const std::string& text);
  // Whether a child sees `uiObject`: active, not faded out by its groups,
  // and with its middle on the screen.
  static bool IsOnScreen(const engine::SceneObject* uiObject);
  // How many texts that read `text` a child sees.
  static int CountOnScreen(const std::string& text);
  bool QuitRequested() const { return engine_ && engine_->quitRequested(); }
  int ExitCode() const { return engine_ ? engine_->exitCode() : 0; }
  // The next boot runs as in a window (true) or headless (false, the default).
  bool windowed = false;
  // The next boot draws every frame on a headless surface of the screen's
  // size, so that Screenshot() shows what the child sees (slower).
  bool drawn = false;
  // The screen's size; the drawn surface takes the size of the program's
  // first drawn boot.
  int screenWidth = 1280, screenHeight = 800;
  // The screen as it was last drawn, written as a PNG.
  void Screenshot(const std::string& path) const;

  std::vector<std::string> TraceEvents() const;
  std::vector<std::string> TraceLines() const;
  std::string AnalyticsHits() const;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& cache() const { return cache_; }

  std::shared_ptr<platform::dialogs::FakeDialogBackend> dialogs = std::make_shared<platform::dialogs::FakeDialogBackend>();
  std::shared_ptr<engine::ScriptedInputSource> input = std::make_shared<engine::ScriptedInputSource>();
  // What the app hands down, made once for the test's boots.
  AppContext context;

 private:
  void Configure();

  std::filesystem::path root_, data_, cache_;
  std::string resources_, streaming_;
  std::unique_ptr<engine::Engine> engine_;
  engine::LogHandler logHandler_;  // the test's, restored when a run ends
};

}  // namespace Skitmaster::testing
