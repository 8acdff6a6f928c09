#pragma once
// The two TransformExtensions: copies and the identity test of
// Vorlo::Core::Extensions, and the conversions between a transform's
// local space and world space of Skitmaster.
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Vorlo::Core::Extensions {

class TransformExtensions {
 public:
  static void CopyWorldPositionRotationFrom(engine::Transform* dst, engine::Transform* src);
  // Local position about 0, scale about 1, rotation about the identity.
  static bool IsIdentity(engine::Transform* transform);
};

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

class TransformExtensions {
 public:
  static engine::Vector3 WorldToLocalPoint(engine::Transform* transform, const engine::Vector3& point);
  static engine::Vector3 LocalToWorldPoint(engine::Transform* transform, const engine::Vector3& point);
  static engine::Vector3 WorldToLocalVector(engine::Transform* transform, const engine::Vector3& vector);
  static engine::Vector3 LocalToWorldVector(engine::Transform* transform, const engine::Vector3& vector);
  // Moves `parent` so that its descendant `child` lands on `position`.
  static void SetPositionRelative(engine::Transform* parent, engine::Transform* child, const engine::Vector3& position);
};

}  // namespace Skitmaster
