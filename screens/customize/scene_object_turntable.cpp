/*
 * Turns one scene object from drag steps, then lets it coast. Each ContinueDrag notes the yaw and
 * time before it turns the object, so StopDrag can derive degrees per second from that last step
 * alone. Spin then applies and shrinks this speed, and does nothing while a drag is held.
 */
#include "screens/customize/scene_object_turntable.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/anim/generic_tweener.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

using Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions;

SceneObjectTurntable::SceneObjectTurntable(engine::SceneObject* sceneObject) : _sceneObject(sceneObject) {}

float SceneObjectTurntable::YawOf(const engine::Quaternion& rotation) {
  float yaw = engine::quat::EulerAngles(rotation).y;
  yaw = std::fmod(yaw, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  // Adding 360 to a tiny negative yaw can round to exactly 360, which must fold to 0 to stay in
  // range.
  if (yaw >= 360.0f) yaw = 0.0f;
  return yaw;
}

void SceneObjectTurntable::Turn(float degrees) {
  if (auto* o = _sceneObject.Get()) o->transform()->Rotate(engine::Vector3(0.0f, degrees, 0.0f), engine::Space::Self);
}

void SceneObjectTurntable::StartDrag() {
  _isDragging = true;
  // Gives a release without any drag step a fresh baseline, not one from an earlier drag.
  RecordRotationInformation();
}

void SceneObjectTurntable::RecordRotationInformation() {
  if (auto* o = _sceneObject.Get()) _lastRotAmount = YawOf(o->transform()->localRotation());
  _lastRotTime = engine::Time::realtimeSinceStartup();
}

void SceneObjectTurntable::ContinueDrag(const engine::ui::PointerEventData& event) {
  RecordRotationInformation();
  const float width = static_cast<float>(engine::Screen::width());
  if (width <= 0.0f) return;
  // At width 1000, a delta of -100 turns the object +36 degrees.
  Turn(-(event.delta.x / width * POINTER_DELTA_TO_ROT_MULT));
}

void SceneObjectTurntable::StopDrag() {
  _isDragging = false;
  _rotVelocity = CalcVelocity();
}

float SceneObjectTurntable::CalcVelocity() const {
  auto* o = _sceneObject.Get();
  if (!o) return 0.0f;
  const double elapsed = engine::Time::realtimeSinceStartup() - _lastRotTime;
  // A release in the same instant as the last step has no speed to keep.
  if (!(elapsed > MIN_VELOCITY_INTERVAL)) return 0.0f;
  float change = YawOf(o->transform()->localRotation()) - _lastRotAmount;
  // Undoes the wrap at 0: from 355 to 4 reads as -351 and becomes +9.
  if (change > 180.0f) change -= 360.0f;
  if (change < -180.0f) change += 360.0f;
  const float velocity = static_cast<float>(change / elapsed);
  return std::isfinite(velocity) ? velocity : 0.0f;
}

void SceneObjectTurntable::Spin(float deltaTime) {
  if (_isDragging || Vorlo::Core::MathUtils::Approximately(_rotVelocity, 0.0f)) return;
  Turn(_rotVelocity * deltaTime);
  _rotVelocity *= ROT_VELOCITY_DECAY_SCALAR;
}

void SceneObjectTurntable::Recenter() {
  engine::SceneObject* o = _sceneObject.Get();
  if (!o) return;
  float start = YawOf(o->transform()->rotation());
  // Picks the shorter way: 270 becomes -90 and rises to 0, while 180 ties and stays.
  if (std::fabs(start) > std::fabs(start - 360.0f)) start -= 360.0f;
  engine::Ref<engine::SceneObject> target(o);
  // The tween runs by itself; its wait is not needed.
  (void)GenericTweenerExtensions::SetSineGenericTweener(o, RECENTER_DURATION, [target, start](float p) {
    // Pitch and roll become 0 from the first step on; only yaw is eased.
    if (auto* t = target.Get()) t->transform()->SetEulerAngles(engine::Vector3(0.0f, start + (0.0f - start) * p, 0.0f));
  });
}

}  // namespace Skitmaster
