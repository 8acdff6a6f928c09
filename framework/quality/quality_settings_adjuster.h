#pragma once
// Picks the engine's quality level at start-up. Every device gets the
// low-end level: the app's scenes are drawn for it.
#include <string>

namespace Skitmaster {

class QualitySettingsAdjuster {
 public:
  static constexpr const char* DEFAULT_QUALITY_LEVEL_NAME = "ID_Default";
  static constexpr const char* LOW_END_QUALITY_LEVEL_NAME = "ID_LowEndDevice";

  static void ApplySettings() { AdjustQualityLevel(); }
  static void AdjustQualityLevel();
  // The index of the first level of that name, ignoring case; -1 (warned)
  // when there is none.
  static int FindQualityLevelIndex(const std::string& qualityLevelName);
  // Logs the graphics device and answers true for every device.
  static bool IsLowEndDevice();
};

}  // namespace Skitmaster
