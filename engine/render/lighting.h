#pragma once
// Lights and the ambient light of the scene.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

// A directional light: it shines along its object's forward axis.
class Light : public Component {
 public:
  enum class LightType { Directional };
  Light() = default;
  Light(const Light& other) : Component(other), type_(other.type_), color_(other.color_), intensity_(other.intensity_) {}

  LightType type() const { return type_; }
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType type_ = LightType::Directional;
  Color color_ = Color::White();
  float intensity_ = 1.0f;
};

enum class AmbientMode { Flat, Trilight };

// Scene-wide ambient light. Flat uses the sky colour everywhere; Trilight
// blends sky (up), equator (horizon) and ground (down) by the surface normal.
class RenderSettings {
 public:
  static AmbientMode ambientMode();
  static void SetAmbientMode(AmbientMode mode);
  static Color ambientSkyColor();
  static void SetAmbientSkyColor(const Color& c);
  static Color ambientEquatorColor();
  static void SetAmbientEquatorColor(const Color& c);
  static Color ambientGroundColor();
  static void SetAmbientGroundColor(const Color& c);
  static float ambientIntensity();
  static void SetAmbientIntensity(float i);
  // The flat ambient colour (the sky colour).
  static Color ambientLight() { return ambientSkyColor(); }
  static void SetAmbientLight(const Color& c) { SetAmbientSkyColor(c); }
  // White, flat, intensity 1: unlit-looking until a scene sets its own.
  static void Reset();
};

}  // namespace engine::render
