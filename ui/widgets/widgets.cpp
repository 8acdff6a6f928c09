/*
 * Implements small interface components and the helpers that build or drive them: letterbox bars,
 * rectangles that follow others, a popup and carousel cells. Most hold references to parts set
 * from outside and skip a part that is gone, so a half-wired object does less instead of failing.
 * The popup has the one real life cycle: Create wires it, Start fades it in, and a tap or the
 * elapsed time leads to Close, which fades it out and destroys it. PaletteCell is filled by
 * Palette, which sets its colour before its selection.
 */
#include "ui/widgets/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "framework/math/math_utils.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

bool EventSystemUtils::HasActiveEventSystem() {
  auto* es = engine::ui::EventSystem::current();
  return es && es->isActiveAndEnabled();
}

void EventSystemUtils::DisableCurrent() {
  if (auto* es = engine::ui::EventSystem::current()) es->SetEnabled(false);
}

void EventTrigger::OnPointerDown(engine::ui::PointerEventData& e) {
  // Iterates over a copy, so a callback may add triggers without invalidating the loop; one added
  // this way first runs on the next press.
  auto entries = _triggers;
  for (auto& entry : entries) {
    if (entry.eventID == EventTriggerType::PointerDown && entry.callback) engine::Guarded([&] { entry.callback(e); });
  }
}

void EventTriggerExtensions::AddPointerDownTrigger(EventTrigger* trig,
                                                   std::function<void(engine::ui::PointerEventData&)> listener) {
  if (!trig) throw engine::ArgumentException("AddPointerDownTrigger needs an event trigger");
  // Appends, so listeners added earlier stay in place and run first.
  trig->triggers().push_back({EventTrigger::EventTriggerType::PointerDown, std::move(listener)});
}

// --- Border16x9 -------------------------------------------------------------------

Border16x9* Border16x9::Letterbox(engine::SceneObject* host, const engine::Color& color) {
  // Both anchors lie on one edge of the host and span its full width, so a bar needs just a
  // height, which UpdateBorder supplies.
  auto bar = [host, &color](const char* name, bool top) {
    auto* o = engine::SceneObject::Create(name, host);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchorMin(Vector2(0.0f, top ? 1.0f : 0.0f));
    rt->SetAnchorMax(Vector2(1.0f, top ? 1.0f : 0.0f));
    // SetBarHeight relies on this centred pivot when it shifts a bar by half its height.
    rt->SetPivot(Vector2(0.5f));
    auto* image = o->AddComponent<engine::ui::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
  };
  engine::ui::Image* top = bar("BorderTop", true);
  engine::ui::Image* bottom = bar("BorderBottom", false);
  auto* border = host->AddComponent<Border16x9>();
  border->SetBars(top, bottom);
  border->SetColor(color);
  border->SetLiveUpdate(true);
  return border;
}

// The colour is also stored because UpdateBorder writes it to the bars again.
void Border16x9::SetColor(const engine::Color& c) {
  _color = c;
  if (auto* t = _top.Get()) t->SetColor(c);
  if (auto* b = _bottom.Get()) b->SetColor(c);
}

// The size comes from the parent of this component's own transform, not from the bars' parent.
// Without a RectTransform there, the bars keep their last height.
void Border16x9::UpdateBorder() {
  auto* parent = dynamic_cast<RectTransform*>(transform()->parent());
  if (!parent) return;
  const float height = BarHeight(parent->rect().size());
  if (auto* t = _top.Get()) {
    SetBarHeight(t->rectTransform(), height, Anchor::TOP);
    t->SetColor(_color);
  }
  if (auto* b = _bottom.Get()) {
    SetBarHeight(b->rectTransform(), height, Anchor::BOTTOM);
    b->SetColor(_color);
  }
}

// Half of the height that a 16:9 picture of the same width leaves over. 1600 x 1200 needs 900 for
// the picture, so each bar is 150; 1920 x 1000 would give -40, which becomes 0.
float Border16x9::BarHeight(const Vector2& size) {
  // A parent wider than 16:9 needs no bars.
  return std::max(0.0f, (size.y - size.x / 1.7777778f) / 2.0f);
}

// A width delta of 0 keeps the bar as wide as its stretched anchors. A height of 150 puts the top
// bar at -75 and the bottom one at 75, so both lie inside the parent with their outer side on its
// edge.
void Border16x9::SetBarHeight(RectTransform* trans, float height, Anchor anchor) {
  if (!trans) return;
  trans->SetSizeDelta(Vector2(0.0f, height));
  const Vector2 p = trans->anchoredPosition();
  trans->SetAnchoredPosition(Vector2(p.x, anchor == Anchor::TOP ? -height / 2.0f : height / 2.0f));
}

// --- Pill and followers -------------------------------------------------------------

void Pill::Update() {
  auto* rt = _rectTransform.Get();
  if (!rt) return;
  // The height sets the width of the end circles, which keeps them round. At height 40 they are 40
  // wide and the middle is inset by 20, one radius, on each side; its vertical offsets are kept.
  const float h = rt->rect().height;
  if (auto* l = _leftCircle.Get()) l->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, h);
  if (auto* r = _rightCircle.Get()) r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, h);
  if (auto* m = _middleFill.Get()) {
    m->SetOffsetMin(Vector2(h / 2.0f, m->offsetMin().y));
    m->SetOffsetMax(Vector2(-h / 2.0f, m->offsetMax().y));
  }
}

