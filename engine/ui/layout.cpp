/*
 * Measures how much room rectangles want and divides a group's rectangle among its children. The
 * LayoutUtility queries read a rectangle's components, and Calc folds the children's answers into
 * totals for the group. A group reports those totals as a layout source itself, so measuring walks
 * down through nested groups. SetLayout then measures and places along x before y. No measurement
 * is kept between calls, so the pass along y sees the widths just set.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/fast_cast.h"

namespace engine::ui {

namespace LayoutUtility {

namespace {

enum Kind { Min, Preferred, Flexible };

// The largest answer among the enabled sources wins, but a LayoutElement value of 0 or more then
// replaces it, even with a smaller one. With sources at 120 and 90, an element value of 80 gives
// 80, and -1 leaves 120.
float Get(const RectTransform& rt, int axis, Kind kind) {
  float value = 0.0f;
  for (auto& c : rt.sceneObject()->components()) {
    if (c->IsDestroyed()) continue;
    auto* src = FastCast<ILayoutSource>(c.get());
    if (!src || !c->enabled()) continue;
    float v = kind == Min ? src->LayoutMin(axis) : kind == Preferred ? src->LayoutPreferred(axis) : src->LayoutFlexible(axis);
    value = std::max(value, v);
  }
  LayoutElement* le = nullptr;
  ForEachComponent<LayoutElement>(*rt.sceneObject(), [&](LayoutElement* e) {
    if (!le) le = e;
  });
  if (le && le->enabled()) {
    float v = -1.0f;
    if (kind == Min) v = axis == 0 ? le->minWidth() : le->minHeight();
    if (kind == Preferred) v = axis == 0 ? le->preferredWidth() : le->preferredHeight();
    if (kind == Flexible) v = axis == 0 ? le->flexibleWidth() : le->flexibleHeight();
    if (v >= 0.0f) value = v;
  }
  return value;
}

}  // namespace

float GetMinSize(const RectTransform& rt, int axis) { return Get(rt, axis, Min); }
float GetPreferredSize(const RectTransform& rt, int axis) {
  // Raising preferred to the minimum keeps pr - mn from going negative in SetChildrenAlongAxis and
  // keeps the bounds of its std::clamp in order.
  return std::max(Get(rt, axis, Min), Get(rt, axis, Preferred));
}
float GetFlexibleSize(const RectTransform& rt, int axis) { return Get(rt, axis, Flexible); }
float GetPreferredWidth(const RectTransform& rt) { return GetPreferredSize(rt, 0); }
float GetPreferredHeight(const RectTransform& rt) { return GetPreferredSize(rt, 1); }

bool IgnoresLayout(const SceneObject& object) {
  bool ignore = false;
  ForEachComponent<LayoutElement>(object, [&](LayoutElement* le) { ignore = ignore || (le->enabled() && le->ignoreLayout()); });
  return ignore;
}

}  // namespace LayoutUtility

// Calc and SetChildrenAlongAxis both work from this list, so a child skipped here takes no space,
// adds no gap and keeps its placement.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto& child : sceneObject()->children()) {
    if (child->IsDestroyed() || !child->activeSelf()) continue;
    auto* rt = FastCast<RectTransform>(child->transform());
    if (!rt || LayoutUtility::IgnoresLayout(*child)) continue;
    out.push_back(rt);
  }
  return out;
}

// An uncontrolled child counts with its present size as both minimum and preferred. Forced
// expansion still gives it a share of 1, which enlarges its cell on the main axis but not the
// child.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
  if (control_[axis]) {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  } else {
    min = preferred = child.size()[axis];
    flexible = 0.0f;
  }
  if (expand_[axis]) flexible = std::max(flexible, 1.0f);
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::Calc(int axis) {
  int mainAxis = vertical_ ? 1 : 0;
  float pad = axis == 0 ? static_cast<float>(padding_.horizontal()) : static_cast<float>(padding_.vertical());
  Totals t;
  auto children = LayoutChildren();
  for (auto* c : children) {
    float mn, pr, fl;
    ChildSizes(*c, axis, mn, pr, fl);
    if (axis == mainAxis) {
      t.min += mn;
      t.preferred += pr;
      t.flexible += fl;
    } else {
      t.min = std::max(t.min, mn);
      t.preferred = std::max(t.preferred, pr);
      t.flexible = std::max(t.flexible, fl);
    }
  }
  // size() is unsigned, so the subtraction must not run for an empty list. Three children with a
  // spacing of 10 add 20.
  if (axis == mainAxis && children.size() > 1) {
    float gaps = spacing_ * static_cast<float>(children.size() - 1);
    t.min += gaps;
    t.preferred += gaps;
  }
  t.min += pad;
  t.preferred = std::max(t.preferred + pad, t.min);
  return t;
}

float HorizontalOrVerticalLayoutGroup::LayoutMin(int axis) { return Calc(axis).min; }
float HorizontalOrVerticalLayoutGroup::LayoutPreferred(int axis) { return Calc(axis).preferred; }
float HorizontalOrVerticalLayoutGroup::LayoutFlexible(int axis) { return Calc(axis).flexible; }

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  SetChildrenAlongAxis(0);
  SetChildrenAlongAxis(1);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* self = rectTransform();
  if (!self) return;
  auto children = LayoutChildren();
  float size = self->size()[axis];
  float padStart = axis == 0 ? static_cast<float>(padding_.left) : static_cast<float>(padding_.top);
  float padTotal = axis == 0 ? static_cast<float>(padding_.horizontal()) : static_cast<float>(padding_.vertical());
  float fraction = AnchorFraction(alignment_)[axis];
  auto edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
  bool mainAxis = (axis == 1) == vertical_;
  float inner = size - padTotal;

  if (!mainAxis) {
    for (auto* c : children) {
      float mn, pr, fl;
      ChildSizes(*c, axis, mn, pr, fl);
      // The child fills the inner size only if it has a flexible share. With inner 200, minimum 50
      // and preferred 80 it gets 80, or 200 when flexible; with inner 30 it gets 50 and overflows.
      float childSize = control_[axis] ? std::clamp(inner, mn, fl > 0.0f ? std::max(inner, mn) : pr) : c->size()[axis];
      float offset = padStart + (inner - childSize) * fraction;
      c->SetInsetAndSizeFromParentEdge(edge, offset, childSize);
    }
    return;
  }

  Totals t = Calc(axis);
  float pos = padStart;
  float minMaxLerp = 0.0f;
  float flexMultiplier = 0.0f;
  // The totals include padding and gaps, so they are compared with the full size, not with inner.
  // With minimum 100 and preferred 200, a size of 150 blends halfway, and a size of 260 with 2
  // flexible shares gives 30 units to each share.
  if (size > t.preferred) {
    minMaxLerp = 1.0f;
    if (t.flexible > 0.0f) flexMultiplier = (size - t.preferred) / t.flexible;
  } else if (t.preferred > t.min) {
    minMaxLerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
  }
  if (t.flexible == 0.0f && size > t.preferred) {
    // Nothing grows: the free space is placed by the alignment.
    pos = padStart + (size - t.preferred) * fraction;
  }
  for (auto* c : children) {
    float mn, pr, fl;
    ChildSizes(*c, axis, mn, pr, fl);
    float cell = mn + (pr - mn) * minMaxLerp + fl * flexMultiplier;
    // An uncontrolled child keeps its size and sits in its cell by the alignment.
    float childSize = control_[axis] ? cell : c->size()[axis];
    c->SetInsetAndSizeFromParentEdge(edge, pos + (cell - childSize) * fraction, childSize);
    pos += cell + spacing_;
  }
}

}  // namespace engine::ui
