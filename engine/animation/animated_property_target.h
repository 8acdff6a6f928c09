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
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Component;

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

// Forwards to a component that implements AnimatedPropertyTarget itself,
// while that component lives.
class ComponentPropertyTarget : public AnimatedPropertyTarget {
 public:
  ComponentPropertyTarget(Component* component, AnimatedPropertyTarget* target)
      : component_(component), target_(target) {}
  bool IsAlive() const override { return component_.Get() != nullptr && target_->IsAlive(); }
  bool HasFloat(std::string_view name) const override { return target_->HasFloat(name); }
  float GetFloat(std::string_view name) const override { return target_->GetFloat(name); }
  void SetFloat(std::string_view name, float value) override { target_->SetFloat(name, value); }
  bool HasColor(std::string_view name) const override { return target_->HasColor(name); }
  Color GetColor(std::string_view name) const override { return target_->GetColor(name); }
  void SetColor(std::string_view name, const Color& value) override { target_->SetColor(name, value); }

 private:
  Ref<Component> component_;
  AnimatedPropertyTarget* target_;
};

class AnimationBindings {
 public:
  using MaterialResolver = std::function<std::shared_ptr<AnimatedPropertyTarget>(SceneObject&)>;

  // Replaces the resolver; an empty function restores the default. Defined
  // here, so that a module below the animator can set it without linking it.
  static void SetMaterialResolver(MaterialResolver resolver) { Resolver() = std::move(resolver); }
  // The target of `object`, or null when it has none.
  static std::shared_ptr<AnimatedPropertyTarget> ResolveMaterial(SceneObject& object);
  // The first component of `object` that is a target itself, or null. Every
  // resolver tries this first.
  static std::shared_ptr<AnimatedPropertyTarget> FindComponentTarget(SceneObject& object);

 private:
  static MaterialResolver& Resolver() {
    static MaterialResolver resolver;
    return resolver;
  }
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
inline std::shared_ptr<AnimatedPropertyTarget> AnimationBindings::FindComponentTarget(SceneObject& object) {
  for (const auto& c : object.components()) {
    if (c->IsDestroyed()) continue;
    if (auto* target = dynamic_cast<AnimatedPropertyTarget*>(c.get())) {
      return std::make_shared<ComponentPropertyTarget>(c.get(), target);
    }
  }
  return nullptr;
}
}  // namespace engine
