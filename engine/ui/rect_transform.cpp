/*
 * Derives rectangles from anchors, pivot and size delta, and keeps them in place when any of these
 * change. Sizes are worked out on demand up the chain of parents. The stored position is the local
 * one, and the anchored position is its distance from a reference point that moves with the
 * parent's rectangle. Edits to the placement fields therefore run through ChangeRect, which saves
 * anchored positions before the edit and restores them afterwards.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/fast_cast.h"
#include "engine/ui/ui_changes.h"

namespace engine::ui {

namespace {

struct Saved {
  RectTransform* rt;
  Vector2 anchored;
};

bool Stretched(const RectTransform& rt) { return rt.anchorMin() != rt.anchorMax(); }

// The children whose placement depends on `rt`'s rectangle, and their
// stretched descendants, with their anchored positions.
void Snapshot(const RectTransform& rt, std::vector<Saved>& out) {
  for (auto& child : rt.sceneObject()->children()) {
    if (child->IsDestroyed()) continue;
    auto* c = FastCast<RectTransform>(child->transform());
    if (!c) continue;
    out.push_back({c, c->anchoredPosition()});
    // A child whose anchors coincide keeps its size when the parent changes, so the reference
    // points of its own children stay put and the walk can stop there.
    if (Stretched(*c)) Snapshot(*c, out);
  }
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
  SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr;
  return p ? FastCast<RectTransform>(p->transform()) : nullptr;
}

Vector2 RectTransform::ParentSize() const {
  RectTransform* p = parentRect();
  return p ? p->size() : Vector2(0.0f);
}

// Under a parent 800 wide, anchors 0 and 1 with a size delta of -64 give a width of 736. With
// equal anchors the delta is the size itself.
Vector2 RectTransform::size() const { return ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_; }

Rect RectTransform::rect() const {
  Vector2 s = size();
  return Rect(-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y);
}

// The result is in the parent's pivot-centred space, and this rectangle's pivot picks the point
// between its anchors. For a parent 800 wide with pivot 0.5, anchors 0 and 1 and an own pivot of
// 0.25, x is -400 + 800 * 0.25 = -200.
Vector2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return Vector2(0.0f);
  Rect pr = p->rect();
  Vector2 ps(pr.width, pr.height);
  Vector2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return Vector2(pr.x, pr.y) + ps * anchor;
}

Vector2 RectTransform::anchoredPosition() const { return Vector2(localPosition()) - AnchorReference(); }

Vector3 RectTransform::anchoredPosition3D() const { return Vector3(anchoredPosition(), localPosition().z); }

void RectTransform::SetAnchoredPosition(const Vector2& p) {
  Vector2 ref = AnchorReference();
  Vector3 local(ref + p, localPosition().z);
  if (local != localPosition()) SetLocalPosition(local);
}

void RectTransform::OnTransformChanged() { UiChanges::Layout(); }
void RectTransform::OnEnable() { UiChanges::Layout(); }
void RectTransform::OnDisable() { UiChanges::Layout(); }

// The positions must be read before the edit, because afterwards they would be measured from the
// moved reference points. A child anchored to the right edge at -10 sits at local x 40 in a parent
// 100 wide with a centred pivot; widening the parent to 200 puts it at 90.
template <typename F>
void RectTransform::ChangeRect(F&& change) {
  std::vector<Saved> saved;
  if (sceneObject()) Snapshot(*this, saved);
  Vector2 anchored = anchoredPosition();
  change();
  // Reported explicitly, since a pure size change can leave the local positions equal, and
  // SetAnchoredPosition then writes nothing.
  UiChanges::Layout();
  SetAnchoredPosition(anchored);
  for (auto& s : saved) s.rt->SetAnchoredPosition(s.anchored);
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  if (v == anchorMin_) return;
  ChangeRect([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
  if (v == anchorMax_) return;
  ChangeRect([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  ChangeRect([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::SetPivot(const Vector2& v) {
  if (v == pivot_) return;
  ChangeRect([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
  if (v == sizeDelta_) return;
  ChangeRect([&] { sizeDelta_ = v; });
}

// Moves the lower-left corner and leaves the upper-right one. With pivot 0.5 and a size delta of
// 100, moving the corner by 20 gives a delta of 80 and shifts the pivot by 10.
void RectTransform::SetOffsetMin(const Vector2& v) {
  Vector2 offset = v - offsetMin();
  Vector2 anchored = anchoredPosition() + offset * (Vector2(1.0f) - pivot_);
  SetSizeDelta(sizeDelta_ - offset);
  SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  Vector2 offset = v - offsetMax();
  Vector2 anchored = anchoredPosition() + offset * pivot_;
  SetSizeDelta(sizeDelta_ + offset);
  SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  int i = static_cast<int>(axis);
  Vector2 d = sizeDelta_;
  d[i] = s - ParentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(d);
}

// Touches one axis, so a layout can place x and y in separate calls. An inset of 10 with size 40
// and pivot 0.5 gives an anchored position of 30 from Left, and -30 from Top.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float a = end ? 1.0f : 0.0f;
  Vector2 amin = anchorMin_, amax = anchorMax_;
  amin[axis] = a;
  amax[axis] = a;
  SetAnchors(amin, amax);
  Vector2 d = sizeDelta_;
  d[axis] = s;
  SetSizeDelta(d);
  Vector2 p = anchoredPosition();
  p[axis] = end ? -inset - s * (1.0f - pivot_[axis]) : inset + s * pivot_[axis];
  SetAnchoredPosition(p);
}

void RectTransform::PlaceAt(const Vector2& anchor, const Vector2& position, const Vector2& size,
                            const Vector2& pivot) {
  ChangeRect([&] {
    anchorMin_ = anchor;
    anchorMax_ = anchor;
    pivot_ = pivot;
    sizeDelta_ = size;
  });
  // Comes after ChangeRect, which ends by restoring the old anchored position.
  SetAnchoredPosition(position);
}

void RectTransform::PlaceAt(const Vector2& anchor, const Vector2& position) {
  SetAnchors(anchor, anchor);
  SetAnchoredPosition(position);
}

// Insets of 32 left and right give offsets of 32 and -32, hence a size delta of -64; with pivot
// 0.5 the anchored x is 32 - 32 = 0.
void RectTransform::StretchBetween(const Vector2& anchorMin, const Vector2& anchorMax, const Insets& insets) {
  const Vector2 offMin(insets.left, insets.bottom);
  const Vector2 offMax(-insets.right, -insets.top);
  const Vector2 size = offMax - offMin;
  ChangeRect([&] {
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    sizeDelta_ = size;
  });
  SetAnchoredPosition(offMin + size * pivot_);
}

void RectTransform::StretchToParent(const Insets& insets) { StretchBetween(Vector2(0.0f), Vector2(1.0f), insets); }

void RectTransform::CopyPlacementFrom(const RectTransform& other, const Vector2& shift) {
  const Vector2 position = other.anchoredPosition() + shift;
  ChangeRect([&] {
    anchorMin_ = other.anchorMin_;
    anchorMax_ = other.anchorMax_;
    pivot_ = other.pivot_;
    sizeDelta_ = other.sizeDelta_;
  });
  SetAnchoredPosition(position);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  auto c = GetLocalCorners();
  const Matrix4x4& m = localToWorldMatrix();
  for (auto& p : c) p = Vector3(m * Vector4(p, 1.0f));
  return c;
}

bool RectTransform::ContainsWorldPoint(const Vector2& p) const {
  // The point on the rectangle's plane under the screen point (overlay: z is free).
  Matrix4x4 inv = worldToLocalMatrix();
  Vector3 o = Vector3(inv * Vector4(p, 0.0f, 1.0f));
  // A w of 0 makes this a direction, so the translation drops out.
  Vector3 dz = Vector3(inv * Vector4(0.0f, 0.0f, 1.0f, 0.0f));
  Vector2 local(o);
  // When dz.z is 0 the world z axis runs parallel to the rectangle's plane and there is no single
  // crossing, so the point at world z 0 is used.
  if (dz.z != 0.0f) {
    float t = -o.z / dz.z;
    local = Vector2(o + dz * t);
  }
  Rect r = rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

SceneObject* InstantiateUI(const SceneObject& original, SceneObject* parent) {
  SceneObject* copy = SceneObject::Instantiate(original, parent, false);
  auto* from = FastCast<RectTransform>(original.transform());
  auto* to = FastCast<RectTransform>(copy->transform());
  if (from && to) to->SetAnchoredPosition(from->anchoredPosition());
  return copy;
}

}  // namespace engine::ui
