/*
 * Imposes three ambient colours on the global render settings and puts them back when something
 * else has changed them. Awake applies them once; LateUpdate then compares the settings with
 * freshly computed colours and writes only on a difference, so a new colour or intensity set on
 * the component also takes effect there. SwitchOffLighting and SwitchOnLighting work as a pair
 * around a list the caller keeps.
 */
#include "stage/settings/override_ambient_lighting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/lighting.h"

namespace Skitmaster {

using engine::Color;
using engine::Color32;
using engine::render::AmbientMode;
using engine::render::RenderSettings;

namespace {

struct Hsv {
  float h, s, v;
};

// Hue is a fraction of a full turn, from 0 to 1. Black and greys have no hue and leave early with
// h and s at 0, which also avoids dividing by zero.
Hsv RgbToHsv(const Color& c) {
  float mx = std::max({c.r, c.g, c.b});
  float mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  Hsv out{0.0f, 0.0f, mx};
  if (mx <= 0.0f || d <= 0.0f) return out;
  out.s = d / mx;
  float h;
  if (c.r == mx) {
    h = (c.g - c.b) / d;
  } else if (c.g == mx) {
    h = 2.0f + (c.b - c.r) / d;
  } else {
    h = 4.0f + (c.r - c.g) / d;
  }
  h /= 6.0f;
  // Reds leaning to blue come out negative and wrap: (1, 0, 0.5) gives -0.5 / 6, about -0.083,
  // hence 0.917.
  if (h < 0.0f) h += 1.0f;
  out.h = h;
  return out;
}

// Values above 1 are kept (high dynamic range), as intensities above 1 ask.
Color HsvToRgb(const Hsv& in) {
  if (in.s == 0.0f) return {in.v, in.v, in.v, 1.0f};
  float h6 = in.h * 6.0f;
  float sector = std::floor(h6);
  float f = h6 - sector;
  float p = in.v * (1.0f - in.s);
  float q = in.v * (1.0f - in.s * f);
  float t = in.v * (1.0f - in.s * (1.0f - f));
  // For that same colour h6 is 5.5, so sector 5 with f 0.5 gives q 0.5 and returns (1, 0, 0.5).
  // The remainder brings a hue of exactly 1 back to sector 0.
  switch (static_cast<int>(sector) % 6) {
    case 0: return {in.v, t, p, 1.0f};
    case 1: return {q, in.v, p, 1.0f};
    case 2: return {p, in.v, t, 1.0f};
    case 3: return {p, q, in.v, 1.0f};
    case 4: return {t, p, in.v, 1.0f};
    default: return {in.v, p, q, 1.0f};
  }
}

}  // namespace

OverrideAmbientLighting::OverrideAmbientLighting(const Color& sky, const Color& equator, const Color& ground,
                                                 float intensity)
    : _skyColor(sky), _equatorColor(equator), _groundColor(ground), _ambientIntensity(intensity) {}

Color32 OverrideAmbientLighting::Sky() const { return TruncateToColor32(_skyColor); }
void OverrideAmbientLighting::SetSky(const Color32& c) { _skyColor = Color(c); }
Color32 OverrideAmbientLighting::Equator() const { return TruncateToColor32(_equatorColor); }
void OverrideAmbientLighting::SetEquator(const Color32& c) { _equatorColor = Color(c); }
Color32 OverrideAmbientLighting::Ground() const { return TruncateToColor32(_groundColor); }
void OverrideAmbientLighting::SetGround(const Color32& c) { _groundColor = Color(c); }

Color OverrideAmbientLighting::GetIntensifiedColor(const Color& col, float intensity) {
  Hsv hsv = RgbToHsv(col);
  // Scaling only the value keeps hue and saturation, so (1, 0, 0.5) at intensity 2 becomes (2, 0,
  // 1).
  hsv.v *= intensity;
  return HsvToRgb(hsv);
}

void OverrideAmbientLighting::UpdateLighting() const {
  RenderSettings::SetAmbientMode(AmbientMode::Trilight);
  RenderSettings::SetAmbientSkyColor(GetIntensifiedColor(_skyColor, _ambientIntensity));
  RenderSettings::SetAmbientEquatorColor(GetIntensifiedColor(_equatorColor, _ambientIntensity));
  RenderSettings::SetAmbientGroundColor(GetIntensifiedColor(_groundColor, _ambientIntensity));
}

// Exact comparison works because UpdateLighting stores the results of this same calculation.
bool OverrideAmbientLighting::IsApplied() const {
  return RenderSettings::ambientMode() == AmbientMode::Trilight &&
         RenderSettings::ambientSkyColor() == GetIntensifiedColor(_skyColor, _ambientIntensity) &&
         RenderSettings::ambientEquatorColor() == GetIntensifiedColor(_equatorColor, _ambientIntensity) &&
         RenderSettings::ambientGroundColor() == GetIntensifiedColor(_groundColor, _ambientIntensity);
}

void OverrideAmbientLighting::Awake() { UpdateLighting(); }

void SwitchOffLighting(engine::SceneObject* root, std::vector<engine::Ref<engine::Component>>& off) {
  if (!root || root->IsDestroyed()) return;
  std::vector<engine::Component*> on;
  for (auto* light : root->GetComponentsInChildren<engine::render::Light>()) {
    // Components already off are not collected, so SwitchOnLighting leaves them off and a second
    // call adds no duplicates.
    if (light->enabled()) on.push_back(light);
  }
  for (auto* ambient : root->GetComponentsInChildren<OverrideAmbientLighting>()) {
    if (ambient->enabled()) on.push_back(ambient);
  }
  for (auto* c : on) {
    c->SetEnabled(false);
    off.emplace_back(c);
  }
}

void SwitchOnLighting(std::vector<engine::Ref<engine::Component>>& off) {
  for (const auto& c : off) {
    // A reference that no longer yields a component is passed over.
    if (engine::Component* x = c.Get()) x->SetEnabled(true);
  }
  off.clear();
}

void OverrideAmbientLighting::LateUpdate() {
  if (!IsApplied()) UpdateLighting();
}

}  // namespace Skitmaster
