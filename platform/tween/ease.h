#pragma once
// Easing functions of the tween library, computed in single precision.
#include <functional>

namespace platform::tween {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The ease of every new tween unless it sets another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back eases, amplitude of the Elastic ones.
inline constexpr float kDefaultOvershoot = 1.70158f;

// A custom ease: (time, duration, overshootOrAmplitude, period) -> eased
// progress, 0 at time 0 and normally 1 at time == duration.
using EaseFunction = std::function<float(float time, float duration, float overshootOrAmplitude, float period)>;

// The eased progress of `time` out of `duration`. A duration of 0 or less is
// finished: the result is 1.
float Evaluate(Ease ease, float time, float duration, float overshootOrAmplitude = kDefaultOvershoot,
               float period = 0.0f);

// A curve of the linear progress (time / duration) as an ease; overshoot and
// period are ignored.
EaseFunction EaseFromCurve(std::function<float(float)> curve);

}  // namespace platform::tween
