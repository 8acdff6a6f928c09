#pragma once
// EyeBlink: fires the animator trigger "EyeBlink" again and again, at
// delays drawn from a normal distribution around a mean (4 seconds, spread
// 1 second unless the template says otherwise), never below zero.
#include "engine/animation/animator.h"
#include "engine/core/component.h"


namespace Skitmaster {

class EyeBlink : public engine::Component {
 public:
  EyeBlink() = default;
  EyeBlink(const EyeBlink& other);

  void SetAnimator(engine::Animator* animator) { _animator = animator; }
  void SetTiming(float meanSeconds, float standardDeviationSeconds) {
    _meanBlinkDelayInSeconds = meanSeconds;
    _standardDeviationInSeconds = standardDeviationSeconds;
  }
  // The delay for two uniform draws, u1 in (0, 1] and u2 in [0, 1]
  // (Box-Muller), never below 0.
  static float BlinkDelay(float mean, float standardDeviation, float u1, float u2);

  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_animator); }

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Animator> _animator;
  float _meanBlinkDelayInSeconds = 4.0f;
  float _standardDeviationInSeconds = 1.0f;
};

}  // namespace Skitmaster
