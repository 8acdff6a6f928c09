#pragma once
// RectTransform: a transform with a rectangle, placed in its parent's
// rectangle by anchors (fractions of the parent's size), a pivot (a fraction
// of its own size) and offsets from the anchors. Changing a rectangle keeps
// every child's anchored position, so children follow their anchors.
#include <array>

#include "engine/core/transform.h"

namespace engine::ui {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;
  RectTransform(const RectTransform& other) = default;

  const Vector2& anchorMin() const { return anchorMin_; }
  const Vector2& anchorMax() const { return anchorMax_; }
  const Vector2& pivot() const { return pivot_; }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetAnchors(const Vector2& min, const Vector2& max);
  void SetPivot(const Vector2& v);
  void SetSizeDelta(const Vector2& v);

  // The pivot's position relative to the anchor reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(const Vector2& p);
  Vector3 anchoredPosition3D() const;

  // The corners of the rectangle relative to the anchors' corners.
  Vector2 offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
  Vector2 offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1.0f) - pivot_); }
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);

  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent, `inset` from it, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  Vector2 size() const;
  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // Whether a world point (its x and y) lies in the rectangle.
  bool ContainsWorldPoint(const Vector2& p) const;

  RectTransform* parentRect() const;

 private:
  // The parent rectangle's size, and the local position of the anchor
  // reference point in the parent's space.
  Vector2 ParentSize() const;
  Vector2 AnchorReference() const;
  // Runs `change` to this rectangle, then puts every child back at its
  // anchored position.
  template <typename F>
  void ChangeRect(F&& change);

  Vector2 anchorMin_{0.5f};
  Vector2 anchorMax_{0.5f};
  Vector2 pivot_{0.5f};
  Vector2 sizeDelta_{100.0f};
};

}  // namespace engine::ui
