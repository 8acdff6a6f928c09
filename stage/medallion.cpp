/*
 * Looks up a pair of turns per screen edge; each pair adds up to 0 or 360 degrees, so a picture
 * turned along with its medallion ends upright.
 */
#include "stage/medallion.h"

#include "engine/core/log.h"

namespace Skitmaster {

void Medallion::CalcRotations(QuadSide quadSide, float& goRotZ, float& thumbnailRotZ) {
  switch (quadSide) {
    case QuadSide::TOP:
      goRotZ = 180.0f;
      thumbnailRotZ = 180.0f;
      return;
    case QuadSide::BOTTOM:
      goRotZ = 0.0f;
      thumbnailRotZ = 0.0f;
      return;
    case QuadSide::LEFT:
      goRotZ = 90.0f;
      thumbnailRotZ = 270.0f;
      return;
    case QuadSide::RIGHT:
      goRotZ = 270.0f;
      thumbnailRotZ = 90.0f;
      return;
  }
  // Each case returns, so only a value outside the enumerators gets here.
  engine::Log::Error("impossible quadside");
  goRotZ = 0.0f;
  thumbnailRotZ = 0.0f;
}

}  // namespace Skitmaster
