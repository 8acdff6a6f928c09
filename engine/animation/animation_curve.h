#pragma once
// AnimationCurve: a float over time, through key frames joined by cubic
// Hermite segments. An infinite tangent on either side of a segment holds the
// left key's value until the next key (a step).
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
 public:
  enum class Tangents { Smooth, Linear, Constant };

  AnimationCurve() = default;
  // Keys in any order; they are sorted by time. Two keys at the same time
  // are refused.
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // Keys from (time, value) pairs with tangents made by `mode`: Smooth
  // (slope of the neighbours, flat at the ends), Linear or Constant.
  static AnimationCurve FromPoints(const std::vector<std::pair<float, float>>& points,
                                   Tangents mode = Tangents::Smooth);
  static AnimationCurve Constant(float value) { return FromPoints({{0.0f, value}}); }
  static AnimationCurve Linear(float t0, float v0, float t1, float v1) {
    return FromPoints({{t0, v0}, {t1, v1}}, Tangents::Linear);
  }

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  // Time of the last key (0 for an empty curve).
  float duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The value at `time`, clamped to the first and last keys; 0 when empty.
  float Evaluate(float time) const;
  // The value of the last key at or before `time` (the first key before it).
  float EvaluateStep(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
