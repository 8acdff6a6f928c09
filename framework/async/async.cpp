/*
 * Joins callback-style operations, writes files on the thread pool, and implements a restartable
 * delay and a wait that logs when it runs long. Joined operations share a counter that fires the
 * completion at zero. The delay keeps its state in a shared object that its waiting task also
 * holds, so Reset, Pause and the task all work on the same flags.
 */
#include "framework/async/async.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace Skitmaster {

void NonSequentialAsync::Add(AsyncOperation operation) {
  if (_isRunning) throw engine::ArgumentException(kEditRunningSequentialMessage);
  _operations.push_back(std::move(operation));
}

void NonSequentialAsync::Run(CompletionFunc completion) {
  _isRunning = true;
  if (_operations.empty()) {
    if (completion) completion();
    return;
  }
  struct Group {
    std::size_t pending;
    CompletionFunc completion;
  };
  // The count starts at the full number, so an operation that calls back while being started
  // cannot finish the group early: with three operations the first leaves 2.
  auto group = std::make_shared<Group>(Group{_operations.size(), std::move(completion)});
  // Iterates over a copy, so the loop stays valid even if a callback destroys this object.
  auto operations = _operations;
  for (auto& operation : operations) {
    auto called = std::make_shared<bool>(false);
    operation([group, called] {
      if (*called) {
        engine::Log::Error("NonSequentialAsync: an operation called back more than once; ignored");
        return;
      }
      *called = true;
      if (--group->pending == 0 && group->completion) group->completion();
    });
  }
}

AsyncIO::Result AsyncIO::WriteFileNow(const std::string& path, const std::vector<std::uint8_t>& data) {
  try {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return {"unable to create " + path + ": " + std::strerror(errno)};
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check below also catches errors that appear only then.
    out.close();
    if (!out) return {"unable to write " + path + ": " + std::strerror(errno)};
    return {};
  } catch (const std::exception& e) {
    return {std::string(e.what())};
  }
}

engine::FrameTask AsyncIO::WriteFile(std::string path, std::vector<std::uint8_t> data,
                                     std::function<void(Result)> callback) {
  return ThreadPoolAsync::Do<Result>(
      [path = std::move(path), data = std::move(data)] { return WriteFileNow(path, data); }, std::move(callback));
}

ResettableDelay::ResettableDelay(engine::Component* owner, std::function<void()> action)
    : state_(std::make_shared<State>()) {
  state_->owner = engine::Ref<engine::Component>(owner);
  state_->action = std::move(action);
}

ResettableDelay::~ResettableDelay() { StopWait(*state_); }

void ResettableDelay::StopWait(State& state) {
  if (state.waiting) state.wait.Stop();
  state.waiting = false;
  state.wait = {};
}

engine::FrameTask ResettableDelay::WaitThenRun(std::shared_ptr<State> state, float delay) {
  co_await engine::Seconds(delay);
  // The state is cleared before the action runs, so an action that calls Reset starts a new wait
  // instead of stopping the task it is running in.
  state->waiting = false;
  state->wait = {};
  state->isActionPending = false;
  if (state->action) state->action();
}

void ResettableDelay::StartWait(const std::shared_ptr<State>& state) {
  StopWait(*state);
  engine::Component* owner = state->owner.Get();
  if (!owner) throw engine::MissingException("ResettableDelay: its owner has been destroyed");
  state->startTime = engine::Time::time();
  state->waiting = true;
  state->wait = owner->StartTask(WaitThenRun(state, state->delay));
}

void ResettableDelay::Reset(float delay) {
  state_->delay = delay;
  state_->isActionPending = true;
  // While paused only the new delay is recorded; Unpause starts it.
  if (!state_->isPaused) StartWait(state_);
}

void ResettableDelay::Cancel() {
  state_->isActionPending = false;
  StopWait(*state_);
}

void ResettableDelay::Pause() {
  state_->isPaused = true;
  if (state_->waiting && state_->wait.IsRunning()) {
    // Keeps the unused time: a delay of 3 paused after 1.2 s resumes with 1.8. A second Pause
    // finds no wait and subtracts nothing.
    state_->delay -= static_cast<float>(engine::Time::time() - state_->startTime);
  }
  StopWait(*state_);
}

void ResettableDelay::Unpause() {
  state_->isPaused = false;
  if (state_->isActionPending) StartWait(state_);
}

WaitWhile::WaitWhile(std::string ident, std::function<bool()> predicate, float timeout)
    : _predicate(std::move(predicate)), _timeout(timeout), _ident(std::move(ident)) {}

bool WaitWhile::KeepWaiting() {
  const double now = engine::Time::realtimeSinceStartup();
  // The clock starts at the first question, not at construction; a negative start means not yet
  // asked.
  if (_start < 0.0) _start = now;
  if (now - _start > _timeout) {
    // Restarts the window, so a long wait logs once per timeout rather than on every poll.
    _start = now;
    engine::Log::Error("WaitWhile: " + _ident + " timeout.");
  }
  return _predicate();
}

}  // namespace Skitmaster
