// The built-in shaders. Adding one: write its GLSL, declare its properties
// and default state, and register it here under its name.
#include "engine/render/shader.h"

#include <utility>
#include <vector>

namespace engine::render {

namespace {

ShaderProperty Float(const char* name, float value) { return {name, ShaderPropertyType::Float, Vector4(value, 0, 0, 0), {}, {}}; }
ShaderProperty ColorProp(const char* name, Color c) { return {name, ShaderPropertyType::Color, c.ToVector4(), {}, {}}; }
ShaderProperty TextureProp(const char* name, const char* def) { return {name, ShaderPropertyType::Texture, Vector4(0.0f), def, {}}; }

constexpr const char* kHeader = "#version 330 core\n";

// Stacked characters: a character writes its level's reference and draws
// only where nothing of a higher reference (a character in front, or the
// setting's foreground) has drawn.
void StackByStencil(ShaderSource& s) {
  s.state.stencil.enabled = true;
  s.state.stencil.referenceProperty = "_StencilRefForStacking";
  s.state.stencil.compare = CompareFunction::GreaterEqual;
  s.state.stencil.pass = StencilOp::Replace;
}

constexpr const char* kTexturedVertex = R"(
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 u_MVP;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_MVP * vec4(a_position, 1.0);
}
)";

constexpr const char* kUnlitFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv) * _Color; }
)";

constexpr const char* kVertexColorTextureFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv) * v_color * _Color; }
)";

constexpr const char* kVertexColorFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
out vec4 o_color;
void main() { o_color = v_color * _Color; }
)";

// The same, left out from the fill on: u at or past it.
constexpr const char* kVertexColorFillFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform float _Fill;
out vec4 o_color;
void main() {
  if (v_uv.x >= _Fill) discard;
  o_color = v_color * _Color;
}
)";

// The stage's light on a surface of unit normal `n`: the three-colour
// ambient (sky above, equator at the horizon, ground below) plus up to four
// directional lights. Every lit shader of the stage uses this one.
constexpr const char* kStageLighting = R"(
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientEquator;
uniform vec3 u_AmbientGround;
uniform int u_LightCount;
uniform vec3 u_LightDir[4];
uniform vec3 u_LightColor[4];
vec3 LightFor(vec3 n) {
  vec3 ambient = n.y >= 0.0 ? mix(u_AmbientEquator, u_AmbientSky, n.y) : mix(u_AmbientEquator, u_AmbientGround, -n.y);
  vec3 light = ambient;
  for (int i = 0; i < u_LightCount && i < 4; ++i) light += u_LightColor[i] * max(dot(n, -u_LightDir[i]), 0.0);
  return light;
}
vec3 Unit(vec3 v, vec3 fallback) {
  float len = length(v);
  return len > 0.0 ? v / len : fallback;
}
)";

constexpr const char* kCharacterVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 u_Model;
uniform mat4 u_MVP;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_light;
void main() {
  v_light = LightFor(Unit(mat3(u_Model) * a_normal, vec3(0.0, 0.0, -1.0)));
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_MVP * vec4(a_position, 1.0);
}
)";

constexpr const char* kCharacterFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_light;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;
void main() {
  vec4 base = texture(_MainTex, v_uv) * v_color * _Color;
  o_color = vec4(base.rgb * v_light, base.a);
}
)";

// A picture in place of a character's vertex colours (a photo face).
constexpr const char* kCharacterTextureFragment = R"(
in vec2 v_uv;
in vec3 v_light;
uniform sampler2D _TextureMap;
uniform vec4 _Color;
out vec4 o_color;
void main() {
  vec4 base = texture(_TextureMap, v_uv) * _Color;
  o_color = vec4(base.rgb * v_light, base.a);
}
)";

// A drawn character's figure, lit from both sides: it has no back face,
// and it turns. The light is taken relative to what the figure's face
// receives, so that the face shows the drawing's own colours under any
// light rig and only the sides and the back are shaded darker.
constexpr const char* kDrawnVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_Model;
uniform mat4 u_MVP;
out vec2 v_uv;
out float v_shadeFront;
out float v_shadeBack;
float Brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 n = Unit(mat3(u_Model) * a_normal, vec3(0.0, 0.0, -1.0));
  vec3 face = Unit(mat3(u_Model) * vec3(0.0, 0.0, -1.0), vec3(0.0, 0.0, -1.0));
  float faceLight = max(Brightness(LightFor(face)), 1e-4);
  v_shadeFront = clamp(Brightness(LightFor(n)) / faceLight, 0.0, 1.0);
  v_shadeBack = clamp(Brightness(LightFor(-n)) / faceLight, 0.0, 1.0);
  v_uv = a_uv;
  gl_Position = u_MVP * vec4(a_position, 1.0);
}
)";

