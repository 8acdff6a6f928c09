#pragma once
// Medallion: the picture of a character that has left the camera's view,
// on the screen edge nearest to it. A medallion on an edge faces into the
// screen, and its picture stays upright for the child holding the device.
#include "framework/math/math_utils.h"

namespace Skitmaster {

class Medallion {
 public:
  // Degrees about z for the medallion and for its picture on `quadSide`.
  // Any other value logs "impossible quadside" and gives 0 and 0.
  static void CalcRotations(QuadSide quadSide, float& goRotZ, float& thumbnailRotZ);
};

}  // namespace Skitmaster
