#pragma once
// Material: a shader with values for its properties (and any others set on
// it), a render queue and a render state (blending, depth, culling, stencil).
// MaterialPropertyBlock: per-renderer overrides drawn on top of a material.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine::render {

// Named values: floats and ints in x, colours and vectors in all four, textures.
class PropertyValues {
 public:
  struct Entry {
    int id;
    ShaderPropertyType type;
    Vector4 value;
    std::shared_ptr<Texture> texture;
  };

  void SetFloat(int id, float v) { Set(id, ShaderPropertyType::Float, Vector4(v, 0, 0, 0)); }
  void SetInt(int id, int v) { Set(id, ShaderPropertyType::Int, Vector4(static_cast<float>(v), 0, 0, 0)); }
  void SetColor(int id, const Color& c) { Set(id, ShaderPropertyType::Color, c.ToVector4()); }
  void SetVector(int id, const Vector4& v) { Set(id, ShaderPropertyType::Vector, v); }
  void SetTexture(int id, std::shared_ptr<Texture> t);
  const Entry* Find(int id) const;
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void Set(int id, ShaderPropertyType type, const Vector4& v);
  std::vector<Entry> entries_;
};

class Material : public Object {
 public:
  // Throws ArgumentException for a null shader.
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy: same shader, values, queue and state; a new object.
  Material(const Material& other);
  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
  }
  // Throws MissingException when no shader has that name.
  static std::shared_ptr<Material> Create(std::string_view shaderName);

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  // Keeps the values of properties that the new shader also declares.
  void SetShader(std::shared_ptr<Shader> shader);

  // Whether the shader declares the property.
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const { return shader_->FindPropertyIndex(id) >= 0; }

  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v);
  void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
  void SetInt(int id, int v);
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, const Color& c);
  void SetVector(std::string_view name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, const Vector4& v);
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
  void SetTexture(int id, std::shared_ptr<Texture> t);

  // Unset properties read as the shader's default (0 when it has none).
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
  int GetInt(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const;

  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  // The shader's queue unless set; -1 goes back to the shader's.
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  const RenderState& renderState() const { return state_; }
  RenderState& renderState() { return state_; }
  void SetRenderState(const RenderState& s) { state_ = s; }
  // The stencil reference for a draw, with `block` overriding the material.
  int StencilReference(const PropertyValues* block = nullptr) const;

  const PropertyValues& values() const { return values_; }
  std::uint64_t version() const { return version_; }

 private:
  Vector4 ValueOf(int id) const;
  std::shared_ptr<Shader> shader_;
  PropertyValues values_;
  int renderQueue_ = -1;
  RenderState state_;
  std::uint64_t version_ = 0;
};

// Overrides for one renderer; a renderer keeps its own copy.
class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float v) { values_.SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { values_.SetFloat(id, v); }
  void SetInt(std::string_view name, int v) { values_.SetInt(Shader::PropertyToID(name), v); }
  void SetInt(int id, int v) { values_.SetInt(id, v); }
  void SetColor(std::string_view name, const Color& c) { values_.SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, const Color& c) { values_.SetColor(id, c); }
  void SetVector(std::string_view name, const Vector4& v) { values_.SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, const Vector4& v) { values_.SetVector(id, v); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { values_.SetTexture(Shader::PropertyToID(name), std::move(t)); }
  void SetTexture(int id, std::shared_ptr<Texture> t) { values_.SetTexture(id, std::move(t)); }

  // 0 (or nothing) for a property the block does not hold.
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  Color GetColor(int id) const {
    Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
  }
  std::shared_ptr<Texture> GetTexture(int id) const;
  bool HasProperty(int id) const { return values_.Find(id) != nullptr; }

  bool isEmpty() const { return values_.empty(); }
  void Clear() { values_.Clear(); }
  const PropertyValues& values() const { return values_; }

 private:
  PropertyValues values_;
};

}  // namespace engine::render
