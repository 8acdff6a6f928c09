#pragma once
// The geometry of the story arc: where the card slots stand along the arc,
// and the Bezier control points of the smooth curve through the cards.
#include <vector>

#include "engine/core/math.h"

namespace Skitmaster {

// The x positions of the card slots, left to right, and the width they
// take with a margin before the first and after the last.
class StoryArcLayout {
 public:
  std::vector<float> XPositions;
  float TotalWidth = 0.0f;

  // Slot i stands at margin + i * spacing; a count of 0 or 1 still gives
  // one slot.
  static StoryArcLayout Compute(int sceneCount, float sceneSpacing, float margin);
};

// Control points of a chain of cubic pieces through points in x order:
// each inner point's tangent runs parallel to the line between its two
// neighbours, each handle `curveness` times the distance to the neighbour
// on that side, and the two ends leave towards their neighbours.
class SplineMaker {
 public:
  // P0, B0, C0, P1, B1, C1, ..., Pn-1 (3n - 2 points); none for fewer than
  // two points. Coinciding points give handles of length 0, never NaN.
  static std::vector<engine::Vector2> ComputeControlPoints(const std::vector<engine::Vector2>& points,
                                                           float curveness);
  // The first two of them: P0 and its handle towards P1.
  static std::vector<engine::Vector2> ComputeFirstSegment(const std::vector<engine::Vector2>& points,
                                                          float curveness);
  // The last two: the handle of Pn-1 towards Pn-2, and Pn-1.
  static std::vector<engine::Vector2> ComputeLastSegment(const std::vector<engine::Vector2>& points,
                                                         float curveness);
  // The unit vector of `v`, or zero for a vector shorter than 1e-5.
  static engine::Vector2 SafeNormalized(const engine::Vector2& v);
};

}  // namespace Skitmaster
