/*
 * Runs the frame loop and owns what it works on: the scenes, the list of live components and the
 * queues of starts, destructions and scene operations. Tick advances the time, then RunFrame goes
 * through the phases and drains each queue at its fixed place. Queues are moved into a local
 * before they are worked through, so callbacks can add to them meanwhile. One engine exists at a
 * time, reached through g_engine.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <random>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/message_dispatch.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;
}  // namespace

Engine::Engine(EngineConfig config) : config_(config) {
  // Thrown before g_engine is touched; as a throwing constructor runs no destructor, the engine
  // already running stays registered.
  if (g_engine) throw InvalidOperationException("only one engine can run at a time");
  g_engine = this;
  Log::MarkMainThread();
  MessageDispatch::Reset();
  // A headless run makes the same random choices every time it runs.
  Random::SetSeed(config_.headless ? Random::kHeadlessSeed : std::random_device{}());
}

Engine::~Engine() {
  tearingDown_ = true;
  // Tasks first: their guards may still touch scene objects.
  tasks_.StopAll();
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    // Works on a copy of the roots, which also holds a reference to each, because destroying
    // objects can change the scene's own list.
    auto roots = (*it)->roots_;
    for (auto& r : roots) Object::DestroyImmediate(r.get());
  }
  if (dontDestroy_) {
    auto roots = dontDestroy_->roots_;
    for (auto& r : roots) Object::DestroyImmediate(r.get());
  }
  // Once more, for tasks started by OnDisable or OnDestroy during the teardown above.
  tasks_.StopAll();
  graveyard_.clear();
  shutdownHooks_.Invoke();
  MessageDispatch::Reset();
  // Cleared last: components going dead above still reach the engine through Get.
  g_engine = nullptr;
}

Engine& Engine::Get() {
  if (!g_engine) throw InvalidOperationException("no engine is running");
  return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::Tick() { Tick(config_.fixedStep); }

void Engine::Tick(double realDelta) {
  // Headless runs ignore the measured time, so the same number of frames always adds the same
  // time.
  if (config_.headless) realDelta = config_.fixedStep;
  // With the default maxDelta, a stall of 2 seconds counts as a third of a second, and a negative
  // delta as 0.
  realDelta = std::clamp(realDelta, 0.0, config_.maxDelta);
  time_.Advance(realDelta);
  RunFrame();
}

void Engine::RunFrame() {
  RunHooks(FramePhase::Input);
  MessageDispatch::DeliverQueued();
  ProcessSceneOps();
  FlushStarts();

  // Loops by index and rereads the size, because Update can append to live_ and move its storage.
  // Components that go dead leave a null in their slot, so no other index shifts.
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->started_) {
      c->updatedOnce_ = true;
      Guarded([c] { c->Update(); });
    }
  }
  Guarded([this] { tasks_.ResumeFrameTasks(); });
  FlushStarts();

  RunHooks(FramePhase::Animate);
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    // A component created during Update gets its Start in this frame but its first Update in the
    // next, so LateUpdate also waits until then.
    if (c && c->updatedOnce_) Guarded([c] { c->LateUpdate(); });
  }
  RunHooks(FramePhase::Render);

  FlushStarts();
  Guarded([this] { tasks_.ResumeEndOfFrameTasks(); });
  RunDestroys();
  RunHooks(FramePhase::Audio);

  if (liveHasHoles_) {
    // Holes are closed only here, when no loop of this frame is walking live_. Each slot is then
    // renumbered: in [A, null, C], C moves from 2 to 1.
    std::erase(live_, nullptr);
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveSlot_ = static_cast<std::int32_t>(i);
    liveHasHoles_ = false;
  }
}

void Engine::RunHooks(FramePhase phase) {
  // Copied so that hooks can add or remove hooks; one removed during the phase may still run this
  // once.
  auto snapshot = hooks_[static_cast<int>(phase)];
  for (auto& h : snapshot) Guarded(h.fn);
}

Connection Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  Connection id = ++lastHookId_;
  hooks_[static_cast<int>(phase)].push_back({id, std::move(hook)});
  return id;
}

Connection Engine::AddShutdownHook(std::function<void()> hook) { return shutdownHooks_.Add(std::move(hook)); }

void Engine::RemovePhaseHook(FramePhase phase, Connection id) {
  std::erase_if(hooks_[static_cast<int>(phase)], [id](const Hook& h) { return h.id == id; });
}

void Engine::QueueFrameStart(std::function<void()> work) { frameStartWork_.push_back(std::move(work)); }

Connection Engine::AddUnusedAssetFreer(std::function<void()> freer) {
  return unusedAssetFreers_.Add(std::move(freer));
}

void Engine::FreeUnusedAssets() { unusedAssetFreers_.Invoke(); }

void Engine::ProcessSceneOps() {
  // Work queued by this work waits for the next frame, but scene operations it queues still run in
  // this one, as sceneOps_ is taken afterwards.
  auto work = std::move(frameStartWork_);
  frameStartWork_.clear();
  for (auto& w : work) Guarded(w);

  auto ops = std::move(sceneOps_);
  sceneOps_.clear();
  for (auto& op : ops) {
    std::string error;
    switch (op.kind) {
      case SceneOp::Load:
        if (!LoadSceneNow(op.name, op.mode)) error = "scene '" + op.name + "' is not registered";
        break;
      case SceneOp::Unload:
        // The raw pointer stays valid because unloaded scenes are kept in retired_; a second
        // unload of the same scene ends in the error.
        if (op.scene && op.scene->loaded_) {
          UnloadSceneNow(op.scene);
        } else {
          error = "scene is not loaded";
        }
        break;
      case SceneOp::FreeAssets:
        FreeUnusedAssets();
        break;
    }
    // Completed after the scene change, so code waiting on the operation finds it done; an empty
    // error means success.
    op.op.Complete(error);
  }
}

void Engine::FlushStarts() {
  // Start may create components that need a Start of their own.
  while (!pendingStarts_.empty()) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& ref : batch) {
      if (Component* c = ref.Get()) c->RunStart();
    }
  }
}

void Engine::RunDestroys() {
  // Repeats until nothing is queued, so a destruction asked for in OnDestroy still happens this
  // frame.
  while (!pendingDestroys_.empty()) {
    auto batch = std::move(pendingDestroys_);
    pendingDestroys_.clear();
    for (auto& ref : batch) {
      if (Object* o = ref.Get()) Guarded([o] { Object::DestroyImmediate(o); });
    }
  }
  // Freed only after the whole round, when the destroy callbacks have returned.
  graveyard_.clear();
}

void Engine::QueueDestroy(Object* object) { pendingDestroys_.emplace_back(object); }

void Engine::Bury(std::shared_ptr<Object> object) {
  if (tearingDown_) return;  // dropped with the caller's reference
  graveyard_.push_back(std::move(object));
}

void Engine::RegisterLive(Component* c) {
  c->liveSlot_ = static_cast<std::int32_t>(live_.size());
  live_.push_back(c);
}

void Engine::UnregisterLive(Component* c) {
  // GoDead also calls this for components that were never registered; their slot is -1, so nothing
  // is cleared.
  if (c->liveSlot_ >= 0 && static_cast<std::size_t>(c->liveSlot_) < live_.size() &&
      live_[c->liveSlot_] == c) {
    live_[c->liveSlot_] = nullptr;
    liveHasHoles_ = true;
  }
  c->liveSlot_ = -1;
}

void Engine::QueueStart(Component* c) { pendingStarts_.emplace_back(c); }

std::size_t Engine::liveComponentCount() const {
  return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](auto* c) { return c; }));
}

void Engine::SetApplicationPaused(bool paused) {
  // Only updatable components are in live_, so others aren't told. The copy lets callbacks change
  // the list, and live_ is checked again because an earlier callback may have disabled this one.
  auto snapshot = live_;
  for (Component* c : snapshot) {
    if (c && c->live_) Guarded([c, paused] { c->OnApplicationPause(paused); });
  }
}

void Engine::SetApplicationFocus(bool focused) {
  auto snapshot = live_;
  for (Component* c : snapshot) {
    if (c && c->live_) Guarded([c, focused] { c->OnApplicationFocus(focused); });
  }
}

// --- Scenes ---------------------------------------------------------------

Scene* Engine::DontDestroyScene() {
  if (!dontDestroy_) {
    dontDestroy_ = std::make_shared<Scene>("DontDestroyOnLoad", -1);
    dontDestroy_->activated_ = true;
  }
  return dontDestroy_.get();
}

Scene* Engine::ActiveOrDefaultScene() {
  if (activeScene_) return activeScene_;
  auto scene = std::make_shared<Scene>("Untitled", -1);
  scene->activated_ = true;
  scenes_.push_back(scene);
  activeScene_ = scene.get();
  return activeScene_;
}

Scene* Engine::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  auto it = std::find_if(registry_.begin(), registry_.end(), [&](auto& e) { return e.name == name; });
  // Checked before anything is unloaded, so an unknown name leaves the current scenes as they
  // were.
  if (it == registry_.end()) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered.");
    return nullptr;
  }
  int buildIndex = static_cast<int>(it - registry_.begin());
  SceneBuilder builder = it->builder;

  if (mode == LoadSceneMode::Single) {
    // A copy, as UnloadSceneNow erases from scenes_ while this loop runs.
    auto loaded = scenes_;
    for (auto& s : loaded) UnloadSceneNow(s.get());
  }

  auto scene = std::make_shared<Scene>(name, buildIndex);
  scenes_.push_back(scene);
  Scene* previousActive = activeScene_;
  // Objects created by the builder without a scene go into the new scene.
  activeScene_ = scene.get();
  Guarded([&] { builder(*scene); });
  // An additive load gives the active role back to the earlier scene; if there was none, the new
  // scene keeps it.
  if (mode == LoadSceneMode::Additive && previousActive && previousActive->loaded_) {
    activeScene_ = previousActive;
  }
  scene->Activate();
  sceneLoaded_.Invoke(scene.get(), mode);
  return scene.get();
}

void Engine::UnloadSceneNow(Scene* scene) {
  if (!scene || !scene->loaded_) return;
  auto roots = scene->roots_;
  for (auto& r : roots) Object::DestroyImmediate(r.get());
  scene->loaded_ = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (it != scenes_.end()) {
    // Moved to retired_ first, so the pointer passed to the sceneUnloaded_ listeners below is
    // still valid.
    retired_.push_back(*it);
    scenes_.erase(it);
  }
  // The oldest scene still loaded takes over; with none left, ActiveOrDefaultScene makes a new one
  // when asked.
  if (activeScene_ == scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
  sceneUnloaded_.Invoke(scene);
}

}  // namespace engine
