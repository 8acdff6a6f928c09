/*
 * Remembers a limb's rest pose on Awake and then turns its parent joint between that rest rotation
 * and an asked one. StartOverriding and StopOverriding only start a tween of the override amount;
 * the joint itself moves when OverrideAngle is called, so that call has to come after the
 * animation has written its pose. The small components at the end turn an object toward a target
 * and fire an animator trigger.
 */
#include "stage/characters/limb.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/objects/transform_extensions.h"
#include "platform/tween/tween.h"

namespace Skitmaster {

using engine::Quaternion;
using engine::Vector3;
using Skitmaster::TransformExtensions;

float ManipulationLimits::ClampAngle(float angle) const {
  // The clockwise limit is stored positive and bounds the negative side: with 45 and 30, -60 gives
  // -45 and 60 gives 30.
  return _unlimited ? angle : std::clamp(angle, -_cwLimit, _ccwLimit);
}

Limb::Limb(const Limb& other)
    : engine::Component(other),
      _overrideAmount(other._overrideAmount),
      _overrideRotation(other._overrideRotation),
      _defaultPosition(other._defaultPosition),
      _defaultRotation(other._defaultRotation),
      _frontLimits(other._frontLimits),
      _sideLimits(other._sideLimits),
      _transitionDuration(other._transitionDuration) {}

namespace {

// The frame the rest position is kept in; world space for a limb without one.
engine::Transform* Grandparent(const engine::Transform* t) {
  engine::Transform* parent = t->parent();
  return parent ? parent->parent() : nullptr;
}

}  // namespace

void Limb::Awake() {
  engine::Transform* parent = transform()->parent();
  engine::Transform* frame = Grandparent(transform());
  const Vector3 world = transform()->position();
  // Kept in the grandparent's frame because the parent is the joint that bends; in the parent's
  // frame the rest position would swing with it.
  _defaultPosition = frame ? TransformExtensions::WorldToLocalPoint(frame, world) : world;
  _defaultRotation = parent ? parent->localRotation() : engine::quat::Identity();
}

Vector3 Limb::DefaultPosition() const {
  engine::Transform* frame = Grandparent(transform());
  return frame ? TransformExtensions::LocalToWorldPoint(frame, _defaultPosition) : _defaultPosition;
}

void Limb::StartOverriding(const Quaternion& rotation) {
  // The rotation changes at once and only the amount fades, so a new angle at full amount shows on
  // the next OverrideAngle.
  _overrideRotation = rotation;
  SetTargetOverrideAmount(1.0f);
}

void Limb::StartOverriding(float angle) { StartOverriding(engine::quat::AngleAxis(angle, Vector3(0, 0, 1))); }

void Limb::StopOverriding() { SetTargetOverrideAmount(0.0f); }

void Limb::SetTargetOverrideAmount(float target) {
  platform::tween::Tweens::To<float>([this] { return _overrideAmount; }, [this](const float& v) { _overrideAmount = v; },
                                     target, _transitionDuration)
      .SetTarget(this);
}

void Limb::OverrideAngle() {
  // At 0 the joint is left as the animation set it.
  if (_overrideAmount <= 0.0f) return;
  engine::Transform* parent = transform()->parent();
  if (!parent) return;
  // The blend starts from the rest rotation, not the animated one: amount 0.25 of a 40 degree turn
  // puts the joint 10 degrees from rest.
  parent->SetLocalRotation(glm::slerp(_defaultRotation, _overrideRotation, std::min(_overrideAmount, 1.0f)));
}

Quaternion Limb::CalculateLimbToForwardRotation() const {
  const Vector3 d = glm::normalize(transform()->localPosition());
  const Vector3 u = glm::cross(d, Vector3(1, 0, 0));
  // The look rotation takes forward to the limb's direction; its inverse takes that direction to
  // forward.
  return glm::inverse(glm::quatLookAtLH(d, u));
}

void LookAt::Update() {
  if (engine::Transform* target = _target.Get()) transform()->LookAt(target->position());
}

void InteractivePiece::Interact() {
  if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(_trigger);
}

void InteractivePiece::Setup(engine::Animator* animator, std::string trigger) {
  _animator = animator;
  _trigger = std::move(trigger);
}

void InteractivePiece::RemapReferences(const engine::ReferenceMap& map) { map.Remap(_animator); }

}  // namespace Skitmaster
