#pragma once
// The stage's touch actions: what each of them is (a camera pan or pinch, a
// character drag, pinch, limb pose, walk off or on) to the stage's router,
// what a finger picked when it went down, and who picks it.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "stage/fingers/touch_action.h"
#include "stage/fingers/touch_environment.h"

namespace Skitmaster {

class Character;

// The scene object a finger touched (the object of a collider).
class PickResult {
 public:
  explicit PickResult(engine::SceneObject* sceneObject_) : sceneObject(sceneObject_) {}
  engine::Ref<engine::SceneObject> sceneObject;
};

// The record screen: told when a released character has walked off.
class IAnimationTouchActionDelegate {
 public:
  virtual ~IAnimationTouchActionDelegate() = default;
  virtual void OnCharacterWalkedOffScreen(Character* character) = 0;
};

class IAnimationTouchAction;
using AnimationTouchActionPtr = std::shared_ptr<IAnimationTouchAction>;

class IAnimationTouchAction : public DrawSystem::ITouchAction,
                              public std::enable_shared_from_this<IAnimationTouchAction> {
 public:
  // The character's object that the action moves, or null.
  virtual engine::SceneObject* Character() const = 0;
  // One frame: this action to go on, a successor to replace it, null to end.
  virtual AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) = 0;
  // A new finger and what it picked (null: nothing): this action when it
  // takes the finger, a successor that takes it, null when it is not wanted.
  virtual AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int fingerId,
                                           const PickResult* pickResult) = 0;
  // The finger that the action follows first (-100: none).
  virtual int FingerId() const = 0;

 protected:
  AnimationTouchActionPtr Self() { return shared_from_this(); }
};

// An action of two fingers that takes no third (the pinches of a character
// and of the stage camera). It moves no character that a cancel would stop:
// cancelling a character's actions leaves its pinch running. No other
// action invalidates it.
class TwoFingerTouchAction : public IAnimationTouchAction {
 public:
  engine::SceneObject* Character() const override { return nullptr; }
  int FingerId() const override { return _firstFingerId; }
  bool DoesIncorporateFinger(int fingerId) const override {
    return fingerId == _firstFingerId || fingerId == _secondFingerId;
  }
  bool IsInvalidatedBy(const DrawSystem::ITouchAction&) const override { return false; }

 protected:
  TwoFingerTouchAction(int firstFingerId, int secondFingerId)
      : _firstFingerId(firstFingerId), _secondFingerId(secondFingerId) {}

  int _firstFingerId;
  int _secondFingerId;
};

class IPicker {
 public:
  virtual ~IPicker() = default;
  // What lies under the screen point (z ignored), or nothing.
  virtual std::unique_ptr<PickResult> Pick(const engine::Vector3& screenPos) = 0;
};

}  // namespace Skitmaster
