#pragma once
// Shaders by name. Each built-in shader is a registered source: GLSL 3.30
// vertex and fragment code, its declared properties with defaults, and its
// default render state. Material properties reach the GLSL as uniforms of the
// same name: floats, ranges and ints as `float`, colours and vectors as
// `vec4`, textures as `sampler2D`. The engine also provides, to every shader:
//   attributes  a_position (0), a_normal (1), a_uv (2), a_color (3), a_tangent (4)
//   uniforms    u_Model, u_View, u_Projection, u_MVP (mat4);
//               u_AmbientSky, u_AmbientEquator, u_AmbientGround (vec3, intensity applied);
//               u_LightCount (int), u_LightDir[4] (direction the light travels),
//               u_LightColor[4] (vec3, intensity applied)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::render {

enum class ShaderPropertyType { Float, Range, Int, Color, Vector, Texture };

enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp { Keep, Zero, Replace, IncrementSaturate, DecrementSaturate, Invert, IncrementWrap, DecrementWrap };
enum class CullMode { Off, Front, Back };
enum class BlendMode {
  Opaque,          // no blending
  Alpha,           // straight alpha: src·a + dst·(1 − a); alpha accumulates as a + dst·(1 − a)
  Premultiplied,   // src + dst·(1 − a)
  Additive,        // src·a + dst
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int GeometryLast = 2500;  // the last queue drawn front to back
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct StencilState {
  bool enabled = false;
  int reference = 0;
  // When set, the reference is this float property, read at draw time
  // (after the renderer's property block).
  std::string referenceProperty;
  int readMask = 0xFF;
  int writeMask = 0xFF;
  CompareFunction compare = CompareFunction::Always;
  StencilOp pass = StencilOp::Keep;
  StencilOp fail = StencilOp::Keep;
  StencilOp zFail = StencilOp::Keep;
  bool operator==(const StencilState&) const = default;
};

struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  CompareFunction zTest = CompareFunction::LessEqual;
  CullMode cull = CullMode::Back;
  StencilState stencil;
  bool operator==(const RenderState&) const = default;
};

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 defaultValue{0.0f};    // floats and ints in x
  std::string defaultTexture;    // "white", "black", "grey", "clear" or "bump"
  Vector2 range{0.0f, 1.0f};     // for Range
};

struct ShaderSource {
  std::string name;
  std::string vertex;
  std::string fragment;
  std::vector<ShaderProperty> properties;
  int renderQueue = RenderQueue::Geometry;
  RenderState state;
};

class Shader : public Object {
 public:
  // The shader registered under `name` (compiled on first draw), or nullptr.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Adds or replaces a shader source; shaders already found keep their old code.
  static void Register(ShaderSource source);
  static std::vector<std::string> RegisteredNames();
  // A process-wide id for a property name.
  static int PropertyToID(std::string_view name);
  static const std::string& IDToName(int id);

  explicit Shader(ShaderSource source);
  ~Shader() override;

  const std::vector<ShaderProperty>& properties() const { return source_.properties; }
  // Index into properties(), or -1.
  int FindPropertyIndex(int propertyId) const;
  int FindPropertyIndex(std::string_view name) const { return FindPropertyIndex(PropertyToID(name)); }
  int propertyId(int index) const { return propertyIds_[index]; }
  int renderQueue() const { return source_.renderQueue; }
  const RenderState& defaultState() const { return source_.state; }
  const std::string& vertexSource() const { return source_.vertex; }

  // Compiles and links on first call; throws InvalidOperationException with
  // the compiler's log when the GLSL is wrong. Needs a context.
  unsigned Program();
  // Uniform location of declared property `index` (-1 when the GLSL drops it).
  int PropertyLocation(int index) const { return propertyLocations_[index]; }
  struct BuiltinLocations {
    int model = -1, view = -1, projection = -1, mvp = -1;
    int ambientSky = -1, ambientEquator = -1, ambientGround = -1;
    int lightCount = -1, lightDir = -1, lightColor = -1;
  };
  const BuiltinLocations& builtins() const { return builtins_; }
  // Texture unit of declared texture property `index`.
  int TextureUnit(int index) const { return textureUnits_[index]; }

  // Bookkeeping for the renderer: the camera pass whose uniforms were last set,
  // and the model and model-view-projection matrices the program holds (a
  // program keeps its uniform values from draw to draw).
  std::uint64_t cameraStamp = 0;
  std::optional<Matrix4x4> heldModel, heldMvp;

 private:
  void ReleaseGl();
  ShaderSource source_;
  std::vector<int> propertyIds_;
  std::vector<int> propertyLocations_;
  std::vector<int> textureUnits_;
  BuiltinLocations builtins_;
  unsigned program_ = 0;
  std::uintptr_t context_ = 0;
};

namespace shaders {
// Names of the built-in shaders.
inline constexpr const char* kUnlitTexture = "Unlit/Texture";
inline constexpr const char* kCharacterVertexColor = "Skitmaster/CharacterVertexColor";
inline constexpr const char* kCharacterTexture = "Characters/CharacterTextureReplace";
inline constexpr const char* kDrawnCharacter = "DrawnCharacters";
inline constexpr const char* kUI = "UI/Default";
inline constexpr const char* kUIUntextured = "UI/Untextured";
// UI/Untextured drawn only where the graphic's u coordinate (0 at its left
// edge, 1 at its right) is below "_Fill": a bar whose length changes by a
// value, its mesh and the UI's batches left as they are.
inline constexpr const char* kUIFillHorizontal = "UI/FillHorizontal";
inline constexpr const char* kSprite = "Sprites/Default";
inline constexpr const char* kBlit = "Hidden/Blit";
// The vertex stage of the built-in textured shaders (with its "#version"
// line): passes a_uv and a_color on as v_uv and v_color, for shaders of
// flat textured quads to reuse.
const std::string& TexturedVertexSource();
}  // namespace shaders

}  // namespace engine::render
