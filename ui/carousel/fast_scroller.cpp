/*
 * Runs the fast scrolling of a carousel. Pointer events on a strip go to the controller, which
 * passes them to the ScrollerController's base handlers and shows a zoom bubble and a marker. The
 * way back runs through events: when the scroller reports a new offset, the controller moves the
 * marker to the matching place on its track. The track is a loop, so a jump of more than half its
 * length can be shown as the marker leaving at one end and entering at the other. References are
 * tested at use, and a missing marker, bubble or fader merely drops its part of the effect.
 */
#include "ui/carousel/fast_scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "ui/motion/ui_utils.h"

namespace ScrollingMachine {

namespace {

// Times are subtracted as doubles and narrowed to float afterwards, which keeps short intervals
// precise after a long run.
double Now() { return engine::Time::realtimeSinceStartup(); }

float Lerp(float a, float b, float v) {
  // The clamp stops a curve that overshoots from carrying the marker past either end.
  v = std::clamp(v, 0.0f, 1.0f);
  return a + (b - a) * v;
}

float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }  // sign(0) = +1

}  // namespace

// --- Marker position -----------------------------------------------------------------

float FastScrollerIndicator::CurrentHorizontalPosition::Get() const {
  auto* r = _rect.Get();
  return r ? r->anchoredPosition().x : 0.0f;
}

void FastScrollerIndicator::CurrentHorizontalPosition::Set(float value) {
  // Writes one coordinate and keeps the other, so the marker stays on its line across the track.
  if (auto* r = _rect.Get()) r->SetAnchoredPosition(engine::Vector2(value, r->anchoredPosition().y));
}

float FastScrollerIndicator::CurrentVerticalPosition::Get() const {
  auto* r = _rect.Get();
  return r ? r->anchoredPosition().y : 0.0f;
}

void FastScrollerIndicator::CurrentVerticalPosition::Set(float value) {
  if (auto* r = _rect.Get()) r->SetAnchoredPosition(engine::Vector2(r->anchoredPosition().x, value));
}

// --- Wrap-around -----------------------------------------------------------------------

FastScrollerIndicator::AnimateScreenWrap::AnimateScreenWrap(std::function<float(float)> tweenLerp)
    : _tweenLerp(std::move(tweenLerp)) {}

