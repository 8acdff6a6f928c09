#pragma once
// Automatic layout: LayoutElement (size wishes of one child), and the
// horizontal and vertical layout groups that place their children in a row
// or a column. Sizes are resolved width first, then height, so that a text
// knows its width before it reports the height it needs.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_changes.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// Fractions of the free space before an item: x from the left, y from the top.
inline Vector2 AnchorFraction(TextAnchor a) {
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// A component that reports layout sizes of its own (text, image, groups).
class ILayoutSource {
 public:
  virtual ~ILayoutSource() = default;
  virtual float LayoutMin(int axis) { return 0.0f; }
  virtual float LayoutPreferred(int axis) = 0;
  virtual float LayoutFlexible(int axis) { return 0.0f; }
};

// Values below 0 are unset and leave the size to the other components.
class LayoutElement : public Component {
 public:
  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool v) { ignoreLayout_ = v; UiChanges::Layout(); }
  float minWidth() const { return v_[0]; }
  float minHeight() const { return v_[1]; }
  float preferredWidth() const { return v_[2]; }
  float preferredHeight() const { return v_[3]; }
  float flexibleWidth() const { return v_[4]; }
  float flexibleHeight() const { return v_[5]; }
  void SetMinWidth(float v) { Set(0, v); }
  void SetMinHeight(float v) { Set(1, v); }
  void SetPreferredWidth(float v) { Set(2, v); }
  void SetPreferredHeight(float v) { Set(3, v); }
  void SetFlexibleWidth(float v) { Set(4, v); }
  void SetFlexibleHeight(float v) { Set(5, v); }

 protected:
  void OnEnable() override { UiChanges::Layout(); }
  void OnDisable() override { UiChanges::Layout(); }

 private:
  void Set(int i, float v) {
    v_[i] = v;
    UiChanges::Layout();
  }
  bool ignoreLayout_ = false;
  float v_[6] = {-1, -1, -1, -1, -1, -1};
};

namespace LayoutUtility {
float GetMinSize(const RectTransform& rt, int axis);
float GetPreferredSize(const RectTransform& rt, int axis);  // at least the minimum
float GetFlexibleSize(const RectTransform& rt, int axis);
float GetPreferredWidth(const RectTransform& rt);
float GetPreferredHeight(const RectTransform& rt);
bool IgnoresLayout(const SceneObject& object);
}  // namespace LayoutUtility

class LayoutGroup : public Component, public ILayoutSource {
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(const RectOffset& p) { padding_ = p; UiChanges::Layout(); }
  TextAnchor childAlignment() const { return alignment_; }
  void SetChildAlignment(TextAnchor a) { alignment_ = a; UiChanges::Layout(); }

  // Places the children (both axes).
  virtual void SetLayout() = 0;

 protected:
  void OnEnable() override { UiChanges::Layout(); }
  void OnDisable() override { UiChanges::Layout(); }
  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
  // Active children that take part in layout.
  std::vector<RectTransform*> LayoutChildren() const;

  RectOffset padding_;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float s) { spacing_ = s; UiChanges::Layout(); }
  bool childControlWidth() const { return control_[0]; }
  bool childControlHeight() const { return control_[1]; }
  void SetChildControlWidth(bool v) { control_[0] = v; UiChanges::Layout(); }
  void SetChildControlHeight(bool v) { control_[1] = v; UiChanges::Layout(); }
  bool childForceExpandWidth() const { return expand_[0]; }
  bool childForceExpandHeight() const { return expand_[1]; }
  void SetChildForceExpandWidth(bool v) { expand_[0] = v; UiChanges::Layout(); }
  void SetChildForceExpandHeight(bool v) { expand_[1] = v; UiChanges::Layout(); }

  void SetLayout() override;
  float LayoutMin(int axis) override;
  float LayoutPreferred(int axis) override;
  float LayoutFlexible(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  struct Totals {
    float min = 0, preferred = 0, flexible = 0;
  };
  Totals Calc(int axis);
  void ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
  void SetChildrenAlongAxis(int axis);

  bool vertical_;
  float spacing_ = 0.0f;
  bool control_[2] = {true, true};
  bool expand_[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace engine::ui
