#pragma once
// The stage display. The stage never draws to the screen: its cameras render
// into the stage texture, which SkitCanvasUI shows on one full-screen raw
// image through a material of the stage display shader. A look
// (SkitCanvasVisualTarget) is one set of values for that shader plus how
// long to fade to it; fading in, fading out and changing the look are all
// one tween from whatever the display shows now to the new look.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/graphic.h"

namespace Skitmaster {

class SkitCanvas;
class Background;
class SkitCanvasVisualTarget;

class SkitCanvasUI : public engine::Component {
 public:
  enum ShaderFeatures : int {
    None = 0,
    ColorPreMultiply = 1,
    VertexColorMultiply = 2,
    HSVShift = 4,
    Vignette = 8,
    OverBackground = 16,
    OverForeground = 32,
    SIMPLE = ColorPreMultiply,
    OVER_BACKGROUND = ColorPreMultiply | OverBackground,
    VIGNETTE = ColorPreMultiply | Vignette | OverBackground,
    OVER_FOREGROUND = ColorPreMultiply | OverForeground,
  };

  static constexpr const char* VALUE_SHIFT_PARAM = "_ValueShift";
  static constexpr const char* SATURATION_SHIFT_PARAM = "_SaturationShift";
  static constexpr const char* VIGNETTE_AMOUNT_PARAM = "_VignetteAmount";
  static constexpr const char* VIGNETTE_FALLOFF_PARAM = "_VignetteFalloff";
  static constexpr const char* VIGNETTE_SCALE_OFFSET_PARAM = "_VignetteScaleOffset";
  static constexpr const char* VIGNETTE_COLOR_INNER_PARAM = "_VignetteColorInner";
  static constexpr const char* VIGNETTE_COLOR_OUTER_PARAM = "_VignetteColorOuter";
  static constexpr const char* COLOR_PRE_MULTIPLY_PARAM = "_ColorPreMultiply";
  static constexpr const char* COLOR_BACKGROUND_PARAM = "_BackgroundColor";
  static constexpr const char* COLOR_FOREGROUND_PARAM = "_ForegroundColor";

  // The registered name of the display shader with the features of `mask`
  // ("Skitmaster/StageDisplay/25"); registers it on first use. Each variant
  // declares only the properties of its features.
  static std::string ShaderNameForFeatures(int mask);

  // A material of the display shader, tagged with its features. The display
  // draws with its own copy; the shared material is never changed.
  class FeatureMaskedMaterial {
   public:
    explicit FeatureMaskedMaterial(std::shared_ptr<engine::render::Material> material, int mask);
    bool ColorPreMultiply = false, VertexColorMultiply = false, HSVShift = false, Vignette = false,
         OverBackground = false, OverForeground = false;
    int Mask() const;
    const std::shared_ptr<engine::render::Material>& Material();

   private:
    std::shared_ptr<engine::render::Material> _material;
    std::shared_ptr<engine::render::Material> _instancedMaterial;
  };

  SkitCanvasUI() = default;
  SkitCanvasUI(const SkitCanvasUI& other) = default;

  // Scene data: the raw image, the materials, and the fog colour of the
  // studio looks (the UI style colour MainMenuFog).
  void SetBackgroundQuad(engine::ui::RawImage* quad) { _backgroundQuad = quad; }
  engine::ui::RawImage* BackgroundQuad() const { return _backgroundQuad.Get(); }
  void AddFeatureMaskedMaterial(FeatureMaskedMaterial material) { _featureMaskedMaterials.push_back(std::move(material)); }
  // A display material for each of the masks 1, 17, 25 and 33.
  void AddStandardMaterials();
  void SetStudioFogColor(const engine::Color& fog) { _fogColor = fog; }

  // Fresh copies of the menus' studio looks.
  SkitCanvasVisualTarget StudioFogVisualTarget() const;
  SkitCanvasVisualTarget FadedStudioFogVisualTarget() const;

  bool HasRenderTexture(const engine::render::Texture* texture) const;
  // Shows the texture; none shows nothing at all.
  void SetRenderTexture(std::shared_ptr<engine::render::Texture> texture);
  // The material of the first entry whose mask is exactly `featureMask`.
  std::shared_ptr<engine::render::Material> GetMaterialForShaderFeatures(int featureMask);

