#pragma once
// Touches: the questions the app asks about fingers each frame (which went
// down, which went up, which are still down, where a finger is, which
// finger lies at a point), answered from TouchInputWrapper's cache. On a
// device without touch support the left mouse button stands in as the
// finger MOUSE_FINGER_ID, and only there.
//
// The sequences are lazy: each step reads the cache, so a sequence walked
// in a later frame sees that frame's touches. Callers turn them into lists
// at once (ToList).
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/math.h"
#include "stage/fingers/my_touch.h"

namespace Skitmaster {

class Touches {
 public:
  static constexpr int MOUSE_FINGER_ID = -1;

  using MyTouch = Skitmaster::MyTouch;

  using FingerPredicate = std::function<bool(int fingerId)>;
  using MousePredicate = std::function<bool()>;

  // The cached events of one kind, in cache order.
  class TouchSequence {
   public:
    enum class Kind { Downs, Ups, Active };

    class iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = MyTouch;
      using difference_type = std::ptrdiff_t;
      using pointer = const MyTouch*;
      using reference = const MyTouch&;

      iterator() = default;
      const MyTouch& operator*() const { return current_; }
      const MyTouch* operator->() const { return &current_; }
      iterator& operator++() {
        ++index_;
        Seek();
        return *this;
      }
      void operator++(int) { ++*this; }
      // Only an iterator that has run out equals end().
      bool operator==(const iterator& other) const { return done_ == other.done_ && (done_ || index_ == other.index_); }

     private:
      friend class TouchSequence;
      iterator(const TouchSequence* sequence, bool done) : sequence_(sequence), done_(done) {
        if (!done_) Seek();
      }
      void Seek();

      const TouchSequence* sequence_ = nullptr;
      int index_ = 0;
      bool done_ = true;
      MyTouch current_;
    };

    TouchSequence(Kind kind, FingerPredicate predicate) : kind_(kind), predicate_(std::move(predicate)) {}
    // Each walk starts afresh, with the same predicate.
    iterator begin() const { return iterator(this, false); }
    iterator end() const { return iterator(this, true); }
    std::vector<MyTouch> ToList() const;

   private:
    Kind kind_;
    FingerPredicate predicate_;
  };

  // Fingers in phase began whose id passes `predicate` (none: every finger).
  static TouchSequence CalcTouchDowns(FingerPredicate predicate = {});
  // Fingers in phase ended or cancelled; never filtered, so that a finger
  // that went down over the UI still yields its touch-up.
  static TouchSequence CalcTouchUps();
  // Fingers neither ended nor cancelled.
  static TouchSequence CalcActiveTouches();

  // When the left button went down this frame and `predicate` is absent or
  // true, the mouse position joins `touchDowns` as MOUSE_FINGER_ID; when it
  // went up this frame, it joins `touchUps` (the predicate is not asked).
  static void AddMouseTouchUpDowns(std::vector<MyTouch>& touchDowns, std::vector<MyTouch>& touchUps,
                                   const MousePredicate& predicate = {});
  // While the left button is held, the mouse position as MOUSE_FINGER_ID.
  static void AddMouseTouches(std::vector<MyTouch>& touches);

  // One frame's touch-downs and touch-ups, as the screens hand them to the
  // touch-action scheduler: the fingers, and the mouse only on a device
  // without touch support in a frame without touches.
  static void CalcFrameTouchUpDowns(std::vector<MyTouch>& touchDowns, std::vector<MyTouch>& touchUps,
                                    const FingerPredicate& fingerPredicate = {},
                                    const MousePredicate& mousePredicate = {});

  // The fingers held now, and the held mouse on the same terms: what a
  // screen hands on as touch-downs when fingers already on the screen are
  // to start actions (the start of a take).
  static void CalcHeldTouches(std::vector<MyTouch>& touches);

  // Index of the first cached event of that finger, else -1.
  static int FindTouch(int fingerId);
  // For a negative id the mouse position; otherwise the finger's cached
  // position with z 0. A finger that is not cached logs an error and gives
  // (0, 0, 0).
  static engine::Vector3 GetInputPosition(int fingerId);
  // The finger whose cached position lies within 0.01 pixel of `pos`, else -1.
  static int GetFingerIndex(const engine::Vector2& pos);
};

}  // namespace Skitmaster
