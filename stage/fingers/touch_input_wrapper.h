#pragma once
// TouchInputWrapper: the one place that reads the platform's touches. It
// copies them into a cache once per frame, so that every query of a frame
// sees the same list, and repairs fingers that vanished without an end
// event: such a finger is reported once more, as cancelled at its last
// position, in the first refresh that misses it.
//
// The previous list is the one of the last frame in which anything asked,
// so a finger that lifted in a frame nobody asked in still yields its
// touch-up. Main thread only; the cache is process-wide.
#include <cstdint>
#include <vector>

#include "engine/input/input.h"
#include "stage/fingers/my_touch.h"

namespace Skitmaster {

class TouchInputWrapper {
 public:
  struct MyTouchEvent {
    MyTouch _myTouch;
    engine::TouchPhase _phase = engine::TouchPhase::Canceled;

    MyTouchEvent() = default;
    explicit MyTouchEvent(const engine::Touch& touch)
        : _myTouch(touch.position, touch.fingerId), _phase(touch.phase) {}
    MyTouchEvent(const MyTouch& touch, engine::TouchPhase phase) : _myTouch(touch), _phase(phase) {}

    // Ended or cancelled.
    bool IsUp() const {
      return _phase == engine::TouchPhase::Ended || _phase == engine::TouchPhase::Canceled;
    }
  };

  // The number of cached events, real and synthetic.
  static int touchCount();
  // The event at `touchIndex`. An index at or past the end logs an error and
  // gives a cancelled event of finger 0 at (0, 0).
  static MyTouchEvent GetTouch(int touchIndex);
  // Refills the cache unless it already holds this frame's touches.
  static void UpdateCachedTouchEvents();
  static bool ContainsFinger(const std::vector<MyTouchEvent>& touchList, int fingerId);

 private:
  static std::vector<MyTouchEvent> s_cachedTouches;
  static bool s_hasCache;
  static std::int64_t s_cachedFrameIndex;
};

}  // namespace Skitmaster
