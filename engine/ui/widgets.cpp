/*
 * Turns pointer, wheel and keyboard input into the state of the interactive controls, and shows
 * that state by tinting graphics and moving rectangles. Selectable keeps the hover and press
 * counts and the resulting tint, and the controls built on it ask IsInteractable before they react
 * to input. Slider changes go through Set and text edits through Apply, which store the value,
 * update the picture and only then notify listeners, so a listener sees finished state. ScrollRect
 * measures its content in viewport space, moves it at once on a drag or the wheel, and lets
 * LateUpdate carry on the leftover velocity.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/unicode.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine::ui {

namespace {

using unicode::ByteOffset;
using unicode::CodePointCount;
using unicode::TruncateCodePoints;

// A screen point in a rectangle's local space.
Vector2 ScreenToLocal(const RectTransform& rt, const Vector2& screen) {
  return Vector2(rt.InverseTransformPoint(Vector3(screen, 0.0f)));
}

}  // namespace

// --- Selectable --------------------------------------------------------

void Selectable::SetInteractable(bool v) {
  interactable_ = v;
  ApplyState(false);
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::Resolve(sceneObject()).interactable;
}

void Selectable::SetTargetGraphic(Graphic* g) {
  target_ = g;
  ApplyState(true);
}

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  ApplyState(true);
}

// The order of the tests is the priority: a disabled control shows as disabled even while held,
// and a held one shows as pressed although it is hovered too.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pressedBy_ > 0) return State::Pressed;
  if (hoveredBy_ > 0) return State::Highlighted;
  return State::Normal;
}

// Update calls this every frame, so an unchanged state has to return early or the fade would start
// afresh each time. With instant set the comparison is skipped, because the target or the colours
// may have changed while the state did not.
void Selectable::ApplyState(bool instant) {
  State s = currentState();
  if (!instant && s == shown_) return;
  shown_ = s;
  Graphic* g = target_.Get();
  if (!g) return;
  Color c = s == State::Disabled      ? colors_.disabledColor
            : s == State::Pressed     ? colors_.pressedColor
            : s == State::Highlighted ? colors_.highlightedColor
                                      : colors_.normalColor;
  g->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration);
}

void Selectable::OnEnable() {
  if (!target_) target_ = GetComponent<Graphic>();
  // The counts start from zero, as a pointer that entered or pressed before may have left or been
  // released while no events were being received.
  pressedBy_ = hoveredBy_ = 0;
  ApplyState(true);
}

void Selectable::OnDisable() {
  pressedBy_ = hoveredBy_ = 0;
  ApplyState(true);
}

// Overrides in derived controls call this first, otherwise target_ would keep its old reference.
void Selectable::RemapReferences(const ReferenceMap& map) { map.Remap(target_); }

// A CanvasGroup can change interactability without telling us.
void Selectable::Update() { ApplyState(false); }

void Selectable::OnPointerDown(PointerEventData&) {
  ++pressedBy_;
  ApplyState(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Held at zero, since a release can arrive after OnEnable or OnDisable has cleared the count; a
  // negative count would swallow the next press.
  pressedBy_ = std::max(0, pressedBy_ - 1);
  ApplyState(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
  // A count rather than a flag: with two pointers over the control, one leaving brings it from 2
  // to 1 and the highlight stays.
  ++hoveredBy_;
  ApplyState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  hoveredBy_ = std::max(0, hoveredBy_ - 1);
  ApplyState(false);
}

// --- Button ------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke();
}

// --- Toggle ------------------------------------------------------------

void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  // The mark is hidden by a transparent tint and not by disabling the graphic; the zero duration
  // makes the switch immediate.
  if (Graphic* g = graphic_.Get()) g->CrossFadeColor(isOn_ ? Color::White() : Color::Clear(), 0.0f);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
  // Setting the present value does nothing, so a listener that writes the same value back does not
  // set off another notification.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged_.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::RemapReferences(const ReferenceMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(graphic_);
}

// --- Slider ------------------------------------------------------------

void Slider::RemapReferences(const ReferenceMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(fill_);
  map.Remap(handle_);
}

// A new limit runs the current value through Set again, which may clamp it. Listeners hear of it
// only if the value really moved, but the visuals are updated either way, since the same value now
// lies at another fraction.
void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool w) {
  whole_ = w;
  Set(value_, true);
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* r) {
  fill_ = r;
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
  handle_ = r;
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Limits in descending order work: from 10 to 0, the value
  // 7.5 gives -2.5 / -10 = 0.25.
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { Set(min_ + (max_ - min_) * t, true); }

void Slider::Set(float v, bool notify) {
  // NaN passes through clamp and differs from everything, itself included, so once stored it would
  // count as a change on every call.
  if (std::isnan(v)) return;
  // std::clamp needs ordered bounds, and min_ may be greater than max_.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  // Under the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
  if (whole_) v = std::nearbyint(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged_.Invoke(v);
}

// Only the anchors along the slider's axis are written; the other axis keeps its layout. At t =
// 0.25 the fill spans 0 to 0.25 and the handle sits at 0.25; in a reversed direction the fill
// spans 0.75 to 1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (RectTransform* f = fill_.Get()) {
    Vector2 mn = f->anchorMin(), mx = f->anchorMax();
    mn[axis] = reverse ? 1.0f - t : 0.0f;
    mx[axis] = reverse ? 1.0f : t;
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = handle_.Get()) {
    Vector2 mn = h->anchorMin(), mx = h->anchorMax();
    mn[axis] = mx[axis] = reverse ? 1.0f - t : t;
    h->SetAnchors(mn, mx);
  }
}

void Slider::FromPointer(const Vector2& screen) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  Rect r = rt->rect();
  Vector2 local = ScreenToLocal(*rt, screen);
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  float len = vertical ? r.height : r.width;
  if (len <= 0.0f) return;
  // Measured from the rectangle's low edge, wherever its origin is: with r.x = -100, a width of
  // 200 and local.x = 50, t is 150 / 200 = 0.75, which a right-to-left slider turns into 0.25.
  // Positions outside are clamped, so a drag past the end holds the limit.
  float t = vertical ? (local.y - r.y) / len : (local.x - r.x) / len;
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(reverse ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) FromPointer(e.position);
}

// --- ScrollRect --------------------------------------------------------

void ScrollRect::RemapReferences(const ReferenceMap& map) {
  map.Remap(content_);
  map.Remap(viewport_);
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

// Gives both rectangles in the viewport's local space, so they can be compared directly. The
// content's four corners are all taken, which yields the enclosing box even if it is scaled or
// rotated. Without content or viewport both rectangles are the same, leaving no slack to scroll.
void ScrollRect::Bounds2D(Rect& content, Rect& view) const {
  RectTransform* v = viewport();
  RectTransform* c = content_.Get();
  view = v ? v->rect() : Rect();
  if (!c || !v) {
    content = view;
    return;
  }
  auto corners = c->GetWorldCorners();
  Vector2 mn(std::numeric_limits<float>::infinity()), mx(-std::numeric_limits<float>::infinity());
  for (auto& p : corners) {
    Vector2 l = Vector2(v->InverseTransformPoint(p));
    mn = glm::min(mn, l);
    mx = glm::max(mx, l);
  }
  content = Rect(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y);
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  Bounds2D(c, v);
  Vector2 out(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = axis == 0 ? c.xMin() : c.yMin();
    float csize = axis == 0 ? c.width : c.height;
    float vmin = axis == 0 ? v.xMin() : v.yMin();
    float vsize = axis == 0 ? v.width : v.height;
    float range = csize - vsize;
    // The viewport's offset into the content, as a fraction of the slack.
    out[axis] = range <= 0.0f ? (vmin > cmin ? 1.0f : 0.0f) : (vmin - cmin) / range;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
  Rect c, v;
  Bounds2D(c, v);
  RectTransform* content = content_.Get();
  if (!content) return;
  Vector2 delta(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = axis == 0 ? c.xMin() : c.yMin();
    float csize = axis == 0 ? c.width : c.height;
    float vmin = axis == 0 ? v.xMin() : v.yMin();
    float vsize = axis == 0 ? v.width : v.height;
    float range = std::max(0.0f, csize - vsize);
    // The inverse of normalizedPosition. With a viewport from 0 to 100 and content from -50 to 250
    // the slack is 200 and the position 0.25; asking for 0.75 wants the content's low edge at
    // -150, a delta of -100.
    float wantMin = vmin - std::clamp(p[axis], 0.0f, 1.0f) * range;
    delta[axis] = wantMin - cmin;
  }
  Vector2 before = normalizedPosition();
  content->SetAnchoredPosition(content->anchoredPosition() + delta);
  if (normalizedPosition() != before) onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

// Moves the content by a delta in viewport units and returns the part that was carried out, after
// locked axes and edges have cut it. OnDrag and LateUpdate derive the velocity from that result.
Vector2 ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* content = content_.Get();
  if (!content) return Vector2(0.0f);
  if (!horizontal_) delta.x = 0.0f;
  if (!vertical_) delta.y = 0.0f;
  Rect c, v;
  Bounds2D(c, v);
  // Clamp: the content may not leave a gap at either edge of the viewport.
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = axis == 0 ? c.xMin() : c.yMin();
    float cmax = axis == 0 ? c.xMax() : c.yMax();
    float vmin = axis == 0 ? v.xMin() : v.yMin();
    float vmax = axis == 0 ? v.xMax() : v.yMax();
    float lo = std::min(vmax - cmax, vmin - cmin), hi = std::max(vmax - cmax, vmin - cmin);
    if (cmax - cmin >= vmax - vmin) {
      // For content from -50 to 250 in a viewport from 0 to 100 the delta may run from -150, where
      // the high edges meet, to 50, where the low edges meet; a request for 80 moves 50.
      lo = vmax - cmax;
      hi = vmin - cmin;
    } else {
      lo = hi = vmin - cmin;  // a small content rests at the start edge
    }
    delta[axis] = std::clamp(delta[axis], lo, hi);
  }
  if (delta == Vector2(0.0f)) return delta;
  // Viewport units to the content parent's units.
  RectTransform* v2 = viewport();
  // Converted as a vector, not a point, so that scale and rotation count but the positions of
  // viewport and parent do not.
  Vector3 worldDelta = v2->TransformVector(Vector3(delta, 0.0f));
  Transform* parent = content->parent();
  Vector2 localDelta = parent ? Vector2(parent->InverseTransformVector(worldDelta)) : Vector2(worldDelta);
  content->SetAnchoredPosition(content->anchoredPosition() + localDelta);
  onValueChanged_.Invoke(normalizedPosition());
  return delta;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  // Stops a glide still running from an earlier drag, so the content does not slide on before the
  // new drag begins.
  if (e.button == 0) velocity_ = Vector2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  // The first pointer to drag owns the gesture; others are ignored until it ends.
  if (e.button != 0 || dragging_) return;
  dragging_ = true;
  dragPointer_ = e.pointerId;
  lastPointer_ = e.position;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  RectTransform* v = viewport();
  Vector2 a = ScreenToLocal(*v, lastPointer_), b = ScreenToLocal(*v, e.position);
  // Advances even if the content was stopped at an edge, so turning back moves it at once instead
  // of first making up the overshoot.
  lastPointer_ = e.position;
  Vector2 moved = MoveContent(b - a);
  float dt = Time::unscaledDeltaTime();
  // Half the gap to the measured speed is closed per event: from rest, 10 units in 0.02 s measure
  // 500 and give 250, then 375 if repeated. Since moved is the clamped distance, pushing against
  // an edge lets the velocity fade.
  if (dt > 0.0f) velocity_ = velocity_ + (moved / dt - velocity_) * 0.5f;  // smoothed
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.pointerId != dragPointer_) return;
  dragging_ = false;
  if (!inertia_) velocity_ = Vector2(0.0f);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vector2 d = e.scrollDelta;
  d.y = -d.y;  // the wheel turned towards the user shows what lies below
  if (!vertical_ && horizontal_ && d.x == 0.0f) d.x = d.y;
  MoveContent(Vector2(-d.x, -d.y) * sensitivity_);
}

void ScrollRect::LateUpdate() {
  if (dragging_ || velocity_ == Vector2(0.0f)) return;
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0.0f) return;
  Vector2 moved = MoveContent(velocity_ * dt);
  for (int axis = 0; axis < 2; ++axis) {
    // The exact comparison holds because clamping returns an in-range value unaltered. A locked
    // axis reports 0 and loses its velocity here as well.
    if (moved[axis] != velocity_[axis] * dt) velocity_[axis] = 0.0f;  // stopped at an edge
  }
  // deceleration_ is the share of velocity left after one second, whatever the frame rate: at
  // 0.25, half remains after 0.5 s. The cutoff below ends the tail, which would otherwise shrink
  // without reaching zero soon.
  velocity_ *= std::pow(deceleration_, dt);
  if (glm::length(velocity_) < 1.0f) velocity_ = Vector2(0.0f);
}

// --- InputField --------------------------------------------------------

void InputField::SetCharacterLimit(int n) {
  limit_ = std::max(0, n);
  Apply(text_, true);
}

void InputField::SetTextComponent(Text* t) {
  textComponent_ = t;
  Refresh();
}

void InputField::SetPlaceholder(Graphic* g) {
  placeholder_ = g;
  Refresh();
}

void InputField::SetText(std::string t) { Apply(std::move(t), true); }
void InputField::SetTextWithoutNotify(std::string t) { Apply(std::move(t), false); }

void InputField::Apply(std::string t, bool notify) {
  t = TruncateCodePoints(t, limit_);
  bool changed = t != text_;
  text_ = std::move(t);
  // Shorter text may leave the caret past its end. Callers that move the caret do so before coming
  // here, as Refresh draws it and listeners may read it.
  caret_ = std::min(caret_, CodePointCount(text_));
  Refresh();
  if (changed && notify) onValueChanged_.Invoke(text_);
}

void InputField::SetCaretPosition(int p) {
  caret_ = std::clamp(p, 0, CodePointCount(text_));
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
  if (Image* caret = caretImage_.Get()) {
    caret->SetEnabled(focused_);
    Text* t = textComponent_.Get();
    if (t && focused_) {
      // The caret stands after the text before it, measured with the text's font.
      auto* crt = caret->rectTransform();
      // caret_ counts code points while substr counts bytes, hence the conversion; after a
      // two-byte character caret 1 stands at byte 2.
      std::string before = text_.substr(0, ByteOffset(text_, caret_));
      float x = 0.0f;
      if (!before.empty()) {
        Font& f = *(t->font() ? t->font() : Font::Default());
        std::vector<Font::ShapedGlyph> g;
        f.Shape(std::max(1, t->fontSize()), before, g);
        for (auto& s : g) x += s.advance;
      }
      auto* trt = t->rectTransform();
      float full = t->preferredWidth();
      Rect r = trt->rect();
      // The alignment shares out the free width: with r.x = -100, a width of 200, text 60 wide and
      // a fraction of 0.5, the text starts at -100 + 140 * 0.5 = -30.
      float start = r.x + (r.width - full) * AnchorFraction(t->alignment()).x;
      crt->SetAnchoredPosition(Vector2(start + x, 0.0f));
      crt->SetSizeDelta(Vector2(2.0f, static_cast<float>(t->fontSize()) * 1.2f));
      caret->SetColor(caretColor_);
    }
  }
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  caret_ = CodePointCount(text_);
  // The caret object is made on first use and kept; later Refresh only switches its image on and
  // off. It takes no raycasts, so it cannot catch pointer events meant for the field.
  if (!caretImage_) {
    Text* t = textComponent_.Get();
    SceneObject* parent = t ? t->sceneObject() : sceneObject();
    auto* obj = SceneObject::Create("Caret", parent);
    auto* rt = obj->AddComponent<RectTransform>();
    rt->SetAnchors(Vector2(0.5f), Vector2(0.5f));
    auto* img = obj->AddComponent<Image>();
    img->SetRaycastTarget(false);
    caretImage_ = img;
  }
  Rect area;
  if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
    auto c = rt->GetWorldCorners();
    area = Rect(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
  }
  Input::StartTextInput(area);
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before anything else runs, so a second call, even from an onEndEdit_ listener, returns
  // at the top and the end of the edit is reported once.
  focused_ = false;
  Input::StopTextInput();
  Refresh();
  onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

void InputField::RemapReferences(const ReferenceMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(textComponent_);
  map.Remap(placeholder_);
  map.Remap(caretImage_);
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
  // Must end the edit here, or text input would stay on for a field that no longer gets updates.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  if (Image* caret = caretImage_.Get()) {
    // Blinks twice a second.
    bool on = std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5;
    caret->SetColor(on ? caretColor_ : Color::Clear());
  }
  for (const auto& ev : Input::textInput()) {
    std::size_t at = ByteOffset(text_, caret_);
    switch (ev.key) {
      case KeyCode::None: {
        std::string typed;
        for (char ch : ev.text) {
          // The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would
          // be negative and be dropped as control characters.
          if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) typed += ch;  // no control characters
        }
        std::string next = text_.substr(0, at) + typed + text_.substr(at);
        std::string kept = TruncateCodePoints(next, limit_);
        int added = CodePointCount(kept) - CodePointCount(text_);
        if (added > 0) {
          // Over the limit, the typed text is cut, not the text after the caret.
          if (kept.size() < next.size()) {
            // With "abc", a limit of 4, the caret at 1 and "xy" typed, next is "axybc" and kept
            // "axyb", so one character fits. The typed text is cut to "x", giving "axbc" with the
            // caret at 2.
            std::string cut = TruncateCodePoints(typed, added);
            kept = text_.substr(0, at) + cut + text_.substr(at);
          }
          caret_ += added;
          Apply(kept, true);
        }
        break;
      }
      case KeyCode::Backspace:
        if (caret_ > 0) {
          std::size_t from = ByteOffset(text_, caret_ - 1);
          --caret_;
          Apply(text_.substr(0, from) + text_.substr(at), true);
        }
        break;
      case KeyCode::Delete:
        if (caret_ < CodePointCount(text_)) Apply(text_.substr(0, at) + text_.substr(ByteOffset(text_, caret_ + 1)), true);
        break;
      case KeyCode::LeftArrow:
        SetCaretPosition(caret_ - 1);
        break;
      case KeyCode::RightArrow:
        SetCaretPosition(caret_ + 1);
        break;
      case KeyCode::Home:
        SetCaretPosition(0);
        break;
      case KeyCode::End:
        SetCaretPosition(CodePointCount(text_));
        break;
      case KeyCode::Return: {
        // A copy, because a listener may change text_ while still using its argument.
        std::string value = text_;
        onSubmit_.Invoke(value);
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == sceneObject()) {
          es->SetSelectedGameObject(nullptr);  // ends the edit through OnDeselect
        }
        // Ends the edit when the field was not the selected object; if OnDeselect has already done
        // so, this does nothing. Returning drops the rest of this frame's input, which came after
        // the edit ended.
        DeactivateInputField();
        return;
      }
      default:
        break;
    }
  }
}

}  // namespace engine::ui
