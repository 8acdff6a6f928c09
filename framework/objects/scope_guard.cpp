/*
 * Both ways of ending a guard go through Dispose, so they share its run-once rule.
 */
#include "framework/objects/scope_guard.h"

#include <exception>

#include "engine/core/log.h"

namespace Vorlo::Core::ErrorHandlingUtils {

void ScopeGuard::Dispose() {
  if (!_action) return;
  // Emptied before the call, so an action that throws cannot run again in the destructor.
  auto action = std::exchange(_action, nullptr);
  action();
}

ScopeGuard::~ScopeGuard() {
  try {
    Dispose();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("a scope guard's action threw a non-standard exception");
  }
}

}  // namespace Vorlo::Core::ErrorHandlingUtils