float FastScrollerIndicator::AnimateScreenWrap::DefaultCurve(float seconds) {
  // A smooth step over 0.2 seconds: 0.05 s gives about 0.16, 0.1 s gives 0.5, and from 0.2 s on
  // the result stays 1. Each of the two legs runs through it once.
  const float t = std::clamp(seconds / 0.2f, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

void FastScrollerIndicator::AnimateScreenWrap::Enable() {
  // TryWrap starts a wrap from Idle alone, so while the state is Disabled the marker jumps
  // straight to its target.
  if (_state == States::Disabled) _state = States::Idle;
}

bool FastScrollerIndicator::AnimateScreenWrap::TryWrap(float current, float target, float halfRange, float width) {
  // With a half range of 100 and a width of 20, going from 90 to -80 is a distance of 170, so the
  // marker heads for 120, just off the near end. The result is also true for a wrap already under
  // way, which tells the caller to leave the position to Update.
  if (_state == States::Idle && std::fabs(target - current) > halfRange) {
    _state = States::AnimateOut;
    _startTime = Now();
    _startOffset = current;
    _endOffset = (halfRange + width) * Sign(current);  // just past the end the marker is near
    _dirty = true;
  }
  return IsAnimating();
}

bool FastScrollerIndicator::AnimateScreenWrap::UpdatePosition(float target, float& position) {
  position = target;
  // A false result means that there is nothing to write, since OnScroll has already placed the
  // marker itself.
  if (!_dirty) return false;
  // Without a curve the progress is 1 at once, and each leg takes a single update.
  const float v = _tweenLerp ? _tweenLerp(static_cast<float>(Now() - _startTime)) : 1.0f;
  switch (_state) {
    case States::AnimateOut:
      position = Lerp(_startOffset, _endOffset, v);
      if (v > 0.999f) {
        _state = States::AnimateIn;
        // The second leg gets its own start time; with the old one it would begin already
        // finished.
        _startTime = Now();
      }
      break;
    case States::AnimateIn:
      // In from past the end on the target's side.
      position = Lerp(std::fabs(_endOffset) * Sign(target), target, v);
      if (v > 0.999f) _state = States::Idle;
      break;
    case States::Idle:
    case States::Disabled:
      // One more update after the second leg writes the exact target, then lowers the flag so that
      // later updates leave the marker alone.
      position = target;
      _dirty = false;
      break;
  }
  return true;
}

// --- Indicator ---------------------------------------------------------------------------

FastScrollerIndicator::FastScrollerIndicator(ScrollingAxis axis, std::function<float(float)> wrapCurve)
    : _animateScreenWrap(std::move(wrapCurve)), _scrollingAxis(axis) {}

// The rectangle, the position accessor and the cached fader are left out because they belong to
// the source's object. The copy finds its own in Awake and Fader().
FastScrollerIndicator::FastScrollerIndicator(const FastScrollerIndicator& other)
    : Component(other),
      _animateScreenWrap(other._animateScreenWrap),
      _scrollRangeScale(other._scrollRangeScale),
      _scrollingAxis(other._scrollingAxis) {}

Skitmaster::ActivationFadeIn* FastScrollerIndicator::Fader() const {
  // Looked up on first use and repeated until one is found.
  if (!_activationFadeInScript) _activationFadeInScript = GetComponent<Skitmaster::ActivationFadeIn>();
  return _activationFadeInScript.Get();
}

void FastScrollerIndicator::Awake() {
  _rectTransform = dynamic_cast<engine::ui::RectTransform*>(transform());
  // The axis is settled once here, after which the marker moves through a single coordinate,
  // whichever way the track runs.
  if (_scrollingAxis == ScrollingAxis::Horizontal) {
    _currentPosition = std::make_unique<CurrentHorizontalPosition>(_rectTransform.Get());
  } else {
    _currentPosition = std::make_unique<CurrentVerticalPosition>(_rectTransform.Get());
  }
}

bool FastScrollerIndicator::IsVisible() const {
  auto* fader = Fader();
  return fader && fader->IsVisible();
}

float FastScrollerIndicator::AxisSize(const engine::ui::RectTransform* rect) const {
  if (!rect) return 0.0f;
  const engine::Rect r = rect->rect();
  return _scrollingAxis == ScrollingAxis::Horizontal ? r.width : r.height;
}

void FastScrollerIndicator::OnScroll(float p) {
  if (!isActiveAndEnabled() || !_currentPosition) return;
  auto* own = _rectTransform.Get();
  const float range = AxisSize(own ? own->parentRect() : nullptr) * _scrollRangeScale;
  // p and p + 1 are the same place: item 0 in the middle, the ends at p = 0.5.
  float a = std::fmod(p + 0.5f, 1.0f);
  // fmod keeps the sign of its input: p = -0.7 gives -0.2, which becomes 0.8, the same place as p
  // = 0.3.
  if (a < 0.0f) a += 1.0f;
  a = std::clamp(a, 0.0f, 1.0f);
  // On a range of 200, p = 0 gives 0, p = 0.25 gives 50, p = 0.5 gives -100 and p = 0.75 gives
  // -50. Crossing p = 0.5 therefore jumps between the ends, which is what TryWrap looks for.
  _targetPosition = range * a - range / 2.0f;
  // During a wrap just the target changes here; Update moves the marker.
  if (!_animateScreenWrap.TryWrap(_currentPosition->Get(), _targetPosition, range / 2.0f, AxisSize(own))) {
    _currentPosition->Set(_targetPosition);
  }
  if (auto* fader = Fader()) fader->Activate(0.0f);
}

void FastScrollerIndicator::Update() {
  float position = 0.0f;
  if (_currentPosition && _animateScreenWrap.UpdatePosition(_targetPosition, position)) _currentPosition->Set(position);
}

void FastScrollerIndicator::OnFastScrollPointerDown() {
  // Keeps the marker from fading out while the strip is held. The matching pointer-up call has to
  // follow, or the pause would stay.
  if (auto* fader = Fader()) fader->PauseAutoFadeOut();
}

void FastScrollerIndicator::OnFastScrollPointerUp() {
  if (auto* fader = Fader()) fader->UnpauseAutoFadeOut();
}

void FastScrollerIndicator::PrepareForPreSceneChange() {
  if (auto* fader = Fader()) {
    fader->Deactivate();
    fader->SetEnabled(false);
  }
}

// --- Zoom bubble -------------------------------------------------------------------------

Skitmaster::ActivationFadeIn* FastScrollerZoom::Fader() {
  if (!_activationFader) _activationFader = GetComponent<Skitmaster::ActivationFadeIn>();
  return _activationFader.Get();
}

Skitmaster::CrossFadeCanvasGroups* FastScrollerZoom::CrossFader() {
  if (!_crossFader) _crossFader = GetComponent<Skitmaster::CrossFadeCanvasGroups>();
  return _crossFader.Get();
}

void FastScrollerZoom::OnFastScrollPointerDown() {
  if (auto* f = Fader()) f->Activate(_fadeInDelay);
}

void FastScrollerZoom::OnFastScrollPointerUp() {
  if (auto* f = Fader()) f->Deactivate();
}

void FastScrollerZoom::PrepareForPreSceneChange() {
  if (auto* f = Fader()) {
    f->Deactivate();
    f->SetEnabled(false);
  }
}

void FastScrollerZoom::Populate(std::shared_ptr<engine::render::Sprite> sprite, const std::string& text) {
  auto* fader = CrossFader();
  if (!fader) return;
  // Picture and text both go into the back buffer before the fade starts, so they appear together.
  fader->PopulateBackBuffer(std::move(sprite), "");
  fader->PopulateBackBuffer(text, "");
  fader->CrossFade(CROSS_FADE_SECONDS);
}

// --- Controller --------------------------------------------------------------------------

void FastScrollerController::Awake() {
  _animator = GetComponent<engine::Animator>();
  _scrollerController = GetComponent<ScrollerController>();
  auto* sc = _scrollerController.Get();
  if (!sc) {
    engine::Log::Error("FastScrollerController needs a ScrollerController on its object");
    return;
  }
  engine::Ref<FastScrollerController> self(this);
  // The handlers are bound to this component's lifetime, and the connections are kept so that
  // OnDestroy can remove exactly these three.
  _downConnection = sc->PointerDown.Add(engine::WhileAlive(self, &FastScrollerController::OnScrollerControllerPointerDown));
  _upConnection = sc->PointerUp.Add(engine::WhileAlive(self, &FastScrollerController::OnScrollerControllerPointerUp));
  _offsetConnection = sc->OffsetSet.Add(engine::WhileAlive(self, &FastScrollerController::OnOffsetSet));
}

void FastScrollerController::OnDestroy() {
  if (auto* sc = _scrollerController.Get()) {
    sc->PointerDown.Remove(_downConnection);
    sc->PointerUp.Remove(_upConnection);
    sc->OffsetSet.Remove(_offsetConnection);
  }
}

void FastScrollerController::SetLayout(bool fast) {
  // An animator without this parameter is left alone.
  if (auto* animator = _animator.Get(); animator && animator->HasParameter(FAST_SCROLL_LAYOUT)) {
    animator->SetBool(FAST_SCROLL_LAYOUT, fast);
  }
}

void FastScrollerController::OnPointerDown(engine::ui::PointerEventData& e) {
  auto* sc = _scrollerController.Get();
  if (!sc) return;
  auto* indicator = _fastScrollerIndicator.Get();
  // Decided before the press is passed on, because handling it may itself bring up the marker. A
  // marker that is already visible gives an absolute drag, a hidden one a relative drag.
  const ScrollDragTypes type =
      indicator && indicator->IsVisible() ? ScrollDragTypes::Absolute : ScrollDragTypes::Relative;
  sc->OnPointerDownBase(e, type);
  SetLayout(true);
  if (auto* zoom = _fastScrollerZoom.Get()) zoom->OnFastScrollPointerDown();
  if (indicator) indicator->OnFastScrollPointerDown();
}

void FastScrollerController::OnPointerDrag(engine::ui::PointerEventData& e) {
  if (auto* sc = _scrollerController.Get()) sc->OnDragBase(e);  // never a drag-out
}

void FastScrollerController::OnPointerUp(engine::ui::PointerEventData& e) {
  if (auto* sc = _scrollerController.Get()) sc->OnPointerUpBase(e);  // no tap: it glides and settles
  if (auto* zoom = _fastScrollerZoom.Get()) zoom->OnFastScrollPointerUp();
  if (auto* indicator = _fastScrollerIndicator.Get()) indicator->OnFastScrollPointerUp();
}

void FastScrollerController::OnScrollerControllerPointerDown() {
  if (auto* indicator = _fastScrollerIndicator.Get()) indicator->OnPointerDown();
}

void FastScrollerController::OnScrollerControllerPointerUp() {
  if (auto* indicator = _fastScrollerIndicator.Get()) indicator->OnPointerUp();
  // The layout is reset on the scroller's own pointer-up event rather than in OnPointerUp, so a
  // release that the scroller reports from elsewhere ends the fast layout too.
  SetLayout(false);
}

void FastScrollerController::OnOffsetSet(float) {
  auto* sc = _scrollerController.Get();
  auto* indicator = _fastScrollerIndicator.Get();
  // The event's own value is ignored; the marker needs the scroller's percentage, which OnScroll
  // folds onto the loop.
  if (sc && indicator) indicator->OnScroll(sc->CurrentScrollPercentage());
}

void FastScrollerController::PrepareForPreSceneChange() {
  if (auto* indicator = _fastScrollerIndicator.Get()) indicator->PrepareForPreSceneChange();
  if (auto* zoom = _fastScrollerZoom.Get()) zoom->PrepareForPreSceneChange();
}

void FastScrollerController::PopulateFastScrollerZoom(std::shared_ptr<engine::render::Sprite> sprite,
                                                      const std::string& text) {
  if (auto* zoom = _fastScrollerZoom.Get()) zoom->Populate(std::move(sprite), text);
}

// --- Strip -------------------------------------------------------------------------------

void FastScrollStrip::OnPointerDown(engine::ui::PointerEventData& e) {
  // The strip keeps no press state of its own and forwards its events; without a controller they
  // are dropped.
  if (auto* c = _controller.Get()) c->OnPointerDown(e);
}

void FastScrollStrip::OnPointerUp(engine::ui::PointerEventData& e) {
  if (auto* c = _controller.Get()) c->OnPointerUp(e);
}

void FastScrollStrip::OnDrag(engine::ui::PointerEventData& e) {
  if (auto* c = _controller.Get()) c->OnPointerDrag(e);
}

}  // namespace ScrollingMachine
