#pragma once
// What the interstitial videos share with the other screens that show a
// video full screen: the texture rectangle that fills the screen with
// content of another aspect, cropping rather than stretching.
#include "engine/core/math.h"

namespace Skitmaster {

class InterstitialController {
 public:
  // Screen wider than the content: the middle band of the content's height;
  // otherwise the middle band of its width.
  static engine::Rect AspectFillUVRect(float screenAspectRatio, float contentAspectRatio) {
    if (screenAspectRatio > contentAspectRatio) {
      const float h = contentAspectRatio / screenAspectRatio;
      return engine::Rect(0.0f, (1.0f - h) / 2.0f, 1.0f, h);
    }
    const float w = screenAspectRatio / contentAspectRatio;
    return engine::Rect((1.0f - w) / 2.0f, 0.0f, w, 1.0f);
  }
};

}  // namespace Skitmaster
