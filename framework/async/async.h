#pragma once
// Chaining and joining of callback-style steps, thread-pool work handed back
// to the main thread, a lazily started shared value, a restartable delay and
// a named wait that logs when it runs long.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tasks/frame_task.h"
#include "engine/tasks/thread_pool.h"

namespace Skitmaster {

inline constexpr const char* kEditRunningSequentialMessage = "attempting to edit a running Sequential";

// Runs steps one after another; each step hands a value to the next. The
// completion runs exactly once per run: with true only when every step went
// on, with false when one declined or threw before going on.
template <typename T>
class SequentialAsync {
 public:
  using ContinueFunc = std::function<void(bool shouldContinue, T value)>;
  using AsyncOperation = std::function<void(ContinueFunc cont, T value)>;
  using CompletionFunc = std::function<void(bool didFinish, T value)>;

  void Add(AsyncOperation operation) {
    if (_isRunning) throw engine::ArgumentException(kEditRunningSequentialMessage);
    _operations.push_back(std::move(operation));
  }

  void Run(T argValue, CompletionFunc completion, int index = 0) {
    _isRunning = true;
    auto run = std::make_shared<RunState>();
    run->operations = _operations;
    run->completion = std::move(completion);
    RunFrom(run, std::move(argValue), index);
  }

 private:
  struct RunState {
    std::vector<AsyncOperation> operations;
    CompletionFunc completion;
    bool completed = false;
  };

  static void Complete(const std::shared_ptr<RunState>& run, bool didFinish, T value) {
    if (run->completed) return;
    run->completed = true;
    if (run->completion) run->completion(didFinish, std::move(value));
  }

  static void RunFrom(const std::shared_ptr<RunState>& run, T value, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= run->operations.size()) {
      Complete(run, true, std::move(value));
      return;
    }
    auto continued = std::make_shared<bool>(false);
    ContinueFunc cont = [run, continued, index](bool shouldContinue, T next) {
      if (*continued) {
        engine::Log::Error("SequentialAsync: a step continued more than once; ignored");
        return;
      }
      *continued = true;
      if (shouldContinue) {
        RunFrom(run, std::move(next), index + 1);
      } else {
        Complete(run, false, std::move(next));
      }
    };
    try {
      run->operations[static_cast<std::size_t>(index)](cont, value);
    } catch (const std::exception& e) {
      // A throw after the step went on belongs to what ran after it.
      if (*continued) throw;
      *continued = true;
      engine::Log::Error(e.what());
      Complete(run, false, std::move(value));
    }
  }

  std::vector<AsyncOperation> _operations;
  bool _isRunning = false;
};

// SequentialAsync without a value.

template <>
class SequentialAsync<void> {
 public:
  using ContinueFunc = std::function<void(bool shouldContinue)>;
  using AsyncOperation = std::function<void(ContinueFunc cont)>;
  using CompletionFunc = std::function<void(bool didFinish)>;

  void Add(AsyncOperation operation) {
    _seq.Add([operation = std::move(operation)](SequentialAsync<int>::ContinueFunc cont, int) {
      operation([cont](bool shouldContinue) { cont(shouldContinue, 0); });
    });
  }
  void Run(CompletionFunc completion, int index = 0) {
    _seq.Run(0, [completion = std::move(completion)](bool didFinish, int) {
      if (completion) completion(didFinish);
    }, index);
  }

 private:
  SequentialAsync<int> _seq;
};

// Starts every operation at once; the completion runs once, when each has
// called back. Each operation's callback counts only its first call.
class NonSequentialAsync {
 public:
  using ContinueFunc = std::function<void()>;
  using AsyncOperation = std::function<void(ContinueFunc cont)>;
  using CompletionFunc = std::function<void()>;

  void Add(AsyncOperation operation);
  // An operation that throws while being started ends Run with that
  // exception; the later ones are not started and the completion never runs.
  void Run(CompletionFunc completion);

 private:
  std::vector<AsyncOperation> _operations;
  bool _isRunning = false;
};

