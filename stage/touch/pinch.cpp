/*
 * Poses a character from raw touches and measures pinches for UI listeners. Pinch takes a snapshot
 * of fingers and character when it is built, and each Update works out the whole pose from that
 * snapshot rather than from the previous frame, so errors do not add up. LimbManipulation casts a
 * ray through its finger each frame and overrides the limb's rotation; a second finger on the
 * torso makes its AddTouch hand over to a Pinch. PinchHandler shares no state with these two: it
 * keeps up to two pointers in the order they were pressed, and its three callbacks measure them
 * through ComputePinch.
 */
#include "stage/touch/pinch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "framework/anim/animation_constants.h"
#include "framework/math/math_utils.h"
#include "stage/characters/character_state.h"
#include "stage/fingers/touches.h"

namespace Skitmaster {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// The axis may have any length but not zero, since normalizing a zero vector gives NaN. Callers
// pass the z axis or an axis already checked.
engine::Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace

// --- Pinch -------------------------------------------------------------------------

Pinch::Pinch(IAnimationTouchActionEnvironment* stage, Skitmaster::Character* character, int firstFingerId,
             int secondFingerId)
    : TwoFingerTouchAction(firstFingerId, secondFingerId), _character(character), _env(stage) {
  const Vector3 p1 = Touches::GetInputPosition(firstFingerId), p2 = Touches::GetInputPosition(secondFingerId);
  _startDistance = glm::length(p1 - p2);
  if (auto* animator = character->Animator()) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
  _startScale = character->CurrentScale();
  const Vector3 m = _env->ScreenToWorldPoint(XY((p1 + p2) * 0.5f));
  // The midpoint is kept in the character's own space, so that Update can find the same spot on it
  // again after it has been scaled and turned.
  _startTouchCharLocalPos = XY(character->transform()->InverseTransformPoint(m));
  _startTouchAngle = std::atan2(p1.y - p2.y, p1.x - p2.x);
  _startCharRotation = character->transform()->rotation();
  SendToHandlers(true);
}

// Looks only at components on the character's own object, not its children, and does nothing if
// the character is gone.
void Pinch::SendToHandlers(bool start) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  for (auto* component : character->sceneObject()->GetComponents<engine::Component>()) {
    if (auto* handler = dynamic_cast<IHandler*>(component)) start ? handler->OnPinchStart() : handler->OnPinchStop();
  }
}

// Scale and rotation are set before position, because the position depends on where the touched
// point lands under the new scale and rotation.
AnimationTouchActionPtr Pinch::Update(IAnimationTouchActionDelegate&) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;
  // Done each frame before the pose changes; Stop pins the character again.
  character->Unpin();
  const Vector3 p1 = Touches::GetInputPosition(_firstFingerId), p2 = Touches::GetInputPosition(_secondFingerId);
  // Fingers that began 200 pixels apart and are now 300 apart give 1.5, so a start scale of 0.8
  // becomes 1.2. The check avoids dividing by a start distance of about zero.
  const float ratio =
      Vorlo::Core::MathUtils::Approximately(_startDistance, 0.0f) ? 0.0f : glm::length(p1 - p2) / _startDistance;
  character->SetCurrentScale(ratio * _startScale);
  engine::Transform* tr = character->transform();
  const float angle = std::atan2(p1.y - p2.y, p1.x - p2.x);
  // The negative factor turns start minus current into current minus start, in degrees: from 0 to
  // a quarter turn is (0 - 1.5708) * -57.29578, or 90. A jump of atan2 from 180 to -180 changes
  // the difference by a full turn, which is the same rotation. The turn is multiplied on the left,
  // so it goes about the outer z axis and not the character's own.
  tr->SetRotation(AngleAxis((_startTouchAngle - angle) * -57.29578f, Vector3(0.0f, 0.0f, 1.0f)) * _startCharRotation);
  const Vector3 w = _env->ScreenToWorldPoint(XY((p1 + p2) * 0.5f));
  // The offset from the character's origin to the touched point under the new pose; subtracting it
  // from the midpoint puts that point back between the fingers.
  const Vector3 o = tr->TransformVector(Vector3(_startTouchCharLocalPos, 0.0f));
  tr->SetPosition(Vector3(w.x - o.x, w.y - o.y, 0.0f));
  return Self();
}

void Pinch::Stop() {
  if (auto* character = _character.Get()) character->Pin();
  SendToHandlers(false);
}

AnimationTouchActionPtr Pinch::AddTouch(const Vector2&, int, const PickResult* pickResult) {
  engine::SceneObject* picked = pickResult ? pickResult->sceneObject.Get() : nullptr;
  if (!picked) return nullptr;
  const bool ours = picked->GetComponentInParent<Skitmaster::Character>() == _character.Get();
  if (ours && !picked->GetComponentInParent<Limb>()) return Self();  // taken and ignored
  return nullptr;  // a limb of ours, or anything else: the router decides
}

