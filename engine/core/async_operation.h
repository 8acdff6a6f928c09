#pragma once
// AsyncOperation: a shared handle on work that finishes in a later frame
// (scene loads and unloads, asset loads, requests). Frame tasks can await it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace engine {

class AsyncOperation {
 public:
  AsyncOperation() : state_(std::make_shared<State>()) {}

  bool isDone() const { return state_->done; }
  float progress() const { return state_->done ? 1.0f : state_->progress; }
  // Empty when the operation succeeded.
  const std::string& error() const { return state_->error; }
  bool failed() const { return !state_->error.empty(); }

  // Runs `fn` when the operation completes (at once when it already has).
  void OnCompleted(std::function<void()> fn) {
    if (state_->done) {
      fn();
    } else {
      state_->completed.Add(std::move(fn));
    }
  }

  // For the side that does the work.
  void SetProgress(float p) { state_->progress = p; }
  void Complete(std::string error = {}) {
    if (state_->done) return;
    state_->error = std::move(error);
    state_->done = true;
    state_->progress = 1.0f;
    state_->completed.Invoke();
    state_->completed.Clear();
  }

  bool operator==(const AsyncOperation& o) const { return state_ == o.state_; }

 private:
  struct State {
    bool done = false;
    float progress = 0.0f;
    std::string error;
    Event<> completed;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
