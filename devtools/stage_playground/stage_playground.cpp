#include "devtools/stage_playground/stage_playground.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <memory>

#include "data/bundles/asset_providers.h"
#include "data/catalog/asset_catalog.h"
#include "data/db/db.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"
#include "engine/render/png.h"
#include "framework/anim/generic_tweener.h"
#include "platform/tween/tween.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster::DevTools {

namespace {

using Skitmaster::testing::StageHarness;

constexpr int kCastSize = 3;

class Playground : public engine::Component {
 public:
  std::vector<StagePlayground::Shot> shots;
  std::shared_ptr<engine::ScriptedInputSource> script;
  bool headless = false;
  SkitCanvasSceneController* controller = nullptr;

  engine::FrameTask SetUpStage();

 protected:
  void Start() override { StartTask(SetUpStage()); }
  void Update() override {
    const double now = engine::Time::realtimeSinceStartup();
    if (_readyAt < 0.0) {
      // Headless frames run as fast as they can: let the loads get on.
      if (headless) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    // What the screen shows now is the last frame's picture.
    while (!shots.empty() && shots.front().seconds <= now - _readyAt + 1e-6) {
      Write(shots.front().file);
      shots.erase(shots.begin());
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Return)) {
      Write("stage-playground-" + std::to_string(++_pressed) + ".png");
    }
    ReportNewMedallions();
    if (headless && script && script->finished() && shots.empty()) {
      if (_finishedAt < 0.0) _finishedAt = now;
      if (now - _finishedAt >= 0.5) engine::Application::Quit(0);
    }
  }

  // Where a medallion settled, once, for a script's author to press it.
  void ReportNewMedallions() {
    auto* driver = sceneObject()->GetComponent<Skitmaster::testing::StageTouchDriver>();
    if (!driver) return;
    for (Medallion* m : driver->Medallions()) {
      if (m->transform()->localScale().x < 1.0f || m->IsDying() || !m->Character()) continue;
      if (!_reported.insert(m).second) continue;
      const engine::Vector3 p = m->transform()->position();
      std::fprintf(stderr, "stage_playground: %.3f s: the medallion of %s at %.0f %.0f\n",
                   engine::Time::realtimeSinceStartup() - _readyAt, m->Character()->sceneObject()->name().c_str(), p.x,
                   p.y);
    }
  }

  void Ready() {
    _readyAt = engine::Time::realtimeSinceStartup();
    if (script) engine::Input::SetSource(script);
    std::fprintf(stderr, "stage_playground: ready\n");
  }

 private:
  static void Write(const std::string& file) {
    try {
      engine::render::png::WriteFile(file, engine::render::RenderSystem::ReadScreen());
      std::fprintf(stderr, "stage_playground: wrote %s\n", file.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stage_playground: could not write %s: %s\n", file.c_str(), e.what());
    }
  }
  int _pressed = 0;
  double _readyAt = -1.0;
  double _finishedAt = -1.0;
  std::set<const Medallion*> _reported;
};

engine::FrameTask Playground::SetUpStage() {
  engine::Ref<Playground> self(this);
  auto& db = Cartoons::DB::Connection();
  engine::FrameTask merge = Cartoons::AssetCatalog::LoadAndMergeCatalog(this, db);
  co_await std::move(merge);
  if (!self) co_return;
  auto settings = db.Table<Cartoons::Background>().Where(&Cartoons::Background::IsHidden, false).ToList();
  auto cast = db.Table<Cartoons::Character>().Where(&Cartoons::Character::IsCustom, false).ToList();
  if (settings.empty() || cast.empty()) {
    engine::Log::Error("stage playground: the content holds no stock setting or character");
    engine::Application::Quit(1);
    co_return;
  }
  auto stage = std::make_shared<engine::Ref<SkitCanvas>>();
  engine::FrameTask show = controller->SetAndFadeInCoroutine(
      settings.front(), StageHarness::SceneLook(), [stage](SkitCanvas* s) { *stage = s; }, StageHarness::HiddenLook());
  co_await std::move(show);
  if (!self || !*stage) {
    engine::Log::Error("stage playground: the setting did not reach the stage");
    engine::Application::Quit(1);
    co_return;
  }
  SkitCanvas* canvas = stage->Get();
  if (cast.size() > static_cast<std::size_t>(kCastSize)) cast.resize(kCastSize);
  engine::FrameTask setOut = Skitmaster::testing::StageTouchDriver::SetOutCastAsync(canvas, cast, {});
  co_await std::move(setOut);
  if (!self || !*stage) co_return;
  sceneObject()->AddComponent<Skitmaster::testing::StageTouchDriver>()->Setup(
      canvas, ~engine::render::LayerMask::GetMask({"UI"}));
  // Where to put fingers: a script's author reads these.
  for (const auto& child : canvas->Characters()->children()) {
    for (auto* collider : child->GetComponentsInChildren<engine::Collider>()) {
      const engine::SceneObject* o = collider->sceneObject();
      if (!o->CompareTag("Torso") && !o->CompareTag("Limb")) continue;
      const engine::Vector2 p = canvas->WorldToScreenPoint(collider->bounds().center);
      std::fprintf(stderr, "stage_playground: %s %s %s at %.0f %.0f\n", child->name().c_str(), o->tag().c_str(),
                   o->name().c_str(), p.x, p.y);
    }
  }
  Ready();
}

}  // namespace

void StagePlayground::Start(const engine::host::HostOptions& options,
                            std::shared_ptr<engine::ScriptedInputSource> script, std::vector<Shot> shots) {
  SkitCanvasSceneController* controller = StageHarness::InstallStage();
  auto* playground = controller->sceneObject()->parent()->AddComponent<Playground>();
  playground->controller = controller;
  playground->shots = std::move(shots);
  playground->script = std::move(script);
  playground->headless = options.headless;
}

void StagePlayground::Stop() { StageHarness::UninstallStage(); }

}  // namespace Skitmaster::DevTools
