#pragma once
// CameraUtils::GetVerticalFov: the vertical field of view that goes with a
// horizontal one at a camera aspect, 2·atan(tan(h / 2) / aspect). An aspect
// of 1 keeps the angle; 90 degrees at 16:9 gives about 58.7.

namespace Vorlo::Core::CameraUtils {

class CameraUtils {
 public:
  // Degrees in, degrees out.
  static float GetVerticalFov(float cameraAspect, float horizontalFov);
};

}  // namespace Vorlo::Core::CameraUtils
