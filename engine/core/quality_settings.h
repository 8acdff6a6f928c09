#pragma once
// The engine's quality levels and what the host knows of the graphics
// device. The levels are named; the app picks one by name at start-up.
#include <string>
#include <vector>

namespace engine {

class QualitySettings {
 public:
  // "ID_Default" (0) and "ID_LowEndDevice" (1).
  static const std::vector<std::string>& names();
  static int GetQualityLevel();
  // Switches to level `index`; an index outside the list is ignored.
  // `applyExpensiveChanges` is accepted for callers that ask for it: no
  // level change here is expensive.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  // How far from the camera shadows are drawn, in world units (150 at
  // first). Kept for the settings that fit it to their depth; the renderer
  // draws no shadows yet.
  static float shadowDistance();
  static void SetShadowDistance(float distance);

  // Tests: other levels (the current level becomes 0).
  static void SetNamesForTesting(std::vector<std::string> names);
  static void ResetForTesting();
};

class SystemInfo {
 public:
  // The renderer's name as the graphics driver reports it; "unknown"
  // until the host has a graphics context.
  static const std::string& graphicsDeviceName();
  static void SetGraphicsDeviceName(std::string name);  // host side
};

}  // namespace engine
