#pragma once
// RectTransformExtensions: full-screen scaling and filling of UI rectangles.
#include "engine/core/math.h"

namespace engine::ui {
class RectTransform;
}

namespace Vorlo::Core::Extensions {

class RectTransformExtensions {
 public:
  // The local scale at which the rectangle covers the whole screen:
  // (W·R / (H·w), R / h, 1) for a W × H screen, the reference height R of
  // the nearest canvas scaler at or above the rectangle, and the
  // rectangle's size w × h. Throws InvalidOperationException when no scaler
  // is above it and ArgumentException for an empty rectangle.
  static engine::Vector3 GetLocalScaleForFullScreen(const engine::ui::RectTransform* rect);
  // Anchors to the parent's corners, the lower-left offset (0, 0) and the
  // upper-right offset (1, 1): it covers its parent and reaches one unit
  // past it at the top and the right.
  static void FillParent(engine::ui::RectTransform* rect);
};

}  // namespace Vorlo::Core::Extensions
