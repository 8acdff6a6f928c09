#pragma once
// Event<Args...>: a list of listeners with connection tokens. Listeners added
// or removed while the event is raised take effect from the next raise;
// a listener that throws is logged and the others still run.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

using Connection = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Connection Add(Listener listener) {
    Connection id = ++lastId_;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }

  bool Remove(Connection id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Clear() { listeners_.clear(); }
  bool Empty() const { return listeners_.empty(); }
  std::size_t Count() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& entry : snapshot) {
      try {
        (*entry.fn)(args...);
      } catch (const std::exception& e) {
        Log::Exception(e);
      } catch (...) {
        Log::Error("event listener threw a non-standard exception");
      }
    }
  }

 private:
  struct Entry {
    Connection id;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> listeners_;
  Connection lastId_ = 0;
};

}  // namespace engine