class ThreadPoolAsync {
 public:
  // Runs `function` on the thread pool and calls `callback` with its result
  // on the main thread, at the earliest in the frame after the one in which
  // the task starts: never in the same frame, however fast the worker is, so
  // that a headless run (whose frames wait for the pool) sees the result in
  // the same frame every time.
  // When `function` throws, the error comes back to the main thread too: to
  // `onError` when given, else it is rethrown by the frame task (reaching an
  // awaiting task, or the log).
  template <typename T>
  static engine::FrameTask Do(std::function<T()> function, std::function<void(T)> callback,
                              std::function<void(std::exception_ptr)> onError = {}) {
    struct Shared {
      std::atomic<bool> done{false};
      std::optional<T> result;
      std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    engine::ThreadPool::Shared().Enqueue([shared, function = std::move(function)] {
      try {
        shared->result.emplace(function());
      } catch (...) {
        shared->error = std::current_exception();
      }
      shared->done.store(true, std::memory_order_release);
    });
    return Poll<T>(shared, std::move(callback), std::move(onError));
  }

 private:
  template <typename T, typename S>
  static engine::FrameTask Poll(std::shared_ptr<S> shared, std::function<void(T)> callback,
                                std::function<void(std::exception_ptr)> onError) {
    do {
      co_await engine::NextFrame();
    } while (!shared->done.load(std::memory_order_acquire));
    if (shared->error) {
      if (!onError) std::rethrow_exception(shared->error);
      onError(shared->error);
      co_return;
    }
    if (callback) callback(std::move(*shared->result));
  }
};

class AsyncIO {
 public:
  struct Result {
    std::optional<std::string> error;  // empty on success
    bool Success() const { return !error.has_value(); }
  };
  // Writes `data` to `path` (replacing the file) on the thread pool; the
  // callback gets the result on the main thread.
  static engine::FrameTask WriteFile(std::string path, std::vector<std::uint8_t> data,
                                     std::function<void(Result)> callback);
  // The write itself, on the calling thread.
  static Result WriteFileNow(const std::string& path, const std::vector<std::uint8_t>& data);
};

template <typename T>
class IWaitable {
 public:
  virtual ~IWaitable() = default;
  virtual engine::FrameTask Wait(std::function<void(T)> callback) = 0;
};

// A value produced by a frame task on first demand and shared by every
// waiter. The operation runs as a task of the engine itself (not of the first
// waiter's component), and the future is done when that task ends, with or
// without a value; every waiter then gets the same result (T{} without one).
template <typename T>
class Future : public IWaitable<T> {
 public:
  using SetValue = std::function<void(T)>;
  using Async = std::function<engine::FrameTask(SetValue)>;

  explicit Future(Async op) : state_(std::make_shared<State>()) { state_->op = std::move(op); }

  const T& Value() const { return state_->value; }
  bool HasValue() const { return state_->hasValue; }
  bool IsDone() const { return state_->done; }

  engine::FrameTask Wait(std::function<void(T)> callback) override { return WaitOn(state_, std::move(callback)); }

 private:
  struct State {
    Async op;
    T value{};
    bool hasValue = false;
    bool started = false;
    bool done = false;
  };
  struct DoneOnExit {
    std::shared_ptr<State> state;
    ~DoneOnExit() { state->done = true; }
  };

  static engine::FrameTask RunOperation(std::shared_ptr<State> state) {
    DoneOnExit guard{state};
    auto op = state->op;
    std::function<void(T)> deliver = [state](T value) {
      state->value = std::move(value);
      state->hasValue = true;
    };
    auto running = op(std::move(deliver));
    co_await std::move(running);
  }

  static engine::FrameTask WaitOn(std::shared_ptr<State> state, std::function<void(T)> callback) {
    if (!state->started) {
      state->started = true;
      engine::Engine::Get().tasks().Start(RunOperation(state));
    }
    auto finished = engine::Until([state] { return state->done; });
    co_await std::move(finished);
    if (callback) callback(state->value);
  }

  std::shared_ptr<State> state_;
};

// A delayed action that can be restarted, paused and cancelled. The wait
// runs on the owner component in scaled game time.
class ResettableDelay {
 public:
  ResettableDelay(engine::Component* owner, std::function<void()> action);
  ~ResettableDelay();
  ResettableDelay(const ResettableDelay&) = delete;
  ResettableDelay& operator=(const ResettableDelay&) = delete;

  void Reset(float delay);
  void Cancel();
  void Pause();
  void Unpause();

  bool isPaused() const { return state_->isPaused; }
  bool isActionPending() const { return state_->isActionPending; }

 private:
  struct State {
    engine::Ref<engine::Component> owner;
    std::function<void()> action;
    engine::TaskHandle wait;
    bool waiting = false;
    bool isPaused = false;
    bool isActionPending = false;
    double startTime = 0.0;
    float delay = 0.0f;
  };
  static void StartWait(const std::shared_ptr<State>& state);
  static void StopWait(State& state);
  static engine::FrameTask WaitThenRun(std::shared_ptr<State> state, float delay);
  std::shared_ptr<State> state_;
};

// A frame-task wait that keeps waiting while `predicate` holds and logs
// "WaitWhile: {ident} timeout." each time `timeout` real seconds pass while
// it still waits. It never ends by itself.
//
//   co_await WaitWhile("SCSC.EnterUnload.WaitForUnload", [&] { return loading; }, 5.0f);
class WaitWhile {
 public:
  WaitWhile(std::string ident, std::function<bool()> predicate, float timeout);
  // One question of the frame-task runner: true to keep waiting.
  bool KeepWaiting();

  friend engine::ConditionAwaiter operator co_await(WaitWhile wait) {
    auto self = std::make_shared<WaitWhile>(std::move(wait));
    return engine::Until([self] { return !self->KeepWaiting(); });
  }

 private:
  std::function<bool()> _predicate;
  float _timeout;
  double _start = -1.0;
  std::string _ident;
};

}  // namespace Skitmaster
