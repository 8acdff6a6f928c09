#pragma once
// Fingers on the setting move the stage camera: one finger pans it
// (BackgroundDrag), two zoom and pan it (BackgroundPinch). Let go, the
// camera glides on with the faster of the last two frame velocities, which
// the stage damps. A quick tap on an interactive prop plays the prop's
// animation instead of panning.
#include "engine/core/object.h"
#include "stage/characters/limb.h"
#include "stage/fingers/animation_touch_action.h"

namespace Skitmaster {

class BackgroundDrag : public IAnimationTouchAction {
 public:
  static constexpr float TAP_DRIFT_TOLERANCE = 10.0f;

  BackgroundDrag(int fingerId, IAnimationTouchActionEnvironment* stage, InteractivePiece* interactivePiece);

  engine::SceneObject* Character() const override { return nullptr; }
  int FingerId() const override { return _fingerID; }
  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::HIGH; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == _fingerID; }
  bool IsInvalidatedBy(const DrawSystem::ITouchAction&) const override { return false; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int fingerID,
                                   const PickResult* pickResult) override;

 private:
  int _fingerID;
  IAnimationTouchActionEnvironment* _skitCanvas;
  engine::Ref<InteractivePiece> _interactivePiece;
  engine::Vector3 _startScreenPosition;
  engine::Vector3 _startCameraPosition;
  bool _isTap = true;
  engine::Matrix4x4 _startTransform;
  engine::Vector3 _cameraVelocity{0.0f};
  engine::Vector3 _cameraVelocityPrevious{0.0f};
};

class BackgroundPinch : public TwoFingerTouchAction {
 public:
  BackgroundPinch(IAnimationTouchActionEnvironment* stage, int firstFingerId, int secondFingerId);

  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::HIGH; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int fingerId,
                                   const PickResult* pickResult) override;

 private:
  IAnimationTouchActionEnvironment* _skitCanvas;
  float _startDistance;
  engine::Vector3 _startCameraPosition;
  engine::Vector3 _screenSpaceAnchor;
  engine::Vector3 _cameraVelocity{0.0f};
  engine::Vector3 _cameraVelocityPrevious{0.0f};
};

// The velocity that moved from `from` to `to` in the frame; `previous` when
// the frame took no time.
engine::Vector3 FrameVelocity(const engine::Vector3& from, const engine::Vector3& to, const engine::Vector3& previous);

}  // namespace Skitmaster
