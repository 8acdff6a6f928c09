/*
 * Tests an animator layer's state and changes an integer parameter within bounds. Both entry
 * points pass the pointer through Required first, so a null or destroyed animator throws
 * MissingException before anything is read or set.
 */
#include "framework/objects/animator_extensions.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/exception.h"

namespace {
const engine::Animator& Required(const engine::Animator* animator) {
  if (!animator || animator->IsDestroyed()) {
    throw engine::MissingException("the animator has been destroyed or was never set");
  }
  return *animator;
}
}  // namespace

namespace Vorlo::Core::Extensions {

bool AnimatorExtensions::IsFullyInState(const engine::Animator* animator, std::string_view stateName, int layer) {
  const engine::Animator& a = Required(animator);
  // A matching name is not enough: while the layer is in transition the result is false.
  return a.GetCurrentAnimatorStateInfo(layer).IsName(stateName) && !a.IsInTransition(layer);
}

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

void AnimatorExtensions::SetDeltaClampInteger(engine::Animator* animator, std::string_view parameterName, int delta,
                                              int min, int max) {
  Required(animator);
  // The sum is formed in long long: 2147483647 + 1 stays 2147483648 and is clamped, and only then
  // narrowed to int.
  const long long sum = static_cast<long long>(animator->GetInteger(parameterName)) + delta;
  animator->SetInteger(parameterName, static_cast<int>(Clamp<long long>(sum, min, max)));
}

}  // namespace Skitmaster
