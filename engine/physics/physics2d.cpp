/*
 * Tells which 2-D colliders contain a point or touch a circle. Enabling and disabling colliders
 * keeps a shared list, which the Physics2D queries scan in order, filtering by layer before
 * testing the shape. A test first asks CircleShape for an exact circle and, if there is none,
 * falls back on the outlines from WorldPolygons. World shapes are worked out from the transform on
 * each test, so moving or resizing needs no notice to anyone.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// The pointers are not owned: a collider has to pass through OnDisable before it is destroyed, or
// the queries would follow a dangling pointer.
std::vector<Collider2D*>& Registry2D() {
  static std::vector<Collider2D*> colliders;
  return colliders;
}

bool InMask(const Collider2D* c, int mask) {
  int layer = c->sceneObject()->layer();
  return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
}

// Even-odd rule; points on an edge may fall either way.
bool InsidePolygon(const std::vector<Vector2>& poly, const Vector2& p) {
  // Counts the edges crossed going from p towards +x; an odd count means inside. The y test also
  // guarantees b.y != a.y, so the division never meets a horizontal edge. For the square (0,0) to
  // (2,2) and p (1,1) only the side at x = 2 counts, so inside flips once.
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2& a = poly[i];
    const Vector2& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Squared distance, with the foot of the perpendicular clamped to the segment. For p (3,1) and the
// segment (0,0) to (2,0), s is 6/4, clamped to 1, and the result is 1 + 1 = 2. A segment of no
// length is measured as the point a.
float SegmentDistance2(const Vector2& p, const Vector2& a, const Vector2& b) {
  Vector2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float s = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  Vector2 q = a + ab * s;
  return glm::dot(p - q, p - q);
}

}  // namespace

void Collider2D::OnEnable() {
  Registry2D().push_back(this);
}

void Collider2D::OnDisable() {
  auto& reg = Registry2D();
  // Keeps the order of the others, on which the order of query results rests.
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
}

// The matrix is stored by columns, so these are the images of the local x and y axes with z
// dropped. A quarter turn with scale 2 gives (0,2) and (-2,0).
glm::mat2 Collider2D::Linear() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  return glm::mat2(Vector2(m[0]), Vector2(m[1]));
}

Vector2 Collider2D::Translation() const { return Vector2(transform()->localToWorldMatrix()[3]); }

bool Collider2D::OverlapPoint(const Vector2& p) const {
  Vector2 c;
  float r;
  // c and r hold values only when CircleShape returns true.
  if (CircleShape(c, r)) return glm::dot(p - c, p - c) <= r * r;
  std::vector<std::vector<Vector2>> polys;
  WorldPolygons(polys);
  for (auto& poly : polys) {
    if (poly.size() >= 3 && InsidePolygon(poly, p)) return true;
  }
  return false;
}

bool Collider2D::OverlapCircle(const Vector2& center, float radius) const {
  Vector2 c;
  float r;
  if (CircleShape(c, r)) {
    float rr = r + radius;
    return glm::dot(center - c, center - c) <= rr * rr;
  }
  std::vector<std::vector<Vector2>> polys;
  WorldPolygons(polys);
  for (auto& poly : polys) {
    if (poly.size() < 2) continue;
    // Needed besides the edge test: a small circle deep inside a large polygon is far from every
    // edge.
    if (poly.size() >= 3 && InsidePolygon(poly, center)) return true;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      if (SegmentDistance2(center, poly[j], poly[i]) <= radius * radius) return true;
    }
  }
  return false;
}

// Corners go round the outline, since neighbours in the list are joined as edges. The offset
// passes through the matrix, so it turns and scales with the object.
void BoxCollider2D::WorldPolygons(std::vector<std::vector<Vector2>>& out) const {
  glm::mat2 m = Linear();
  Vector2 t = Translation();
  Vector2 h = size_ * 0.5f;
  Vector2 o = offset();
  out.push_back({t + m * (o + Vector2(-h.x, -h.y)), t + m * (o + Vector2(h.x, -h.y)), t + m * (o + Vector2(h.x, h.y)),
                 t + m * (o + Vector2(-h.x, h.y))});
}

bool CircleCollider2D::CircleShape(Vector2& center, float& radius) const {
  glm::mat2 m = Linear();
  center = Translation() + m * offset();
  // The larger axis scale is used, so the shape stays a circle under uneven scale: radius 0.5 with
  // scales 2 and 3 becomes 1.5.
  radius = std::fabs(radius_) * std::max(glm::length(m[0]), glm::length(m[1]));
  return true;
}

// Shrinking drops paths from the end; growing adds empty ones, which the overlap tests skip.
void PolygonCollider2D::SetPathCount(int count) {
  if (count < 0) throw ArgumentException("a polygon collider's path count cannot be negative");
  paths_.resize(count);
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
  if (index < 0 || index >= pathCount()) throw ArgumentException("no path " + std::to_string(index));
  return paths_[index];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
  if (index < 0) throw ArgumentException("no path " + std::to_string(index));
  // Setting path 3 when there is only one makes four, with 1 and 2 left empty.
  if (index >= pathCount()) paths_.resize(index + 1);
  paths_[index] = std::move(points);
}

void PolygonCollider2D::WorldPolygons(std::vector<std::vector<Vector2>>& out) const {
  glm::mat2 m = Linear();
  // m * (offset + p) equals m * offset + m * p, so the offset is added once for all points.
  Vector2 t = Translation() + m * offset();
  for (auto& path : paths_) {
    std::vector<Vector2> w;
    w.reserve(path.size());
    for (auto& p : path) w.push_back(t + m * p);
    out.push_back(std::move(w));
  }
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask) {
  for (Collider2D* c : Registry2D()) {
    // The mask goes first, as it is far cheaper than building the world shape.
    if (InMask(c, layerMask) && c->OverlapPoint(point)) return c;
  }
  return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vector2& point, int layerMask) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : Registry2D()) {
    if (InMask(c, layerMask) && c->OverlapPoint(point)) out.push_back(c);
  }
  return out;
}

Collider2D* Physics2D::OverlapCircle(const Vector2& center, float radius, int layerMask) {
  for (Collider2D* c : Registry2D()) {
    if (InMask(c, layerMask) && c->OverlapCircle(center, radius)) return c;
  }
  return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(const Vector2& center, float radius, int layerMask) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : Registry2D()) {
    if (InMask(c, layerMask) && c->OverlapCircle(center, radius)) out.push_back(c);
  }
  return out;
}

}  // namespace engine
