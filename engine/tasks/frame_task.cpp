/*
 * Drives coroutine tasks by polling. Each started task has one TaskRecord, which nested awaited
 * tasks share through their promises; a timed, condition or operation wait writes its kind, its
 * data and the innermost coroutine there. The runner tests unfinished records in two separate
 * passes, one for ordinary waits and one for end-of-frame waits, and resumes the stored leaf when
 * its wait is over. Finished records stay listed until a pass ends.
 */
#include "engine/tasks/frame_task.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {

TaskRecord& RecordOf(FrameTask::Handle h) {
  TaskRecord* r = h.promise().record;
  if (!r) throw InvalidOperationException("a frame task waited without being started");
  return *r;
}

void Suspend(FrameTask::Handle h, WaitKind kind) {
  TaskRecord& r = RecordOf(h);
  r.leaf = h;
  r.wait = kind;
}

}  // namespace

// A finished child jumps straight to its awaiting parent. The outermost task has no continuation,
// so control returns to Resume with the frame still intact for reading its exception.
std::coroutine_handle<> FrameTask::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto next = h.promise().continuation) return next;
  return std::noop_coroutine();
}

std::coroutine_handle<> FrameTask::Awaiter::await_suspend(Handle parent) {
  auto child = task.handle();
  // Sharing the record lets a wait deep inside the child park the whole chain.
  child.promise().record = parent.promise().record;
  child.promise().continuation = parent;
  return child;
}

void FrameTask::Awaiter::await_resume() {
  if (auto e = task.handle().promise().exception) std::rethrow_exception(e);
}

void NextFrameAwaiter::await_suspend(FrameTask::Handle h) {
  Suspend(h, WaitKind::NextFrame);
  RecordOf(h).readyFrame = Time::frameCount() + 1;
}

void EndOfFrameAwaiter::await_suspend(FrameTask::Handle h) {
  Suspend(h, WaitKind::EndOfFrame);
  // Called in frame 10 before the end-of-frame pass, this gives 10; called during that pass, it
  // gives 11.
  bool inEndOfFrame = Engine::Exists() && Engine::Get().tasks().inEndOfFrame_;
  RecordOf(h).readyFrame = Time::frameCount() + (inEndOfFrame ? 1 : 0);
}

void SecondsAwaiter::await_suspend(FrameTask::Handle h) {
  Suspend(h, real ? WaitKind::RealSeconds : WaitKind::Seconds);
  TaskRecord& r = RecordOf(h);
  // Even a zero delay waits a frame. With 0.5 seconds asked at time 2.0 in frame 10, it needs
  // frame 11 or later and time 2.5 or later.
  r.readyFrame = Time::frameCount() + 1;
  r.until = (real ? Time::realtimeSinceStartup() : Time::time()) + seconds;
}

void ConditionAwaiter::await_suspend(FrameTask::Handle h) {
  Suspend(h, WaitKind::Condition);
  RecordOf(h).condition = std::move(condition);
}

void OperationAwaiter::await_suspend(FrameTask::Handle h) {
  Suspend(h, WaitKind::Operation);
  RecordOf(h).operation = operation;
}

bool TaskHandle::IsRunning() const {
  auto r = record_.lock();
  return r && !r->finished && !r->stopRequested;
}

void TaskHandle::Stop() {
  if (auto r = record_.lock()) TaskRunner::Stop(r);
}

TaskRunner::~TaskRunner() { StopAll(); }

TaskHandle TaskRunner::Start(FrameTask task, Component* owner) {
  auto record = Prepare(std::move(task), owner);
  if (!record) return {};
  Launch(record);
  return TaskHandle(record);
}

std::shared_ptr<TaskRecord> TaskRunner::Prepare(FrameTask task, Component* owner) {
  if (!task.valid()) return nullptr;
  auto record = std::make_shared<TaskRecord>();
  record->task = std::move(task);
  // The promise holds a plain pointer, valid because the record owns the coroutine frame.
  record->task.handle().promise().record = record.get();
  record->leaf = record->task.handle();
  if (owner) {
    record->owner = Ref<Component>(owner);
    // Tells a task started without an owner from one whose owner is gone.
    record->hasOwner = true;
  }
  return record;
}

