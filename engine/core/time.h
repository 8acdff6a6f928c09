#pragma once
// Frame time, as the running engine keeps it.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled time since start-up, and the scaled length of this frame.
  static double time();
  static float deltaTime();
  // Unscaled ("real") time since start-up, and the unscaled frame length.
  // Headless runs advance both by the fixed step, so tests are repeatable.
  static double realtimeSinceStartup();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static std::uint64_t frameCount();
};

struct TimeState {
  double time = 0.0;
  double realTime = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  std::uint64_t frameCount = 0;

  void Advance(double realDelta) {
    unscaledDeltaTime = static_cast<float>(realDelta);
    deltaTime = static_cast<float>(realDelta * timeScale);
    realTime += realDelta;
    time += realDelta * timeScale;
    ++frameCount;
  }
};

}  // namespace engine
