#pragma once
// Posable limbs and the small components that character and setting
// templates carry: LookAt turns an object toward a target, InteractivePiece
// is a tappable prop that fires an animator trigger, PropSnap and
// IOSDisable are markers without behaviour.
//
// A Limb sits on the limb's end object; its parent is the joint that a
// finger bends, its grandparent the frame the rest position is kept in. The
// finger's pose blends over the animation by an override amount that fades
// in and out; the stage character applies it after each frame's animation.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"


namespace Skitmaster {

// How far a limb may bend each way from its rest pose, in degrees.
class ManipulationLimits {
 public:
  ManipulationLimits() = default;
  ManipulationLimits(bool unlimited, float cwLimit, float ccwLimit)
      : _unlimited(unlimited), _cwLimit(cwLimit), _ccwLimit(ccwLimit) {}
  bool Unlimited() const { return _unlimited; }
  float CWLimit() const { return _cwLimit; }
  float CCWLimit() const { return _ccwLimit; }
  // The angle itself when unlimited, else clamped to [-CWLimit, CCWLimit].
  float ClampAngle(float angle) const;

 private:
  bool _unlimited = false;
  float _cwLimit = 45.0f;
  float _ccwLimit = 45.0f;
};

class Limb : public engine::Component {
 public:
  static constexpr float DEFAULT_TRANSITION_DURATION = 0.25f;

  Limb() = default;
  Limb(const Limb& other);

  const ManipulationLimits& FrontLimits() const { return _frontLimits; }
  void SetFrontLimits(const ManipulationLimits& l) { _frontLimits = l; }
  const ManipulationLimits& SideLimits() const { return _sideLimits; }
  void SetSideLimits(const ManipulationLimits& l) { _sideLimits = l; }
  float TransitionDuration() const { return _transitionDuration; }
  void SetTransitionDuration(float seconds) { _transitionDuration = seconds; }

  // The rest position in world space: it follows the character.
  engine::Vector3 DefaultPosition() const;
  const engine::Quaternion& DefaultRotation() const { return _defaultRotation; }
  float OverrideAmount() const { return _overrideAmount; }
  const engine::Quaternion& OverrideRotation() const { return _overrideRotation; }

  // The parent joint's local rotation that the finger asks for; the
  // override fades in.
  void StartOverriding(const engine::Quaternion& rotation);
  // The same for a turn of `angle` degrees about z.
  void StartOverriding(float angle);
  // Fades the override out: the animation takes the joint back.
  void StopOverriding();
  // Fades the amount from where it is to `target` over the transition time.
  // A fade still running goes on; the one started last ends last.
  void SetTargetOverrideAmount(float target);
  // Sets the parent joint between its rest rotation and the asked one by
  // the override amount; nothing at amount 0.
  void OverrideAngle();
  engine::Quaternion CalculateLimbToForwardRotation() const;

 protected:
  void Awake() override;

 private:
  float _overrideAmount = 0.0f;
  engine::Quaternion _overrideRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 _defaultPosition{0.0f};
  engine::Quaternion _defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
  ManipulationLimits _frontLimits{false, 45.0f, 45.0f};
  ManipulationLimits _sideLimits{false, 45.0f, 45.0f};
  float _transitionDuration = DEFAULT_TRANSITION_DURATION;
};

class LookAt : public engine::Component {
 public:
  LookAt() = default;
  LookAt(const LookAt& other) : engine::Component(other), _target(other._target) {}
  void SetTarget(engine::Transform* target) { _target = target; }
  engine::Transform* Target() const { return _target.Get(); }
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_target); }

 protected:
  // The object's forward axis points at the target.
  void Update() override;

 private:
  engine::Ref<engine::Transform> _target;
};

class InteractivePiece : public engine::Component {
 public:
  InteractivePiece() = default;
  InteractivePiece(const InteractivePiece& other)
      : engine::Component(other), _animator(other._animator), _trigger(other._trigger) {}
  static constexpr const char* TAG = "Interactive";

  // Fires the trigger on the animator (nothing without one).
  void Interact();
  void Setup(engine::Animator* animator, std::string trigger);
  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  engine::Ref<engine::Animator> _animator;
  std::string _trigger;
};

class PropSnap : public engine::Component {
 public:
  PropSnap() = default;
  PropSnap(const PropSnap& other) = default;
};

class IOSDisable : public engine::Component {
 public:
  IOSDisable() = default;
  IOSDisable(const IOSDisable& other) = default;
};

}  // namespace Skitmaster
