/*
 * Builds stroke meshes from pen positions and supplies the shaders, materials, meshes and tip
 * texture they are drawn with. Both drawers follow one order: Setup creates the stroke object,
 * Draw rebuilds a shape from its full list of positions, Clear empties the mesh and keeps the
 * object; before a successful Setup, Draw does nothing. MakeCanvasMaterial registers the shaders
 * and gives each new material the shared brush tip. Colour gathers pre-multiplied in the canvas's
 * target, and Unpremultiply turns bytes read from it back into straight colour.
 */
#include "drawing/pens/pens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace DrawSystem {

using engine::render::Material;
using engine::render::Shader;
using engine::render::ShaderProperty;
using engine::render::ShaderPropertyType;
using engine::render::ShaderSource;

// --- Point strokes ---------------------------------------------------------------

int PointLineDrawer::SegmentFactor(float width) {
  // Thin strokes get more samples: width 0 gives 49, width 0.25 gives 2.075 x 20 = 41.5, floored
  // to 41, and from width 1 up the lower limit holds it at 19.
  const float clamped = std::clamp(2.45f - 1.5f * width, 0.95f, 2.45f);
  // 0.95f is a little under 0.95: the float product rounds to exactly 19, where a double product
  // would stay just below and floor to 18.
  const float scaled = clamped * 20.0f;  // single precision, as the table expects
  return static_cast<int>(std::floor(scaled));
}

int GrabAnyVisibleLayer(const engine::render::Camera* camera) {
  if (!camera) return -1;
  // The culling mask has one bit for each of the 32 layers. A layer without a name is passed over
  // even when its bit is set.
  for (int layer = 0; layer < 32; ++layer) {
    if (!engine::render::LayerMask::LayerToName(layer).empty() && (camera->cullingMask() & (1 << layer))) return layer;
  }
  return -1;
}

namespace {

// A Game-mode stroke object named `objectName`, on the first layer the
// drawing camera renders.
template <typename T>
std::unique_ptr<T> MakeStroke(const std::string& objectName, const engine::render::Camera* drawingCamera) {
  std::unique_ptr<T> stroke;
  T::Create_Game(stroke, objectName);
  if (stroke) {
    int layer = GrabAnyVisibleLayer(drawingCamera);
    if (layer != -1) stroke->Get_SceneObject_Game_Canvas()->SetLayer(layer);
  }
  return stroke;
}

}  // namespace

std::unique_ptr<Brushworks::Points> PointLineDrawer::MakePoints(const std::string& objectName,
                                                                const engine::render::Camera* drawingCamera) {
  return MakeStroke<Brushworks::Points>(objectName, drawingCamera);
}

engine::SceneObject* PointLineDrawer::Setup(const std::string& objectName, const engine::render::Camera* camera) {
  _line = MakePoints(objectName, camera);
  return _line ? _line->Get_SceneObject_Game_Canvas() : nullptr;
}

void PointLineDrawer::Draw(int shape, const std::vector<engine::Vector2>* positions, const PenSettings& penSettings) {
  if (!_line || !positions || positions->empty()) return;
  std::vector<engine::Vector3> used;
  if (positions->size() <= 2) {
    // The second of two positions is ignored: the first is repeated, so the spline gets three
    // points and a tap leaves a dot.
    const engine::Vector2 p = (*positions)[0];
    used.assign(3, engine::Vector3(p.x, p.y, 0.0f));
  } else {
    used.reserve(positions->size());
    for (const auto& p : *positions) used.emplace_back(p.x, p.y, 0.0f);
  }
  // The count grows with the stroke: ten positions at width 1 ask for 19 x 10 = 190 segments, and
  // a dot, held as three points, for 57.
  const int segments = SegmentFactor(penSettings.Width) * static_cast<int>(used.size());
  _line->Positions_CatmullRom(shape, used, segments, false);
  _line->Change_Width(shape, penSettings.Width);
  _line->Apply_Material(penSettings.Material);
  _line->Change_Color(shape, penSettings.Color);
  _line->Draw_Game();
}

void PointLineDrawer::Clear() {
  if (!_line) return;
  _line->Positions_Clear();
  _line->Draw_Game();
}

// --- Ribbon lines ----------------------------------------------------------------

ConnectedLineDrawer::ConnectedLineDrawer(engine::SceneObject* penTips, std::shared_ptr<Material> penTipMaterial)
    : _penTips(penTips), _penTipMaterial(std::move(penTipMaterial)) {}

std::unique_ptr<Brushworks::Line> ConnectedLineDrawer::MakePoints(const std::string& objectName,
                                                                 const engine::render::Camera* drawingCamera) {
  return MakeStroke<Brushworks::Line>(objectName, drawingCamera);
}

engine::SceneObject* ConnectedLineDrawer::Setup(const std::string& objectName, const engine::render::Camera* camera) {
  _line = MakePoints(objectName, camera);
  return _line ? _line->Get_SceneObject_Game_Canvas() : nullptr;
}

