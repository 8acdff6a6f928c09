/*
 * Turns the cached touch events into answers about fingers. The sequences scan the cache lazily,
 * one event per step, while the look-ups scan it by index at once. The frame helpers append to the
 * caller's lists without clearing them: fingers first, then the mouse when it stands in. No state
 * is kept here between calls, so the answers follow the cache.
 */
#include "stage/fingers/touches.h"

#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "stage/fingers/touch_input_wrapper.h"

namespace Skitmaster {

namespace {
constexpr int kPrimaryButton = 0;
constexpr float kFingerAtPointDistance = 0.01f;

// Only on a device without touch support, and in a frame without touches.
bool MouseStandsInForAFinger() { return !engine::Input::touchSupported() && engine::Input::touchCount() == 0; }
}  // namespace

// Scans from `index_` itself, so the constructor can test event 0, while operator++ steps past the
// current match before calling. With events Began, Moved, Ended, a walk over Ups rejects 0 and 1
// and stops at 2.
void Touches::TouchSequence::iterator::Seek() {
  for (; index_ < TouchInputWrapper::touchCount(); ++index_) {
    const TouchInputWrapper::MyTouchEvent e = TouchInputWrapper::GetTouch(index_);
    bool wanted = false;
    switch (sequence_->kind_) {
      case Kind::Downs:
        // Calling an empty std::function throws, so its presence is tested first. The predicate is
        // asked only about fingers that have just begun.
        wanted = e._phase == engine::TouchPhase::Began &&
                 (!sequence_->predicate_ || sequence_->predicate_(e._myTouch.fingerId));
        break;
      case Kind::Ups: wanted = e.IsUp(); break;
      // A finger that began this frame counts here too, so it shows up in both Downs and Active.
      case Kind::Active: wanted = !e.IsUp(); break;
    }
    if (wanted) {
      current_ = e._myTouch;
      return;
    }
  }
  done_ = true;
}

std::vector<Touches::MyTouch> Touches::TouchSequence::ToList() const {
  std::vector<MyTouch> list;
  for (const MyTouch& t : *this) list.push_back(t);
  return list;
}

Touches::TouchSequence Touches::CalcTouchDowns(FingerPredicate predicate) {
  return TouchSequence(TouchSequence::Kind::Downs, std::move(predicate));
}
Touches::TouchSequence Touches::CalcTouchUps() { return TouchSequence(TouchSequence::Kind::Ups, {}); }
Touches::TouchSequence Touches::CalcActiveTouches() { return TouchSequence(TouchSequence::Kind::Active, {}); }

void Touches::AddMouseTouchUpDowns(std::vector<MyTouch>& touchDowns, std::vector<MyTouch>& touchUps,
                                   const MousePredicate& predicate) {
  const engine::Vector3 mouse = engine::Input::mousePosition();
  // The two button tests are independent: a press that `predicate` refuses can still be followed
  // by a touch-up of the mouse finger.
  if (engine::Input::GetMouseButtonDown(kPrimaryButton) && (!predicate || predicate())) {
    touchDowns.emplace_back(engine::Vector2(mouse.x, mouse.y), MOUSE_FINGER_ID);
  }
  if (engine::Input::GetMouseButtonUp(kPrimaryButton)) {
    touchUps.emplace_back(engine::Vector2(mouse.x, mouse.y), MOUSE_FINGER_ID);
  }
}

void Touches::AddMouseTouches(std::vector<MyTouch>& touches) {
  if (!engine::Input::GetMouseButton(kPrimaryButton)) return;
  const engine::Vector3 mouse = engine::Input::mousePosition();
  touches.emplace_back(engine::Vector2(mouse.x, mouse.y), MOUSE_FINGER_ID);
}

void Touches::CalcFrameTouchUpDowns(std::vector<MyTouch>& touchDowns, std::vector<MyTouch>& touchUps,
                                    const FingerPredicate& fingerPredicate, const MousePredicate& mousePredicate) {
  // The range-for keeps the temporary sequence alive for the whole walk. Its iterators need that,
  // as they point back to it for the kind and the predicate.
  for (const MyTouch& t : CalcTouchDowns(fingerPredicate)) touchDowns.push_back(t);
  for (const MyTouch& t : CalcTouchUps()) touchUps.push_back(t);
  // The gate asks the platform's own touch count, not the cache's, so a synthetic cancelled event
  // in the cache does not hold the mouse back.
  if (MouseStandsInForAFinger()) AddMouseTouchUpDowns(touchDowns, touchUps, mousePredicate);
}

void Touches::CalcHeldTouches(std::vector<MyTouch>& touches) {
  for (const MyTouch& t : CalcActiveTouches()) touches.push_back(t);
  if (MouseStandsInForAFinger()) AddMouseTouches(touches);
}

int Touches::FindTouch(int fingerId) {
  const int n = TouchInputWrapper::touchCount();
  for (int i = 0; i < n; ++i) {
    if (TouchInputWrapper::GetTouch(i)._myTouch.fingerId == fingerId) return i;
  }
  return -1;
}

engine::Vector3 Touches::GetInputPosition(int fingerId) {
  if (fingerId < 0) return engine::Input::mousePosition();
  const int index = FindTouch(fingerId);
  if (index < 0) {
    engine::Log::Error("GetInputPosition on invalid fingerId: " + std::to_string(fingerId));
    return engine::Vector3(0.0f);
  }
  const engine::Vector2 p = TouchInputWrapper::GetTouch(index)._myTouch.position;
  return engine::Vector3(p.x, p.y, 0.0f);
}

int Touches::GetFingerIndex(const engine::Vector2& pos) {
  const int n = TouchInputWrapper::touchCount();
  for (int i = 0; i < n; ++i) {
    const Touches::MyTouch t = TouchInputWrapper::GetTouch(i)._myTouch;
    // The comparison is strict. A position copied from the cached event matches at distance 0; a
    // point one pixel away misses. If two fingers coincide, the first in cache order wins.
    if (glm::distance(t.position, pos) < kFingerAtPointDistance) return t.fingerId;
  }
  return -1;
}

}  // namespace Skitmaster
