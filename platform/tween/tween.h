#pragma once
// The tween library: values animated over time, driven once per frame (after
// the frame tasks, before LateUpdate).
//
//   Tween t = Tweens::To<float>([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 0.25f)
//                 .SetTarget(source).OnComplete([] { ... });
//   co_await t.WaitForCompletion();
//
// Rules:
// - Any number of tweens may run on one target at once; each writes its value
//   every frame, so of two tweens of one value the one that ends last wins.
// - A tween is first stepped in the frame in which it is made, with a time
//   step of 0 (start values are taken then, after any delay); from the next
//   frame on it advances by the frame's scaled (or unscaled) time.
// - A duration of 0 or less ends at the end value on the first step; such a
//   tween plays once whatever its loops.
// - OnComplete runs once, when the last loop ends or when Kill(true) /
//   Complete() jumps to the end. OnKill runs once, when the tween stops by
//   ending or being killed. A tween whose target has been destroyed is dropped
//   quietly, without either callback.
// - Handles are weak: once a tween has stopped its handle reads as inactive
//   and every call on it does nothing.
// - Exceptions from setters and callbacks are logged; a throwing setter stops
//   its tween (without callbacks).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tasks/frame_task.h"
#include "platform/tween/ease.h"

namespace platform::tween {

enum class LoopType { Restart, Yoyo };
enum class LogLevel { None, Errors, Warnings, Verbose };

// Finished tweens are always recycled (their slots are reused behind
// generation-checked handles) and the library always runs safely (dropping
// tweens of destroyed targets, catching what callbacks throw); what it logs
// is the one setting.
struct Settings {
  LogLevel logLevel = LogLevel::Errors;
};

namespace detail {
struct Core;
class Manager;
}  // namespace detail

class Tween {
 public:
  Tween() = default;

  // Running or waiting for its delay (nested tweens: while their sequence is).
  bool IsActive() const;
  // The length of one loop, without the delay.
  float Duration() const;

  Tween& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f);
  Tween& SetEase(EaseFunction ease);
  Tween& SetDelay(float seconds);
  // `loops` plays in all; -1 loops forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The object whose destruction drops the tween, and by which Kill finds it.
  Tween& SetTarget(const engine::Object* target);
  Tween& SetIgnoreTimeScale(bool ignore);
  Tween& OnComplete(std::function<void()> action);
  Tween& OnKill(std::function<void()> action);
  Tween& OnUpdate(std::function<void()> action);

  // Stops the tween; with `complete`, first jumps to its end and completes.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

  // A frame-task wait that ends once the tween has stopped (ended or killed);
  // at once when it already has.
  engine::ConditionAwaiter WaitForCompletion() const;

  friend bool operator==(const Tween& a, const Tween& b) = default;

 protected:
  Tween(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
  detail::Core* Live() const;

  std::uint32_t slot_ = UINT32_MAX;
  std::uint32_t generation_ = 0;
  friend class detail::Manager;
  friend class Sequence;
  friend class Tweens;
};

// A timeline of tweens, callbacks and intervals. Sequences ease linearly
// unless given another ease; they loop with Restart only.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Adds `tween` after everything added so far / at the start of the last
  // appended item / at `time`. The tween must be new (not yet stepped) and
  // must not loop forever; it then belongs to this sequence.
  Sequence& Append(Tween tween);
  Sequence& Join(Tween tween);
  Sequence& Insert(float time, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float time, std::function<void()> callback);

  Sequence& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f) {
    Tween::SetEase(ease, overshootOrAmplitude, period);
    return *this;
  }
  Sequence& SetEase(EaseFunction ease) {
    Tween::SetEase(std::move(ease));
    return *this;
  }
  Sequence& SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
  }
  Sequence& SetLoops(int loops) {
    Tween::SetLoops(loops, LoopType::Restart);
    return *this;
  }
  Sequence& SetTarget(const engine::Object* target) {
    Tween::SetTarget(target);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> action) {
    Tween::OnComplete(std::move(action));
    return *this;
  }
  Sequence& OnKill(std::function<void()> action) {
    Tween::OnKill(std::move(action));
    return *this;
  }

 private:
  using Tween::Tween;
  friend class Tweens;
};

// Linear interpolation of the tweened types (quaternions: spherical, along
// the shortest way). Not clamped, so overshooting eases overshoot.
template <typename T>
T TweenLerp(const T& a, const T& b, float t) {
  return a + (b - a) * t;
}
template <>
engine::Quaternion TweenLerp(const engine::Quaternion& a, const engine::Quaternion& b, float t);
template <>
engine::Color TweenLerp(const engine::Color& a, const engine::Color& b, float t);

class Tweens {
 public:
  // Start-up configuration; also hooks the library into the running engine.
  static void Init(Settings settings);

  // Tweens the value that `getter` reads to `end` over `duration` seconds;
  // the start is read when the tween starts (after its delay).
  template <typename T>
  static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration);
  // Tweens a value of its own from `from` to `to`, handing each step to `onValue`.
  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
  // A tween that only waits; useful in sequences and as a timer.
  static Tween Delay(float seconds);
  static Sequence NewSequence();

  // Stops every running tween whose target is `target`; returns how many.
  static int Kill(const engine::Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const engine::Object* target);
  static int ActiveCount();

  // Steps every tween by `deltaTime` (scaled) and `unscaledDeltaTime`. The
  // engine does this once per frame; call it directly only without an engine.
  static void Update(float deltaTime, float unscaledDeltaTime);

 private:
  friend Tween MakeCustomTween(std::function<void()> startup, std::function<void(float)> apply,
                               float duration, const engine::Object* target);
};

// A tween over a start action (run when the tween starts) and an apply action
// that takes the eased progress; the building block of shortcut tweens.
Tween MakeCustomTween(std::function<void()> startup, std::function<void(float)> apply, float duration,
                      const engine::Object* target);

template <typename T>
Tween Tweens::To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
  auto start = std::make_shared<T>();
  return MakeCustomTween([getter = std::move(getter), start] { *start = getter(); },
                         [setter = std::move(setter), start, end](float e) {
                           setter(TweenLerp(*start, end, e));
                         },
                         duration, nullptr);
}

}  // namespace platform::tween
