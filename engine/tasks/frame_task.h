#pragma once
// FrameTask: a lazy C++20 coroutine that the engine resumes once per frame.
//
//   FrameTask Blink(Ref<Image> image) {
//     co_await Seconds(0.5);
//     image->SetEnabled(false);
//     co_await NextFrame();
//   }
//   component->StartTask(Blink(image));
//
// Same-frame rules: awaiting a condition that already holds (Until, While, a
// finished AsyncOperation) continues at once; NextFrame() always waits one
// frame; Seconds()/RealSeconds() wait at least one frame; EndOfFrame()
// continues after rendering in the same frame. Awaiting another FrameTask
// runs it at once to its end, and its exception reaches the awaiting task.
// Destroying a suspended task destroys its locals, so RAII guards run
// however the task ends.
//
// Compiler note (g++ 12): a temporary with a non-trivial destructor inside a
// co_await expression can be destroyed twice. A lambda that captures an
// owning object by value, or a std::function built in place, is such a
// temporary. Name the wait first and await the named value:
//   auto ready = Until([clip] { return clip->isReadyToPlay(); });
//   co_await std::move(ready);
// Lambdas that capture only references or raw pointers are safe in place.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"

namespace engine {

class Component;
struct TaskRecord;

class FrameTask {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    TaskRecord* record = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    FrameTask get_return_object() { return FrameTask(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  FrameTask() = default;
  FrameTask(FrameTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  FrameTask& operator=(FrameTask&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  FrameTask(const FrameTask&) = delete;
  FrameTask& operator=(const FrameTask&) = delete;
  ~FrameTask() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a task runs it now, inside the awaiting task.
  struct Awaiter;
  Awaiter operator co_await() &&;

 private:
  explicit FrameTask(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) {
      auto h = std::exchange(handle_, {});
      h.destroy();
    }
  }
  Handle handle_;
};

struct FrameTask::Awaiter {
  FrameTask task;
  bool await_ready() const noexcept { return task.done(); }
  std::coroutine_handle<> await_suspend(Handle parent);
  void await_resume();
};
inline FrameTask::Awaiter FrameTask::operator co_await() && { return Awaiter{std::move(*this)}; }

// What a suspended task waits for.
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Condition, Operation };

struct TaskRecord {
  FrameTask task;                  // owns the outermost coroutine frame
  std::coroutine_handle<> leaf;    // the innermost suspended coroutine
  WaitKind wait = WaitKind::None;
  std::uint64_t readyFrame = 0;    // NextFrame, EndOfFrame, Seconds: earliest frame
  double until = 0.0;              // Seconds, RealSeconds
  std::function<bool()> condition; // Condition: continue when true
  AsyncOperation operation;        // Operation
  Ref<Component> owner;
  bool hasOwner = false;
  bool running = false;            // inside resume(): stopping must wait
  bool stopRequested = false;
  bool finished = false;
};

// A handle on a started task.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::weak_ptr<TaskRecord> record) : record_(std::move(record)) {}
  bool IsRunning() const;
  // Stops the task: it does not run again, and its locals are destroyed (at
  // once, or when it next waits if it is the task that asked).
  void Stop();

 private:
  std::weak_ptr<TaskRecord> record_;
};

// --- Waits -------------------------------------------------------------

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(FrameTask::Handle h);
  void await_resume() const noexcept {}
};
struct EndOfFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(FrameTask::Handle h);
  void await_resume() const noexcept {}
};
struct SecondsAwaiter {
  double seconds;
  bool real;
  bool await_ready() const noexcept { return false; }
  void await_suspend(FrameTask::Handle h);
  void await_resume() const noexcept {}
};
struct ConditionAwaiter {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(FrameTask::Handle h);
  void await_resume() const noexcept {}
};
struct OperationAwaiter {
  AsyncOperation operation;
  bool await_ready() const noexcept { return operation.isDone(); }
  void await_suspend(FrameTask::Handle h);
  void await_resume() const noexcept {}
};

inline NextFrameAwaiter NextFrame() { return {}; }
inline EndOfFrameAwaiter EndOfFrame() { return {}; }
// Scaled time.
inline SecondsAwaiter Seconds(double seconds) { return {seconds, false}; }
// Unscaled time.
inline SecondsAwaiter RealSeconds(double seconds) { return {seconds, true}; }
// Continues once `pred` holds; checked at once, then once per frame.
inline ConditionAwaiter Until(std::function<bool()> pred) { return {std::move(pred)}; }
// Continues once `pred` no longer holds.
inline ConditionAwaiter While(std::function<bool()> pred) {
  return {[p = std::move(pred)] { return !p(); }};
}
inline OperationAwaiter operator co_await(AsyncOperation op) { return {std::move(op)}; }

// Runs the started tasks. One per engine.
class TaskRunner {
 public:
  ~TaskRunner();

  // Runs `task` at once up to its first wait.
  TaskHandle Start(FrameTask task, Component* owner = nullptr);
  // Start in two steps, for owners that must know the record before the
  // task first runs.
  std::shared_ptr<TaskRecord> Prepare(FrameTask task, Component* owner);
  void Launch(const std::shared_ptr<TaskRecord>& record);

  // Resumes the tasks whose waits are over (the frame-task phase).
  void ResumeFrameTasks();
  // Resumes the tasks waiting for the end of this frame.
  void ResumeEndOfFrameTasks();

  void StopAll();
  std::size_t runningCount() const;

  static void Stop(const std::shared_ptr<TaskRecord>& record);

 private:
  bool Ready(TaskRecord& r, bool endOfFramePhase) const;
  void Resume(const std::shared_ptr<TaskRecord>& record);
  void Prune();

  std::vector<std::shared_ptr<TaskRecord>> records_;
  bool inEndOfFrame_ = false;
  friend struct EndOfFrameAwaiter;
};

}  // namespace engine
