#pragma once
// 3-D colliders for queries: box, sphere, capsule and triangle mesh. Their
// shapes follow their object's transform; world bounds are kept up to date
// as the transform moves. There is no simulation: colliders are only found
// by the casts of Physics.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {
class Mesh;
}

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  // Mesh colliders: the hit triangle, an index into the mesh's triangle list
  // divided by 3 (every sub-mesh's triangles, in order); -1 for other shapes.
  int triangleIndex = -1;
  Transform* transform() const;
};

class Collider : public Component {
 public:
  // World-space axis-aligned bounds of the shape.
  Bounds bounds() const;

  // The first hit of the ray with this collider alone, within maxDistance.
  // A ray that starts inside a convex shape does not hit it.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  // Query plumbing, world space. `direction` is a unit vector.
  bool SweepSphere(const Vector3& origin, const Vector3& direction, float radius, float maxDistance,
                   RaycastHit& hit) const;
  // The same with 1 / direction, which a query over many colliders works
  // out once.
  bool SweepSphere(const Vector3& origin, const Vector3& direction, const Vector3& inverseDirection, float radius,
                   float maxDistance, RaycastHit& hit) const;
  bool OverlapsSphere(const Vector3& center, float radius) const;

 protected:
  Collider() = default;
  Collider(const Collider& other) : Component(other) {}
  void OnEnable() override;
  void OnDisable() override;

  // Marks the cached world shape stale (after a size or centre change).
  void ShapeChanged() { cacheValid_ = false; }

  // Rebuilds the world shape for the matrix; returns the world bounds.
  virtual Bounds BuildWorldShape(const Matrix4x4& localToWorld) const = 0;
  // Sweeps a sphere (radius 0: a ray) against the built world shape.
  virtual bool Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const = 0;
  virtual bool Overlap(const Vector3& c, float r) const = 0;
  // True when the shape's own data changed behind the cache's back.
  virtual bool ShapeStale() const { return false; }

  // Brings the cached world shape up to date with the transform.
  void Refresh() const;
  const Bounds& cachedBounds() const { return bounds_; }
  const Matrix4x4& cachedMatrix() const { return matrix_; }

 private:
  friend class Physics;
  mutable Matrix4x4 matrix_{1.0f};
  mutable Bounds bounds_;
  mutable bool cacheValid_ = false;
  // Transform::PoseChanges() when the cache was last checked.
  mutable std::uint64_t checkedAt_ = 0;
  int slot_ = -1;
};

class BoxCollider : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; ShapeChanged(); }

 protected:
  Bounds BuildWorldShape(const Matrix4x4& m) const override;
  bool Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const override;
  bool Overlap(const Vector3& c, float r) const override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
  mutable Vector3 worldCenter_{0.0f};
  mutable glm::mat3 axes_{1.0f};  // unit columns
  mutable Vector3 half_{0.5f};
};

class SphereCollider : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  // The sphere in world space, as of its object's current pose.
  void WorldSphere(Vector3& center, float& radius) const;

 protected:
  Bounds BuildWorldShape(const Matrix4x4& m) const override;
  bool Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const override;
  bool Overlap(const Vector3& c, float r) const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  mutable Vector3 worldCenter_{0.0f};
  mutable float worldRadius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  // The capsule's axis: 0 x, 1 y, 2 z. Height includes both caps.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; ShapeChanged(); }
  int direction() const { return direction_; }
  void SetDirection(int axis);
  // The segment between the two cap centres and the radius, in world space.
  void WorldSegment(Vector3& a, Vector3& b, float& radius) const;

 protected:
  Bounds BuildWorldShape(const Matrix4x4& m) const override;
  bool Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const override;
  bool Overlap(const Vector3& c, float r) const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
  mutable Vector3 a_{0.0f}, b_{0.0f};
  mutable float worldRadius_ = 0.5f;
};

// A triangle mesh, hit triangle by triangle (front and back faces alike).
class MeshCollider : public Collider {
 public:
  MeshCollider();
  MeshCollider(const MeshCollider& other);
  ~MeshCollider() override;

  const std::shared_ptr<render::Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<render::Mesh> mesh);
  // A convex collider reports no triangle index (its hull has no triangles
  // of the mesh); its hits are still those of the mesh's own triangles.
  bool convex() const { return convex_; }
  void SetConvex(bool convex) { convex_ = convex; }

 protected:
  Bounds BuildWorldShape(const Matrix4x4& m) const override;
  bool Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const override;
  bool Overlap(const Vector3& c, float r) const override;
  bool ShapeStale() const override;

 private:
  struct Tree;
  void EnsureTree() const;
  template <typename F>
  void Visit(const Vector3& o, const Vector3& d, float maxT, float pad, F&& f) const;

  std::shared_ptr<render::Mesh> mesh_;
  bool convex_ = false;
  mutable std::unique_ptr<Tree> tree_;
  mutable Matrix4x4 inverse_{1.0f};
  mutable float localPadPerUnit_ = 1.0f;  // local length of one world unit, at most
};

}  // namespace engine
