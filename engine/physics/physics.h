#pragma once
// Physics queries against the enabled colliders of active objects. Layer
// masks select by the collider's object layer (bit 1 << layer).
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int AllLayers = ~0;
  static constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = 3.402823466e+38f;

  // The world's gravity, which cloth falls by.
  static Vector3 gravity() { return {0.0f, -9.81f, 0.0f}; }

  // The nearest hit along the ray.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
  // One hit per collider (its nearest), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers);

  // A sphere moved along the ray: `distance` is how far its centre travelled,
  // `point` the contact point. Colliders that the sphere overlaps at the
  // start are not found.
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = DefaultRaycastLayers);
  static std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity,
                                               int layerMask = DefaultRaycastLayers);

  // A capsule (the segment point1..point2 grown by radius) moved along
  // `direction`. Colliders that it overlaps at the start are not found.
  static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
  static std::vector<RaycastHit> CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance = kInfinity,
                                                int layerMask = DefaultRaycastLayers);

  // The colliders of the layers in the mask.
  static std::vector<Collider*> colliders(int layerMask = AllLayers);
};

}  // namespace engine
