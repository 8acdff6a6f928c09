#pragma once
// RectTransform: a transform with a rectangle, placed in its parent's
// rectangle by anchors (fractions of the parent's size), a pivot (a fraction
// of its own size) and offsets from the anchors. Changing a rectangle keeps
// every child's anchored position, so children follow their anchors.
#include <array>

#include "engine/core/transform.h"

namespace engine::ui {

// Distances in from the edges of the area a rectangle stretches over, in UI
// units.
struct Insets {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  static Insets All(float inset) { return {inset, inset, inset, inset}; }
};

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

  // --- Placement in one call -------------------------------------------------
  // Each sets the whole placement, whatever the rectangle held before.

  // Pins the rectangle to one point of its parent (`anchor`, a fraction of
  // the parent's size) with its `pivot` `position` away from that point:
  //   rt->PlaceAt({0.5f, 0.5f}, {0, 20}, {1000, 140});
  // centres a 1000 x 140 rectangle 20 units above the parent's middle, and
  //   rt->PlaceAt({0, 1}, {40, -118}, {56, 56}, {0, 1});
  // puts a 56 x 56 one with its top-left corner 40 in and 118 down from the
  // parent's top-left corner. Without a size, size and pivot stay.
  void PlaceAt(const Vector2& anchor, const Vector2& position, const Vector2& size,
               const Vector2& pivot = Vector2(0.5f));
  void PlaceAt(const Vector2& anchor, const Vector2& position);
  // Stretches the rectangle over the part of its parent between two anchors,
  // `insets` in from its edges:
  //   rt->StretchBetween({0, 0.78f}, {1, 1}, {.left = 32, .right = 32, .top = 12});
  // covers the top 22% of the parent but a margin. The pivot stays.
  void StretchBetween(const Vector2& anchorMin, const Vector2& anchorMax, const Insets& insets = {});
  // Covers the whole parent, `insets` in from its edges.
  void StretchToParent(const Insets& insets = {});
  // Takes `other`'s anchors, pivot and size, at its anchored position moved
  // by `shift` (a shadow that follows what it lies under, say).
  void CopyPlacementFrom(const RectTransform& other, const Vector2& shift = Vector2(0.0f));

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  Vector2 size() const;
  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // Whether a world point (its x and y) lies in the rectangle.
  bool ContainsWorldPoint(const Vector2& p) const;

  RectTransform* parentRect() const;

 protected:
  // Placement, rectangles and active flags count as UI changes.
  void OnTransformChanged() override;
  void OnEnable() override;
  void OnDisable() override;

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

// Makes a copy of a UI template under `parent` at the placement it was
// authored with: its anchors, pivot, size and anchored position. (A plain
// Instantiate keeps the local position, which for a rectangle means another
// place under a parent whose pivot is not where the copy's anchors are.)
SceneObject* InstantiateUI(const SceneObject& original, SceneObject* parent);

}  // namespace engine::ui
