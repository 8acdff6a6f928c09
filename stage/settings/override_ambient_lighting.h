#pragma once
// OverrideAmbientLighting: a setting's own ambient light. It imposes three
// colours (sky, equator, ground) scaled by an intensity on the render's
// three-colour ambient light, and keeps them imposed while a take replays
// changes to them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class OverrideAmbientLighting : public engine::Component {
 public:
  OverrideAmbientLighting() = default;
  OverrideAmbientLighting(const engine::Color& sky, const engine::Color& equator, const engine::Color& ground,
                          float intensity = 1.0f);
  OverrideAmbientLighting(const OverrideAmbientLighting& other) = default;

  // The colours as 8-bit colours: reading truncates each stored channel,
  // writing divides each byte by 255.
  engine::Color32 Sky() const;
  void SetSky(const engine::Color32& c);
  engine::Color32 Equator() const;
  void SetEquator(const engine::Color32& c);
  engine::Color32 Ground() const;
  void SetGround(const engine::Color32& c);
  float Intensity() const { return _ambientIntensity; }
  void SetIntensity(float intensity) { _ambientIntensity = intensity; }

  // Three-colour ambient mode with the intensified colours.
  void UpdateLighting() const;
  // The colour with its HSV value multiplied by `intensity` (alpha 1).
  static engine::Color GetIntensifiedColor(const engine::Color& col, float intensity);

 protected:
  void Awake() override;
  // Late in the frame, so that values replayed during the frame's updates
  // show in the same frame.
  void LateUpdate() override;

 private:
  bool IsApplied() const;

  engine::Color _skyColor = engine::Color::White();
  engine::Color _equatorColor = engine::Color::White();
  engine::Color _groundColor = engine::Color::White();
  float _ambientIntensity = 1.0f;
};

// Switches off the lights and ambient overrides under `root` that are on,
// adding each to `off`, so that they can be switched on again together.
void SwitchOffLighting(engine::SceneObject* root, std::vector<engine::Ref<engine::Component>>& off);
// Switches on again what SwitchOffLighting switched off, and forgets it.
void SwitchOnLighting(std::vector<engine::Ref<engine::Component>>& off);

// A floating-point colour as 8-bit channels, truncated (the engine's).
using engine::TruncateToColor32;

}  // namespace Skitmaster
