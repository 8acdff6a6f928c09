/*
 * Runs the whole app inside a test process, feeds it scripted input and reads back what its
 * screens and files show. The content methods just change the folders remembered for later, so
 * they must be called before Boot, whose Configure step passes them to the engine. Boot first
 * shuts down an earlier run, and Shutdown resets the process-wide state that would otherwise leak
 * into the next one. The helpers that tap or wait advance the engine's frames themselves, while
 * the lookups read the scenes as they stand, so a test has to run frames before it expects a
 * change.
 */
#include "app/testing/boot_fixture.h"

#include <fstream>
#include <sstream>

#include "app/app_scenes.h"
#include "bridge/analytics/log.h"
#include "data/catalog/asset_catalog.h"
#include "data/db/db.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/device/device_services.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"
#include "framework/traces/performance_tracker.h"

namespace Skitmaster::testing {

namespace fs = std::filesystem;

// Data and cache lie under one fresh root, as do the copies of content made later, so deleting the
// root clears up after the whole test.
BootTest::BootTest() {
  root_ = engine::testing::FreshTempFolder("skit_boot_");
  data_ = root_ / "data";
  cache_ = root_ / "cache";
  fs::create_directories(data_);
  fs::create_directories(cache_);
  UseBuiltContent();
  Skitmaster::Accessibility::SetProbeForTesting([] { return false; });
}

// The engine and the database must be closed before their folder is deleted, so Shutdown comes
// first.
BootTest::~BootTest() {
  Shutdown();
  Skitmaster::Accessibility::SetProbeForTesting({});
  std::error_code ec;
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program.
  fs::remove_all(root_, ec);
}

// Works on a copy because the built content is shared by the tests. The names are relative to the
// Resources folder.
void BootTest::UseResourcesWithout(const std::vector<std::string>& files) {
  const fs::path copy = root_ / "Resources";
  fs::remove_all(copy);
  fs::copy(resources_, copy, fs::copy_options::recursive);
  // A name that does not exist is passed over without an error, so a misspelt one leaves the copy
  // complete.
  for (const auto& f : files) fs::remove(copy / f);
  resources_ = copy.string();
}

void BootTest::UseBuiltContent() {
  resources_ = std::string(SKIT_SHARE_DIR) + "/Resources";
  streaming_ = std::string(SKIT_SHARE_DIR) + "/StreamingAssets";
}

std::filesystem::path BootTest::UseStreamingAssetsCopy() {
  const fs::path copy = root_ / "StreamingAssets";
  fs::remove_all(copy);
  fs::copy(streaming_, copy, fs::copy_options::recursive);
  streaming_ = copy.string();
  return copy;
}

// The folder is never created, so the next boot is pointed at a path that does not exist.
void BootTest::UseNoStreamingAssets() { streaming_ = (root_ / "no-such-assets").string(); }

void BootTest::Configure() {
  engine::Application::Config config;
  config.dataPath = data_.string();
  config.cachePath = cache_.string();
  config.resourcesPath = resources_;
  config.streamingAssetsPath = streaming_;
  config.headless = !windowed;
  engine::Application::Configure(config);
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  engine::Screen::SetSize(screenWidth, screenHeight);
  engine::Screen::SetDpi(160.0f);
}

// Folders, screen size and `windowed` are read here, so a change to them takes effect at the next
// boot. The scenes are registered after the engine is made and before the first one is loaded.
void BootTest::Boot(const std::string& firstScene) {
  Shutdown();
  Configure();
  // SetHandler returns the handler it replaces, so the current one is read by swapping in an empty
  // one and is put back at once. Shutdown restores it after the run.
  logHandler_ = engine::Log::SetHandler({});
  engine::Log::SetHandler(logHandler_);
  engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
  if (drawn) {
    // The static is initialised once per process: later drawn boots, also those of other tests,
    // reuse the surface and its size. A failure to make it is reported once, and the null stays
    // for the later boots.
    static std::unique_ptr<engine::render::GlSurface> surface = [this] {
      std::string error;
      auto s = engine::render::CreateHeadlessSurface(screenWidth, screenHeight, error);
      if (!s) ADD_FAILURE() << "no headless surface: " << error;
      engine::render::SetCurrentSurface(s.get());
      return s;
    }();
    engine::render::RenderSystem::Install(*engine_);
  }
  // Set at each boot because Shutdown takes both away; the objects belong to the test and stay the
  // same over its boots.
  engine::Input::SetSource(input);
  platform::dialogs::NativeDialogs::SetBackend(dialogs);
  AppScenes::RegisterAll(context);
  engine::SceneManager::LoadScene(firstScene);
}

void BootTest::Screenshot(const std::string& path) const {
  engine::render::png::WriteFile(path, engine::render::RenderSystem::ReadScreen());
}

// Does nothing without an engine, so it can be called at the start of Boot and again from the
// destructor. The engine goes first, while the services and data its scenes were given are still
// in place.
void BootTest::Shutdown() {
  if (!engine_) return;
  engine_.reset();
  // What a run leaves behind in the process.
  engine::Log::SetHandler(logHandler_);
  platform::dialogs::NativeDialogs::SetBackend(nullptr);
  engine::Input::SetSource(nullptr);
  Cartoons::DB::CloseForTesting();
  Qanalytics::Log::ResetForTesting();
  context.Traces().ResetForTesting();
  Skitmaster::Localized::ResetForTesting();
  Skitmaster::AppScreensManager::SetJumpToScreen(Skitmaster::EScreens::Invalid);
  Cartoons::AssetCatalog::s_trace = {};
  // Assigns through the reference, so the data is emptied but the object keeps its address, which
  // the registered builders and the screens rely on.
  context.AppData() = {};
  engine::QualitySettings::ResetForTesting();
  engine::Application::SetTargetFrameRate(0);
}

// True once the flow has settled: the state has the screen's name, no transition runs and the
// state's own sequence is over. It gives false while the manager or the state is still missing, so
// it can be polled from the first frame.
bool BootTest::InScreen(Skitmaster::EScreens screen) const {
  auto* screens = Skitmaster::AppScreensManager::Instance();
  auto* flow = screens ? screens->StateFlowManager() : nullptr;
  return flow && flow->CurrentState() &&
         flow->CurrentState()->StateName() == Skitmaster::AppScreensEnum::Name(screen) && !flow->IsTransitioning() &&
         !flow->CurrentState()->IsExecutingSequence();
}

Skitmaster::MainMenuController* BootTest::MainMenu() {
  auto* scene = engine::SceneManager::GetSceneByName("MainMenu");
  if (!scene) return nullptr;
  for (auto* root : scene->GetRootGameObjects()) {
    if (auto* menu = root->GetComponent<Skitmaster::MainMenuController>()) return menu;
  }
  return nullptr;
}

// Waits in three stages: for the menu and its record, for the intro video to go, and for the
// screen to finish entering. A stage that runs out of time ends in null, so a test should check
// the result before using it.
Skitmaster::MainMenuController* BootTest::BootToEnteredMainMenu() {
  Boot();
  if (!engine::testing::RunUntilWorkersDone([] { return MainMenu() && MainMenu()->Record(); }, 900)) return nullptr;
  // A turn takes 32 frames, two for the tap and 30 for its effect, so the taps end after at most
  // 640 frames. The menu is looked up again each time because its scene may have gone in between.
  for (int i = 0; i < 20 && MainMenu() && MainMenu()->Record()->AppIntroMediaPlayer; ++i) {
    Tap(engine::Vector2(1150.0f, 700.0f));
    engine::testing::RunFrames(30);
  }
  const bool entered = engine::testing::RunUntilWorkersDone(
      [this] { return MainMenu() && MainMenu()->IsScreenEnterCompleted() && InScreen(Skitmaster::EScreens::MainMenu); },
      1200);
  return entered ? MainMenu() : nullptr;
}

bool BootTest::RunUntilInScreen(Skitmaster::EScreens screen, int maxFrames) {
  // Start-up does work on the thread pool (the catalog, the intro video): wait by the clock too.
  return engine::testing::RunUntilWorkersDone([&] { return InScreen(screen); }, maxFrames);
}

// Press and release go into separate frames, so the app gets to see the key held for a frame.
void BootTest::BackKey() {
  input->Push(engine::InputEvent::KeyDown(engine::KeyCode::Escape));
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::KeyUp(engine::KeyCode::Escape));
  engine::testing::RunFrames(1);
}

