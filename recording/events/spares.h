#pragma once
// Things of one kind that their users are done with, kept for the users
// after them: memory that is in place already, where a new one is given its
// pages one by one as it is first filled. At most `Most` are kept, shared
// by every thread.
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace Skitmaster {

template <typename T, std::size_t Most>
class Spares {
 public:
  // One of them, or `make()` when none is kept.
  template <typename Make>
  static T Take(Make make) {
    Spares& s = Get();
    {
      std::lock_guard<std::mutex> lock(s.mutex_);
      if (!s.things_.empty()) {
        T thing = std::move(s.things_.back());
        s.things_.pop_back();
        return thing;
      }
    }
    return make();
  }
  static void Give(T thing) {
    Spares& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex_);
    if (s.things_.size() < Most) s.things_.push_back(std::move(thing));
  }

 private:
  // Never destroyed: work on other threads may give things back while the
  // process exits.
  static Spares& Get() {
    static Spares* s = new Spares;
    return *s;
  }
  std::mutex mutex_;
  std::vector<T> things_;
};

}  // namespace Skitmaster