// The drawing's unpainted pixels (fully transparent) leave no mark.
constexpr const char* kDrawnFragment = R"(
in vec2 v_uv;
in float v_shadeFront;
in float v_shadeBack;
uniform sampler2D _TextureMap;
uniform vec4 _Color;
out vec4 o_color;
void main() {
  vec4 base = texture(_TextureMap, v_uv) * _Color;
  if (base.a < 0.02) discard;
  float shade = gl_FrontFacing ? v_shadeFront : v_shadeBack;
  o_color = vec4(base.rgb * shade, 1.0);
}
)";

constexpr const char* kBlitVertex = R"(
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

constexpr const char* kBlitFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv); }
)";

}  // namespace

namespace shaders {
const std::string& TexturedVertexSource() {
  static const std::string source = std::string(kHeader) + kTexturedVertex;
  return source;
}
}  // namespace shaders

void RegisterBuiltinShaders() {
  {
    ShaderSource s;
    s.name = shaders::kUnlitTexture;
    s.vertex = std::string(kHeader) + kTexturedVertex;
    s.fragment = std::string(kHeader) + kUnlitFragment;
    s.properties = {TextureProp("_MainTex", "white"), ColorProp("_Color", Color::White())};
    Shader::Register(std::move(s));
  }
  {
    // Characters: lit vertex colours, stacked by the stencil.
    ShaderSource s;
    s.name = shaders::kCharacterVertexColor;
    s.vertex = std::string(kHeader) + kStageLighting + kCharacterVertex;
    s.fragment = std::string(kHeader) + kCharacterFragment;
    s.properties = {TextureProp("_MainTex", "white"), ColorProp("_Color", Color::White()),
                    Float("_StencilRefForStacking", 0.0f)};
    StackByStencil(s);
    Shader::Register(std::move(s));
  }
  {
    // A character's piece that shows a picture (a photo face): lit like the
    // rest of the character, stacked by the same stencil.
    ShaderSource s;
    s.name = shaders::kCharacterTexture;
    s.vertex = std::string(kHeader) + kStageLighting + kCharacterVertex;
    s.fragment = std::string(kHeader) + kCharacterTextureFragment;
    s.properties = {TextureProp("_TextureMap", "white"), ColorProp("_Color", Color::White()),
                    Float("_StencilRefForStacking", 0.0f)};
    StackByStencil(s);
    Shader::Register(std::move(s));
  }
  {
    // A drawn character's figure: both faces drawn, stacked with the other
    // characters as they are.
    ShaderSource s;
    s.name = shaders::kDrawnCharacter;
    s.vertex = std::string(kHeader) + kStageLighting + kDrawnVertex;
    s.fragment = std::string(kHeader) + kDrawnFragment;
    s.properties = {TextureProp("_TextureMap", "white"), ColorProp("_Color", Color::White()),
                    Float("_StencilRefForStacking", 0.0f)};
    s.state.cull = CullMode::Off;
    StackByStencil(s);
    Shader::Register(std::move(s));
  }
  // The UI overlay: blended over the picture in drawing order, without depth.
  auto registerUi = [](const char* name, const char* fragment, std::vector<ShaderProperty> properties) {
    ShaderSource s;
    s.name = name;
    s.vertex = std::string(kHeader) + kTexturedVertex;
    s.fragment = std::string(kHeader) + fragment;
    s.properties = std::move(properties);
    s.renderQueue = RenderQueue::Transparent;
    s.state.blend = BlendMode::Alpha;
    s.state.zWrite = false;
    s.state.zTest = CompareFunction::Always;
    s.state.cull = CullMode::Off;
    Shader::Register(std::move(s));
  };
  registerUi(shaders::kUI, kVertexColorTextureFragment,
             {TextureProp("_MainTex", "white"), ColorProp("_Color", Color::White())});
  // Graphics without a texture: the same without sampling a white texel,
  // which costs a software rasteriser dearly.
  registerUi(shaders::kUIUntextured, kVertexColorFragment, {ColorProp("_Color", Color::White())});
  registerUi(shaders::kUIFillHorizontal, kVertexColorFillFragment,
             {ColorProp("_Color", Color::White()), Float("_Fill", 1.0f)});
  {
    ShaderSource s;
    s.name = shaders::kSprite;
    s.vertex = std::string(kHeader) + kTexturedVertex;
    s.fragment = std::string(kHeader) + kVertexColorTextureFragment;
    s.properties = {TextureProp("_MainTex", "white"), ColorProp("_Color", Color::White())};
    s.renderQueue = RenderQueue::Transparent;
    s.state.blend = BlendMode::Alpha;
    s.state.zWrite = false;
    s.state.cull = CullMode::Off;
    Shader::Register(std::move(s));
  }
  {
    ShaderSource s;
    s.name = shaders::kBlit;
    s.vertex = std::string(kHeader) + kBlitVertex;
    s.fragment = std::string(kHeader) + kBlitFragment;
    s.properties = {TextureProp("_MainTex", "white")};
    s.state.zWrite = false;
    s.state.zTest = CompareFunction::Always;
    s.state.cull = CullMode::Off;
    Shader::Register(std::move(s));
  }
}

}  // namespace engine::render
