/*
 * Reads the frame clock from the running engine's TimeState. With no engine, the getters answer
 * from a constant idle state: zero times, frame 0, scale 1.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
const TimeState& State() {
  static const TimeState idle;
  return Engine::Exists() ? Engine::Get().timeState() : idle;
}
}  // namespace

double Time::time() { return State().time; }
float Time::deltaTime() { return State().deltaTime; }
double Time::realtimeSinceStartup() { return State().realTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) {
  // A negative scale is stored as 0.
  if (Engine::Exists()) Engine::Get().timeState().timeScale = scale < 0 ? 0 : scale;
}
std::uint64_t Time::frameCount() { return State().frameCount; }

}  // namespace engine
