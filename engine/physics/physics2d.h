#pragma once
// 2-D colliders in the x-y plane of their object's transform, for point and
// circle overlap queries.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Collider2D : public Component {
 public:
  const Vector2& offset() const { return offset_; }
  void SetOffset(const Vector2& o) { offset_ = o; }

  bool OverlapPoint(const Vector2& worldPoint) const;
  bool OverlapCircle(const Vector2& worldCenter, float radius) const;

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D& other) : Component(other), offset_(other.offset_) {}
  void OnEnable() override;
  void OnDisable() override;

  // The 2-D part of the local-to-world matrix: world = m * local + t.
  glm::mat2 Linear() const;
  Vector2 Translation() const;
  // The shape as world-space polygons (a circle gives none).
  virtual void WorldPolygons(std::vector<std::vector<Vector2>>& out) const {}
  virtual bool CircleShape(Vector2& center, float& radius) const { return false; }

 private:
  friend class Physics2D;
  Vector2 offset_{0.0f};
  int slot_ = -1;
};

class BoxCollider2D : public Collider2D {
 public:
  const Vector2& size() const { return size_; }
  void SetSize(const Vector2& s) { size_ = s; }

 protected:
  void WorldPolygons(std::vector<std::vector<Vector2>>& out) const override;

 private:
  Vector2 size_{1.0f};
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }

 protected:
  bool CircleShape(Vector2& center, float& radius) const override;

 private:
  float radius_ = 0.5f;
};

// One or more closed paths (local points); a point is inside when it lies
// inside any path.
class PolygonCollider2D : public Collider2D {
 public:
  int pathCount() const { return static_cast<int>(paths_.size()); }
  void SetPathCount(int count);
  const std::vector<Vector2>& GetPath(int index) const;
  void SetPath(int index, std::vector<Vector2> points);

 protected:
  void WorldPolygons(std::vector<std::vector<Vector2>>& out) const override;

 private:
  std::vector<std::vector<Vector2>> paths_;
};

class Physics2D {
 public:
  static constexpr int AllLayers = ~0;
  // Results in the order the colliders were enabled.
  static Collider2D* OverlapPoint(const Vector2& point, int layerMask = AllLayers);
  static std::vector<Collider2D*> OverlapPointAll(const Vector2& point, int layerMask = AllLayers);
  static Collider2D* OverlapCircle(const Vector2& center, float radius, int layerMask = AllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(const Vector2& center, float radius, int layerMask = AllLayers);
};

}  // namespace engine
