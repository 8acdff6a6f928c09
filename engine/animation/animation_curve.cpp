/*
 * Builds sorted key lists and samples them. The constructor sorts and checks the keys, and
 * FromPoints goes through it before working out tangents, so the slope divisions and the searches
 * can count on strictly increasing times. Evaluate blends the two keys around a time, while
 * EvaluateStep ignores tangents and holds the key on the left.
 */
#include "engine/animation/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/exception.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Tangents are not checked here, because an infinite one is how a step is marked.
  for (const Keyframe& k : keys_) {
    if (!std::isfinite(k.time) || !std::isfinite(k.value)) {
      throw ArgumentException("animation curve: key times and values must be finite numbers");
    }
  }
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // After sorting, equal times are neighbours, so one pass finds them.
  for (std::size_t i = 1; i < keys_.size(); ++i) {
    if (keys_[i].time == keys_[i - 1].time) {
      throw ArgumentException("animation curve: two keys at time " + std::to_string(keys_[i].time));
    }
  }
}

AnimationCurve AnimationCurve::FromPoints(const std::vector<std::pair<float, float>>& points, Tangents mode) {
  std::vector<Keyframe> keys;
  keys.reserve(points.size());
  for (auto [t, v] : points) keys.push_back({t, v, 0.0f, 0.0f});
  AnimationCurve curve(std::move(keys));
  auto& k = curve.keys_;
  const std::size_t n = k.size();
  for (std::size_t i = 0; i < n; ++i) {
    switch (mode) {
      case Tangents::Constant:
        k[i].inTangent = k[i].outTangent = std::numeric_limits<float>::infinity();
        break;
      case Tangents::Linear:
        if (i > 0) k[i].inTangent = (k[i].value - k[i - 1].value) / (k[i].time - k[i - 1].time);
        if (i + 1 < n) k[i].outTangent = (k[i + 1].value - k[i].value) / (k[i + 1].time - k[i].time);
        break;
      case Tangents::Smooth:
        if (i > 0 && i + 1 < n) {
          // Points (0, 0), (1, 3) and (2, 4) give the middle key a slope of (4 - 0) / (2 - 0) = 2.
          float slope = (k[i + 1].value - k[i - 1].value) / (k[i + 1].time - k[i - 1].time);
          k[i].inTangent = k[i].outTangent = slope;
        }
        break;
    }
  }
  return curve;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key after `time`; the segment is [hi - 1, hi].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  // The early returns above keep the search off both ends, so both keys exist.
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  // Must come before the blend: at s = 0 an infinite tangent would be multiplied by a weight of 0
  // and give NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Weights of the two values and two slopes; slopes are per unit of time, hence the factor dt. At
  // s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, so values 0 and 4 with flat tangents give 2.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float AnimationCurve::EvaluateStep(float time) const {
  if (keys_.empty()) return 0.0f;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  return it == keys_.begin() ? keys_.front().value : (it - 1)->value;
}

}  // namespace engine
