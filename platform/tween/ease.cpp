/*
 * Turns elapsed time into eased progress. Evaluate divides time by duration, clamps the ratio to
 * 0..1 and picks a formula by ease; the elastic and bounce families go through helpers, and the
 * elastic one also needs the duration, since its period is in time units. EaseFromCurve wraps a
 * caller's curve in the same four-argument form, but without the clamp. Nothing here keeps state
 * between calls.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace platform::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;

// Parabolic arcs that meet at 1. Since n is d squared, the first reaches 7.5625 / 2.75^2 = 1 at t
// = 1/d; the second dips to 0.75 at 1.5/d and is back at 0.75 + 0.5^2 = 1 at 2/d.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Elastic parameters: amplitude below 1 is raised to 1, period 0 means 0.3
// of the duration (0.45 for the in-out form).
float Elastic(Ease ease, float t, float duration, float amplitude, float period) {
  // The decaying wave need not hit the ends exactly; the in form at t = 0 still has the factor
  // 2^-10, for one. So both ends are fixed here.
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  float p = period;
  if (p == 0.0f) p = duration * (ease == Ease::InOutElastic ? 0.45f : 0.3f);
  float a = amplitude;
  float s;
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    // The phase shift makes a * sin equal -1 at time 0, so the out form starts at 1 - 1 = 0. With
    // a = 1 it is the p / 4 above.
    s = p / (2.0f * kPi) * std::asin(1.0f / a);
  }
  const float time = t * duration;
  switch (ease) {
    case Ease::InElastic: {
      const float u = t - 1.0f;
      return -(a * std::exp2(10.0f * u) * std::sin((u * duration - s) * (2.0f * kPi) / p));
    }
    case Ease::OutElastic:
      return a * std::exp2(-10.0f * t) * std::sin((time - s) * (2.0f * kPi) / p) + 1.0f;
    default: {
      const float u = t * 2.0f - 1.0f;
      const float wave = std::sin((u * duration - s) * (2.0f * kPi) / p);
      if (u < 0.0f) return -0.5f * (a * std::exp2(10.0f * u) * wave);
      return a * std::exp2(-10.0f * u) * wave * 0.5f + 1.0f;
    }
  }
}

}  // namespace

float Evaluate(Ease ease, float time, float duration, float s, float period) {
  // Written as a negation so that a NaN duration counts as finished too.
  if (!(duration > 0.0f)) return 1.0f;
  float t = time / duration;
  if (t <= 0.0f) t = 0.0f;
  if (t >= 1.0f) t = 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    // Single-precision cos of half pi is not exactly 0, so the end is returned as an exact 1.
    case Ease::InSine: return t == 1.0f ? 1.0f : 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return t == 1.0f ? 1.0f : -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad:
      if (t < 0.5f) return 2.0f * t * t;
      return -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      const float u = t - 1.0f;
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1.0f;
      return u * u * u * u * u + 1.0f;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u * u * u + 1.0f;
    }
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo: return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      const float u = t - 1.0f;
      return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // The in-out form widens the overshoot for both halves: 1.70158 becomes about 2.595.
      const float k = s * 1.525f;
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * (u * u * ((k + 1.0f) * u - k));
      }
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: return Elastic(ease, t, duration, s, period);
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  return t;
}

EaseFunction EaseFromCurve(std::function<float(float)> curve) {
  return [curve = std::move(curve)](float time, float duration, float, float) {
    // No progress can be computed here, so the curve gives its own end value, which need not be 1.
    // Below, a time past the duration hands the curve a ratio above 1.
    if (!(duration > 0.0f)) return curve(1.0f);
    return curve(time / duration);
  };
}

}  // namespace platform::tween