void BootTest::Tap(const engine::Vector2& at) {
  input->Push(engine::InputEvent::TouchDown(0, at));
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::TouchUp(0, at));
  engine::testing::RunFrames(1);
}

// Corners 0 and 2 lie opposite each other, so their mean is the middle: (100, 50) and (300, 150)
// give (200, 100). An object that is null or has no RectTransform gives a negative point, which
// IsOnScreen rejects.
engine::Vector2 BootTest::CentreOf(const engine::SceneObject* uiObject) {
  const auto* rect = uiObject ? dynamic_cast<const engine::ui::RectTransform*>(uiObject->transform()) : nullptr;
  if (!rect) return engine::Vector2(-1.0f);
  const auto corners = rect->GetWorldCorners();
  return engine::Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

// Compares the whole text and does not ask whether it can be seen; CountOnScreen does both.
bool BootTest::Shows(const std::string& text) {
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      for (auto* t : root->GetComponentsInChildren<engine::ui::Text>()) {
        if (t->text() == text) return true;
      }
    }
  }
  return false;
}

bool BootTest::IsOnScreen(const engine::SceneObject* uiObject) {
  if (!uiObject || !uiObject->activeInHierarchy()) return false;
  if (engine::ui::CanvasGroup::Resolve(uiObject).alpha < 0.05f) return false;
  // The middle decides, edges included: on a screen 1280 wide a middle at x = 1280 counts, and an
  // object may hang over the edge by almost half.
  const engine::Vector2 c = CentreOf(uiObject);
  return c.x >= 0.0f && c.y >= 0.0f && c.x <= static_cast<float>(engine::Screen::width()) &&
         c.y <= static_cast<float>(engine::Screen::height());
}

int BootTest::CountOnScreen(const std::string& text) {
  int count = 0;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      for (auto* t : root->GetComponentsInChildren<engine::ui::Text>()) {
        if (t->text() == text && IsOnScreen(t->sceneObject())) ++count;
      }
    }
  }
  return count;
}

// A missing file gives an empty list, not an error.
std::vector<std::string> BootTest::TraceLines() const {
  std::vector<std::string> lines;
  std::ifstream in(cache_ / "startup.trace");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> BootTest::TraceEvents() const {
  std::vector<std::string> events;
  for (const auto& line : TraceLines()) {
    // "message:since start:since previous"; the message may hold colons.
    const auto second = line.rfind(':');
    // Searching from the right keeps colons in the message: "load: menu:120:35" gives "load:
    // menu". A colon at position 0 is caught first, as second - 1 would wrap around; a line with
    // fewer than two colons is kept whole.
    const auto first = second == std::string::npos || second == 0 ? std::string::npos : line.rfind(':', second - 1);
    events.push_back(first == std::string::npos ? line : line.substr(0, first));
  }
  return events;
}

std::string BootTest::AnalyticsHits() const {
  std::ifstream in(cache_ / "analytics" / "hits.jsonl");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace Skitmaster::testing
