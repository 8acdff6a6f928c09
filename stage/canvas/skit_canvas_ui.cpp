/*
 * Draws the stage picture on one quad and fades it between looks. A look is a set of colour, shift
 * and vignette values plus a feature mask; the mask picks a shader variant, built on first
 * request, and a material instance private to the display. A fade reads the values now on the
 * quad's material, swaps in the material for the new mask, carries the old values over and tweens
 * them to the look's own. The quad and the list of masked materials are the shared state, so the
 * materials have to be added before a fade can find one.
 */
#include "stage/canvas/skit_canvas_ui.h"

#include <algorithm>
#include <mutex>

#include "engine/core/scene_object.h"
#include "engine/render/shader.h"
#include "framework/anim/generic_tweener.h"
#include "framework/math/math_utils.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/settings/background.h"

namespace Skitmaster {

using engine::Color;
using engine::Vector4;
using engine::render::Material;

namespace {

// --- The display shader ------------------------------------------------------------
// The stage picture, then in this order: vertex colour, hue-saturation-value
// shift, the pre-multiplied colour, the vignette (a mix of its inner and outer
// colours by the distance from its centre and the amount, laid over the
// picture), the picture
// over the background colour, the foreground colour over the picture.


constexpr const char* kDisplayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
#ifdef PRE_MULTIPLY
uniform vec4 _ColorPreMultiply;
#endif
#ifdef HSV_SHIFT
uniform float _ValueShift;
uniform float _SaturationShift;
vec3 RgbToHsv(vec3 c) {
  vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 HsvToRgb(vec3 c) {
  vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
#endif
#ifdef VIGNETTE
uniform float _VignetteAmount;
uniform float _VignetteFalloff;
uniform vec4 _VignetteScaleOffset;
uniform vec4 _VignetteColorInner;
uniform vec4 _VignetteColorOuter;
#endif
#ifdef OVER_BACKGROUND
uniform vec4 _BackgroundColor;
#endif
#ifdef OVER_FOREGROUND
uniform vec4 _ForegroundColor;
#endif
out vec4 o_color;

vec4 Over(vec4 top, vec4 bottom) {
  float a = top.a + bottom.a * (1.0 - top.a);
  vec3 rgb = a > 0.0 ? (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a : vec3(0.0);
  return vec4(rgb, a);
}

void main() {
  vec4 c = texture(_MainTex, v_uv);
#ifdef VERTEX_COLOR
  c *= v_color;
#endif
#ifdef HSV_SHIFT
  vec3 hsv = RgbToHsv(c.rgb);
  hsv.y = clamp(hsv.y + _SaturationShift, 0.0, 1.0);
  hsv.z = clamp(hsv.z + _ValueShift, 0.0, 1.0);
  c.rgb = HsvToRgb(hsv);
#endif
#ifdef PRE_MULTIPLY
  c *= _ColorPreMultiply;
#endif
#ifdef VIGNETTE
  // The amount is how far the outer colour reaches in: at 0 the inner
  // colour lies over everything.
  vec2 p = (v_uv + _VignetteScaleOffset.zw) * _VignetteScaleOffset.xy;
  float w = smoothstep(0.0, 1.0, clamp(length(p) * _VignetteFalloff, 0.0, 1.0)) * clamp(_VignetteAmount, 0.0, 1.0);
  c = Over(mix(_VignetteColorInner, _VignetteColorOuter, w), c);
#endif
#ifdef OVER_BACKGROUND
  c = Over(c, _BackgroundColor);
#endif
#ifdef OVER_FOREGROUND
  c = Over(_ForegroundColor, c);
#endif
  o_color = c;
}
)";

// A float default travels in the x component of the same Vector4 slot that vectors and colours
// use.
engine::render::ShaderProperty FloatProp(const char* name, float v) {
  return {name, engine::render::ShaderPropertyType::Float, Vector4(v, 0, 0, 0), {}, {}};
}
// Colours and plain vectors are stored alike; the flag only changes the declared type, so pass
// false for data such as a scale and offset.
engine::render::ShaderProperty VectorProp(const char* name, const Vector4& v, bool color) {
  return {name, color ? engine::render::ShaderPropertyType::Color : engine::render::ShaderPropertyType::Vector, v, {}, {}};
}

// The start values of a tween, group by group.
struct DisplayValues {
  // These defaults stand in for groups the previous material lacks. Apart from the shifts, amount
  // and falloff, they match what the SkitCanvasVisualTarget constructor puts in for absent values,
  // so keep the two in step.
  float valueShift = 0.0f, saturationShift = 0.0f;
  float vignetteAmount = 0.0f, vignetteFalloff = 1.75f;
  // Scale is in xy and offset in zw. The offset -0.5 centres the vignette at uv (0.5, 0.5). With
  // scale 2 and falloff 1.75 the weight reaches its full value where distance * 2 * 1.75 = 1,
  // about 0.286 from the centre in uv units.
  Vector4 vignetteScaleOffset{2.0f, 2.0f, -0.5f, -0.5f};
  Color vignetteInner{0, 0, 0, 0}, vignetteOuter{0, 0, 0, 1};
  // Opaque black as the multiplier turns the picture black but leaves its alpha, so a look that
  // follows a material without this group brings the picture up from black.
  Color preMultiply{0, 0, 0, 1}, background{0, 0, 0, 1}, foreground{0, 0, 0, 1};

  // Takes over only what the material holds and leaves the other fields as they were, so call it
  // on a fresh object to get defaults for the missing groups.
  void ReadFrom(const Material& m) {
    // One property is tested for the whole group. This relies on ShaderNameForFeatures declaring
    // both shift properties together, as it does the five vignette ones below; a variant that
    // split a group would break these reads.
    if (m.HasProperty(SkitCanvasUI::VALUE_SHIFT_PARAM)) {
      valueShift = m.GetFloat(SkitCanvasUI::VALUE_SHIFT_PARAM);
      saturationShift = m.GetFloat(SkitCanvasUI::SATURATION_SHIFT_PARAM);
    }
    if (m.HasProperty(SkitCanvasUI::VIGNETTE_AMOUNT_PARAM)) {
      vignetteAmount = m.GetFloat(SkitCanvasUI::VIGNETTE_AMOUNT_PARAM);
      vignetteFalloff = m.GetFloat(SkitCanvasUI::VIGNETTE_FALLOFF_PARAM);
      vignetteScaleOffset = m.GetVector(SkitCanvasUI::VIGNETTE_SCALE_OFFSET_PARAM);
      vignetteInner = m.GetColor(SkitCanvasUI::VIGNETTE_COLOR_INNER_PARAM);
      vignetteOuter = m.GetColor(SkitCanvasUI::VIGNETTE_COLOR_OUTER_PARAM);
    }
    if (m.HasProperty(SkitCanvasUI::COLOR_PRE_MULTIPLY_PARAM)) preMultiply = m.GetColor(SkitCanvasUI::COLOR_PRE_MULTIPLY_PARAM);
    if (m.HasProperty(SkitCanvasUI::COLOR_BACKGROUND_PARAM)) background = m.GetColor(SkitCanvasUI::COLOR_BACKGROUND_PARAM);
    if (m.HasProperty(SkitCanvasUI::COLOR_FOREGROUND_PARAM)) foreground = m.GetColor(SkitCanvasUI::COLOR_FOREGROUND_PARAM);
  }

  // Writes every property that the material has (absent ones are skipped).
  void WriteTo(Material& m) const {
    // Tests each property by itself, unlike ReadFrom, so one call can serve every variant
    // whichever groups it was built with.
    auto f = [&m](const char* name, float v) {
      if (m.HasProperty(name)) m.SetFloat(name, v);
    };
    auto c = [&m](const char* name, const Color& v) {
      if (m.HasProperty(name)) m.SetColor(name, v);
    };
    f(SkitCanvasUI::VALUE_SHIFT_PARAM, valueShift);
    f(SkitCanvasUI::SATURATION_SHIFT_PARAM, saturationShift);
    f(SkitCanvasUI::VIGNETTE_AMOUNT_PARAM, vignetteAmount);
    f(SkitCanvasUI::VIGNETTE_FALLOFF_PARAM, vignetteFalloff);
    if (m.HasProperty(SkitCanvasUI::VIGNETTE_SCALE_OFFSET_PARAM)) m.SetVector(SkitCanvasUI::VIGNETTE_SCALE_OFFSET_PARAM, vignetteScaleOffset);
    c(SkitCanvasUI::VIGNETTE_COLOR_INNER_PARAM, vignetteInner);
    c(SkitCanvasUI::VIGNETTE_COLOR_OUTER_PARAM, vignetteOuter);
    c(SkitCanvasUI::COLOR_PRE_MULTIPLY_PARAM, preMultiply);
    c(SkitCanvasUI::COLOR_BACKGROUND_PARAM, background);
    c(SkitCanvasUI::COLOR_FOREGROUND_PARAM, foreground);
  }

  // Copies the whole look, including values its mask does not use; WriteTo later drops those that
  // the material has no property for.
  static DisplayValues Of(const SkitCanvasVisualTarget& t) {
    DisplayValues v;
    v.valueShift = t.ValueShift;
    v.saturationShift = t.SaturationShift;
    v.vignetteAmount = t.VignetteAmount;
    v.vignetteFalloff = t.VignetteFalloff;
    v.vignetteScaleOffset = t.VignetteScaleOffset;
    v.vignetteInner = t.VignetteColorInner;
    v.vignetteOuter = t.VignetteColorOuter;
    v.preMultiply = t.ColorPreMultiply;
    v.background = t.ColorBackground;
    v.foreground = t.ColorForeground;
    return v;
  }
};

// The three overloads do not limit p: a value of 1.2 would run past b. Blend clamps it before
// calling them.
float Lerp(float a, float b, float p) { return a + (b - a) * p; }
Vector4 Lerp(const Vector4& a, const Vector4& b, float p) { return a + (b - a) * p; }
// Alpha is blended like the other channels and the colours are not multiplied by it first. Going
// from clear black to opaque white, halfway gives 0.5 in all four channels.
Color Lerp(const Color& a, const Color& b, float p) {
  return {Lerp(a.r, b.r, p), Lerp(a.g, b.g, p), Lerp(a.b, b.b, p), Lerp(a.a, b.a, p)};
}

// Mixes every field, used or not, so that a field added to DisplayValues must be added here as
// well or it would stay at its default for the whole tween.
DisplayValues Blend(const DisplayValues& a, const DisplayValues& b, float p) {
  // Keeps the result between the two ends even if the tween hands over a progress slightly outside
  // 0 to 1.
  p = std::clamp(p, 0.0f, 1.0f);
  DisplayValues v;
  v.valueShift = Lerp(a.valueShift, b.valueShift, p);
  v.saturationShift = Lerp(a.saturationShift, b.saturationShift, p);
  v.vignetteAmount = Lerp(a.vignetteAmount, b.vignetteAmount, p);
  v.vignetteFalloff = Lerp(a.vignetteFalloff, b.vignetteFalloff, p);
  v.vignetteScaleOffset = Lerp(a.vignetteScaleOffset, b.vignetteScaleOffset, p);
  v.vignetteInner = Lerp(a.vignetteInner, b.vignetteInner, p);
  v.vignetteOuter = Lerp(a.vignetteOuter, b.vignetteOuter, p);
  v.preMultiply = Lerp(a.preMultiply, b.preMultiply, p);
  v.background = Lerp(a.background, b.background, p);
  v.foreground = Lerp(a.foreground, b.foreground, p);
  return v;
}

// Compares the squared distance with about 1e-10, so two values count as equal when they lie less
// than about 0.00001 apart. A difference of 0.000005 in one component gives 2.5e-11 and passes;
// 0.001 gives 1e-6 and does not.
bool NearlyEqual(const Vector4& a, const Vector4& b) {
  const Vector4 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 9.99999944e-11f;
}
bool NearlyEqual(const Color& a, const Color& b) { return NearlyEqual(a.ToVector4(), b.ToVector4()); }

}  // namespace

// Returns the name of the variant for a mask and registers its shader on the first request. Each
// feature adds a define for the fragment source and, where it has settings, the matching
// properties, which is what HasProperty goes by in DisplayValues. Later requests for the same mask
// find the registered shader.
std::string SkitCanvasUI::ShaderNameForFeatures(int mask) {
  // Only the six low bits count, one per feature, so 65 and 1 give the same name and share a
  // shader.
  mask &= 63;
  const std::string name = "Skitmaster/StageDisplay/" + std::to_string(mask);
  static std::mutex m;
  // The lock covers the lookup and the registration together; otherwise two callers could both
  // miss the shader and both register it.
  std::lock_guard lock(m);
  if (engine::render::Shader::Find(name)) return name;
  engine::render::ShaderSource s;
  s.name = name;
  // GLSL wants the version directive ahead of everything but blanks and comments, so it starts the
  // defines and the shared fragment body carries none.
  std::string defines = "#version 330 core\n";
  s.properties.push_back({"_MainTex", engine::render::ShaderPropertyType::Texture, Vector4(0.0f), "white", {}});
  if (mask & ColorPreMultiply) {
    defines += "#define PRE_MULTIPLY\n";
    s.properties.push_back(VectorProp(COLOR_PRE_MULTIPLY_PARAM, Vector4(1.0f), true));
  }
  // This feature takes its colour from the mesh, so it needs a define but no property.
  if (mask & VertexColorMultiply) defines += "#define VERTEX_COLOR\n";
  if (mask & HSVShift) {
    defines += "#define HSV_SHIFT\n";
    s.properties.push_back(FloatProp(VALUE_SHIFT_PARAM, 0.0f));
    s.properties.push_back(FloatProp(SATURATION_SHIFT_PARAM, 0.0f));
  }
  if (mask & Vignette) {
    defines += "#define VIGNETTE\n";
    s.properties.push_back(FloatProp(VIGNETTE_AMOUNT_PARAM, 0.0f));
    s.properties.push_back(FloatProp(VIGNETTE_FALLOFF_PARAM, 1.75f));
    s.properties.push_back(VectorProp(VIGNETTE_SCALE_OFFSET_PARAM, Vector4(2.0f, 2.0f, -0.5f, -0.5f), false));
    s.properties.push_back(VectorProp(VIGNETTE_COLOR_INNER_PARAM, Vector4(0.0f), true));
    s.properties.push_back(VectorProp(VIGNETTE_COLOR_OUTER_PARAM, Vector4(0, 0, 0, 1), true));
  }
  if (mask & OverBackground) {
    defines += "#define OVER_BACKGROUND\n";
    s.properties.push_back(VectorProp(COLOR_BACKGROUND_PARAM, Vector4(0, 0, 0, 1), true));
  }
  if (mask & OverForeground) {
    defines += "#define OVER_FOREGROUND\n";
    // The default is fully clear, so a material fresh from this shader shows its picture until a
    // look writes a foreground colour.
    s.properties.push_back(VectorProp(COLOR_FOREGROUND_PARAM, Vector4(0.0f), true));
  }
  s.vertex = engine::render::shaders::TexturedVertexSource();
  s.fragment = defines + kDisplayFragment;
  s.renderQueue = engine::render::RenderQueue::Transparent;
  // The quad is blended over what is already drawn and neither tests nor writes depth, so draw
  // order alone decides what it covers.
  s.state.blend = engine::render::BlendMode::Alpha;
  s.state.zWrite = false;
  s.state.zTest = engine::render::CompareFunction::Always;
  s.state.cull = engine::render::CullMode::Off;
  engine::render::Shader::Register(std::move(s));
  return name;
}

// --- FeatureMaskedMaterial -----------------------------------------------------------

SkitCanvasUI::FeatureMaskedMaterial::FeatureMaskedMaterial(std::shared_ptr<engine::render::Material> material, int mask)
    : ColorPreMultiply(mask & SkitCanvasUI::ColorPreMultiply),
      VertexColorMultiply(mask & SkitCanvasUI::VertexColorMultiply),
      HSVShift(mask & SkitCanvasUI::HSVShift),
      Vignette(mask & SkitCanvasUI::Vignette),
      OverBackground(mask & SkitCanvasUI::OverBackground),
      OverForeground(mask & SkitCanvasUI::OverForeground),
      _material(std::move(material)) {}

// Packs the flags back into the bits the constructor took them from, which gives
// GetMaterialForShaderFeatures a number to compare.
int SkitCanvasUI::FeatureMaskedMaterial::Mask() const {
  return (ColorPreMultiply ? SkitCanvasUI::ColorPreMultiply : 0) |
         (VertexColorMultiply ? SkitCanvasUI::VertexColorMultiply : 0) | (HSVShift ? SkitCanvasUI::HSVShift : 0) |
         (Vignette ? SkitCanvasUI::Vignette : 0) | (OverBackground ? SkitCanvasUI::OverBackground : 0) |
         (OverForeground ? SkitCanvasUI::OverForeground : 0);
}

// Copies the source material on the first call and hands out that same copy afterwards, so tweens
// write to the copy and the source keeps its values. Without a source the result stays null.
const std::shared_ptr<engine::render::Material>& SkitCanvasUI::FeatureMaskedMaterial::Material() {
  if (!_instancedMaterial && _material) _instancedMaterial = std::make_shared<engine::render::Material>(*_material);
  return _instancedMaterial;
}

// --- SkitCanvasUI ------------------------------------------------------------------------

void SkitCanvasUI::Awake() {
  // Nothing the display writes may reach a shared material.
  if (auto* quad = _backgroundQuad.Get(); quad && quad->material()) {
    // The copy is made before any fade runs through TweenToVisualTarget, which reads and may write
    // whichever material the quad holds.
    quad->SetMaterial(std::make_shared<Material>(*quad->material()));
  }
}

// Adds one entry for each of the four masks. A look with another mask finds no material unless an
// entry for it is added too.
void SkitCanvasUI::AddStandardMaterials() {
  for (int mask : {SIMPLE, OVER_BACKGROUND, VIGNETTE, OVER_FOREGROUND}) {
    AddFeatureMaskedMaterial(FeatureMaskedMaterial(Material::Create(ShaderNameForFeatures(mask)), mask));
  }
}

// The vignette centre lies at uv (0.5, 1.25), outside the picture. At (0.5, 1) the weight is
// smoothstep(0.1 * 1.75), about 0.08, giving a fog alpha near 0.85; at (0.5, 0) it is
// smoothstep(0.5 * 1.75), about 0.96, giving about 0.33. The fog is therefore dense near v = 1 and
// thins towards v = 0.
SkitCanvasVisualTarget SkitCanvasUI::StudioFogVisualTarget() const {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color::White(), std::nullopt, std::nullopt, 0.0f,
                                0.0f, 1.0f, 1.75f, Vector4(0.4f, 0.4f, -0.5f, -1.25f), std::nullopt,
                                Color(_fogColor.r, _fogColor.g, _fogColor.b, 0.9f),
                                Color(_fogColor.r, _fogColor.g, _fogColor.b, 0.3f), false, VIGNETTE);
}

// Shares the mask and the vignette geometry of the studio fog look, so a fade between the two
// moves only amount and colours. At amount 0 the outer colour has no weight and the fog lies
// evenly over the picture at alpha 0.9.
SkitCanvasVisualTarget SkitCanvasUI::FadedStudioFogVisualTarget() const {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color(0, 0, 0, 1), std::nullopt, std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, Vector4(0.4f, 0.4f, -0.5f, -1.25f), std::nullopt,
                                Color(_fogColor.r, _fogColor.g, _fogColor.b, 0.9f), Color(0, 0, 0, 1), false, VIGNETTE);
}

// Both the texture and the enabled flag must agree: a quad that holds the right texture but is
// switched off does not count, and null matches only a quad that is empty and off. Without a quad
// the answer is false, even for null.
bool SkitCanvasUI::HasRenderTexture(const engine::render::Texture* texture) const {
  auto* quad = _backgroundQuad.Get();
  return quad && quad->texture().get() == texture && quad->enabled() == (texture != nullptr);
}

// Keeps the quad enabled exactly while it has a texture, so that an empty quad does not draw its
// plain material over the screen.
void SkitCanvasUI::SetRenderTexture(std::shared_ptr<engine::render::Texture> texture) {
  auto* quad = _backgroundQuad.Get();
  if (!quad || HasRenderTexture(texture.get())) return;
  quad->SetEnabled(texture != nullptr);
  quad->SetTexture(std::move(texture));
}

std::shared_ptr<Material> SkitCanvasUI::GetMaterialForShaderFeatures(int featureMask) {
  // The entry must be taken by reference: Material() stores its instance inside the entry, and on
  // a copy that instance would be lost and made anew at each lookup.
  for (auto& entry : _featureMaskedMaterials) {
    // The mask has to match exactly; a material with extra features is not used as a substitute.
    if (entry.Mask() == featureMask) return entry.Material();
  }
  return nullptr;
}

// Puts the picture on the quad first, so the UV fit and the tween both work with the new texture.
engine::FrameTask SkitCanvasUI::FadeInCoroutine(std::shared_ptr<engine::render::Texture> renderTexture,
                                                SkitCanvasVisualTarget visualTarget) {
  SetRenderTexture(std::move(renderTexture));
  if (auto* quad = _backgroundQuad.Get()) Skitmaster::RawImageExtensions::ScaleUVToBestFitRenderTexture(quad);
  auto material = GetMaterialForShaderFeatures(visualTarget.FeatureMask);
  // The mask is read out before the look is moved into the tween.
  const int mask = visualTarget.FeatureMask;
  engine::FrameTask tween = TweenToVisualTarget(std::move(visualTarget), {}, std::move(material), mask);
  co_await std::move(tween);
}

// The picture stays on the quad for the whole fade and is dropped by the completion callback;
// dropping it earlier would leave nothing to fade.
engine::FrameTask SkitCanvasUI::FadeOutCoroutine(SkitCanvasVisualTarget visualTarget) {
  auto material = GetMaterialForShaderFeatures(visualTarget.FeatureMask);
  const int mask = visualTarget.FeatureMask;
  // The callback may run after this component is gone, so it holds a checked reference instead of
  // a bare this.
  engine::Ref<SkitCanvasUI> self(this);
  std::function<void()> dropTexture = [self] {
    if (self) self->SetRenderTexture(nullptr);
  };
  engine::FrameTask tween = TweenToVisualTarget(std::move(visualTarget), std::move(dropTexture), std::move(material), mask);
  co_await std::move(tween);
}

// Common path of both fades. It starts from the values shown at this moment, so a look requested
// halfway through another continues from there without a jump. Without a quad it returns at once
// and onComplete is not called. Without a material the steps write nothing, but the tween still
// runs for its full time.
engine::FrameTask SkitCanvasUI::TweenToVisualTarget(SkitCanvasVisualTarget visualTarget, std::function<void()> onComplete,
                                                    std::shared_ptr<Material> desiredMaterial, int) {
  auto* quad = _backgroundQuad.Get();
  if (!quad) co_return;
  // The old material must be read before the new one is set, because its values are where the
  // tween begins.
  const std::shared_ptr<Material> prev = quad->material();
  DisplayValues start;
  if (prev) start.ReadFrom(*prev);
  quad->SetMaterial(desiredMaterial);
  const std::shared_ptr<Material> mat = quad->material();
  // A material the display did not show before starts from what was shown:
  // each group it has gets the start values (variants hold whole groups).
  if (mat && mat != prev) start.WriteTo(*mat);
  // Comes after the material swap and before the first step, so the fade then plays without a
  // picture.
  if (visualTarget.ClearQuadTextureBeforeFading) SetRenderTexture(nullptr);
  const DisplayValues end = DisplayValues::Of(visualTarget);
  // Captures by value, so the material stays alive for the tween and a later swap on the quad does
  // not redirect these writes. With a vignette amount going from 0.2 to 1, progress 0.5 writes
  // 0.6.
  std::function<void(float)> step = [mat, start, end](float p) {
    if (mat) Blend(start, end, p).WriteTo(*mat);
  };
  engine::FrameTask tween = Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions::SetSineGenericTweener(
      quad->sceneObject(), visualTarget.EffectFadeTime, std::move(step), std::move(onComplete));
  co_await std::move(tween);
}

// --- SkitCanvasVisualTarget ----------------------------------------------------------------

SkitCanvasVisualTarget SkitCanvasVisualTarget::PlainPreMultiplied(std::optional<engine::Color> colorPreMultiply,
                                                                  bool clearQuadTextureBeforeFading) {
  // Leaving the colour out gives opaque black, which makes this a fade of the picture to black;
  // white shows it unchanged.
  return SkitCanvasVisualTarget(EType::None, colorPreMultiply, std::nullopt, std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f,
                                std::nullopt, std::nullopt, std::nullopt, std::nullopt, clearQuadTextureBeforeFading,
                                SkitCanvasUI::ColorPreMultiply);
}

// Absent colours become opaque black, except the inner vignette colour, which becomes clear. A
// look whose mask has OverForeground must therefore pass a foreground colour to let the picture
// through, since opaque black would cover it.
SkitCanvasVisualTarget::SkitCanvasVisualTarget(EType type, std::optional<Color> colorPreMultiply,
                                               std::optional<Color> colorBackground, std::optional<Color> colorForeground,
                                               float valueShift, float saturationShift, float vignetteAmount,
                                               float vignetteFalloff, std::optional<Vector4> vignetteScaleOffset,
                                               std::optional<float> effectFadeTime, std::optional<Color> vignetteColorInner,
                                               std::optional<Color> vignetteColorOuter, bool clearQuadTextureBeforeFading,
                                               int featureMask)
    : Type(type),
      ColorPreMultiply(colorPreMultiply.value_or(Color(0, 0, 0, 1))),
      ColorBackground(colorBackground.value_or(Color(0, 0, 0, 1))),
      ColorForeground(colorForeground.value_or(Color(0, 0, 0, 1))),
      ValueShift(valueShift),
      SaturationShift(saturationShift),
      VignetteAmount(vignetteAmount),
      VignetteFalloff(vignetteFalloff),
      VignetteScaleOffset(vignetteScaleOffset.value_or(Vector4(2.0f, 2.0f, -0.5f, -0.5f))),
      VignetteColorInner(vignetteColorInner.value_or(Color(0, 0, 0, 0))),
      VignetteColorOuter(vignetteColorOuter.value_or(Color(0, 0, 0, 1))),
      EffectFadeTime(effectFadeTime.value_or(BACKGROUND_FADE_TIME)),
      ClearQuadTextureBeforeFading(clearQuadTextureBeforeFading),
      FeatureMask(featureMask) {}

// Colours and vectors are compared with a small tolerance, plain floats exactly. Type and
// ClearQuadTextureBeforeFading take no part, so looks that differ only in those are equal, while a
// difference in a value the mask does not use still makes them unequal.
bool SkitCanvasVisualTarget::Equals(const SkitCanvasVisualTarget& o) const {
  return NearlyEqual(ColorPreMultiply, o.ColorPreMultiply) && NearlyEqual(ColorBackground, o.ColorBackground) &&
         NearlyEqual(ColorForeground, o.ColorForeground) && NearlyEqual(VignetteColorInner, o.VignetteColorInner) &&
         NearlyEqual(VignetteColorOuter, o.VignetteColorOuter) && NearlyEqual(VignetteScaleOffset, o.VignetteScaleOffset) &&
         ValueShift == o.ValueShift && SaturationShift == o.SaturationShift && VignetteAmount == o.VignetteAmount &&
         VignetteFalloff == o.VignetteFalloff && EffectFadeTime == o.EffectFadeTime && FeatureMask == o.FeatureMask;
}

// The camera clamp is set on every call, but the position only once and only when a setting is
// present, so applying another look does not move a camera that is already placed.
void SkitCanvasVisualTarget::Apply(SkitCanvas& skitCanvas) const {
  skitCanvas.SetClampCameraToBounds(Type == EType::Animation);
  if (!skitCanvas.IsCameraPositionInitialized() && skitCanvas.Background()) {
    skitCanvas.SetCameraPosition(GetCameraTargetPosition(*skitCanvas.Background()));
  }
}

engine::Vector3 SkitCanvasVisualTarget::GetCameraTargetPosition(const Background& setting) {
  return setting.GetLocationCameraPosition();
}

// Two absent looks are the same; an absent one differs from any present one. The check comes first
// because both are dereferenced afterwards.
bool SameLook(const std::optional<SkitCanvasVisualTarget>& a, const std::optional<SkitCanvasVisualTarget>& b) {
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

}  // namespace Skitmaster