  engine::FrameTask FadeInCoroutine(std::shared_ptr<engine::render::Texture> renderTexture,
                                    SkitCanvasVisualTarget visualTarget);
  // Drops the texture at the end of its tween.
  engine::FrameTask FadeOutCoroutine(SkitCanvasVisualTarget visualTarget);
  // One tween from what the display shows now to the look, on `desiredMaterial`.
  engine::FrameTask TweenToVisualTarget(SkitCanvasVisualTarget visualTarget, std::function<void()> onComplete,
                                        std::shared_ptr<engine::render::Material> desiredMaterial, int featureMask);

  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_backgroundQuad); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::RawImage> _backgroundQuad;
  std::vector<FeatureMaskedMaterial> _featureMaskedMaterials;
  std::shared_ptr<SkitCanvasVisualTarget> _studioFogVisualTarget;
  std::shared_ptr<SkitCanvasVisualTarget> _fadedStudioFogVisualTarget;
  engine::Color _fogColor{0.56f, 0.83f, 1.0f, 1.0f};
};

class SkitCanvasVisualTarget {
 public:
  enum class EType { None = -1, Animation = 0 };
  static constexpr float BACKGROUND_FADE_TIME = 0.5f;

  // The fields in this order; pre-multiply, background and foreground
  // default to black, the scale-offset to (2, 2, -0.5, -0.5), the fade time
  // to 0.5 s, the inner vignette colour to transparent black and the outer to
  // black.
  SkitCanvasVisualTarget(EType type, std::optional<engine::Color> colorPreMultiply,
                         std::optional<engine::Color> colorBackground, std::optional<engine::Color> colorForeground,
                         float valueShift, float saturationShift, float vignetteAmount, float vignetteFalloff,
                         std::optional<engine::Vector4> vignetteScaleOffset, std::optional<float> effectFadeTime,
                         std::optional<engine::Color> vignetteColorInner, std::optional<engine::Color> vignetteColorOuter,
                         bool clearQuadTextureBeforeFading, int featureMask);
  // The plain look of the screens over a setting: type None, no shift and
  // no vignette (falloff 1.75), only the pre-multiplied colour (black when
  // none) on the ColorPreMultiply feature.
  static SkitCanvasVisualTarget PlainPreMultiplied(std::optional<engine::Color> colorPreMultiply,
                                                   bool clearQuadTextureBeforeFading);

  EType Type = EType::None;
  engine::Color ColorPreMultiply{0, 0, 0, 1};
  engine::Color ColorBackground{0, 0, 0, 1};
  engine::Color ColorForeground{0, 0, 0, 1};
  float ValueShift = 0.0f;
  float SaturationShift = 0.0f;
  float VignetteAmount = 0.0f;
  float VignetteFalloff = 0.0f;
  engine::Vector4 VignetteScaleOffset{2.0f, 2.0f, -0.5f, -0.5f};
  engine::Color VignetteColorInner{0, 0, 0, 0};
  engine::Color VignetteColorOuter{0, 0, 0, 1};
  float EffectFadeTime = BACKGROUND_FADE_TIME;
  bool ClearQuadTextureBeforeFading = false;
  int FeatureMask = SkitCanvasUI::SIMPLE;

  // By value over every field but Type and ClearQuadTextureBeforeFading:
  // colours and the scale-offset within a squared distance of 1e-10, the
  // rest exactly.
  bool Equals(const SkitCanvasVisualTarget& other) const;
  SkitCanvasVisualTarget ShallowCopy() const { return *this; }
  // Clamps the stage camera for an acted scene, and places it at the
  // setting's spot when nothing has placed it yet.
  void Apply(SkitCanvas& skitCanvas) const;
  static engine::Vector3 GetCameraTargetPosition(const Background& setting);
  bool ShouldClampToBounds() const { return Type != EType::None; }
};

// Two looks, either of which may be absent, match when both are absent or
// both are there and equal.
bool SameLook(const std::optional<SkitCanvasVisualTarget>& a, const std::optional<SkitCanvasVisualTarget>& b);

}  // namespace Skitmaster
