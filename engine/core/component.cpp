/*
 * Takes a component through its life, from Awake to OnDestroy. RefreshLive compares the wanted
 * state with live_ and calls GoLive or GoDead, which keep the Engine's update list in step. Flags
 * change before the matching callback runs, because callbacks can call back into these methods.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tasks/frame_task.h"

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) RefreshLive();
}

void Component::EnsureAwake() {
  if (awoken_ || IsDestroyed()) return;
  // Set first, so that an Awake that calls SetEnabled, and so RefreshLive, doesn't run Awake
  // twice.
  awoken_ = true;
  Guarded([this] { Awake(); });
}

void Component::RefreshLive() {
  if (IsDestroyed() || !owner_) return;
  bool world = owner_->InLiveWorld();
  // Awake doesn't depend on enabled_: a disabled component in a live world still gets it.
  if (world) EnsureAwake();
  // Awake may have disabled, destroyed or moved us.
  bool want = world && enabled_ && !IsDestroyed() && owner_->InLiveWorld();
  if (want && !live_) {
    GoLive();
  } else if (!want && live_) {
    // Tasks keep running when only the component is disabled.
    GoDead(false);
  }
}

void Component::GoLive() {
  live_ = true;
  if (updatable_) Engine::Get().RegisterLive(this);
  if (updatable_ && !started_ && !startQueued_) {
    startQueued_ = true;
    Engine::Get().QueueStart(this);
  }
  Guarded([this] { OnEnable(); });
}

void Component::GoDead(bool stopTasks) {
  live_ = false;
  Engine::Get().UnregisterLive(this);
  Guarded([this] { OnDisable(); });
  if (stopTasks) StopAllTasks();
}

void Component::RunStart() {
  startQueued_ = false;
  // If the component was disabled before its turn, Start is skipped; the cleared startQueued_ lets
  // the next GoLive queue it again.
  if (started_ || !live_ || IsDestroyed()) return;
  started_ = true;
  Guarded([this] { Start(); });
}

TaskHandle Component::StartTask(FrameTask task) {
  if (!owner_ || !owner_->InLiveWorld() || IsDestroyed()) {
    Log::Error("Frame task couldn't be started because the object '" + (owner_ ? owner_->name() : name()) +
               "' is inactive or destroyed.");
    return {};
  }
  // Drops finished tasks on each start, so the list doesn't grow with every task ever run.
  std::erase_if(tasks_, [](auto& w) {
    auto r = w.lock();
    return !r || r->finished;
  });
  TaskRunner& runner = Engine::Get().tasks();
  auto record = runner.Prepare(std::move(task), this);
  if (!record) return {};
  tasks_.push_back(record);  // before it runs, so that it can stop itself
  runner.Launch(record);
  return TaskHandle(record);
}

void Component::StopAllTasks() {
  // Taken out first, so a task that changes tasks_ while being stopped can't disturb the loop.
  auto owned = std::move(tasks_);
  tasks_.clear();
  for (auto& w : owned) {
    if (auto r = w.lock()) TaskRunner::Stop(r);
  }
}

void Component::DestroyNow() {
  if (IsDestroyed()) return;
  if (dynamic_cast<Transform*>(this) && owner_ && owner_->transform() == this && !owner_->IsDestroyed()) {
    Log::Error("A Transform can't be destroyed on its own; destroy its object instead.");
    return;
  }
  if (live_) GoDead(false);
  StopAllTasks();
  // OnDestroy is paired with Awake: a component that never woke gets neither.
  if (awoken_) Guarded([this] { OnDestroy(); });
  MarkDestroyed();
  if (owner_) owner_->RemoveComponent(this);
}

}  // namespace engine
