/*
 * Enters lights in the render system while they are enabled, and holds the scene's ambient
 * settings in one shared record that the static accessors read and write directly.
 */
#include "engine/render/lighting.h"

#include "engine/render/graphics.h"

namespace engine::render {

namespace {
struct Ambient {
  AmbientMode mode = AmbientMode::Flat;
  Color sky = Color::White(), equator = Color::White(), ground = Color::White();
  float intensity = 1.0f;
};
Ambient& A() {
  // Built on first call and shared by every accessor below.
  static Ambient a;
  return a;
}
}  // namespace

// Registration passes this object's own pointer, so OnDisable has to take it out again.
void Light::OnEnable() { RenderSystem::Register(this); }
void Light::OnDisable() { RenderSystem::Unregister(this); }

AmbientMode RenderSettings::ambientMode() { return A().mode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { A().mode = mode; }
Color RenderSettings::ambientSkyColor() { return A().sky; }
void RenderSettings::SetAmbientSkyColor(const Color& c) { A().sky = c; }
Color RenderSettings::ambientEquatorColor() { return A().equator; }
void RenderSettings::SetAmbientEquatorColor(const Color& c) { A().equator = c; }
Color RenderSettings::ambientGroundColor() { return A().ground; }
void RenderSettings::SetAmbientGroundColor(const Color& c) { A().ground = c; }
float RenderSettings::ambientIntensity() { return A().intensity; }
void RenderSettings::SetAmbientIntensity(float i) { A().intensity = i; }
// Assigning a fresh record restores all fields together, with the defaults stated once, in
// Ambient.
void RenderSettings::Reset() { A() = Ambient(); }

}  // namespace engine::render
