#pragma once
// Small widgets and helpers: colour helpers, event-system helpers, a
// pointer-down trigger, letterbox bars, a pill, rectangle followers,
// small-screen and density adjusters, a sorting-layer marker, a dimming
// picture popup, and the cells of the playset and colour carousels.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/carousel/scroller_controller_cell.h"
#include "ui/styles/ui_styles.h"

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class UICircle;
class UIFontStyle;

class ColorExtensions {
 public:
  static engine::Color GetWithAlpha(const engine::Color& color, float newAlpha) {
    return {color.r, color.g, color.b, newAlpha};
  }
};

class EventSystemUtils {
 public:
  static bool HasActiveEventSystem();
  static void DisableCurrent();
};

// Calls its entries' listeners on a pointer press over its object.
class EventTrigger : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  enum class EventTriggerType { PointerDown };
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerDown;
    std::function<void(engine::ui::PointerEventData&)> callback;
  };
  std::vector<Entry>& triggers() { return _triggers; }
  void OnPointerDown(engine::ui::PointerEventData& e) override;

 private:
  std::vector<Entry> _triggers;
};

class EventTriggerExtensions {
 public:
  static void AddPointerDownTrigger(EventTrigger* trig, std::function<void(engine::ui::PointerEventData&)> listener);
};

// Bars above and below a full-width 16:9 picture.
class Border16x9 : public engine::Component {
 public:
  enum class Anchor { TOP = 0, BOTTOM = 1 };
  // The letterbox of a screen: bars "BorderTop" and "BorderBottom" of
  // `color` under `host` (a full-screen object), sized live to the picture
  // between them; they take no touches.
  static Border16x9* Letterbox(engine::SceneObject* host, const engine::Color& color);
  engine::ui::Image* Top() const { return _top.Get(); }
  engine::ui::Image* Bottom() const { return _bottom.Get(); }
  void SetBars(engine::ui::Image* top, engine::ui::Image* bottom) {
    _top = top;
    _bottom = bottom;
  }
  void SetLiveUpdate(bool v) { _liveUpdate = v; }
  const engine::Color& Color() const { return _color; }
  void SetColor(const engine::Color& c);
  void UpdateBorder();
  static void SetBarHeight(engine::ui::RectTransform* trans, float height, Anchor anchor);
  // The height of each bar over a parent of `size`: what makes the picture
  // between them 16:9 (0 for a parent wider than that).
  static float BarHeight(const engine::Vector2& size);

 protected:
  void Start() override { UpdateBorder(); }
  void Update() override {
    if (_liveUpdate) UpdateBorder();
  }

 private:
  engine::Ref<engine::ui::Image> _top, _bottom;
  engine::Color _color = engine::Color::Black();
  bool _liveUpdate = false;
};

// A middle fill between two end circles whose width follows the height.
class Pill : public engine::Component {
 public:
  void SetParts(engine::ui::RectTransform* middle, engine::ui::RectTransform* left, engine::ui::RectTransform* right) {
    _middleFill = middle;
    _leftCircle = left;
    _rightCircle = right;
  }

 protected:
  void Awake() override { _rectTransform = dynamic_cast<engine::ui::RectTransform*>(transform()); }
  void Update() override;

 private:
  engine::Ref<engine::ui::RectTransform> _middleFill, _leftCircle, _rightCircle, _rectTransform;
};

class UIMatchRectTransformPosition : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> Master;
  void SetMatch(bool x, bool y) {
    _matchX = x;
    _matchY = y;
  }

 protected:
  void Awake() override { _slave = dynamic_cast<engine::ui::RectTransform*>(transform()); }
  void LateUpdate() override;

 private:
  bool _matchX = true, _matchY = true;
  engine::Ref<engine::ui::RectTransform> _slave;
};

class UIMatchRectTransformSize : public engine::Component {
 public:
  void SetMaster(engine::ui::RectTransform* m) { _master = m; }

 protected:
  void Awake() override { _slave = dynamic_cast<engine::ui::RectTransform*>(transform()); }
  void Update() override;

 private:
  engine::Ref<engine::ui::RectTransform> _master, _slave;
};

// Enlarges its object on small screens.
class SmallScreenScale : public engine::Component {
 public:
  explicit SmallScreenScale(float scale = UIStyles::SMALL_SCREEN_SIZE_SCALE) : _scale(scale) {}

 protected:
  void Awake() override;

 private:
  float _scale;
};

// Sets the event system's drag threshold to a fixed distance on the glass.
class DragThresholdInches : public engine::Component {
 public:
  static inline float s_inches = 0.1f;
  static int ThresholdPixels();

 protected:
  void Start() override;
};

// An invisible touch area centred on a small control, so that a child's
// fingertip finds it: at least MIN_SIZE across (9 mm at 160 dpi, the screen
// the layouts are drawn for), never smaller than the control. Its touches
// go to the control's own handlers, as a touch on the control would.
class TouchTarget {
 public:
  static constexpr float MIN_SIZE = 58.0f;
  // Adds the area as the first child of `control` (under its pictures);
  // returns it.
  static engine::SceneObject* Grow(engine::SceneObject* control, float minSize = MIN_SIZE);
};

// A marker with no behaviour of its own, for scene data to put on objects.
class SortingLayerExposed : public engine::Component {};

// A picture over a dimmed screen that closes on a tap or after 3 seconds.
class PopupNotification : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  static constexpr float FADE_TIME = 0.25f;
  static constexpr float SHOW_SECONDS = 3.0f;
  static PopupNotification* Create(engine::ui::Canvas* canvas, std::shared_ptr<engine::render::Sprite> sprite,
                                   std::function<void()> onComplete);
  void Close();
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  bool IsVisible() const { return _isVisible; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::Image> _popupImage;
  double _createTime = 0.0;
  bool _isVisible = false;
  bool _closing = false;
  std::function<void()> _onComplete;
};

// The label cell of the playset carousel.
class PlaysetCell : public engine::Component, public ScrollingMachine::IScrollerControllerCell {
 public:
  void SetFontStyle(UIFontStyle* f) { _fontStyle = f; }
  void SetPlaysetName(const std::string& playsetName);
  void Highlight(const engine::Color& highlightColor);
  void Unhighlight();
  bool ContainsPoint(const engine::Vector3& worldPoint) const override;
  // A copy (a cell made from a template) points at its own parts.
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_fontStyle); }

 private:
  engine::Ref<UIFontStyle> _fontStyle;
};

// A colour swatch of the palette carousel.
class PaletteCell : public engine::Component, public ScrollingMachine::IScrollerControllerCell {
 public:
  enum class EPosition { HIGH = 0, LOW = 1 };
  static constexpr float GRAYSCALE_THRESHOLD = 0.9f;
  void SetParts(UICircle* circle, UICircle* outline, engine::ui::Image* checkmark, engine::ui::RectTransform* swatch);
  engine::Color Color() const;
  void SetColor(const engine::Color& c);
  void SetPostion(EPosition p);
  void Select();
  void Deselect();
  void Highlight();
  void Dehighlight();
  bool ContainsPoint(const engine::Vector3& worldPoint) const override;
  static float Grayscale(const engine::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  engine::Ref<UICircle> _circle, _outline;
  engine::Ref<engine::ui::Image> _checkmark;
  engine::Ref<engine::ui::RectTransform> _swatch;
};

}  // namespace Skitmaster
