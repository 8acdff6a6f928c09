#pragma once
// The fast scroller of a carousel with many items: a strip whose presses
// drive the carousel (FastScrollerController), a marker that shows where in
// the list the carousel stands and slides round from one end of its track to
// the other when it passes an end (FastScrollerIndicator), and a bubble with
// the picture and name of the item under the finger (FastScrollerZoom).
// While the marker shows, the finger's x on the strip picks the place in the
// whole list; otherwise the strip drags the carousel as the carousel would.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "ui/carousel/scroller_controller.h"

namespace engine {
class Animator;
}
namespace engine::render {
class Sprite;
}
namespace Skitmaster {
class ActivationFadeIn;
class CrossFadeCanvasGroups;
}  // namespace Skitmaster

namespace ScrollingMachine {

class FastScrollerIndicator : public engine::Component {
 public:
  enum class ScrollingAxis { Horizontal = 0, Vertical = 1 };

  // Where the marker stands along its axis (x or y of its anchored position).
  class CurrentPosition {
   public:
    explicit CurrentPosition(engine::ui::RectTransform* rect) : _rect(rect) {}
    virtual ~CurrentPosition() = default;
    virtual float Get() const = 0;
    virtual void Set(float value) = 0;

   protected:
    engine::Ref<engine::ui::RectTransform> _rect;
  };
  class CurrentHorizontalPosition : public CurrentPosition {
   public:
    using CurrentPosition::CurrentPosition;
    float Get() const override;
    void Set(float value) override;
  };
  class CurrentVerticalPosition : public CurrentPosition {
   public:
    using CurrentPosition::CurrentPosition;
    float Get() const override;
    void Set(float value) override;
  };

  // The slide out past one end of the track and in from the other.
  class AnimateScreenWrap {
   public:
    enum class States { Idle = 0, AnimateOut = 1, AnimateIn = 2, Disabled = 3 };
    // `tweenLerp`: seconds since a phase began -> progress 0..1.
    explicit AnimateScreenWrap(std::function<float(float)> tweenLerp = DefaultCurve);
    bool IsDisabled() const { return _state == States::Disabled; }
    bool IsIdling() const { return _state == States::Idle; }
    bool IsAnimating() const { return _state == States::AnimateOut || _state == States::AnimateIn; }
    States State() const { return _state; }
    // Starts the slide out when the target jumped across more than half the
    // track; true while a slide runs.
    bool TryWrap(float currentPosition, float targetPosition, float halfRange, float width);
    // The marker's place this frame; false when it simply stands on the target.
    bool UpdatePosition(float targetPosition, float& position);
    void Enable();
    void Disable() { _state = States::Disabled; }
    // 0.2 s, eased in and out.
    static float DefaultCurve(float seconds);

   private:
    std::function<float(float)> _tweenLerp;
    States _state = States::Idle;
    double _startTime = 0.0;
    float _startOffset = 0.0f, _endOffset = 0.0f;
    bool _dirty = false;
  };

  static constexpr float DEFAULT_SCROLL_RANGE_SCALE = 0.95f;

  explicit FastScrollerIndicator(ScrollingAxis axis = ScrollingAxis::Horizontal,
                                 std::function<float(float)> wrapCurve = AnimateScreenWrap::DefaultCurve);
  // A copy keeps the settings; it finds its own rectangle and fader when it wakes.
  FastScrollerIndicator(const FastScrollerIndicator& other);

  bool IsVisible() const;
  // Places the marker for a carousel scroll percentage (0: item 0 centred).
  void OnScroll(float scrollPercentage);
  void OnPointerDown() { _animateScreenWrap.Enable(); }
  void OnPointerUp() { _animateScreenWrap.Disable(); }
  void OnFastScrollPointerDown();
  void OnFastScrollPointerUp();
  void PrepareForPreSceneChange();
  float TargetPosition() const { return _targetPosition; }
  const AnimateScreenWrap& ScreenWrap() const { return _animateScreenWrap; }
  void SetScrollRangeScale(float s) { _scrollRangeScale = s; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float AxisSize(const engine::ui::RectTransform* rect) const;
  // The fader on the marker's object.
  Skitmaster::ActivationFadeIn* Fader() const;
  AnimateScreenWrap _animateScreenWrap;
  mutable engine::Ref<Skitmaster::ActivationFadeIn> _activationFadeInScript;
  float _scrollRangeScale = DEFAULT_SCROLL_RANGE_SCALE;
  float _targetPosition = 0.0f;
  ScrollingAxis _scrollingAxis;
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  std::unique_ptr<CurrentPosition> _currentPosition;
};

class FastScrollerZoom : public engine::Component {
 public:
  static constexpr float DEFAULT_FADE_IN_DELAY = 0.25f;
  static constexpr float CROSS_FADE_SECONDS = 0.25f;
  void OnFastScrollPointerDown();
  void OnFastScrollPointerUp();
  void PrepareForPreSceneChange();
  // Shows a picture and a text, cross-fading from what showed before.
  void Populate(std::shared_ptr<engine::render::Sprite> sprite, const std::string& text);
  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(_crossFader);
    map.Remap(_activationFader);
  }

 private:
  // The faders on the bubble's object.
  Skitmaster::ActivationFadeIn* Fader();
  Skitmaster::CrossFadeCanvasGroups* CrossFader();
  float _fadeInDelay = DEFAULT_FADE_IN_DELAY;
  engine::Ref<Skitmaster::CrossFadeCanvasGroups> _crossFader;
  engine::Ref<Skitmaster::ActivationFadeIn> _activationFader;
};

// On the carousel's object, beside its ScrollerController (and an animator
// with the bool "FastScrollLayout", when the carousel has a fast-scroll layout).
class FastScrollerController : public engine::Component {
 public:
  static constexpr const char* FAST_SCROLL_LAYOUT = "FastScrollLayout";
  void SetParts(FastScrollerIndicator* indicator, FastScrollerZoom* zoom) {
    _fastScrollerIndicator = indicator;
    _fastScrollerZoom = zoom;
  }

  // The strip's pointer events.
  void OnPointerDown(engine::ui::PointerEventData& e);
  void OnPointerDrag(engine::ui::PointerEventData& e);
  void OnPointerUp(engine::ui::PointerEventData& e);
  // Before the screen is left: the marker and the bubble go for good.
  void PrepareForPreSceneChange();
  void PopulateFastScrollerZoom(std::shared_ptr<engine::render::Sprite> sprite, const std::string& text);
  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(_fastScrollerIndicator);
    map.Remap(_fastScrollerZoom);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnScrollerControllerPointerDown();
  void OnScrollerControllerPointerUp();
  void OnOffsetSet(float offset);
  void SetLayout(bool fast);

  engine::Ref<FastScrollerIndicator> _fastScrollerIndicator;
  engine::Ref<FastScrollerZoom> _fastScrollerZoom;
  engine::Ref<ScrollerController> _scrollerController;
  engine::Ref<engine::Animator> _animator;
  engine::Connection _downConnection = 0, _upConnection = 0, _offsetConnection = 0;
};

// The fast-scroll strip's input area: hands its presses to the controller.
class FastScrollStrip : public engine::Component,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler,
                        public engine::ui::IInitializePotentialDragHandler,
                        public engine::ui::IDragHandler {
 public:
  void SetController(FastScrollerController* c) { _controller = c; }
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(engine::ui::PointerEventData& e) override;
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_controller); }

 private:
  engine::Ref<FastScrollerController> _controller;
};

}  // namespace ScrollingMachine
