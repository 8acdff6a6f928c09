/*
 * Moves the stage camera from finger positions. Each frame's target is measured from the camera
 * position saved when the gesture began, not from the last frame, so small errors do not add up.
 * Update also keeps two velocities, which Stop hands to the stage. A pan becomes a pinch through
 * AddTouch, and both constructors halt running camera animations, which would compete for the
 * camera position.
 */
#include "stage/touch/camera_touch_actions.h"

#include "engine/core/time.h"
#include "framework/math/math_utils.h"
#include "stage/fingers/touches.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// The faster of the two; the previous one on a tie.
Vector3 Faster(const Vector3& current, const Vector3& previous) {
  return glm::dot(current, current) > glm::dot(previous, previous) ? current : previous;
}

}  // namespace

Vector3 FrameVelocity(const Vector3& from, const Vector3& to, const Vector3& previous) {
  const float dt = engine::Time::deltaTime();
  return dt > 0.0f ? (to - from) / dt : previous;
}

// --- BackgroundDrag ----------------------------------------------------------------

BackgroundDrag::BackgroundDrag(int fingerId, IAnimationTouchActionEnvironment* stage, InteractivePiece* interactivePiece)
    : _fingerID(fingerId),
      _skitCanvas(stage),
      _interactivePiece(interactivePiece),
      _startScreenPosition(Touches::GetInputPosition(fingerId)),
      _startCameraPosition(stage->CameraPosition()),
      _startTransform(stage->WorldToCameraMatrix()) {
  _skitCanvas->StopCameraAnimations();
}

AnimationTouchActionPtr BackgroundDrag::Update(IAnimationTouchActionDelegate&) {
  const Vector3 p = Touches::GetInputPosition(_fingerID);
  // Once the finger has drifted past the tolerance the flag stays false, so coming back to the
  // start does not make it a tap again.
  if (glm::length(p - _startScreenPosition) > TAP_DRIFT_TOLERANCE) _isTap = false;
  if (_isTap) return Self();
  const Vector3 w1 = _skitCanvas->ScreenToWorldPoint(XY(p));
  const Vector3 w0 = _skitCanvas->ScreenToWorldPoint(XY(_startScreenPosition));
  // Both points were converted with the camera as it stands now, so only their difference counts;
  // the 0 in the fourth component drops the matrix's translation. With an unrotated camera, a
  // finger that has moved 2 world units right puts the camera 2 left of its start, and the setting
  // follows the finger.
  const Vector3 c = Vector3(_startTransform * engine::Vector4(w0 - w1, 0.0f));
  const Vector3 target = _startCameraPosition + c;
  _cameraVelocityPrevious = _cameraVelocity;
  // Must run before SetCameraPosition, as it measures from where the camera still is.
  _cameraVelocity = FrameVelocity(_skitCanvas->CameraPosition(), target, _cameraVelocity);
  _skitCanvas->SetCameraPosition(target);
  return Self();
}

void BackgroundDrag::Stop() {
  if (auto* piece = _interactivePiece.Get(); piece && _isTap) piece->Interact();
  _skitCanvas->SetCameraVelocity(Faster(_cameraVelocity, _cameraVelocityPrevious));
}

AnimationTouchActionPtr BackgroundDrag::AddTouch(const Vector2&, int fingerID, const PickResult* pickResult) {
  engine::SceneObject* picked = pickResult ? pickResult->sceneObject.Get() : nullptr;
  // A second finger on an object without the piece's tag is refused; on an interactive piece or on
  // nothing it starts a pinch.
  if (picked && !picked->CompareTag(InteractivePiece::TAG)) return nullptr;
  if (fingerID == _fingerID) return nullptr;
  return std::make_shared<BackgroundPinch>(_skitCanvas, _fingerID, fingerID);
}

// --- BackgroundPinch ---------------------------------------------------------------

BackgroundPinch::BackgroundPinch(IAnimationTouchActionEnvironment* stage, int firstFingerId, int secondFingerId)
    : TwoFingerTouchAction(firstFingerId, secondFingerId), _skitCanvas(stage) {
  const Vector3 p1 = Touches::GetInputPosition(firstFingerId), p2 = Touches::GetInputPosition(secondFingerId);
  _startDistance = glm::length(p1 - p2);
  _startCameraPosition = stage->CameraPosition();
  _screenSpaceAnchor = (p1 + p2) * 0.5f;
  _skitCanvas->StopCameraAnimations();
}

AnimationTouchActionPtr BackgroundPinch::Update(IAnimationTouchActionDelegate&) {
  const Vector3 p1 = Touches::GetInputPosition(_firstFingerId), p2 = Touches::GetInputPosition(_secondFingerId);
  const float d = glm::length(p1 - p2);
  // Spreading the fingers from 200 to 400 pixels gives r = 0.5, so a target z of -10 becomes -5.
  // The test keeps a zero distance out of the division.
  const float r = Vorlo::Core::MathUtils::Approximately(d, 0.0f) ? 0.0f : _startDistance / d;
  const Vector3 wA = _skitCanvas->ScreenToWorldPoint(XY(_screenSpaceAnchor));
  const Vector3 wM = _skitCanvas->ScreenToWorldPoint(XY((p1 + p2) * 0.5f));
  Vector3 target = _startCameraPosition + (wA - wM);
  target.z = r * target.z;
  _cameraVelocityPrevious = _cameraVelocity;
  _cameraVelocity = FrameVelocity(_skitCanvas->CameraPosition(), target, _cameraVelocity);
  _skitCanvas->SetCameraPosition(target);
  return Self();
}

void BackgroundPinch::Stop() {
  _skitCanvas->SetCameraVelocity(Faster(_cameraVelocity, _cameraVelocityPrevious));
  Vector3 v = _skitCanvas->CameraVelocity();
  // The zoom glides on at a tenth of its speed, while x and y keep theirs.
  v.z *= 0.1f;
  _skitCanvas->SetCameraVelocity(v);
}

AnimationTouchActionPtr BackgroundPinch::AddTouch(const Vector2&, int, const PickResult* pickResult) {
  const bool pickedSomething = pickResult && pickResult->sceneObject;
  return pickedSomething ? nullptr : Self();
}

}  // namespace Skitmaster
