/*
 * Converts a horizontal view angle to the vertical one, working in radians between the two degree
 * values because std::tan and std::atan need them.
 */
#include "framework/objects/camera_utils.h"

#include <cmath>

namespace Vorlo::Core::CameraUtils {

float CameraUtils::GetVerticalFov(float cameraAspect, float horizontalFov) {
  constexpr float kDeg2Rad = 0.017453292519943295f;
  constexpr float kRad2Deg = 57.29577951308232f;
  return 2.0f * std::atan(std::tan(horizontalFov * kDeg2Rad / 2.0f) / cameraAspect) * kRad2Deg;
}

}  // namespace Vorlo::Core::CameraUtils