// --- LimbManipulation ----------------------------------------------------------------

LimbManipulation::LimbManipulation(IAnimationTouchActionEnvironment* stage, int fingerId, engine::Animator* animator,
                                   engine::SceneObject* touched)
    : _fingerId(fingerId),
      _animator(animator),
      _character(animator ? animator->sceneObject()->GetComponentInParent<Skitmaster::Character>() : nullptr),
      _limb(touched ? touched->GetComponentInParent<Limb>() : nullptr),
      _env(stage),
      _startTime(engine::Time::realtimeSinceStartup()) {}

engine::SceneObject* LimbManipulation::Character() const {
  auto* c = _character.Get();
  return c ? c->sceneObject() : nullptr;
}

// Takes the side plane and limits when forward and right lean equally along z, as the comparison
// is strict.
LimbManipulation::LimbRange LimbManipulation::CalcLimbRange(const Skitmaster::Character& character, const Limb& limb) {
  const engine::Transform* turning = character.TurningTransform();
  const engine::Transform* frame = turning ? turning : character.transform();
  const Vector3 f = frame->forward(), r = frame->right();
  LimbRange range;
  const bool front = std::abs(f.z) > std::abs(r.z);
  range.Plane = engine::Plane(front ? f : r, limb.DefaultPosition());
  range.Limits = front ? limb.FrontLimits() : limb.SideLimits();
  return range;
}

// Solves dot(normal, origin + t * direction) + distance = 0 for t. From origin (0, 0, -10) along
// +z to the plane z = 0, t is 10. A ray parallel to the plane has no single hit, so the rest
// position stands in and the limb does not turn.
Vector3 LimbManipulation::CalcRotationTarget(const Limb& limb, const engine::Ray& ray, const LimbRange& range) {
  const float denom = glm::dot(ray.direction, range.Plane.normal);
  if (denom == 0.0f) return limb.DefaultPosition();
  const float enter = (-glm::dot(ray.origin, range.Plane.normal) - range.Plane.distance) / denom;
  return ray.GetPoint(enter);
}

Vector3 LimbManipulation::CastBackward(const Vector3& p, const engine::Plane& plane) {
  return p - plane.normal * plane.GetDistanceToPoint(p);
}

Quaternion LimbManipulation::Calculate3DOverrideRotation(const Skitmaster::Character& character, const Limb& limb,
                                                         const engine::Ray& ray) {
  const LimbRange range = CalcLimbRange(character, limb);
  const Vector3 target = CalcRotationTarget(limb, ray, range);
  const engine::Transform* joint = limb.transform()->parent();
  const engine::Transform* jointParent = joint ? joint->parent() : nullptr;
  // The joint may lie off the plane. Projecting it makes both vectors below lie in the plane, so
  // the turn between them stays in it.
  const Vector3 pivot = CastBackward(joint ? joint->position() : limb.transform()->position(), range.Plane);
  const Vector3 toRest = limb.DefaultPosition() - pivot, toTarget = target - pivot;
  // A zero vector has no direction to normalize, for instance when the finger is exactly on the
  // pivot.
  if (glm::length(toRest) <= 0.0f || glm::length(toTarget) <= 0.0f) return limb.DefaultRotation();
  const Vector3 a = glm::normalize(toRest), b = glm::normalize(toTarget);
  Vector3 axis = glm::cross(a, b);
  // Rounding can push the dot product slightly past 1, where acos gives NaN, hence the clamp.
  const float angle = glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
  const float s = axis.z < 0.0f ? -1.0f : 1.0f;
  // acos gives an unsigned angle, while the limits apply to a signed one, with the sign taken from
  // the axis's z. For 50 degrees about an axis with negative z, -50 goes to the limits; if they
  // allow -30, the result is multiplied back to 30 about that same axis.
  const float clamped = range.Limits.ClampAngle(angle * s) * s;
  // Parallel directions turn about the plane's normal.
  if (glm::length(axis) < 1e-6f) axis = range.Plane.normal;
  // The axis is in world space, but the result is a local rotation of the joint, so the axis is
  // brought into the space of the joint's parent.
  const Vector3 localAxis = jointParent ? jointParent->InverseTransformDirection(axis) : axis;
  return AngleAxis(clamped, localAxis) * limb.DefaultRotation();
}

AnimationTouchActionPtr LimbManipulation::Update(IAnimationTouchActionDelegate&) {
  Skitmaster::Character* character = _character.Get();
  Limb* limb = _limb.Get();
  if (!character || !limb) return nullptr;
  const Vector3 p = Touches::GetInputPosition(_fingerId);
  const engine::Ray ray = _env->ScreenPointToRay(XY(p));
  limb->StartOverriding(Calculate3DOverrideRotation(*character, *limb, ray));
  return Self();
}

