#pragma once
// Tweens of a transform. Each takes the transform as its target, so it is
// dropped when the transform's object goes, and Tweens::Kill(transform)
// stops it.
#include "engine/core/transform.h"
#include "platform/tween/tween.h"

namespace platform::tween {

Tween MoveTo(engine::Transform* transform, const engine::Vector3& end, float duration);
Tween LocalMoveTo(engine::Transform* transform, const engine::Vector3& end, float duration);
Tween ScaleTo(engine::Transform* transform, const engine::Vector3& end, float duration);
// Rotations take the shortest way.
Tween RotateTo(engine::Transform* transform, const engine::Quaternion& end, float duration);
Tween LocalRotateTo(engine::Transform* transform, const engine::Quaternion& end, float duration);
// Adds `eulerDegrees` to the local rotation over `duration`, step by step, so
// that several of these on one transform add up.
Tween LocalRotateBy(engine::Transform* transform, const engine::Vector3& eulerDegrees, float duration);
// Pushes the local scale by `punch` and springs back to where it was,
// swinging `vibrato` times per second (at least once) and losing
// `elasticity` (0..1) of the swing each time it goes the other way.
Tween PunchScale(engine::Transform* transform, const engine::Vector3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);

// The offset of a punch at linear progress t (0 at both ends).
float PunchOffset(float t, int swings, float elasticity);

}  // namespace platform::tween
