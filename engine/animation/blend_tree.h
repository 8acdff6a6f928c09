#pragma once
// Motion: what a state plays, a clip or a blend tree (or nothing).
// BlendTree: children blended by one float parameter (1-D, linear between
// neighbouring thresholds) or two (2-D freeform cartesian, gradient bands).
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/math.h"

namespace engine {

class BlendTree;

struct Motion {
  AnimationClipPtr clip;
  std::shared_ptr<const BlendTree> tree;

  Motion() = default;
  Motion(AnimationClipPtr c) : clip(std::move(c)) {}                  // NOLINT
  Motion(std::shared_ptr<AnimationClip> c) : clip(std::move(c)) {}    // NOLINT
  Motion(std::shared_ptr<const BlendTree> t) : tree(std::move(t)) {}  // NOLINT
  Motion(std::shared_ptr<BlendTree> t) : tree(std::move(t)) {}        // NOLINT
  bool empty() const { return !clip && !tree; }
};

class BlendTree {
 public:
  enum class Type { Simple1D, FreeformCartesian2D };
  struct Child {
    Motion motion;
    float threshold = 0.0f;      // 1-D
    Vector2 position{0.0f};      // 2-D
  };

  // Children are kept in threshold order.
  static std::shared_ptr<BlendTree> Make1D(std::string parameter, std::vector<Child> children);
  static std::shared_ptr<BlendTree> Make2D(std::string parameterX, std::string parameterY,
                                           std::vector<Child> children);

  Type type() const { return type_; }
  const std::string& blendParameter() const { return parameterX_; }
  const std::string& blendParameterY() const { return parameterY_; }
  const std::vector<Child>& children() const { return children_; }

  // One weight per child for the parameter values; they sum to 1 when there
  // is any child.
  void ComputeWeights(float x, float y, std::vector<float>& weights) const;

 private:
  Type type_ = Type::Simple1D;
  std::string parameterX_, parameterY_;
  std::vector<Child> children_;
};

}  // namespace engine
