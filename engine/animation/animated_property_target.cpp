#include "engine/animation/animated_property_target.h"

#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Forwards to a component that implements the interface while it lives.
class ComponentTarget : public AnimatedPropertyTarget {
 public:
  ComponentTarget(Component* component, AnimatedPropertyTarget* target) : component_(component), target_(target) {}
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

std::shared_ptr<AnimatedPropertyTarget> DefaultResolver(SceneObject& object) {
  for (const auto& c : object.components()) {
    if (c->IsDestroyed()) continue;
    if (auto* target = dynamic_cast<AnimatedPropertyTarget*>(c.get())) {
      return std::make_shared<ComponentTarget>(c.get(), target);
    }
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<AnimatedPropertyTarget> AnimationBindings::ResolveMaterial(SceneObject& object) {
  return Resolver() ? Resolver()(object) : DefaultResolver(object);
}

}  // namespace engine