engine::SceneObject* ConnectedLineDrawer::MakePenTip(const engine::Vector2& position, const PenSettings& penSettings) {
  engine::SceneObject* tip = engine::SceneObject::Create("Pen Tip", _penTips);
  tip->AddComponent<engine::render::MeshFilter>()->SetMesh(MakeQuadMesh(engine::Color(1, 1, 1, 1)));
  auto* renderer = tip->AddComponent<engine::render::MeshRenderer>();
  auto material = std::make_shared<Material>(*_penTipMaterial);
  material->SetColor("_Color", penSettings.Color);
  renderer->SetSharedMaterial(material);
  tip->transform()->SetPosition(engine::Vector3(position.x, position.y, 0.0f));
  tip->transform()->SetLocalScale(engine::Vector3(penSettings.Width, penSettings.Width, 1.0f));
  return tip;
}

void ConnectedLineDrawer::Draw(int shape, const std::vector<engine::Vector2>* positions, const PenSettings& penSettings) {
  if (!_line || !positions || positions->size() <= 2) return;
  _line->Positions_CatmullRom(shape, *positions, static_cast<int>(positions->size()) - 1, false);
  Brushworks::BrushworksExtensions::Change_Joins(*_line, shape, penSettings.LineJoinArgs);
  _line->Change_Width(shape, penSettings.Width);
  _line->Apply_Material(penSettings.Material);
  _line->Change_UV(shape, std::numeric_limits<float>::infinity(), false);
  _line->Change_Color(shape, penSettings.Color);
  _line->Draw_Game();
  // Shapes count from 1, so shape n has its end tip at index n - 1. The first Draw of shape 1
  // finds _ends empty and makes both tips; later ones move just the end tip, and tip colour and
  // width stay as first made. New shapes must come in the order 1, 2, 3 for the index to match.
  if (static_cast<int>(_ends.size()) >= shape && shape >= 1) {
    const engine::Vector2 last = positions->back();
    _ends[static_cast<std::size_t>(shape) - 1]->transform()->SetPosition(engine::Vector3(last.x, last.y, 0.0f));
  } else {
    engine::Log::Info("shape:" + std::to_string(shape));
    _starts.push_back(MakePenTip(positions->front(), penSettings));
    _ends.push_back(MakePenTip(positions->back(), penSettings));
  }
}

void ConnectedLineDrawer::Clear() {
  if (_line) {
    _line->Positions_Clear();
    _line->Draw_Game();
  }
  if (_penTips) {
    // The container itself stays, for the next tips. The two lists hold plain pointers to its
    // children and are emptied along with them.
    for (const auto& child : _penTips->children()) engine::Object::Destroy(child.get());
  }
  _starts.clear();
  _ends.clear();
}

// --- Materials -------------------------------------------------------------------

namespace CanvasShaders {

namespace {

// Colour comes from the vertices alone; the texture lends just its alpha, as the brush tip is an
// Alpha8 texture.
constexpr const char* kPenFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() { o_color = vec4(v_color.rgb, v_color.a * texture(_MainTex, v_uv).a); }
)";

// The zeros erase because Register gives this shader opaque blending; alpha blending would leave
// the target as it was. With the brush tip the cut lies at 90 % of the radius, where (1 - 0.9) /
// 0.2 = 0.5.
constexpr const char* kEraserFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  if (texture(_MainTex, v_uv).a < 0.5) discard;
  o_color = vec4(0.0);
}
)";

// The canvas's target holds pre-multiplied colour, so that a soft edge
// blended over transparent paper keeps its own colour; the composite keeps
// straight colour and is multiplied on its way in.
constexpr const char* kCompositeFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  vec4 c = texture(_MainTex, v_uv);
  o_color = vec4(c.rgb * c.a, c.a);
}
)";

// The canvas's target shown on the screen: pre-multiplied colour.
constexpr const char* kImageFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  vec4 t = texture(_MainTex, v_uv);
  o_color = vec4(t.rgb * v_color.rgb, t.a) * v_color.a;
}
)";

constexpr const char* kTransparentFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv) * v_color; }
)";

// No soft edge here: a blended alpha would read back as some other pen index, so a pixel is either
// discarded or gets the exact value.
constexpr const char* kOverrideFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform float _AlphaOverride;
out vec4 o_color;
void main() {
  if (texture(_MainTex, v_uv).a < 0.5) discard;
  o_color = vec4(v_color.rgb, _AlphaOverride);
}
)";

ShaderSource Make(const char* name, const char* fragment, engine::render::BlendMode blend, int queue) {
  ShaderSource s;
  s.name = name;
  s.vertex = engine::render::shaders::TexturedVertexSource();
  s.fragment = fragment;
  s.properties.push_back(ShaderProperty{"_MainTex", ShaderPropertyType::Texture, engine::Vector4(0.0f), "white", {}});
  s.renderQueue = queue;
  s.state.blend = blend;
  s.state.zWrite = false;
  s.state.zTest = engine::render::CompareFunction::Always;
  s.state.cull = engine::render::CullMode::Off;
  return s;
}

}  // namespace

