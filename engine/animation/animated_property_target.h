#pragma once
// Material channels of animation clips reach whatever holds the materials
// through AnimatedPropertyTarget: named floats and colours on one object.
//
// The animator finds the target of an animated object with the resolver set
// by AnimationBindings::SetMaterialResolver (the render module sets it). With
// no resolver set, it takes the first component of the object that implements
// AnimatedPropertyTarget itself.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class AnimatedPropertyTarget {
 public:
  virtual ~AnimatedPropertyTarget() = default;
  // False once whatever the target writes to is gone; the animator then
  // stops writing to it.
  virtual bool IsAlive() const { return true; }
  virtual bool HasFloat(std::string_view name) const = 0;
  virtual float GetFloat(std::string_view name) const = 0;
  virtual void SetFloat(std::string_view name, float value) = 0;
  virtual bool HasColor(std::string_view name) const = 0;
  virtual Color GetColor(std::string_view name) const = 0;
  virtual void SetColor(std::string_view name, const Color& value) = 0;
};

class AnimationBindings {
 public:
  using MaterialResolver = std::function<std::shared_ptr<AnimatedPropertyTarget>(SceneObject&)>;

  // Replaces the resolver; an empty function restores the default. Defined
  // here, so that a module below the animator can set it without linking it.
  static void SetMaterialResolver(MaterialResolver resolver) { Resolver() = std::move(resolver); }
  // The target of `object`, or null when it has none.
  static std::shared_ptr<AnimatedPropertyTarget> ResolveMaterial(SceneObject& object);

 private:
  static MaterialResolver& Resolver() {
    static MaterialResolver resolver;
    return resolver;
  }
};

}  // namespace engine
