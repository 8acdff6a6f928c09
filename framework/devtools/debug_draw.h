#pragma once
// Debug drawing: wire arrows, circles, spheres, stars and capsules for
// developers. The shapes go into a sink of debug lines that a development
// overlay (DebugLinesOverlay) draws over the picture for one frame; while no
// overlay is showing, and in every build that is not a development build,
// each call returns at once, computing and allocating nothing.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

// This frame's debug lines in world space.
class DebugLines {
 public:
  struct Line {
    engine::Vector3 from{0.0f}, to{0.0f};
    engine::Color color;
  };
  // True while an overlay is showing in a development build.
  static bool IsCollecting();
  static void Add(const engine::Vector3& from, const engine::Vector3& to, const engine::Color& color);
  static const std::vector<Line>& Lines();
  static void Clear();

  // The overlay's side: collecting runs while at least one overlay is open.
  static void OverlayOpened();
  static void OverlayClosed();
};

class DebugUtils {
 public:
  static constexpr float NUM_CIRCLE_SEGMENTS = 16.0f;
  static const std::array<engine::Vector3, 3> STAR_DIRECTIONS;

  static void DrawArrow(const engine::Vector3& from, const engine::Vector3& to, const engine::Color& color);
  static void DrawCircle(const engine::Vector3& center, float radius, const engine::Vector3& normal,
                         const engine::Color& color);
  static void DrawSphere(const engine::Vector3& center, float radius, const engine::Color& color);
  static void DrawStar(const engine::Vector3& position, float radius, const engine::Color& color);
  static void DrawCapsule(const Capsule& capsule, const engine::Color& color);
  // A vector at right angles to `normal`: its cross product with the axis of
  // the smallest component, not normalised.
  static engine::Vector3 GetPerpendicular(const engine::Vector3& normal);
};

// Draws closed 2D outlines (z = 0) every frame, one colour per outline.
class DebugOutline : public engine::Component {
 public:
  static const std::array<engine::Color, 7> _colors;
  // The outlines drawn; none (the default) draws nothing.
  void SetOutlineMeshes(std::vector<std::vector<engine::Vector2>> outlines) { _outlines = std::move(outlines); }
  const std::vector<std::vector<engine::Vector2>>& OutlineMeshes() const { return _outlines; }
  void Update() override;

 private:
  std::vector<std::vector<engine::Vector2>> _outlines;
};

}  // namespace Skitmaster
