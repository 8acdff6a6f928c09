/*
 * Holds the quality level, shadow distance and graphics device name in one static record that both
 * classes read and write. The level is an index into the name list, so replacing the list also
 * puts the level back to 0. Each field has a default, so the getters work before anything has been
 * set.
 */
#include "engine/core/quality_settings.h"

#include <utility>

namespace engine {

namespace {

std::vector<std::string> DefaultNames() { return {"ID_Default", "ID_LowEndDevice"}; }

struct QualityState {
  std::vector<std::string> names = DefaultNames();
  int current = 0;
  float shadowDistance = 150.0f;
  std::string deviceName = "unknown";
};

QualityState& State() {
  static QualityState state;
  return state;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() { return State().names; }

int QualitySettings::GetQualityLevel() { return State().current; }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // With the two default names, 0 and 1 are taken, while -1 or 2 leaves the current level as it
  // was.
  if (index < 0 || index >= static_cast<int>(State().names.size())) return;
  State().current = index;
}

float QualitySettings::shadowDistance() { return State().shadowDistance; }
void QualitySettings::SetShadowDistance(float distance) { State().shadowDistance = distance; }

void QualitySettings::SetNamesForTesting(std::vector<std::string> names) {
  State().names = std::move(names);
  State().current = 0;
  State().shadowDistance = 150.0f;
}

// The device name is not part of the reset and keeps its last value.
void QualitySettings::ResetForTesting() {
  State().names = DefaultNames();
  State().current = 0;
  State().shadowDistance = 150.0f;
}

const std::string& SystemInfo::graphicsDeviceName() { return State().deviceName; }

void SystemInfo::SetGraphicsDeviceName(std::string name) {
  State().deviceName = name.empty() ? "unknown" : std::move(name);
}

}  // namespace engine
