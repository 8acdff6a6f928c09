/*
 * Sets a stage with a cast out inside the running engine, then watches it frame by frame to write
 * screenshots, report medallions and end headless runs. StagePlayground::Start installs the stage
 * and hangs a Playground component on it, whose own Start launches the SetOutStage task. That task
 * merges the catalog, shows the setting, places the cast and adds the touch driver before it calls
 * back. The callback starts the clock that the shots are timed by and hands over the input script;
 * until then Update does nothing but wait.
 */
#include "devtools/stage_playground/stage_playground.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <memory>

#include "data/bundles/asset_providers.h"
#include "data/catalog/asset_catalog.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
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
#include "data/db/character_methods.h"
#include "framework/anim/generic_tweener.h"
#include "platform/tween/tween.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster::DevTools {

namespace {

using Skitmaster::testing::StageHarness;

// Lives on the same object as the touch driver. StagePlayground::Start fills in the public fields
// after adding the component, and they must be set by the time Start runs, since the task is
// launched from them.
class Playground : public engine::Component {
 public:
  // Must be in order of time, as main sorts them: Update looks only at the front, so an early shot
  // behind a late one would wait for it.
  std::vector<StagePlayground::Shot> shots;
  std::shared_ptr<engine::ScriptedInputSource> script;
  std::vector<std::string> castIds;
  bool headless = false;
  SkitCanvasSceneController* controller = nullptr;
  std::shared_ptr<Cartoons::IAssetProvider> provider;

 protected:
  void Start() override {
    // The task runs over many frames, so the callback holds a reference that it can test instead
    // of a bare pointer to a component that may be gone.
    engine::Ref<Playground> self(this);
    StartTask(StagePlayground::SetOutStage(controller, provider, this, castIds,
                                           [self](SkitCanvas* stage, Skitmaster::testing::StageTouchDriver*) {
                                             if (!self) return;
                                             if (!stage) {
                                               engine::Application::Quit(1);
                                               return;
                                             }
                                             self->Ready();
                                           }));
  }
  void Update() override {
    const double now = engine::Time::realtimeSinceStartup();
    if (_readyAt < 0.0) {
      // Headless frames run as fast as they can: let the loads get on.
      if (headless) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    // What the screen shows now is the last frame's picture.
    while (!shots.empty() && shots.front().seconds <= now - _readyAt + 1e-6) {
      // Every shot that is due is written in this frame, so shots at 1.0 and 1.001 seconds get the
      // same picture if the frame falls at 1.02. The small tolerance accepts a time missed only by
      // rounding.
      Write(shots.front().file);
      shots.erase(shots.begin());
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Return)) {
      Write("stage-playground-" + std::to_string(++_pressed) + ".png");
    }
    ReportNewMedallions();
    if (headless && script && script->finished() && shots.empty()) {
      // The half second counts from the first frame where the script is finished and no shot is
      // left. With a script ending at 2 seconds and a last shot at 3, the run ends at about 3.5.
      // Without a script the run is not ended here.
      if (_finishedAt < 0.0) _finishedAt = now;
      if (now - _finishedAt >= 0.5) engine::Application::Quit(0);
    }
  }

