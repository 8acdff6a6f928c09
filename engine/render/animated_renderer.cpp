/*
 * Reads and writes a renderer's shader properties by name for the animator. Each getter and Has
 * test turns the name into an id and goes through Find, which looks in the property block first
 * and then in the shared materials in slot order. The setters write to the block alone, so once a
 * channel has been written, later reads come from there and no longer reach the materials.
 */
#include "engine/render/animated_renderer.h"

#include <optional>

#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

bool IsFloatType(ShaderPropertyType t) {
  return t == ShaderPropertyType::Float || t == ShaderPropertyType::Range || t == ShaderPropertyType::Int;
}
bool IsColorType(ShaderPropertyType t) { return t == ShaderPropertyType::Color || t == ShaderPropertyType::Vector; }

}  // namespace

// The property's type and, unless the block holds it, the first material
// that has it (declared by its shader, or set on it).
struct RendererPropertyTarget::Lookup {
  std::optional<ShaderPropertyType> type;
  // Both pointers are borrowed from the renderer, so a Lookup is used within the call that made it
  // and not kept.
  const PropertyValues::Entry* blockEntry = nullptr;
  const Material* material = nullptr;
};

RendererPropertyTarget::Lookup RendererPropertyTarget::Find(int id) const {
  Lookup out;
  const Renderer* r = renderer_.Get();
  if (!r) return out;
  if (const auto* e = r->block_.values().Find(id)) {
    out.type = e->type;
    out.blockEntry = e;
    return out;
  }
  for (const auto& m : r->sharedMaterials()) {
    if (!m) continue;
    // The shader's declaration decides the type even when the material also holds a value under
    // this id.
    if (const int i = m->shader()->FindPropertyIndex(id); i >= 0) {
      out.type = m->shader()->properties()[i].type;
    } else if (const auto* e = m->values().Find(id)) {
      out.type = e->type;
    } else {
      continue;
    }
    out.material = m.get();
    return out;
  }
  // With no type set, the Has tests answer false and the getters fall back to 0 or a default
  // Color.
  return out;
}

bool RendererPropertyTarget::HasFloat(std::string_view name) const {
  const Lookup l = Find(Shader::PropertyToID(name));
  return l.type && IsFloatType(*l.type);
}

float RendererPropertyTarget::GetFloat(std::string_view name) const {
  const int id = Shader::PropertyToID(name);
  const Lookup l = Find(id);
  // A scalar sits in x of the entry's four-component value.
  if (l.blockEntry) return l.blockEntry->value.x;
  return l.material ? l.material->GetFloat(id) : 0.0f;
}

void RendererPropertyTarget::SetFloat(std::string_view name, float value) {
  // A destroyed renderer makes this a no-op; whether any material has the property is not checked.
  if (Renderer* r = renderer_.Get()) r->block_.SetFloat(Shader::PropertyToID(name), value);
}

bool RendererPropertyTarget::HasColor(std::string_view name) const {
  const Lookup l = Find(Shader::PropertyToID(name));
  return l.type && IsColorType(*l.type);
}

Color RendererPropertyTarget::GetColor(std::string_view name) const {
  const int id = Shader::PropertyToID(name);
  const Lookup l = Find(id);
  if (l.blockEntry) {
    const Vector4& v = l.blockEntry->value;
    return {v.x, v.y, v.z, v.w};
  }
  return l.material ? l.material->GetColor(id) : Color();
}

void RendererPropertyTarget::SetColor(std::string_view name, const Color& value) {
  if (Renderer* r = renderer_.Get()) r->block_.SetColor(Shader::PropertyToID(name), value);
}

std::shared_ptr<AnimatedPropertyTarget> ResolveAnimatedProperties(SceneObject& object) {
  if (auto own = AnimationBindings::FindComponentTarget(object)) return own;
  // Each call makes a new target, but its state lives in the renderer's block, so targets for one
  // renderer see each other's writes.
  if (auto* renderer = object.GetComponent<Renderer>()) return std::make_shared<RendererPropertyTarget>(renderer);
  return nullptr;
}

}  // namespace engine::render
