/*
 * Drives callbacks from a time-based curve through a component on a scene object, and offers a
 * wait of the same length to await. The extension functions build a curve and go through
 * SetAndYield to Set, which retires older tweeners before adding a new one; Update then advances
 * the curve, reports progress and finishes. Tween and wait share only the duration: the manager
 * counts the wait, so a manager must be awake before SetAndYield is called. PercentInterpolator
 * stands apart and chases a target that may change between calls.
 */
#include "framework/anim/generic_tweener.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/math/curve_utils.h"

namespace Vorlo::Core::AnimUtils {

using MathUtils::Clamp01;
using MathUtils::CurveUtils;

// Each call advances the clock kept in the curve, so it is meant to be called once per frame, and
// a curve object reused for a second tween would carry on from its old elapsed time. With a
// duration of 2 and steps of 0.5 the results are 0.25, 0.5, 0.75 and 1.
float GenericTweenerCurve::GetPercentComplete(float deltaTime) {
  _elapsedTime += deltaTime;
  // Keeps 0 / 0 from yielding NaN; the negated comparison catches a NaN duration as well.
  if (!(_duration > 0.0f)) return 1.0f;
  return Clamp01(_elapsedTime / _duration);
}

float SineGenericTweenerCurve::GetPercentComplete(float deltaTime) {
  return CurveUtils::SineCurve01(GenericTweenerCurve::GetPercentComplete(deltaTime));
}

float SigmoidGenericTweenerCurve::GetPercentComplete(float deltaTime) {
  return CurveUtils::SigmoidCurve01(GenericTweenerCurve::GetPercentComplete(deltaTime));
}

float CustomGenericTweenerCurve::GetPercentComplete(float deltaTime) {
  // The input is clamped to [0, 1] but the result is not. The function must be set, since calling
  // an empty std::function throws.
  return _curveFunc(GenericTweenerCurve::GetPercentComplete(deltaTime));
}

GenericTweener* GenericTweener::Set(engine::SceneObject* sceneObject, std::shared_ptr<GenericTweenerCurve> curve,
                                    std::function<void(float)> tweenFunc, std::function<void()> completeFunc) {
  if (!sceneObject || sceneObject->IsDestroyed()) throw engine::ArgumentException("a tween needs a scene object");
  // Must come before AddComponent: it disables every tweener it finds on the object and would take
  // the new one along.
  RemoveAllTweeners(sceneObject);
  auto* tweener = sceneObject->AddComponent<GenericTweener>();
  tweener->Initialize(std::move(curve), std::move(tweenFunc), std::move(completeFunc));
  return tweener;
}

engine::FrameTask GenericTweener::SetAndYield(engine::SceneObject* sceneObject, float duration,
                                              std::shared_ptr<GenericTweenerCurve> curve,
                                              std::function<void(float)> tweenFunc,
                                              std::function<void()> completeFunc) {
  GenericTweenerManager* manager = GenericTweenerManager::Instance();
  // Checked before Set, so a missing manager leaves the object's current tween running.
  if (!manager) throw engine::InvalidOperationException("no GenericTweenerManager exists");
  // This is a plain function, not a coroutine, so the tween is set during the call even when the
  // caller drops the returned task.
  Set(sceneObject, std::move(curve), std::move(tweenFunc), std::move(completeFunc));
  return manager->WaitForDuration(duration);
}

void GenericTweener::RemoveAllTweeners(engine::SceneObject* sceneObject) {
  if (!sceneObject) return;
  for (auto* t : sceneObject->GetComponents<GenericTweener>()) t->SetEnabled(false);
}

void GenericTweener::Initialize(std::shared_ptr<GenericTweenerCurve> curve, std::function<void(float)> tweenFunc,
                                std::function<void()> completeFunc) {
  _curve = std::move(curve);
  _tweenFunc = std::move(tweenFunc);
  _completeFunc = std::move(completeFunc);
}

void GenericTweener::Destroy() { SetEnabled(false); }

void GenericTweener::Update() {
  if (!enabled() || !_curve) return;
  const float p = _curve->GetPercentComplete(engine::Time::deltaTime());
  try {
    // A custom curve may overshoot; 1.2 is reported as 1. Values below 0 pass through unchanged.
    if (_tweenFunc) _tweenFunc(std::min(p, 1.0f));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // The progress callback may have set another tween on this object, which disables this one;
  // asking enabled() again keeps the cancelled tween from completing. The finish test reads the
  // curve's result, not the time, so a custom curve that returns 1 early also ends the tween
  // early.
  if (p >= 1.0f && enabled()) {
    try {
      if (_completeFunc) _completeFunc();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
    SetEnabled(false);
  }
}

// Finished and cancelled tweeners both arrive here through SetEnabled(false), which makes
// disabling enough to remove the component.
void GenericTweener::OnDisable() {
  if (!IsDestroyed()) engine::Object::Destroy(this);
}

engine::FrameTask GenericTweenerManager::Delay(float duration) { co_await engine::Seconds(duration); }

engine::FrameTask GenericTweenerManager::WaitForDuration(float duration) {
  engine::TaskHandle delay = StartTask(Delay(duration));
  // Watches the handle rather than the clock, so the wait also ends if the delay task is stopped
  // early.
  auto delayEnded = engine::Until([delay] { return !delay.IsRunning(); });
  co_await std::move(delayEnded);
}

void PercentInterpolator::Update(float target, float deltaTime,
                                 const std::function<void(float, bool)>& changedCallback) {
  if (target == _currentValue) return;
  float value;
  bool reached;
  if (std::abs(_currentValue - target) > PERCENT_EPSILON) {
    // The step covers a share of the remaining gap, so the approach slows down: from 0 to 1 with
    // factor 10 and 0.05 s it gives 0.5, then 0.75. The clamp keeps a long frame from overshooting
    // the target.
    value = _currentValue + (target - _currentValue) * Clamp01(_approxPercentFactorPerSecond * deltaTime);
    reached = false;
  } else {
    value = target;
    reached = true;
  }
  // Stored before the callback, which therefore sees the new number through value().
  _currentValue = value;
  if (changedCallback) changedCallback(value, reached);
}

namespace Extensions {

engine::FrameTask GenericTweenerExtensions::SetGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                              std::function<float(float)> curveFunc,
                                                              std::function<void(float)> tweenFunc,
                                                              std::function<void()> completeFunc) {
  return GenericTweener::SetAndYield(sceneObject, duration,
                                     std::make_shared<CustomGenericTweenerCurve>(duration, std::move(curveFunc)),
                                     std::move(tweenFunc), std::move(completeFunc));
}

engine::FrameTask GenericTweenerExtensions::SetSineGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                                  std::function<void(float)> tweenFunc,
                                                                  std::function<void()> completeFunc) {
  return GenericTweener::SetAndYield(sceneObject, duration, std::make_shared<SineGenericTweenerCurve>(duration),
                                     std::move(tweenFunc), std::move(completeFunc));
}

engine::FrameTask GenericTweenerExtensions::SetLinearGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                                    std::function<void(float)> tweenFunc,
                                                                    std::function<void()> completeFunc) {
  return GenericTweener::SetAndYield(sceneObject, duration, std::make_shared<LinearGenericTweenerCurve>(duration),
                                     std::move(tweenFunc), std::move(completeFunc));
}

engine::FrameTask GenericTweenerExtensions::SetSigmoidGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                                     std::function<void(float)> tweenFunc,
                                                                     std::function<void()> completeFunc) {
  return GenericTweener::SetAndYield(sceneObject, duration, std::make_shared<SigmoidGenericTweenerCurve>(duration),
                                     std::move(tweenFunc), std::move(completeFunc));
}

}  // namespace Extensions

}  // namespace Vorlo::Core::AnimUtils
