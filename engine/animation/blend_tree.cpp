/*
 * Builds blend trees and turns parameter values into one weight per child. A 1-D tree mixes the
 * two children whose thresholds enclose the value, which relies on the sorting done in Make1D; a
 * 2-D tree weighs children by their positions.
 */
#include "engine/animation/blend_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/exception.h"

namespace engine {

std::shared_ptr<BlendTree> BlendTree::Make1D(std::string parameter, std::vector<Child> children) {
  if (parameter.empty()) throw ArgumentException("blend tree: a 1-D tree needs a parameter");
  auto tree = std::make_shared<BlendTree>();
  tree->type_ = Type::Simple1D;
  tree->parameterX_ = std::move(parameter);
  // The stable sort keeps children with equal thresholds in the order given, which decides which
  // of them is used at exactly that value.
  std::stable_sort(children.begin(), children.end(),
                   [](const Child& a, const Child& b) { return a.threshold < b.threshold; });
  tree->children_ = std::move(children);
  return tree;
}

std::shared_ptr<BlendTree> BlendTree::Make2D(std::string parameterX, std::string parameterY,
                                             std::vector<Child> children) {
  if (parameterX.empty() || parameterY.empty()) throw ArgumentException("blend tree: a 2-D tree needs two parameters");
  auto tree = std::make_shared<BlendTree>();
  tree->type_ = Type::FreeformCartesian2D;
  tree->parameterX_ = std::move(parameterX);
  tree->parameterY_ = std::move(parameterY);
  tree->children_ = std::move(children);
  return tree;
}

void BlendTree::ComputeWeights(float x, float y, std::vector<float>& weights) const {
  const std::size_t n = children_.size();
  weights.assign(n, 0.0f);
  if (n == 0) return;
  // A NaN input would fail every comparison below, so the first child takes full weight instead. y
  // is tested only for 2-D trees, as 1-D ones ignore it.
  if (n == 1 || std::isnan(x) || (type_ == Type::FreeformCartesian2D && std::isnan(y))) {
    weights[0] = 1.0f;
    return;
  }
  if (type_ == Type::Simple1D) {
    if (x <= children_.front().threshold) {
      weights.front() = 1.0f;
      return;
    }
    if (x >= children_.back().threshold) {
      weights.back() = 1.0f;
      return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const float a = children_[i].threshold, b = children_[i + 1].threshold;
      // Thresholds 0, 2, 6 with x = 3 give t = 0.25 and weights 0, 0.75, 0.25. Two equal
      // thresholds can never satisfy this test, so b - a is not zero.
      if (x >= a && x < b) {
        const float t = (x - a) / (b - a);
        weights[i] = 1.0f - t;
        weights[i + 1] = t;
        return;
      }
    }
    weights.back() = 1.0f;
    return;
  }
  // Gradient band interpolation: each child's influence falls off linearly
  // along the line to every other child.
  const Vector2 p(x, y);
  float sum = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 pi = children_[i].position;
    float w = 1.0f;
    for (std::size_t j = 0; j < n && w > 0.0f; ++j) {
      if (j == i) continue;
      const Vector2 d = children_[j].position - pi;
      const float len2 = glm::dot(d, d);
      // Children at the same position give no direction to measure along and would divide by zero.
      // Skipped, they end up with equal weights.
      if (len2 == 0.0f) continue;
      w = std::min(w, std::clamp(1.0f - glm::dot(p - pi, d) / len2, 0.0f, 1.0f));
    }
    weights[i] = w;
    sum += w;
  }
  if (sum > 0.0f) {
    // Scales the weights to sum to 1. Children at (0,0), (1,0), (0,1) with p = (0.25, 0.5) score
    // 0.5, 0.25, 0.5, which become 0.4, 0.2, 0.4.
    for (float& w : weights) w /= sum;
    return;
  }
  // With no positive influence to scale, the nearest child takes everything; on a tie the lower
  // index wins.
  std::size_t nearest = 0;
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 d = children_[i].position - p;
    if (glm::dot(d, d) < best) {
      best = glm::dot(d, d);
      nearest = i;
    }
  }
  weights[nearest] = 1.0f;
}

}  // namespace engine
