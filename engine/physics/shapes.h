#pragma once
// Exact ray and swept-sphere tests against primitive shapes, world space.
// `d` is a unit direction; each test reports the first entry at t in
// [0, maxT], with the outward normal there. A ray starting inside a shape
// does not enter it.
#include <algorithm>

#include "engine/core/math.h"

namespace engine::physics {

bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float maxT, float& t, Vector3& n);
bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float maxT, float& t,
                Vector3& n);
// Box centred at the origin with half extents `h`.
bool RayBox(const Vector3& o, const Vector3& d, const Vector3& h, float maxT, float& t, Vector3& n);
// Both faces; `n` faces the ray's origin.
bool RayTriangle(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c, float maxT,
                 float& t, Vector3& n);

// A sphere of radius r swept from o along d (r > 0).
bool SweepSphereBox(const Vector3& o, const Vector3& d, float r, const Vector3& h, float maxT, float& t, Vector3& n);
bool SweepSphereTriangle(const Vector3& o, const Vector3& d, float r, const Vector3& a, const Vector3& b,
                         const Vector3& c, float maxT, float& t, Vector3& n);

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& h);

// Slab test of a ray (any direction length) against an axis-aligned box.
// Inline: every cast runs it once a collider.
inline bool RayHitsAabb(const Vector3& o, const Vector3& invD, const Vector3& mn, const Vector3& mx, float maxT) {
  float tmin = 0.0f, tmax = maxT;
  for (int i = 0; i < 3; ++i) {
    float t1 = (mn[i] - o[i]) * invD[i];
    float t2 = (mx[i] - o[i]) * invD[i];
    // NaN from 0 * inf (a flat ray on a slab face) keeps the range as it is.
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
  }
  return tmin <= tmax;
}

}  // namespace engine::physics
