#pragma once
// Interactive widgets: Selectable (state colours on a target graphic),
// Button, Toggle, Slider, ScrollRect and InputField (Dropdown: dropdown.h).
#include <string>

#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Interactable, and no CanvasGroup above forbids it.
  bool IsInteractable() const;
  Graphic* targetGraphic() const { return target_.Get(); }
  void SetTargetGraphic(Graphic* g);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  State currentState() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  // A copy (Instantiate) points at its own copies of the parts it names.
  void RemapReferences(const ReferenceMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyState(bool instant);

 private:
  bool interactable_ = true;
  Ref<Graphic> target_;
  ColorBlock colors_;
  int pressedBy_ = 0;  // pointers held down on it
  int hoveredBy_ = 0;
  State shown_ = State::Normal;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  // Raised by a click, or by code that presses the button (onClick().Invoke()).
  Event<>& onClick() { return onClick_; }
  void OnPointerClick(PointerEventData& e) override;

 private:
  Event<> onClick_;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // The graphic shown while on (a check mark).
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);
  Event<bool>& onValueChanged() { return onValueChanged_; }
  void OnPointerClick(PointerEventData& e) override;
  void RemapReferences(const ReferenceMap& map) override;

 private:
  void ShowGraphic();
  bool isOn_ = true;
  Ref<Graphic> graphic_;
  Event<bool> onValueChanged_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool w);
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  // The filled part (stretched to the value) and the handle (placed at it).
  void SetFillRect(RectTransform* r);
  void SetHandleRect(RectTransform* r);
  Event<float>& onValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void RemapReferences(const ReferenceMap& map) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(const Vector2& screen);
  float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fill_, handle_;
  Event<float> onValueChanged_;
};

// Scrolls a content rectangle inside a viewport by dragging (and the mouse
// wheel). Movement is clamped to the content's edges; a released drag glides
// on and slows down.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* c) { content_ = c; }
  // The visible area; the scroll rect's own rectangle when none.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* v) { viewport_ = v; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool h) { horizontal_ = h; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool i) { inertia_ = i; }
  float decelerationRate() const { return deceleration_; }
  void SetDecelerationRate(float r) { deceleration_ = r; }
  float scrollSensitivity() const { return sensitivity_; }
  void SetScrollSensitivity(float s) { sensitivity_ = s; }
  const Vector2& velocity() const { return velocity_; }
  void SetVelocity(const Vector2& v) { velocity_ = v; }

  // 0 at the left (bottom) edge, 1 at the right (top) edge.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(const Vector2& p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  void StopMovement() { velocity_ = Vector2(0.0f); }
  Event<Vector2>& onValueChanged() { return onValueChanged_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void RemapReferences(const ReferenceMap& map) override;

 protected:
  void LateUpdate() override;

 private:
  // The content's bounds and the viewport's, in the viewport's space.
  void Bounds2D(Rect& content, Rect& view) const;
  // Moves the content by `delta` (viewport units), clamped; returns the move made.
  Vector2 MoveContent(Vector2 delta);
  Ref<RectTransform> content_, viewport_;
  bool horizontal_ = true, vertical_ = true, inertia_ = true;
  float deceleration_ = 0.135f;
  float sensitivity_ = 20.0f;
  Vector2 velocity_{0.0f};
  bool dragging_ = false;
  int dragPointer_ = 0;
  Vector2 lastPointer_{0.0f};
  Event<Vector2> onValueChanged_;
};

// A one-line text entry. Focus comes with selection (a tap on it); typed
// text arrives from the platform's text input.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  const std::string& text() const { return text_; }
  // Clamped to the character limit; raises onValueChanged when it changed.
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);
  // 0: no limit. Counted in code points.
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int n);
  Text* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* t);
  // Shown while the text is empty.
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // In code points, 0..length.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int p);
  const Color& caretColor() const { return caretColor_; }
  void SetCaretColor(const Color& c) { caretColor_ = c; }

  Event<const std::string&>& onValueChanged() { return onValueChanged_; }
  Event<const std::string&>& onEndEdit() { return onEndEdit_; }
  Event<const std::string&>& onSubmit() { return onSubmit_; }

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void RemapReferences(const ReferenceMap& map) override;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Apply(std::string t, bool notify);
  void Refresh();
  std::string text_;
  int limit_ = 0;
  int caret_ = 0;
  bool focused_ = false;
  Color caretColor_ = Color::Black();
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  Ref<Image> caretImage_;
  Event<const std::string&> onValueChanged_, onEndEdit_, onSubmit_;
};

}  // namespace engine::ui
