#pragma once
// ParticleSystem: the emitter settings that content and recorded takes drive.
// Only the emission module is modelled so far; nothing is simulated or drawn.
#include "engine/core/component.h"

namespace engine::render {

// A value that is either one constant or a curve scaled by a multiplier.
struct MinMaxCurve {
  enum class Mode { Constant, Curve, TwoConstants };
  Mode mode = Mode::Constant;
  float constant = 0.0f;
  float constantMin = 0.0f;
  float constantMax = 0.0f;
  float curveMultiplier = 1.0f;
  bool operator==(const MinMaxCurve&) const = default;
};

class ParticleSystem : public Component {
 public:
  struct EmissionModule {
    bool enabled = true;
    // Particles per second.
    MinMaxCurve rateOverTime{MinMaxCurve::Mode::Constant, 10.0f};
  };

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other) : Component(other), emission_(other.emission_) {}

  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }

 private:
  EmissionModule emission_;
};

}  // namespace engine::render