void UIMatchRectTransformPosition::LateUpdate() {
  auto* master = Master.Get();
  auto* slave = _slave.Get();
  if (!master || !slave) return;
  const Vector3 m = master->position(), s = slave->position();
  // An axis that is not matched keeps the slave's own value, and so does z.
  slave->SetPosition(Vector3(_matchX ? m.x : s.x, _matchY ? m.y : s.y, s.z));
}

void UIMatchRectTransformSize::Update() {
  auto* master = _master.Get();
  auto* slave = _slave.Get();
  if (!master || !slave) return;
  const Vector2 size = master->rect().size();
  // Setting the size through the current anchors lets the two rectangles be anchored differently
  // and still end up equally large.
  slave->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  slave->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

// Multiplies the scale the object already has, so it must run once per object; a second pass would
// shrink or enlarge it again.
void SmallScreenScale::Awake() {
  if (ScreenUtils::IsSmallScreen()) transform()->SetLocalScale(transform()->localScale() * _scale);
}

// Returns null if the control is null or has no RectTransform. The size is read once, so a control
// resized later keeps its old touch area.
engine::SceneObject* TouchTarget::Grow(engine::SceneObject* control, float minSize) {
  auto* rect = control ? control->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!rect) return nullptr;
  const engine::Vector2 size = rect->rect().size();
  auto* area = engine::SceneObject::Create("TouchTarget", control);
  // First among the children, so that the area precedes the control's own content.
  area->transform()->SetSiblingIndex(0);
  auto* areaRect = area->AddComponent<engine::ui::RectTransform>();
  // Each side grows on its own: a 30 x 60 control with a minimum of 48 gets an area of 48 x 60.
  areaRect->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f),
                    engine::Vector2(std::max(size.x, minSize), std::max(size.y, minSize)));
  auto* image = area->AddComponent<engine::ui::Image>();
  // Fully transparent, yet still a raycast target: the image is there to be hit, not seen.
  image->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
  image->SetRaycastTarget(true);
  return area;
}

// Rounds down: 326 dots per inch and a threshold of 0.1 inch give 32 pixels.
int DragThresholdInches::ThresholdPixels() {
  return static_cast<int>(std::floor(ScreenUtils::ScreenDPI() * s_inches));
}

// Has an effect when placed on the event system's own object. The threshold is set once, so a
// later change of the inches does not reach it.
void DragThresholdInches::Start() {
  if (auto* es = GetComponent<engine::ui::EventSystem>()) es->SetPixelDragThreshold(ThresholdPixels());
}

// --- PopupNotification -----------------------------------------------------------------

PopupNotification* PopupNotification::Create(engine::ui::Canvas* canvas, std::shared_ptr<engine::render::Sprite> sprite,
                                             std::function<void()> onComplete) {
  // With a null canvas the popup is created without a parent.
  auto* o = SceneObject::Create("Popup", canvas ? canvas->sceneObject() : nullptr);
  o->AddComponent<RectTransform>()->StretchToParent();
  auto* group = o->AddComponent<engine::ui::CanvasGroup>();
  o->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
  auto* popup = o->AddComponent<PopupNotification>();
  popup->_canvasGroup = group;
  popup->_onComplete = std::move(onComplete);
  auto* inner = SceneObject::Create("PopupImage", o);
  auto* innerRect = inner->AddComponent<RectTransform>();
  auto* image = inner->AddComponent<engine::ui::Image>();
  image->SetRaycastTarget(false);
  // The image takes the texture's size in pixels. This has to come before the sprite is moved into
  // the image below, which leaves the pointer empty.
  if (sprite && sprite->texture()) {
    innerRect->SetSizeDelta(Vector2(static_cast<float>(sprite->texture()->width()),
                                    static_cast<float>(sprite->texture()->height())));
  }
  image->SetSprite(std::move(sprite));
  popup->_popupImage = image;
  return popup;
}

// The popup counts as visible once the fade-in has finished, so taps during the fade are ignored.
// The clock starts with the fade, so SHOW_SECONDS includes FADE_TIME.
void PopupNotification::Start() {
  auto* group = _canvasGroup.Get();
  if (group) {
    group->SetAlpha(0.0f);
    engine::Ref<PopupNotification> self(this);
    platform::tween::FadeTo(group, 1.0f, FADE_TIME).OnComplete([self] {
      // The fade's end may come after the popup is destroyed or while it is closing; the Ref and
      // the flag keep it from being marked visible then.
      if (self && !self->_closing) self->_isVisible = true;
    });
  }
  if (auto* image = _popupImage.Get()) {
    image->transform()->SetLocalScale(Vector3(0.0f, 0.0f, 1.0f));
    platform::tween::ScaleTo(image->transform(), Vector3(1.0f), FADE_TIME);
  }
  _createTime = engine::Time::realtimeSinceStartup();
}