void LimbManipulation::Stop() {
  // After a longer hold the override is left on, so the limb stays where the finger bent it.
  if (engine::Time::realtimeSinceStartup() - _startTime >= AnimationConstants::USER_CLICK_INTENT_WINDOW_LENGTH) return;
  // A tap: the character does its action and the limb relaxes.
  if (auto* animator = _animator.Get()) {
    animator->SetTrigger(CharacterState::CHARACTER_ACTION_TRIGGER);
    animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
  }
  if (auto* limb = _limb.Get()) limb->StopOverriding();
}

AnimationTouchActionPtr LimbManipulation::AddTouch(const Vector2&, int fingerId, const PickResult* pickResult) {
  engine::SceneObject* picked = pickResult ? pickResult->sceneObject.Get() : nullptr;
  Skitmaster::Character* character = _character.Get();
  if (!picked || !character) return nullptr;
  if (picked->CompareTag(CharacterInspectorUtil::TORSO_TAG) &&
      picked->GetComponentInParent<Skitmaster::Character>() == character) {
    // The finger already on the limb becomes the pinch's first and the new one its second.
    return std::make_shared<Pinch>(_env, character, _fingerId, fingerId);
  }
  // Without the check on _limb, a missing limb would equal the null found for a picked object that
  // has no limb.
  if (_limb && picked->GetComponentInParent<Limb>() == _limb.Get()) return Self();
  return nullptr;
}

// --- PinchHandler ------------------------------------------------------------------

bool PinchHandler::IsHeld(int pointerId) const {
  // Slots from _activeTouchCount on hold stale ids and must not be compared.
  for (int i = 0; i < _activeTouchCount; ++i) {
    if (_activeTouchPointerId[i] == pointerId) return true;
  }
  return false;
}

// Keeps the held pointers packed from slot 0: releasing the first moves the second down, releasing
// the second just shortens the count.
void PinchHandler::Release(int slot) {
  if (slot == 0) _activeTouchPointerId[0] = _activeTouchPointerId[1];
  _activeTouchCount = std::max(0, _activeTouchCount - 1);
}

bool PinchHandler::ComputePinch(PinchInfo& info) {
  if (_activeTouchCount != 2) return false;
  const auto& touches = engine::Input::touches();
  auto find = [&](int id) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
      if (touches[i].fingerId == id) return static_cast<int>(i);
    }
    return -1;
  };
  const int i1 = find(_activeTouchPointerId[0]), i2 = find(_activeTouchPointerId[1]);
  if (i2 < 0) {
    _activeTouchCount = 1;
    return false;
  }
  // The second pointer is known to be present here, so it moves into slot 0 and can pair with the
  // next finger.
  if (i1 < 0) {
    Release(0);
    return false;
  }
  const Vector2 v = touches[i2].position - touches[i1].position;
  info.Distance = glm::length(v);
  info.Angle = info.Distance > std::numeric_limits<float>::min() ? glm::degrees(std::atan2(v.y, v.x)) : 0.0f;
  info.Midpoint = touches[i1].position + v / 2.0f;
  // These are indexes into the current touch list, not finger ids, so they should not be kept
  // beyond the event.
  info.TouchIndex1 = i1;
  info.TouchIndex2 = i2;
  return true;
}

void PinchHandler::OnPointerDown(engine::ui::PointerEventData& e) {
  // A third pointer is not recorded, so its later drag and up events fail IsHeld and leave the
  // pinch alone.
  if (_activeTouchCount >= 2) return;
  _activeTouchPointerId[_activeTouchCount++] = e.pointerId;
  PinchInfo info;
  if (ComputePinch(info)) _onBeginPinch.Invoke(info);
}

void PinchHandler::OnDrag(engine::ui::PointerEventData& e) {
  if (!IsHeld(e.pointerId)) return;
  PinchInfo info;
  if (ComputePinch(info)) _onPinch.Invoke(info);
}

void PinchHandler::OnPointerUp(engine::ui::PointerEventData& e) {
  if (!IsHeld(e.pointerId)) return;
  PinchInfo info;
  // Measured before the release, since ComputePinch needs two held pointers. It may itself drop or
  // move a pointer, so the loop below searches the slots afresh.
  const bool pinching = ComputePinch(info);
  for (int i = 0; i < _activeTouchCount; ++i) {
    if (_activeTouchPointerId[i] == e.pointerId) {
      Release(i);
      break;
    }
  }
  if (pinching) _onEndPinch.Invoke(info);
}

}  // namespace Skitmaster
