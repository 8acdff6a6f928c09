/*
 * Turns shapes into line segments and gathers them in one process-wide sink. Open overlays are
 * counted, and segments are accepted only while that count is above zero in a development build.
 * The shape methods test this first to skip the geometry, then pass their segments to Add, which
 * tests it again. Spheres are built from circles and capsules from spheres, while DebugOutline
 * adds its own segments at each Update. Segments stay in the sink until Clear is called or the
 * last overlay closes.
 */
#include "framework/devtools/debug_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "framework/build_settings/dev_options.h"

namespace Skitmaster {

namespace {
int g_overlays = 0;
std::vector<DebugLines::Line>& Sink() {
  static std::vector<DebugLines::Line> lines;
  return lines;
}
// Turns `v` about the forward axis (0, 0, 1).
engine::Vector3 TurnAboutForward(const engine::Vector3& v, float degrees) {
  // Degrees become radians; a turn of 90 takes (1, 0, 0) to (0, 1, 0), and z passes through
  // unchanged.
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
}
}  // namespace

bool DebugLines::IsCollecting() { return g_overlays > 0 && DebugBuild::isDebugBuild(); }
void DebugLines::Add(const engine::Vector3& from, const engine::Vector3& to, const engine::Color& color) {
  if (IsCollecting()) Sink().push_back({from, to, color});
}
// This is the live sink, not a copy: a later Add or Clear can invalidate references to its
// elements.
const std::vector<DebugLines::Line>& DebugLines::Lines() { return Sink(); }
void DebugLines::Clear() { Sink().clear(); }
void DebugLines::OverlayOpened() { ++g_overlays; }
void DebugLines::OverlayClosed() {
  // The first test keeps an unmatched close from taking the count below zero. Closing the last
  // overlay drops its lines, so the next one starts with an empty sink.
  if (g_overlays > 0 && --g_overlays == 0) Sink().clear();
}

const std::array<engine::Vector3, 3> DebugUtils::STAR_DIRECTIONS = {
    engine::Vector3(0, 1, 0), engine::Vector3(1, 0, 0), engine::Vector3(0, 0, 1)};

void DebugUtils::DrawArrow(const engine::Vector3& from, const engine::Vector3& to, const engine::Color& color) {
  if (!DebugLines::IsCollecting()) return;
  // Equal ends have no direction: the head folds onto the point.
  const engine::Vector3 back = engine::NormalizeOrZero(from - to) * 0.5f;
  DebugLines::Add(from, to, color);
  DebugLines::Add(to, to + TurnAboutForward(back, 30.0f), color);
  DebugLines::Add(to, to + TurnAboutForward(back, -30.0f), color);
}

engine::Vector3 DebugUtils::GetPerpendicular(const engine::Vector3& normal) {
  const float x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
  // The smallest component's axis; a tie takes the first of the tied axes.
  const float smallest = std::min({x, y, z});
  const engine::Vector3 axis = x == smallest ? engine::Vector3(1, 0, 0)
                               : y == smallest ? engine::Vector3(0, 1, 0)
                                               : engine::Vector3(0, 0, 1);
  // The axis of the smallest component is never parallel to a nonzero normal, so the product is
  // not zero. For (0, 0, 1), x and y tie at 0, the x axis is taken and the result is (0, 1, 0).
  return glm::cross(normal, axis);
}

void DebugUtils::DrawCircle(const engine::Vector3& center, float radius, const engine::Vector3& normal,
                            const engine::Color& color) {
  if (!DebugLines::IsCollecting()) return;
  const engine::Vector3 u = GetPerpendicular(normal);
  // Both axes carry the normal's length: (0, 2, 0) gives a `u` of length 2 and a `v` of length 4,
  // so a circle needs a unit normal to stay round.
  const engine::Vector3 v = glm::cross(normal, u);
  engine::Vector3 previous = center + u * radius;
  const int segments = static_cast<int>(NUM_CIRCLE_SEGMENTS);
  // `previous` already holds the point at angle 0, so the loop starts at 1; step 16 comes back to
  // that point and closes the ring.
  for (int k = 1; k <= segments; ++k) {
    const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / NUM_CIRCLE_SEGMENTS;
    const engine::Vector3 next = center + u * (std::cos(a) * radius) + v * (std::sin(a) * radius);
    DebugLines::Add(previous, next, color);
    previous = next;
  }
}

void DebugUtils::DrawSphere(const engine::Vector3& center, float radius, const engine::Color& color) {
  if (!DebugLines::IsCollecting()) return;
  const engine::Vector3 up(0, 1, 0);
  // Steps 0 and 16 are left out because a ring there would shrink to a pole. At step 8 the ring
  // lies at the centre's height with the full radius.
  for (int k = 1; k <= 15; ++k) {
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 16.0f;
    DrawCircle(center + up * (std::sin(a - std::numbers::pi_v<float> / 2.0f) * radius), std::sin(a) * radius, up, color);
    // This normal has unit length and y = 0, so GetPerpendicular also returns a unit vector and
    // the circle keeps its radius.
    DrawCircle(center, radius, engine::Vector3(std::cos(a), 0.0f, std::sin(a)), color);
  }
}

void DebugUtils::DrawStar(const engine::Vector3& position, float radius, const engine::Color& color) {
  if (!DebugLines::IsCollecting()) return;
  for (const auto& d : STAR_DIRECTIONS) DebugLines::Add(position - d * radius, position + d * radius, color);
}

void DebugUtils::DrawCapsule(const Capsule& capsule, const engine::Color& color) {
  if (!DebugLines::IsCollecting()) return;
  DrawSphere(capsule.point1, capsule.radius, color);
  DrawSphere(capsule.point2, capsule.radius, color);
}

const std::array<engine::Color, 7> DebugOutline::_colors = {
    engine::Color(1, 0, 0, 1), engine::Color(0, 0, 1, 1), engine::Color(0, 1, 0, 1),
    engine::Color(1, 0.92f, 0.016f, 1), engine::Color(1, 0, 1, 1), engine::Color(0, 1, 1, 1),
    engine::Color(0, 0, 0, 1)};

void DebugOutline::Update() {
  if (_outlines.empty() || !DebugLines::IsCollecting()) return;
  engine::Log::Info("num outlines:" + std::to_string(_outlines.size()));
  for (std::size_t i = 0; i < _outlines.size(); ++i) {
    const auto& points = _outlines[i];
    // Colours repeat after seven outlines: index 7 takes the first one again.
    const engine::Color color = _colors[i % _colors.size()];
    engine::Log::Info("num outline vertices:" + std::to_string(points.size()));
    // Without this skip, size() - 1 below would wrap round and index far outside the outline.
    if (points.empty()) continue;
    auto at = [&](std::size_t j) { return engine::Vector3(points[j].x, points[j].y, 0.0f); };
    for (std::size_t j = 0; j + 1 < points.size(); ++j) DebugLines::Add(at(j), at(j + 1), color);
    DebugLines::Add(at(points.size() - 1), at(0), color);
  }
}

}  // namespace Skitmaster
