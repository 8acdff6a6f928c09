#pragma once
// UserAuthorization: the user's permission to use one device kind (the
// microphone, the camera). Desktop systems do not ask: it is granted unless
// Set(false) withdrew it (as a system setting would) or the device check
// says the system refuses the device; a request completes at once with that
// answer.
#include <atomic>
#include <functional>
#include <utility>

#include "engine/core/async_operation.h"

namespace engine {

class UserAuthorization {
 public:
  // `deviceAllows` (may be empty) tells whether the system lets this
  // process open the device; it runs on the asking thread.
  explicit UserAuthorization(std::function<bool()> deviceAllows = {}) : deviceAllows_(std::move(deviceAllows)) {}

  bool Has() const { return granted_.load() && (!deviceAllows_ || deviceAllows_()); }
  AsyncOperation Request() const {
    AsyncOperation op;
    op.Complete();
    return op;
  }
  void Set(bool granted) { granted_.store(granted); }

 private:
  std::atomic<bool> granted_{true};
  std::function<bool()> deviceAllows_;
};

}  // namespace engine
