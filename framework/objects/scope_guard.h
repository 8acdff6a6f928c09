#pragma once
#include <functional>
#include <utility>

namespace Vorlo::Core::ErrorHandlingUtils {

// Runs one clean-up action exactly once: on Dispose (which passes on what the
// action throws) or, failing that, when the guard is destroyed (which logs
// what it throws, as a destructor must not throw).
class ScopeGuard {
 public:
  explicit ScopeGuard(std::function<void()> action) : _action(std::move(action)) {}
  ScopeGuard(ScopeGuard&& other) noexcept : _action(std::exchange(other._action, nullptr)) {}
  ScopeGuard& operator=(ScopeGuard&&) = delete;
  ScopeGuard(const ScopeGuard&) = delete;
  ~ScopeGuard();
  void Dispose();

 private:
  std::function<void()> _action;
};

}  // namespace Vorlo::Core::ErrorHandlingUtils
