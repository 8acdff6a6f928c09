/*
 * Computes easing curves as stateless single-precision functions. The Bezier easings pass through
 * EvaluateEasing, which solves the x polynomial for the parameter t by Newton's method and then
 * evaluates the y polynomial at that t. The sigmoid and sine curves are direct formulas clamped to
 * [0, 1].
 */
#include "framework/math/curve_utils.h"

#include <cmath>
#include <numbers>

namespace Vorlo::Core::MathUtils {

float CubicBezier::Evaluate(float a, float b, float c, float d, float t) {
  const float u = 1.0f - t;
  return u * u * u * a + 3.0f * u * u * t * b + 3.0f * u * t * t * c + t * t * t * d;
}

float CubicBezier::A(float a1, float a2) { return 1.0f - 3.0f * a2 + 3.0f * a1; }
float CubicBezier::B(float a1, float a2) { return 3.0f * a2 - 6.0f * a1; }
float CubicBezier::C(float a1) { return 3.0f * a1; }

float CubicBezier::CalcBezier(float t, float a1, float a2) { return ((A(a1, a2) * t + B(a1, a2)) * t + C(a1)) * t; }

float CubicBezier::GetSlope(float t, float a1, float a2) {
  return 3.0f * A(a1, a2) * t * t + 2.0f * B(a1, a2) * t + C(a1);
}

float CubicBezier::GetTForX(float x, float p1x, float p2x) {
  float t = x;
  for (int i = 0; i < 4; ++i) {
    const float slope = GetSlope(t, p1x, p2x);
    // EaseOut at x = 0 has p1x = 0, so its slope is exactly 0; dividing 0 by it would turn t into
    // NaN, while leaving the loop keeps t = 0.
    if (slope == 0.0f) break;
    t = t - (CalcBezier(t, p1x, p2x) - x) / slope;
  }
  return t;
}

float CubicBezier::EvaluateEasing(float p1x, float p1y, float p2x, float p2y, float x) {
  return CalcBezier(GetTForX(x, p1x, p2x), p1y, p2y);
}

float CurveUtils::SigmoidCurve01(float t) {
  // The offset lifts the end above 1 for the clamp to cut: at t = 1, 0.99753 + 0.0025 becomes
  // exactly 1. The start stays near 0.005, not 0.
  return Clamp01(1.0f / (1.0f + std::exp(-12.0f * (t - 0.5f))) + 0.0025f);
}

float CurveUtils::SineCurve01(float t) {
  return Clamp01((std::sin((t - 0.5f) * std::numbers::pi_v<float>) + 1.0f) / 2.0f);
}

float CurveUtils::FastOutSlowIn01(float t) { return CubicBezier::EvaluateEasing(0.4f, 0.0f, 0.2f, 1.0f, t); }
float CurveUtils::EaseOut(float t) { return CubicBezier::EvaluateEasing(0.0f, 0.0f, 0.2f, 1.0f, t); }
float CurveUtils::EaseIn(float t) { return CubicBezier::EvaluateEasing(0.4f, 0.0f, 1.0f, 1.0f, t); }

}  // namespace Vorlo::Core::MathUtils
