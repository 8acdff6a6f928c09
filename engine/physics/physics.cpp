/*
 * Answers ray, sphere and capsule casts by testing the enabled colliders one after another, each
 * filtered by its object's layer. SweepAll and CapsuleSweepAll do the walking: they refuse bad
 * input, normalise the direction so that distances are in world units, and hand a collider's
 * nearest hit to a callback. The callback decides the kind of query, keeping the best hit so far
 * or collecting them all for SortByDistance. The registry is walked in place, so no collider may
 * be enabled or disabled while a query runs.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

namespace physics {
// Built on first call, so it exists however early a collider asks for it. The pointers are not
// owned.
std::vector<Collider*>& Registry() {
  static std::vector<Collider*> colliders;
  return colliders;
}
}  // namespace physics

namespace {

// The range test comes before the shift, since shifting by a negative count or by 32 and more is
// undefined. An object on layer 2 fails DefaultRaycastLayers, whose bit 2 is clear.
bool InMask(const Collider* c, int mask) {
  int layer = c->sceneObject()->layer();
  return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
}

// Works on the squared length, so it turns away NaN and infinite components as well as zero. A
// length of 1e-30 fails too, because its square underflows to 0.
bool ValidDirection(const Vector3& d) {
  float len2 = glm::dot(d, d);
  return std::isfinite(len2) && len2 > 0.0f;
}

// Sweeps a sphere (r = 0: a ray); calls `f` with each collider's nearest hit
// within the distance that `f` returns (`maxDistance` to begin with): a
// query for the first hit only looks closer than the best so far.
template <typename F>
void SweepAll(const Vector3& origin, const Vector3& dir, float r, float maxDistance, int mask, F&& f) {
  // Written as a negated >= so that a NaN distance is refused as well; 0 is allowed.
  if (!ValidDirection(dir) || !(maxDistance >= 0.0f)) return;
  const Vector3 d = glm::normalize(dir);
  const Vector3 inv = 1.0f / d;
  float limit = maxDistance;
  for (Collider* c : physics::Registry()) {
    if (!InMask(c, mask)) continue;
    RaycastHit hit;
    // A callback that returns its best distance shrinks the search: after a hit at 10, later
    // colliders are only swept up to 10.
    if (c->SweepSphere(origin, d, inv, r, limit, hit)) limit = f(hit);
  }
}

// Stable, so hits at equal distance stay in registry order.
void SortByDistance(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// Capsule sweeps are the union of sphere sweeps along the capsule's
// segment, spaced a quarter radius apart: the union's surface then lies
// within 0.8% of the radius from the true capsule's.
template <typename F>
void CapsuleSweepAll(const Vector3& p1, const Vector3& p2, float radius, const Vector3& dir, float maxDistance,
                     int mask, F&& f) {
  if (!ValidDirection(dir) || !(maxDistance >= 0.0f) || !(radius >= 0.0f)) return;
  Vector3 d = glm::normalize(dir);
  float len = glm::length(p2 - p1);
  int samples = radius > 0.0f ? static_cast<int>(std::ceil(len / (radius * 0.25f))) + 1 : 2;
  // The lower bound keeps samples - 1 from being 0 in the divisions below: equal end points give 0
  // + 1 = 1, raised to 2. A segment of 2 with radius 0.5 gives 16 + 1 = 17 samples.
  samples = std::clamp(samples, 2, 65);
  for (Collider* c : physics::Registry()) {
    if (!InMask(c, mask)) continue;
    // Every sample is checked before any is swept. One sphere may start clear of the collider
    // while another already touches it, and the clear one would then report a hit on a collider
    // the capsule overlaps.
    bool overlapsAtStart = false;
    for (int i = 0; i < samples && !overlapsAtStart; ++i) {
      Vector3 s = p1 + (p2 - p1) * (static_cast<float>(i) / static_cast<float>(samples - 1));
      overlapsAtStart = c->OverlapsSphere(s, radius);
    }
    if (overlapsAtStart) continue;
    RaycastHit best;
    bool found = false;
    float limit = maxDistance;
    for (int i = 0; i < samples; ++i) {
      Vector3 s = p1 + (p2 - p1) * (static_cast<float>(i) / static_cast<float>(samples - 1));
      RaycastHit hit;
      // All samples travel the same way, so their distances compare directly, and the shrinking
      // limit leaves the earliest contact in best.
      if (c->SweepSphere(s, d, radius, limit, hit)) {
        best = hit;
        limit = hit.distance;
        found = true;
      }
    }
    if (found) f(best);
  }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
  bool found = false;
  float limit = maxDistance;
  SweepAll(origin, direction, 0.0f, maxDistance, layerMask, [&](const RaycastHit& h) {
    // The strict comparison lets the earlier collider win a tie. The caller's hit is written only
    // here, so a miss leaves it as it was.
    if (!found || h.distance < limit) {
      hit = h;
      limit = h.distance;
      found = true;
    }
    return limit;
  });
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  SweepAll(ray.origin, ray.direction, 0.0f, maxDistance, layerMask, [&](const RaycastHit& h) {
    hits.push_back(h);
    // Returning the full distance keeps the limit from shrinking, so farther colliders are found
    // too.
    return maxDistance;
  });
  SortByDistance(hits);
  return hits;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask) {
  bool found = false;
  if (!(radius >= 0.0f)) return false;
  SweepAll(ray.origin, ray.direction, radius, maxDistance, layerMask, [&](const RaycastHit& h) {
    // found is tested first because hit still holds the caller's values until the first hit.
    if (!found || h.distance < hit.distance) {
      hit = h;
      found = true;
    }
    return hit.distance;
  });
  return found;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  if (!(radius >= 0.0f)) return hits;
  SweepAll(ray.origin, ray.direction, radius, maxDistance, layerMask, [&](const RaycastHit& h) {
    hits.push_back(h);
    return maxDistance;
  });
  SortByDistance(hits);
  return hits;
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask) {
  bool found = false;
  CapsuleSweepAll(point1, point2, radius, direction, maxDistance, layerMask, [&](const RaycastHit& h) {
    // CapsuleSweepAll starts each collider at the full distance again, so the nearest across
    // colliders has to be picked here.
    if (!found || h.distance < hit.distance) {
      hit = h;
      found = true;
    }
  });
  return found;
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  CapsuleSweepAll(point1, point2, radius, direction, maxDistance, layerMask,
                  [&](const RaycastHit& h) { hits.push_back(h); });
  SortByDistance(hits);
  return hits;
}

std::vector<Collider*> Physics::colliders(int layerMask) {
  std::vector<Collider*> out;
  for (Collider* c : physics::Registry()) {
    if (InMask(c, layerMask)) out.push_back(c);
  }
  return out;
}

}  // namespace engine
