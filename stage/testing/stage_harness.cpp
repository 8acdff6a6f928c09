/*
 * Builds a headless stage in a fixed order: screen size and paths, engine, GL rendering, then the
 * stage controller and a component to run tasks on. After that, callers advance time themselves
 * through Run, RunUntil and RunFrames. Content providers live in _content, which the controller
 * points to, so it has to stay in place as long as the stage does.
 */
#include "stage/testing/stage_harness.h"

#include <chrono>
#include <thread>

#include "data/bundles/asset_providers.h"
#include "data/catalog/asset_catalog.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/lighting.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/engine_fixture.h"
#include "framework/anim/generic_tweener.h"
#include "platform/tween/tween.h"

namespace Skitmaster::testing {

namespace {

// Has no behaviour of its own; it is the component that Run and MergeCatalog start tasks on.
class HarnessRunner : public engine::Component {};

// One GL surface for the process, made at the first size asked for.
bool EnsureSurface(int width, int height) {
  // The size is compared because the surface may date from an earlier harness. If that one asked
  // for 1280 by 720 and this one asks for 640 by 480, the result is false and HasGl() reports no
  // GL.
  engine::render::GlSurface* surface = engine::render::testing::HeadlessGl(width, height);
  return surface != nullptr && surface->width() == width && surface->height() == height;
}

}  // namespace

StageHarness::StageHarness(const std::string& contentDir, int width, int height, double frameSeconds) {
  engine::Screen::SetSize(width, height);
  engine::Screen::SetDpi(160.0f);
  // The paths are set before the engine is made; data and cache point into this harness's own
  // temporary folder.
  engine::Application::Config c;
  c.dataPath = _folder.data().string();
  c.cachePath = _folder.cache().string();
  c.resourcesPath = contentDir + "/Resources";
  c.streamingAssetsPath = contentDir + "/StreamingAssets";
  engine::Application::Configure(c);
  _engine = std::make_unique<engine::Engine>(engine::EngineConfig{true, frameSeconds});
  _hasGl = EnsureSurface(width, height);
  if (_hasGl) engine::render::RenderSystem::Install(*_engine);
  // Render settings are process-wide, so they are reset here and again in the destructor to keep
  // one harness from colouring the next.
  engine::render::RenderSettings::Reset();
  _controller = InstallStage(_content);
  // The runner sits on the controller's parent, the "Global" object that survives scene loads, so
  // its tasks do too.
  _runner = _controller->sceneObject()->parent()->AddComponent<HarnessRunner>();
  RunFrames(2);  // the controller's flow enters Unloaded
}

// Overwrites both providers in `content` and hands its address to the controller. A test that
// wants other providers has to put them in afterwards.
SkitCanvasSceneController* StageHarness::InstallStage(Cartoons::ApplicationData& content) {
  platform::tween::Tweens::Init({});
  Cartoons::RegisterCatalogComponents();
  content.AssetProvider =
      std::make_shared<Cartoons::AssetFromBundle>(std::make_shared<Cartoons::StreamingAssetsBundleProvider>());
  // Settings and characters share one provider object.
  content.CharacterAssetProvider = content.AssetProvider;
  auto* global = engine::SceneObject::Create("Global");
  engine::SceneManager::DontDestroyOnLoad(global);
  global->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();
  return SkitCanvasSceneController::Create(global, engine::Color(0.56f, 0.83f, 1.0f, 1.0f), &content, nullptr);
}

StageHarness::~StageHarness() {
  // The providers let their bundles go while the engine still runs.
  _content = {};
  // The engine is ended by hand here, while _folder, which holds its data and cache paths, still
  // exists.
  _engine.reset();
  engine::render::RenderSettings::Reset();
}

bool StageHarness::MergeCatalog() {
  // True says that the task ended within the limit, not that the merge found or changed anything.
  return Run(Cartoons::AssetCatalog::LoadAndMergeCatalog(_runner, Cartoons::DB::Connection(), _content.AssetProvider), 5000);
}

Cartoons::Background StageHarness::SettingRow(const std::string& bundleName) {
  auto& db = Cartoons::DB::Connection();
  // The lookup comes first, so a bundle that already has a row gets no second one. A new row
  // carries the bundle name as its English name too.
  if (auto row = Cartoons::testing::FirstIn(Cartoons::testing::SettingsOfBundle(bundleName, db))) {
    return *row;
  }
  Cartoons::Background row;
  row.BundleName = bundleName;
  row.HumanReadableName_en = bundleName;
  Cartoons::testing::Add(row, db);
  return row;
}

bool StageHarness::Run(engine::FrameTask task, int maxFrames) {
  // The handle is polled between frames, so a task makes progress only while frames run.
  engine::TaskHandle handle = _runner->StartTask(std::move(task));
  return RunUntil([&] { return !handle.IsRunning(); }, maxFrames);
}

bool StageHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
  // Pictures are decoded on the thread pool: wait for them by the clock too.
  return engine::testing::RunUntilWorkersDone(done, maxFrames);
}

void StageHarness::RunFrames(int frames) { engine::testing::RunFrames(frames); }

// Reads from the render system, which the constructor installs only when HasGl() is true.
engine::render::Image StageHarness::Screen() const { return engine::render::RenderSystem::ReadScreen(); }

SkitCanvasVisualTarget StageHarness::SceneLook(float fadeSeconds) {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::Animation, engine::Color::White(), std::nullopt, std::nullopt,
                                0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, fadeSeconds, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::SIMPLE);
}

// Differs from SceneLook in its type and in its fully transparent colour; the other values are the
// same.
SkitCanvasVisualTarget StageHarness::HiddenLook(float fadeSeconds) {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, engine::Color(0, 0, 0, 0), std::nullopt, std::nullopt,
                                0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, fadeSeconds, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::SIMPLE);
}

}  // namespace Skitmaster::testing