void Register() {
  static const bool done = [] {
    using engine::render::BlendMode;
    namespace Q = engine::render::RenderQueue;
    Shader::Register(Make(Pen, kPenFragment, BlendMode::Alpha, Q::Transparent));
    // Opaque blending, yet in the pens' queue, so that it is drawn among the strokes it cuts; the
    // composite's Background queue comes before both.
    Shader::Register(Make(Eraser, kEraserFragment, BlendMode::Opaque, Q::Transparent));
    Shader::Register(Make(Composite, kCompositeFragment, BlendMode::Opaque, Q::Background));
    Shader::Register(Make(Transparent, kTransparentFragment, BlendMode::Alpha, Q::Transparent));
    Shader::Register(Make(Image, kImageFragment, BlendMode::Premultiplied, Q::Transparent));
    ShaderSource over = Make(MaterialOverride, kOverrideFragment, BlendMode::Opaque, Q::Transparent);
    over.properties.push_back(
        ShaderProperty{"_AlphaOverride", ShaderPropertyType::Float, engine::Vector4(1.0f, 0, 0, 0), {}, {}});
    Shader::Register(std::move(over));
    return true;
  }();
  (void)done;
}

}  // namespace CanvasShaders

namespace {

void UnpremultiplyPixels(std::uint8_t* p, std::size_t count) {
  for (std::uint8_t* const end = p + count * 4; p != end; p += 4) {
    const unsigned a = p[3];
    // Alpha 0 would divide by zero, and alpha 255 changes nothing.
    if (a == 255 || a == 0) continue;
    // Adding a / 2 rounds to nearest: byte 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // is for a colour byte above its alpha, such as 130 at 128, which would give 259.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
}

}  // namespace

void Unpremultiply(std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1) {
  // An empty or reversed range would wrap to a huge unsigned count. The rectangle is not checked
  // against the picture, so the caller has to keep it inside.
  if (x1 <= x0) return;
  const std::size_t count = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x0) * 4;
    std::size_t done = 0;
#if defined(__SSE2__)
    // Most of a canvas is clear or covered whole: four pixels at a time are
    // passed over when each is one or the other.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; done + 4 <= count; done += 4) {
      const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done * 4)), alpha);
      const __m128i kept = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), _mm_cmpeq_epi32(a, alpha));
      // One mask bit per byte: 0xFFFF means that each of the four pixels is clear or opaque. A
      // mixed group goes through the scalar loop, so both paths give the same bytes.
      if (_mm_movemask_epi8(kept) != 0xFFFF) UnpremultiplyPixels(p + done * 4, 4);
    }
#endif
    // The pixels left over from the groups of four, or the whole row without SSE2: a row of 10
    // leaves 2 here.
    UnpremultiplyPixels(p + done * 4, count - done);
  }
}

std::shared_ptr<engine::render::Mesh> CreatePlaneMesh() {
  auto m = engine::render::Mesh::Create("Composite Plane");
  m->SetVertices({{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}});
  m->SetUVs({{1, 1}, {1, 0}, {0, 1}, {0, 0}});
  m->SetColors32(std::vector<engine::Color32>(4, engine::Color32(255, 255, 255, 255)));
  m->SetTriangles({0, 1, 2, 2, 1, 3});
  return m;
}

std::shared_ptr<engine::render::Mesh> MakeQuadMesh(const engine::Color& color) {
  auto m = engine::render::Mesh::Create("Quad");
  m->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
  m->SetColors(std::vector<engine::Color>(4, color));
  m->SetTriangles({0, 1, 2, 1, 3, 2});
  m->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  return m;
}

std::shared_ptr<engine::render::Texture2D> BrushTip() {
  // One texture is shared by every caller, so a change to it shows in each material that uses it.
  static const std::shared_ptr<engine::render::Texture2D> tip = [] {
    constexpr int kSize = 64;
    auto t = std::make_shared<engine::render::Texture2D>(kSize, kSize, engine::render::TextureFormat::Alpha8, false,
                                                         "BrushTip");
    auto& bytes = t->rawData();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Pixel centres are mapped to -1..1: column 0 gives -0.984 and column 63 gives 0.984, so
        // the dot is symmetric. Corner pixels lie at about 1.39, where the clamp gives alpha 0.
        const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Solid to 80 % of the radius, then a soft rim.
        const float a = std::clamp((1.0f - r) / 0.2f, 0.0f, 1.0f);
        bytes[static_cast<std::size_t>(y) * kSize + x] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
      }
    }
    t->SetFilterMode(engine::render::FilterMode::Bilinear);
    t->Apply(false);
    return t;
  }();
  return tip;
}

std::shared_ptr<Material> MakeCanvasMaterial(const char* shader, const std::string& name) {
  // Must come first: the material is created from the shader's name alone.
  CanvasShaders::Register();
  auto m = Material::Create(shader);
  m->SetName(name);
  m->SetTexture("_MainTex", BrushTip());
  return m;
}

}  // namespace DrawSystem
