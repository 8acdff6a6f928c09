#pragma once
// The two AnimatorExtensions: the state test of Vorlo::Core::Extensions,
// and the clamped change of an integer parameter of Skitmaster.
#include <string_view>

namespace engine {
class Animator;
}

namespace Vorlo::Core::Extensions {

class AnimatorExtensions {
 public:
  // The layer's current state answers to `stateName` (its name or its
  // "Layer.State" path) and no transition runs on the layer.
  static bool IsFullyInState(const engine::Animator* animator, std::string_view stateName, int layer);
};

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

class AnimatorExtensions {
 public:
  template <typename T>
  static T Clamp(const T& val, const T& min, const T& max) {
    if (val < min) return min;
    if (max < val) return max;
    return val;
  }
  // Sets the integer parameter to its value plus `delta`, clamped to
  // [min, max] (the sum cannot overflow).
  static void SetDeltaClampInteger(engine::Animator* animator, std::string_view parameterName, int delta, int min,
                                   int max);
};

}  // namespace Skitmaster
