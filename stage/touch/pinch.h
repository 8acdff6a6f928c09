#pragma once
// Two fingers on a character scale it, turn it about the view axis and move
// it, keeping the touched point between the fingers (Pinch). One finger on
// a limb bends it at its joint toward the finger, within the limb's limits
// (LimbManipulation); a quick tap on a limb makes the character do its
// action instead. PinchHandler is a UI component that reports two-finger
// pinches on its element to listeners.
#include <array>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "stage/characters/character.h"
#include "stage/characters/limb.h"
#include "stage/fingers/animation_touch_action.h"

namespace Skitmaster {

class Pinch : public TwoFingerTouchAction {
 public:
  // Components on a character's own object that hear of its pinches.
  class IHandler {
   public:
    virtual ~IHandler() = default;
    virtual void OnPinchStart() = 0;
    virtual void OnPinchStop() = 0;
  };

  Pinch(IAnimationTouchActionEnvironment* stage, Skitmaster::Character* character, int firstFingerId,
        int secondFingerId);

  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::MEDIUM; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int fingerId,
                                   const PickResult* pickResult) override;

  Skitmaster::Character* PinchedCharacter() const { return _character.Get(); }

 private:
  void SendToHandlers(bool start);

  engine::Ref<Skitmaster::Character> _character;
  float _startDistance = 0.0f;
  float _startScale = 1.0f;
  engine::Vector2 _startTouchCharLocalPos{0.0f};
  float _startTouchAngle = 0.0f;
  engine::Quaternion _startCharRotation{1.0f, 0.0f, 0.0f, 0.0f};
  IAnimationTouchActionEnvironment* _env;
};

class LimbManipulation : public IAnimationTouchAction {
 public:
  struct LimbRange {
    engine::Plane Plane;
    ManipulationLimits Limits;
  };

  LimbManipulation(IAnimationTouchActionEnvironment* stage, int fingerId, engine::Animator* animator,
                   engine::SceneObject* touched);

  engine::SceneObject* Character() const override;
  int FingerId() const override { return _fingerId; }
  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::MEDIUM; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == _fingerId; }
  bool IsInvalidatedBy(const DrawSystem::ITouchAction&) const override { return false; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int fingerId,
                                   const PickResult* pickResult) override;

  // The plane the limb bends in (facing the camera: the front plane and
  // limits; turned aside: the side ones), through its rest position.
  static LimbRange CalcLimbRange(const Skitmaster::Character& character, const Limb& limb);
  static engine::Vector3 CalcRotationTarget(const Limb& limb, const engine::Ray& ray, const LimbRange& range);
  // `point` projected onto the plane.
  static engine::Vector3 CastBackward(const engine::Vector3& point, const engine::Plane& plane);
  // The joint's local rotation that points the limb toward the ray, within
  // its limits.
  static engine::Quaternion Calculate3DOverrideRotation(const Skitmaster::Character& character, const Limb& limb,
                                                        const engine::Ray& ray);

 private:
  int _fingerId;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<Skitmaster::Character> _character;
  engine::Ref<Limb> _limb;
  IAnimationTouchActionEnvironment* _env;
  double _startTime;
};

class PinchHandler : public engine::Component,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IPointerUpHandler {
 public:
  struct PinchInfo {
    int TouchIndex1 = -1;
    int TouchIndex2 = -1;
    engine::Vector2 Midpoint{0.0f};  // pixels
    float Distance = 0.0f;           // pixels
    float Angle = 0.0f;              // degrees, from the first finger to the second
  };

  PinchHandler() = default;
  PinchHandler(const PinchHandler& other) : engine::Component(other) {}

  engine::Event<const PinchInfo&>& OnBeginPinch() { return _onBeginPinch; }
  engine::Event<const PinchInfo&>& OnPinch() { return _onPinch; }
  engine::Event<const PinchInfo&>& OnEndPinch() { return _onEndPinch; }
  bool IsPinching() const { return _activeTouchCount == 2; }

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;

 private:
  bool IsHeld(int pointerId) const;
  void Release(int slot);
  // The pinch of the two held pointers, from the platform's touches; false
  // (dropping a pointer that is gone) when there is none.
  bool ComputePinch(PinchInfo& info);

  engine::Event<const PinchInfo&> _onBeginPinch;
  engine::Event<const PinchInfo&> _onPinch;
  engine::Event<const PinchInfo&> _onEndPinch;
  int _activeTouchCount = 0;
  std::array<int, 2> _activeTouchPointerId{0, 0};
};

}  // namespace Skitmaster
