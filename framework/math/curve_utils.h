#pragma once
// Easing curves and the cubic-Bezier evaluator, in single precision with
// every product and sum rounded on its own.
namespace Vorlo::Core::MathUtils {

class CubicBezier {
 public:
  // One coordinate of a cubic Bezier curve with control values a, b, c, d.
  static float Evaluate(float a, float b, float c, float d, float t);
  // The easing curve from (0, 0) to (1, 1) through (p1x, p1y), (p2x, p2y) at x.
  static float EvaluateEasing(float p1x, float p1y, float p2x, float p2y, float x);
  // Four Newton steps from t = x, stopping early only on a slope of exactly 0.
  static float GetTForX(float x, float p1x, float p2x);
  static float CalcBezier(float t, float a1, float a2);
  static float A(float a1, float a2);
  static float B(float a1, float a2);
  static float C(float a1);
  static float GetSlope(float t, float a1, float a2);
};

class CurveUtils {
 public:
  static float SigmoidCurve01(float t);
  static float SineCurve01(float t);
  static float FastOutSlowIn01(float t);
  static float EaseOut(float t);
  static float EaseIn(float t);
};

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace Vorlo::Core::MathUtils
