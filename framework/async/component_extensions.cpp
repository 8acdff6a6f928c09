/*
 * Turns plain callbacks into frame tasks that run on a component. The public starters pass their
 * component through Checked, then move their arguments into one of the file-local coroutines and
 * hand it to StartTask, whose handle they return. The coroutines take their parameters by value,
 * because the starter has returned by the time they resume after a wait and references to its
 * locals would dangle.
 */
#include "framework/async/component_extensions.h"

#include "engine/core/exception.h"
#include "engine/core/time.h"

namespace Skitmaster {

namespace {

// Returns its argument so that it can head the call chain. The object expression is evaluated
// before the arguments, so a throw here comes before a coroutine is created or a callback moved
// from.
engine::Component* Checked(engine::Component* c) {
  if (!c || c->IsDestroyed()) throw engine::ArgumentException("a frame task needs a live component");
  return c;
}

engine::FrameTask AnimateTask(float start, float stop, float duration, std::function<void(float)> func,
                              std::function<void()> completion) {
  // Kept as double, with only the difference narrowed to float: at 100000 s a float moves in steps
  // of about 0.008 s, which would make the motion jerky.
  const double startTime = engine::Time::realtimeSinceStartup();
  func(start);
  co_await engine::NextFrame();
  while (true) {
    const float elapsed = static_cast<float>(engine::Time::realtimeSinceStartup() - startTime);
    // The duration test guards the division, so a duration of 0 or less goes to `stop` on the
    // second frame. For 0.8 to 0 over 0.25 s, an elapsed 0.125 gives t = 0.5 and the value 0.4.
    if (duration > 0.0f && elapsed <= duration) {
      const float t = elapsed / duration;
      func(start + (stop - start) * ComponentExtensions::BezierEaseInEaseOut(t));
      co_await engine::NextFrame();
    } else {
      // Passes `stop` itself, as the interpolated value may miss it by rounding.
      func(stop);
      if (completion) completion();
      co_return;
    }
  }
}

engine::FrameTask AfterSeconds(float delay, std::function<void()> action) {
  co_await engine::Seconds(delay);
  action();
}

engine::FrameTask AfterOperation(engine::AsyncOperation op, std::function<void()> action) {
  co_await op;
  action();
}

engine::FrameTask AfterFrames(int frames, std::function<void()> action) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  action();
}

engine::FrameTask AtEndOfFrame(std::function<void()> action) {
  co_await engine::EndOfFrame();
  action();
}

}  // namespace

// Computes 3t² - 2t³ without clamping, so the input must lie in 0 to 1: 1.5 would give 0.
float ComponentExtensions::BezierEaseInEaseOut(float normTime) {
  return normTime * normTime * (3.0f - 2.0f * normTime);
}

engine::TaskHandle ComponentExtensions::Animate(engine::Component* behave, float start, float stop, float duration,
                                                std::function<void(float)> func, std::function<void()> completion) {
  return Checked(behave)->StartTask(AnimateTask(start, stop, duration, std::move(func), std::move(completion)));
}

engine::TaskHandle ComponentExtensions::PerformAfter(engine::Component* behaviour, float delay,
                                                     std::function<void()> action) {
  return Checked(behaviour)->StartTask(AfterSeconds(delay, std::move(action)));
}

engine::TaskHandle ComponentExtensions::PerformAfter(engine::Component* behaviour, engine::AsyncOperation op,
                                                     std::function<void()> action) {
  return Checked(behaviour)->StartTask(AfterOperation(std::move(op), std::move(action)));
}

engine::TaskHandle ComponentExtensions::PerformAfterFrames(engine::Component* behaviour, int frames,
                                                           std::function<void()> action) {
  return Checked(behaviour)->StartTask(AfterFrames(frames, std::move(action)));
}

engine::TaskHandle ComponentExtensions::PerformAtEndOfFrame(engine::Component* behaviour,
                                                            std::function<void()> action) {
  return Checked(behaviour)->StartTask(AtEndOfFrame(std::move(action)));
}

}  // namespace Skitmaster
