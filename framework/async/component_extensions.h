#pragma once
// Small frame tasks started on a component: a smoothed value animation, and
// actions run after a delay, after an operation or at the end of the frame.
// Each task belongs to the component: it ends when the component is destroyed
// or its object deactivated.
#include <functional>
#include <string>

#include "engine/core/async_operation.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

template <typename T>
struct Vector2 {
  T x{};
  T y{};
  Vector2() = default;
  Vector2(T xval, T yval) : x(xval), y(yval) {}
  bool operator==(const Vector2&) const = default;
  // "(x, y)".
  std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

class ComponentExtensions {
 public:
  static float BezierEaseInEaseOut(float normTime);

  // Calls `func` with `start` at once, then each frame with the smoothed
  // value, and last with exactly `stop` (then `completion`), on real time.
  static engine::TaskHandle Animate(engine::Component* behave, float start, float stop, float duration,
                                    std::function<void(float)> func, std::function<void()> completion = {});
  // Runs `action` after `delay` seconds of scaled time: never in the frame of
  // the call, even for a delay of 0.
  static engine::TaskHandle PerformAfter(engine::Component* behaviour, float delay, std::function<void()> action);
  // Runs `action` once `op` has completed (at once when it already has).
  static engine::TaskHandle PerformAfter(engine::Component* behaviour, engine::AsyncOperation op,
                                         std::function<void()> action);
  // Runs `action` after `frames` frames: it waits one frame per count (and
  // runs at once for a count of 0 or less).
  static engine::TaskHandle PerformAfterFrames(engine::Component* behaviour, int frames, std::function<void()> action);
  // Runs `action` at the end of the current frame, after rendering.
  static engine::TaskHandle PerformAtEndOfFrame(engine::Component* behaviour, std::function<void()> action);
};

}  // namespace Skitmaster