void TaskRunner::Launch(const std::shared_ptr<TaskRecord>& record) {
  records_.push_back(record);
  Resume(record);
}

void TaskRunner::Stop(const std::shared_ptr<TaskRecord>& record) {
  if (!record || record->finished) return;
  // Destroying a coroutine that is not suspended is undefined behaviour, so only a flag is set;
  // Resume acts on it.
  if (record->running) {
    // The task stopped itself (or its owner): end it when it next waits.
    record->stopRequested = true;
    return;
  }
  // Set before the frames die, so a guard that stops this same task again returns early.
  record->finished = true;
  record->condition = nullptr;
  FrameTask dying = std::move(record->task);
  // ~FrameTask destroys the coroutine frames; guards in them run now.
}

bool TaskRunner::Ready(TaskRecord& r, bool endOfFramePhase) const {
  std::uint64_t frame = Time::frameCount();
  switch (r.wait) {
    case WaitKind::None: return false;
    case WaitKind::NextFrame: return !endOfFramePhase && frame >= r.readyFrame;
    case WaitKind::EndOfFrame: return endOfFramePhase && frame >= r.readyFrame;
    case WaitKind::Seconds: return !endOfFramePhase && frame >= r.readyFrame && Time::time() >= r.until;
    case WaitKind::RealSeconds:
      return !endOfFramePhase && frame >= r.readyFrame && Time::realtimeSinceStartup() >= r.until;
    case WaitKind::Condition: return !endOfFramePhase && r.condition && r.condition();
    case WaitKind::Operation: return !endOfFramePhase && r.operation.isDone();
  }
  return false;
}

void TaskRunner::Resume(const std::shared_ptr<TaskRecord>& record) {
  TaskRecord& r = *record;
  // The old wait is cleared before resuming, because the coroutine may store its next one during
  // the call.
  r.wait = WaitKind::None;
  r.condition = nullptr;
  r.operation = AsyncOperation();
  r.running = true;
  r.leaf.resume();
  r.running = false;
  if (r.task.done()) {
    r.finished = true;
    // The exception lives in the promise, so it is copied out before the frame is destroyed.
    auto e = r.task.handle().promise().exception;
    FrameTask ended = std::move(r.task);
    if (e) Log::Exception(e);
  } else if (r.stopRequested) {
    r.stopRequested = false;
    Stop(record);
  }
}

void TaskRunner::ResumeFrameTasks() {
  // Tasks launched during the pass already ran to their first wait, so they are left for the next
  // pass. Indexing and the copied pointer survive a reallocation of the list.
  std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto record = records_[i];
    if (record->finished) continue;
    if (record->hasOwner && !record->owner) {
      Stop(record);
      continue;
    }
    bool ready = false;
    try {
      ready = Ready(*record, false);
    } catch (const std::exception& e) {
      // A throwing wait condition ends its task, like a throw inside it.
      Log::Exception(e);
      Stop(record);
      continue;
    }
    if (ready) Resume(record);
  }
  Prune();
}

void TaskRunner::ResumeEndOfFrameTasks() {
  inEndOfFrame_ = true;
  std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto record = records_[i];
    if (record->finished) continue;
    if (record->hasOwner && !record->owner) {
      Stop(record);
      continue;
    }
    // Ready never calls a condition in this phase, so no predicate can throw here.
    if (Ready(*record, true)) Resume(record);
  }
  inEndOfFrame_ = false;
  Prune();
}

void TaskRunner::StopAll() {
  // Stopping may run guards that start or stop other tasks.
  while (!records_.empty()) {
    // Guards that start tasks append to the emptied member, not the list being walked; the outer
    // loop then stops those too.
    auto all = std::move(records_);
    records_.clear();
    for (auto& r : all) {
      r->running = false;
      Stop(r);
    }
  }
}

std::size_t TaskRunner::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r->finished; }));
}

void TaskRunner::Prune() {
  std::erase_if(records_, [](const std::shared_ptr<TaskRecord>& r) { return r->finished; });
}

}  // namespace engine