  // Where a medallion settled, once, for a script's author to press it.
  void ReportNewMedallions() {
    auto* driver = sceneObject()->GetComponent<Skitmaster::testing::StageTouchDriver>();
    if (!driver) return;
    for (Medallion* m : driver->Medallions()) {
      // Skipped medallions are not yet marked as reported, so one that is still growing, say at
      // scale 0.6, is looked at again next frame and reported once it reaches full size.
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
    // The script is installed only now, so none of its events play while the stage is still
    // loading.
    if (script) engine::Input::SetSource(script);
    std::fprintf(stderr, "stage_playground: ready\n");
  }

 private:
  static void Write(const std::string& file) {
    // A failed write is reported and the run goes on; Update drops the shot either way, so it is
    // not tried again and can't hold up the end.
    try {
      engine::render::png::WriteFile(file, engine::render::RenderSystem::ReadScreen());
      std::fprintf(stderr, "stage_playground: wrote %s\n", file.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stage_playground: could not write %s: %s\n", file.c_str(), e.what());
    }
  }
  int _pressed = 0;
  // Negative until the stage is ready; Update uses the sign as its test.
  double _readyAt = -1.0;
  // Negative until the script and the shots are both done.
  double _finishedAt = -1.0;
  // The pointers serve only to recognise a medallion and are never followed from here.
  std::set<const Medallion*> _reported;
};

}  // namespace

std::vector<Cartoons::Character> StagePlayground::CastRows(const std::vector<std::string>& ids, std::string& error) {
  auto& db = Cartoons::DB::Connection();
  if (ids.empty()) {
    auto cast = Cartoons::testing::StockCharacters(db);
    // Checked first because resize would pad a shorter list with blank rows.
    if (cast.size() > static_cast<std::size_t>(DEFAULT_CAST_SIZE)) cast.resize(DEFAULT_CAST_SIZE);
    if (cast.empty()) error = "the content holds no stock character";
    return cast;
  }
  std::vector<Cartoons::Character> cast;
  for (const auto& id : ids) {
    // The id fills both places of the bundle name, so "pip" looks up "characters/pip/pip". Custom
    // characters are refused, one bad id discards the whole cast, and an id given twice puts its
    // row in twice.
    auto row = Cartoons::CharacterMethods::CharacterWithBundleName("characters/" + id + "/" + id);
    if (!row || row->IsCustom) {
      error = "no stock character \"" + id + "\"";
      return {};
    }
    cast.push_back(*row);
  }
  return cast;
}

// A coroutine that waits across frames, so the ids, the provider and the callback are taken by
// value. The host may go away during any wait, so it is tested after each one; if it is gone the
// task ends without calling back.
engine::FrameTask StagePlayground::SetOutStage(SkitCanvasSceneController* controller,
                                               std::shared_ptr<Cartoons::IAssetProvider> provider, engine::Component* host,
                                               std::vector<std::string> castIds,
                                               std::function<void(SkitCanvas*, testing::StageTouchDriver*)> ready) {
  engine::Ref<engine::Component> self(host);
  auto fail = [&ready](const std::string& why) {
    engine::Log::Error("stage playground: " + why);
    if (ready) ready(nullptr, nullptr);
  };
  auto& db = Cartoons::DB::Connection();
  engine::FrameTask merge = Cartoons::AssetCatalog::LoadAndMergeCatalog(host, db, provider);
  co_await std::move(merge);
  if (!self) co_return;
  auto settings = Cartoons::testing::VisibleSettings(db);
  std::string error;
  std::vector<Cartoons::Character> cast = CastRows(castIds, error);
  if (settings.empty()) error = "the content holds no stock setting";
  if (!error.empty()) {
    fail(error);
    co_return;
  }
  // Shared with the callback, so the slot lives as long as either side needs it. It stays empty if
  // the setting never arrives, and as a Ref it also tells after the next wait whether the canvas
  // still exists.
  auto stage = std::make_shared<engine::Ref<SkitCanvas>>();
  engine::FrameTask show = controller->SetAndFadeInCoroutine(
      settings.front(), StageHarness::SceneLook(), [stage](SkitCanvas* s) { *stage = s; }, StageHarness::HiddenLook());
  co_await std::move(show);
  if (!self) co_return;
  if (!*stage) {
    fail("the setting did not reach the stage");
    co_return;
  }
  SkitCanvas* canvas = stage->Get();
  engine::FrameTask setOut = Skitmaster::testing::StageTouchDriver::SetOutCastAsync(canvas, cast, {});
  co_await std::move(setOut);
  if (!self || !*stage) co_return;
  auto* driver = host->sceneObject()->AddComponent<Skitmaster::testing::StageTouchDriver>();
  driver->Setup(canvas, DefaultPicker::StageTouchMask());
  // Where to put fingers: a script's author reads these.
  for (const auto& child : canvas->Characters()->children()) {
    for (auto* collider : child->GetComponentsInChildren<engine::Collider>()) {
      const engine::SceneObject* o = collider->sceneObject();
      if (!o->CompareTag("Torso") && !o->CompareTag("Limb")) continue;
      // The middle of each collider is turned from stage to screen coordinates, after the cast has
      // been placed, so the printed points are where the script has to press.
      const engine::Vector2 p = canvas->WorldToScreenPoint(collider->bounds().center);
      std::fprintf(stderr, "stage_playground: %s %s %s at %.0f %.0f\n", child->name().c_str(), o->tag().c_str(),
                   o->name().c_str(), p.x, p.y);
    }
  }
  // Comes last, so the receiver gets a driver that is already set up.
  if (ready) ready(canvas, driver);
}

void StagePlayground::Start(const engine::host::HostOptions& options, Cartoons::ApplicationData& content,
                            std::shared_ptr<engine::ScriptedInputSource> script, std::vector<Shot> shots,
                            std::vector<std::string> castIds) {
  // Comes first because it fills in the content, whose provider is handed to the playground below.
  SkitCanvasSceneController* controller = StageHarness::InstallStage(content);
  auto* playground = controller->sceneObject()->parent()->AddComponent<Playground>();
  playground->controller = controller;
  playground->provider = content.AssetProvider;
  playground->shots = std::move(shots);
  playground->script = std::move(script);
  playground->castIds = std::move(castIds);
  playground->headless = options.headless;
}

// Assigning an empty value drops this holder's share of the providers; the playground keeps its
// own share of one for as long as the component lives.
void StagePlayground::Stop(Cartoons::ApplicationData& content) { content = {}; }

}  // namespace Skitmaster::DevTools
