#pragma once
// What the stage's touch actions work in: conversions between device screen
// points and the stage's world, and the stage itself (its camera, its
// characters, its on-screen questions).
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class Character;

class IScreenCoordinateConverter {
 public:
  virtual ~IScreenCoordinateConverter() = default;
  // A device screen point to the world point on the stage's z = 0 plane
  // (the plane at minus the camera's z in front of it).
  virtual engine::Vector3 ScreenToWorldPoint(const engine::Vector2& screenPoint) const = 0;
  virtual engine::Vector2 WorldToScreenPoint(const engine::Vector3& worldPoint) const = 0;
  virtual engine::Ray ScreenPointToRay(const engine::Vector2& screenPoint) const = 0;
  virtual engine::Matrix4x4 WorldToCameraMatrix() const = 0;
};

class IAnimationTouchActionEnvironment : public IScreenCoordinateConverter {
 public:
  // Centre (x, y) and size of the setting's camera bounds.
  virtual engine::Rect Bounds() const = 0;
  virtual engine::Vector3 CameraPosition() const = 0;
  virtual void SetCameraPosition(const engine::Vector3& position) = 0;
  virtual engine::Vector3 CameraVelocity() const = 0;
  virtual void SetCameraVelocity(const engine::Vector3& velocity) = 0;
  virtual void StopCameraAnimations() = 0;
  virtual engine::SceneObject* Characters() const = 0;
  virtual bool IsCharacterOnScreen(Character* character) = 0;
  virtual bool IsGoingOffScreen(const engine::Vector2& screenPos, const engine::Vector3& worldDelta) const = 0;
};

}  // namespace Skitmaster
