#pragma once
// Lets the animator drive renderers: a clip's "material._Name" channels on an
// object with a renderer read the renderer's materials and write its
// property block, so that shared materials stay untouched and the animated
// values sit where the other per-object overrides do.
#include <memory>
#include <string_view>

#include "engine/animation/animated_property_target.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

namespace engine::render {

class Renderer;

class RendererPropertyTarget : public AnimatedPropertyTarget {
 public:
  explicit RendererPropertyTarget(Renderer* renderer) : renderer_(renderer) {}

  bool IsAlive() const override { return renderer_.Get() != nullptr; }
  // Floats are the float, range and int properties; colours the colour and
  // vector ones: of the property block, else of the first material that has
  // the property.
  bool HasFloat(std::string_view name) const override;
  float GetFloat(std::string_view name) const override;
  void SetFloat(std::string_view name, float value) override;
  bool HasColor(std::string_view name) const override;
  Color GetColor(std::string_view name) const override;
  void SetColor(std::string_view name, const Color& value) override;

 private:
  struct Lookup;
  Lookup Find(int propertyId) const;
  Ref<Renderer> renderer_;
};

// The animator's material resolver once the render module runs (set by
// RenderSystem::Install): a component of the object that is itself an
// AnimatedPropertyTarget comes first, as without the render module; else the
// object's first renderer; else nothing.
std::shared_ptr<AnimatedPropertyTarget> ResolveAnimatedProperties(SceneObject& object);

}  // namespace engine::render
