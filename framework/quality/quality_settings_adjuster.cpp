/*
 * Looks up a quality level by name and switches the engine to it. AdjustQualityLevel asks
 * IsLowEndDevice which name to use, turns that name into an index, and changes the level when the
 * index is valid and differs from the current one. It then reads the level back from the engine,
 * so the last log line reports what is really set.
 */
#include "framework/quality/quality_settings_adjuster.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/quality_settings.h"

namespace Skitmaster {

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, so the lambda takes each character as unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

int QualitySettingsAdjuster::FindQualityLevelIndex(const std::string& qualityLevelName) {
  const auto& names = engine::QualitySettings::names();
  const std::string wanted = Lower(qualityLevelName);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Lower(names[i]) == wanted) return static_cast<int>(i);
  }
  engine::Log::Warning("Quality level not found: " + qualityLevelName);
  return -1;
}

bool QualitySettingsAdjuster::IsLowEndDevice() {
  engine::Log::Info("graphicsDeviceName = " + Lower(engine::SystemInfo::graphicsDeviceName()));
  return true;
}

void QualitySettingsAdjuster::AdjustQualityLevel() {
  const int current = engine::QualitySettings::GetQualityLevel();
  const char* wanted = IsLowEndDevice() ? LOW_END_QUALITY_LEVEL_NAME : DEFAULT_QUALITY_LEVEL_NAME;
  const int index = FindQualityLevelIndex(wanted);
  if (index < 0 || index == current) {
    engine::Log::Info("Not changing quality level.");
  } else {
    engine::Log::Info("Changing quality level from " + std::to_string(current) + " to " + std::to_string(index) + ".");
    engine::QualitySettings::SetQualityLevel(index, true);
  }
  const int now = engine::QualitySettings::GetQualityLevel();
  const auto& names = engine::QualitySettings::names();
  // The index is checked against the list before it is used; outside it the log shows an empty
  // name.
  const std::string name = now >= 0 && now < static_cast<int>(names.size()) ? names[now] : std::string();
  engine::Log::Info("Quality Level is now " + std::to_string(now) + " (" + name + ").");
}

}  // namespace Skitmaster