void PopupNotification::Update() {
  if (_isVisible && engine::Time::realtimeSinceStartup() - _createTime > SHOW_SECONDS) Close();
}

void PopupNotification::OnPointerDown(engine::ui::PointerEventData&) {
  if (_isVisible) Close();
}

// The flag lets the closing run once, so a tap and the timeout together still give one completion
// call.
void PopupNotification::Close() {
  if (_closing) return;
  _closing = true;
  _isVisible = false;
  engine::Ref<PopupNotification> self(this);
  // Holds a Ref instead of `this`, because the object can be destroyed by others during the fade.
  // The callback runs before Destroy, while the popup still exists.
  auto finish = [self] {
    if (!self) return;
    if (self->_onComplete) engine::Guarded(self->_onComplete);
    engine::Object::Destroy(self->sceneObject());
  };
  if (auto* group = _canvasGroup.Get()) {
    // Stops a fade-in that is still running, which would otherwise pull the alpha the other way.
    platform::tween::Tweens::Kill(group);
    platform::tween::FadeTo(group, 0.0f, FADE_TIME).OnComplete(finish);
  } else {
    finish();
  }
}

// --- Cells ---------------------------------------------------------------------------

void PlaysetCell::SetPlaysetName(const std::string& playsetName) {
  if (auto* f = _fontStyle.Get()) f->SetTextString(playsetName);
}

void PlaysetCell::Highlight(const engine::Color& highlightColor) {
  if (auto* f = _fontStyle.Get()) f->SetColorMultiply(highlightColor);
}

// Does not bring back the colour from before Highlight; it sets the Grey style, or white without a
// UIStyles instance.
void PlaysetCell::Unhighlight() {
  auto* f = _fontStyle.Get();
  if (!f) return;
  UIStyles* styles = UIStyles::Instance();
  f->SetColorMultiply(styles ? styles->ColorOrDefault(UIStyles::EColorStyles::Grey) : engine::Color::White());
}

bool PlaysetCell::ContainsPoint(const Vector3& worldPoint) const {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return false;
  // The point's depth is dropped before the conversion, so the test depends on x and y of the
  // world point.
  const Vector3 local = rt->InverseTransformPoint(Vector3(worldPoint.x, worldPoint.y, 0.0f));
  return rt->rect().Contains(Vector2(local.x, local.y));
}

void PaletteCell::SetParts(UICircle* circle, UICircle* outline, engine::ui::Image* checkmark, RectTransform* swatch) {
  _circle = circle;
  _outline = outline;
  _checkmark = checkmark;
  _swatch = swatch;
}

// Covers the same four references that SetParts fills; a new part needs an entry in both, or it
// would be left out of the remapping.
void PaletteCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_circle);
  map.Remap(_outline);
  map.Remap(_checkmark);
  map.Remap(_swatch);
}

// The circle's graphic is the one place the colour is stored. Palette::OnItemClicked hands this
// value to its listeners, and a cell without a circle reports white.
engine::Color PaletteCell::Color() const {
  auto* c = _circle.Get();
  return c ? c->color() : engine::Color::White();
}

void PaletteCell::SetColor(const engine::Color& c) {
  if (auto* circle = _circle.Get()) circle->SetColor(c);
}

// Moves the swatch with its children inside the cell; the cell's root stays where the carousel put
// it.
void PaletteCell::SetPostion(EPosition p) {
  auto* swatch = _swatch.Get();
  if (!swatch) return;
  if (p == EPosition::HIGH) swatch->SetAnchoredPosition(Vector2(0.0f, 25.0f));
  if (p == EPosition::LOW) swatch->SetAnchoredPosition(Vector2(0.0f, -25.0f));
}

// The tick is black on light colours and white on dark ones. It is chosen from the colour at this
// moment, so SetColor must come first; a later SetColor leaves the tick as it is.
void PaletteCell::Select() {
  auto* check = _checkmark.Get();
  if (!check) return;
  check->sceneObject()->SetActive(true);
  check->SetColor(Grayscale(Color()) > GRAYSCALE_THRESHOLD ? engine::Color::Black() : engine::Color::White());
}

void PaletteCell::Deselect() {
  if (auto* check = _checkmark.Get()) check->sceneObject()->SetActive(false);
}

void PaletteCell::Highlight() {
  if (auto* o = _outline.Get()) o->SetEnabled(true);
}

void PaletteCell::Dehighlight() {
  if (auto* o = _outline.Get()) o->SetEnabled(false);
}

// Tests the swatch's rectangle, not the cell's, so the hit area follows the HIGH or LOW shift. It
// is a square: on a 96-unit swatch a point 40 right and 40 up from the centre counts, although it
// lies outside the drawn circle.
bool PaletteCell::ContainsPoint(const Vector3& worldPoint) const {
  auto* swatch = _swatch.Get();
  if (!swatch) return false;
  const Vector3 local = swatch->InverseTransformPoint(Vector3(worldPoint.x, worldPoint.y, 0.0f));
  return swatch->rect().Contains(Vector2(local.x, local.y));
}

}  // namespace Skitmaster
