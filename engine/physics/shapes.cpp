/*
 * Intersects rays and moving spheres with basic shapes. Sweeping a sphere of radius r is treated
 * as casting a ray, the path of its centre, against the shape grown by r. Grown boxes and
 * triangles are put together from flat parts, tested by RayBox and RayTriangle, and from
 * RayCapsule round the edges, which in turn uses RaySphere for its caps. Each part is searched
 * only up to the best distance so far, so the nearest one wins. The outputs t and n are written
 * only on a hit, and d must be a unit vector for the sphere and capsule formulas to hold.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
}  // namespace

// Takes the smaller root of t*t + 2*b*t + cc = 0. From (0,0,-5) along +z to a unit sphere at the
// origin, b is -5, cc 24 and disc 1, so t is 5 - 1 = 4.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float maxT, float& t, Vector3& n) {
  Vector3 m = o - c;
  float b = Dot(m, d);
  float cc = Dot(m, m) - r * r;
  if (cc <= 0.0f || b > 0.0f) return false;  // inside, or moving away
  float disc = b * b - cc;
  if (disc < 0.0f) return false;
  float hitT = -b - std::sqrt(disc);
  // With cc above 0 and b not positive the root cannot truly be negative, so this only absorbs
  // rounding.
  if (hitT < 0.0f) hitT = 0.0f;
  if (hitT > maxT) return false;
  t = hitT;
  n = glm::normalize(o + d * t - c);
  return true;
}

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  Vector3 ab = b - a;
  float len2 = Dot(ab, ab);
  // Both ends coincide, and dividing by len2 would give NaN.
  if (len2 <= 0.0f) return a;
  float s = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * s;
}

bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float maxT, float& t,
                Vector3& n) {
  Vector3 q = ClosestPointOnSegment(o, a, b);
  // A start inside is refused here because the parts below would not all do so: from the middle of
  // the cylinder, a ray could still strike the inner half of a cap's sphere.
  if (Dot(o - q, o - q) <= r * r) return false;
  bool found = false;
  float best = maxT;
  Vector3 bestN(0.0f);
  Vector3 ba = b - a, oa = o - a;
  float baba = Dot(ba, ba);
  if (baba > 0.0f) {
    // The side of the cylinder between the caps.
    float bard = Dot(ba, d), baoa = Dot(ba, oa), rdoa = Dot(d, oa), oaoa = Dot(oa, oa);
    // The quadratic for the endless cylinder, multiplied through by baba to avoid a division. k2 /
    // baba is the squared sine of the angle between ray and axis; near 0 the ray runs along the
    // axis and can enter only through a cap.
    float k2 = baba - bard * bard;
    float k1 = baba * rdoa - baoa * bard;
    float k0 = baba * oaoa - baoa * baoa - r * r * baba;
    float h = k1 * k1 - k2 * k0;
    if (k2 > 1e-12f * baba && h >= 0.0f) {
      float ct = (-k1 - std::sqrt(h)) / k2;
      // Position along the axis times baba: 0 at a, baba at b. With a (0,0,0), b (0,2,0), r 0.5
      // and a ray from (-3,1,0) along +x, k2 is 4, k1 -12 and k0 35, so ct is (12 - 2) / 4 = 2.5
      // and y is 2, within 0 to 4.
      float y = baoa + ct * bard;
      if (ct >= 0.0f && ct <= best && y > 0.0f && y < baba) {
        best = ct;
        Vector3 p = o + d * ct;
        bestN = glm::normalize(p - (a + ba * (y / baba)));
        found = true;
      }
    }
  }
  float st;
  Vector3 sn;
  if (RaySphere(o, d, a, r, best, st, sn)) {
    best = st;
    bestN = sn;
    found = true;
  }
  // When a equals b this would be the same sphere again.
  if (baba > 0.0f && RaySphere(o, d, b, r, best, st, sn)) {
    best = st;
    bestN = sn;
    found = true;
  }
  if (found) {
    t = best;
    n = bestN;
  }
  return found;
}

// Slab test on a box centred at the origin with half sizes h: the ray is inside from the last
// entry, tmin, to the first exit, tmax. From (-3,0,0) along +x with h = 1 the x slab spans 2 to 4,
// so t is 2 and the normal -x.
bool RayBox(const Vector3& o, const Vector3& d, const Vector3& h, float maxT, float& t, Vector3& n) {
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to the slab is either within it all along or misses the box. Dividing could
    // give 0 times infinity, a NaN.
    if (d[i] == 0.0f) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      // Remembers which face was entered last, as that face gives the normal.
      axis = i;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0.0f || tmin > maxT) return false;  // inside, behind, or too far
  t = tmin;
  n = Vector3(0.0f);
  n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  return true;
}

// Moller-Trumbore test: u and v are the weights of b and c at the crossing. The sign of det is not
// looked at, so both faces are hit, and the normal is turned to face the ray.
bool RayTriangle(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c, float maxT,
                 float& t, Vector3& n) {
  Vector3 e1 = b - a, e2 = c - a;
  Vector3 p = glm::cross(d, e2);
  float det = Dot(e1, p);
  // The ray lies in or along the plane, or the triangle has no area.
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1.0f / det;
  Vector3 s = o - a;
  float u = Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  Vector3 q = glm::cross(s, e1);
  float v = Dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  float ht = Dot(e2, q) * inv;
  if (ht < 0.0f || ht > maxT) return false;
  t = ht;
  n = glm::normalize(glm::cross(e1, e2));
  if (Dot(n, d) > 0.0f) n = -n;
  return true;
}

// A point inside comes back unchanged, so its distance is 0 and SweepSphereBox refuses the start.
Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& h) { return glm::clamp(p, -h, h); }

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  // Voronoi regions of the triangle (Ericson, Real-Time Collision Detection 5.1.5).
  Vector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  Vector3 bp = p - b;
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // vc is the unscaled weight of c; at or below 0 the point lies beyond edge ab. With a (0,0,0), b
  // (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4 and d3 -12, so the answer is a quarter of the way
  // along: (1,0,0).
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - c;
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

bool SweepSphereBox(const Vector3& o, const Vector3& d, float r, const Vector3& h, float maxT, float& t, Vector3& n) {
  Vector3 q = ClosestPointOnBox(o, h);
  if (Dot(o - q, o - q) <= r * r) return false;
  // The box grown by r is the union of three slabs (the box grown along one
  // axis) and twelve capsules round its edges.
  bool found = false;
  float best = maxT, ct;
  Vector3 cn;
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 g = h;
    // With h = 1 and r = 0.5, a sphere coming from x = -3 stops at x = -1.5, after 1.5, just
    // touching the face at -1.
    g[axis] += r;
    if (RayBox(o, d, g, best, ct, cn)) {
      best = ct;
      n = cn;
      found = true;
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int corner = 0; corner < 4; ++corner) {
      Vector3 a(0.0f), b(0.0f);
      a[axis] = -h[axis];
      b[axis] = h[axis];
      // The two bits of corner choose the signs on the other two axes, giving the four edges
      // parallel to this one. Box corners need no test of their own, as the capsules' caps cover
      // them.
      a[u] = b[u] = (corner & 1) ? h[u] : -h[u];
      a[v] = b[v] = (corner & 2) ? h[v] : -h[v];
      if (RayCapsule(o, d, a, b, r, best, ct, cn)) {
        best = ct;
        n = cn;
        found = true;
      }
    }
  }
  if (found) t = best;
  return found;
}

bool SweepSphereTriangle(const Vector3& o, const Vector3& d, float r, const Vector3& a, const Vector3& b,
                         const Vector3& c, float maxT, float& t, Vector3& n) {
  Vector3 q = ClosestPointOnTriangle(o, a, b, c);
  if (Dot(o - q, o - q) <= r * r) return false;
  Vector3 cr = glm::cross(b - a, c - a);
  float len = glm::length(cr);
  bool found = false;
  float best = maxT, ct;
  Vector3 cn;
  // A triangle without area has no normal to divide out; its edges are still tested below.
  if (len > 0.0f) {
    // The triangle grown by r: its two faces moved out by r, and capsules
    // round its edges (which also cover the prism's sides).
    Vector3 fn = cr / len * r;
    for (float s : {1.0f, -1.0f}) {
      if (RayTriangle(o, d, a + fn * s, b + fn * s, c + fn * s, best, ct, cn)) {
        best = ct;
        n = cn;
        found = true;
      }
    }
  }
  const Vector3* v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    // Pairs ab, bc and ca. best carries over from the faces, so an edge replaces a face hit only
    // when it is no farther.
    if (RayCapsule(o, d, *v[i], *v[(i + 1) % 3], r, best, ct, cn)) {
      best = ct;
      n = cn;
      found = true;
    }
  }
  if (found) t = best;
  return found;
}

}  // namespace engine::physics
