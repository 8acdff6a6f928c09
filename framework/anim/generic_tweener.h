#pragma once
// The in-house per-object tweener: one tween at a time per scene object,
// stepping a curve on scaled frame time and feeding its progress to a
// callback; setting a new tween cancels the earlier one without its
// completion. Waits for a tween's length run on the manager component.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/tasks/frame_task.h"

namespace Vorlo::Core::AnimUtils {

class GenericTweenerCurve {
 public:
  explicit GenericTweenerCurve(float duration) : _duration(duration) {}
  virtual ~GenericTweenerCurve() = default;
  // Adds `deltaTime` and returns the progress in [0, 1]; a duration of 0 or
  // less is complete at once.
  virtual float GetPercentComplete(float deltaTime);

 protected:
  float _duration;
  float _elapsedTime = 0.0f;
};

class LinearGenericTweenerCurve : public GenericTweenerCurve {
 public:
  using GenericTweenerCurve::GenericTweenerCurve;
};

class SineGenericTweenerCurve : public GenericTweenerCurve {
 public:
  using GenericTweenerCurve::GenericTweenerCurve;
  float GetPercentComplete(float deltaTime) override;
};

class SigmoidGenericTweenerCurve : public GenericTweenerCurve {
 public:
  using GenericTweenerCurve::GenericTweenerCurve;
  float GetPercentComplete(float deltaTime) override;
};

class CustomGenericTweenerCurve : public GenericTweenerCurve {
 public:
  CustomGenericTweenerCurve(float duration, std::function<float(float)> curveFunc)
      : GenericTweenerCurve(duration), _curveFunc(std::move(curveFunc)) {}
  float GetPercentComplete(float deltaTime) override;

 private:
  std::function<float(float)> _curveFunc;
};

class GenericTweener : public engine::Component {
 public:
  // Disables every tweener of `sceneObject` (cancelling it silently) and adds
  // a new one.
  static GenericTweener* Set(engine::SceneObject* sceneObject, std::shared_ptr<GenericTweenerCurve> curve,
                             std::function<void(float)> tweenFunc, std::function<void()> completeFunc);
  // Set, then a wait of `duration` seconds on the manager.
  static engine::FrameTask SetAndYield(engine::SceneObject* sceneObject, float duration,
                                       std::shared_ptr<GenericTweenerCurve> curve, std::function<void(float)> tweenFunc,
                                       std::function<void()> completeFunc);
  static void RemoveAllTweeners(engine::SceneObject* sceneObject);

  void Initialize(std::shared_ptr<GenericTweenerCurve> curve, std::function<void(float)> tweenFunc,
                  std::function<void()> completeFunc);
  // Disables the tweener, which then removes itself.
  void Destroy();

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  std::shared_ptr<GenericTweenerCurve> _curve;
  std::function<void(float)> _tweenFunc;
  std::function<void()> _completeFunc;
};

class GenericTweenerManager : public engine::Component {
 public:
  static GenericTweenerManager* Instance() { return s_instance; }

  // A task that lasts `duration` seconds of scaled time, counted by a delay
  // task of this manager.
  engine::FrameTask WaitForDuration(float duration);
  engine::FrameTask Delay(float duration);

 protected:
  void Awake() override { s_instance = this; }
  void OnDestroy() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static inline GenericTweenerManager* s_instance = nullptr;
};

// Moves a value a fixed fraction of the way to its target each second and
// snaps onto it once within PERCENT_EPSILON.
class PercentInterpolator {
 public:
  static constexpr float PERCENT_EPSILON = 0.0001f;
  PercentInterpolator(float initialValue, float approxPercentFactorPerSecond)
      : _approxPercentFactorPerSecond(approxPercentFactorPerSecond), _currentValue(initialValue) {}
  void Update(float target, float deltaTime, const std::function<void(float value, bool reached)>& changedCallback);
  float value() const { return _currentValue; }

 private:
  float _approxPercentFactorPerSecond;
  float _currentValue;
};

namespace Extensions {
class GenericTweenerExtensions {
 public:
  static engine::FrameTask SetGenericTweener(engine::SceneObject* sceneObject, float duration,
                                             std::function<float(float)> curveFunc, std::function<void(float)> tweenFunc,
                                             std::function<void()> completeFunc = {});
  static engine::FrameTask SetSineGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                 std::function<void(float)> tweenFunc,
                                                 std::function<void()> completeFunc = {});
  static engine::FrameTask SetLinearGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                   std::function<void(float)> tweenFunc,
                                                   std::function<void()> completeFunc = {});
  static engine::FrameTask SetSigmoidGenericTweener(engine::SceneObject* sceneObject, float duration,
                                                    std::function<void(float)> tweenFunc,
                                                    std::function<void()> completeFunc = {});
};
}  // namespace Extensions

}  // namespace Vorlo::Core::AnimUtils
