/*
 * Stores shader property values by id and resolves what a material supplies for each one. A
 * material's setters write to its value list and raise its version, while its numeric getters fall
 * back from that list to the shader's defaults and then to zero. Property blocks use the same kind
 * of list but have no shader to fall back on.
 */
#include "engine/render/material.h"

namespace engine::render {

void PropertyValues::Set(int id, ShaderPropertyType type, const Vector4& v) {
  // Overwriting in place keeps at most one entry per id, which Find relies on when it stops at the
  // first match.
  for (auto& e : entries_) {
    if (e.id == id) {
      e.type = type;
      e.value = v;
      return;
    }
  }
  entries_.push_back({id, type, v, nullptr});
}

void PropertyValues::SetTexture(int id, std::shared_ptr<Texture> t) {
  for (auto& e : entries_) {
    if (e.id == id) {
      e.type = ShaderPropertyType::Texture;
      e.texture = std::move(t);
      return;
    }
  }
  entries_.push_back({id, ShaderPropertyType::Texture, Vector4(0.0f), std::move(t)});
}

const PropertyValues::Entry* PropertyValues::Find(int id) const {
  for (auto& e : entries_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// The base is built before the null check in the body can run, so the name has to cope with a null
// shader. It is also read before the pointer is moved into shader_.
Material::Material(std::shared_ptr<Shader> shader) : Object(shader ? shader->name() : "Material"), shader_(std::move(shader)) {
  if (!shader_) throw ArgumentException("a material needs a shader");
  state_ = shader_->defaultState();
}

// The copy shares the shader and the textures but has its own value list and state, so later
// setters on one leave the other alone.
Material::Material(const Material& other)
    : Object(other),
      shader_(other.shader_),
      values_(other.values_),
      renderQueue_(other.renderQueue_),
      state_(other.state_) {}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  auto shader = Shader::Find(shaderName);
  if (!shader) throw MissingException("no shader is named '" + std::string(shaderName) + "'");
  return std::make_shared<Material>(std::move(shader));
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  if (!shader) throw ArgumentException("a material needs a shader");
  shader_ = std::move(shader);
  // Render state comes from the new shader, dropping the old state, while property values stay and
  // apply wherever ids match.
  state_ = shader_->defaultState();
  ++version_;
}

void Material::SetFloat(int id, float v) {
  values_.SetFloat(id, v);
  // The version rises on every call, even when the value is unchanged.
  ++version_;
}
void Material::SetInt(int id, int v) {
  values_.SetInt(id, v);
  ++version_;
}
void Material::SetColor(int id, const Color& c) {
  values_.SetColor(id, c);
  ++version_;
}
void Material::SetVector(int id, const Vector4& v) {
  values_.SetVector(id, v);
  ++version_;
}
void Material::SetTexture(int id, std::shared_ptr<Texture> t) {
  values_.SetTexture(id, std::move(t));
  ++version_;
}

Vector4 Material::ValueOf(int id) const {
  if (auto* e = values_.Find(id)) return e->value;
  int index = shader_->FindPropertyIndex(id);
  return index >= 0 ? shader_->properties()[index].defaultValue : Vector4(0.0f);
}

float Material::GetFloat(int id) const { return ValueOf(id).x; }
// Integers are read from the float x component and cut toward zero, so 2.9 reads as 2.
int Material::GetInt(int id) const { return static_cast<int>(ValueOf(id).x); }
Color Material::GetColor(int id) const {
  Vector4 v = ValueOf(id);
  return {v.x, v.y, v.z, v.w};
}
Vector4 Material::GetVector(int id) const { return ValueOf(id); }
std::shared_ptr<Texture> Material::GetTexture(int id) const {
  auto* e = values_.Find(id);
  // Null means either unset or set to null; shader defaults are not consulted here.
  return e ? e->texture : nullptr;
}

// A named property overrides the fixed reference, looked up in the block first, then the material,
// then the shader's default. A block value of 3 wins over a material value of 1.
int Material::StencilReference(const PropertyValues* block) const {
  const StencilState& s = state_.stencil;
  if (s.referenceProperty.empty()) return s.reference;
  int id = Shader::PropertyToID(s.referenceProperty);
  if (block) {
    if (auto* e = block->Find(id)) return static_cast<int>(e->value.x);
  }
  return static_cast<int>(GetFloat(id));
}

float MaterialPropertyBlock::GetFloat(int id) const {
  auto* e = values_.Find(id);
  return e ? e->value.x : 0.0f;
}

Vector4 MaterialPropertyBlock::GetVector(int id) const {
  auto* e = values_.Find(id);
  return e ? e->value : Vector4(0.0f);
}

std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(int id) const {
  auto* e = values_.Find(id);
  return e ? e->texture : nullptr;
}

}  // namespace engine::render
