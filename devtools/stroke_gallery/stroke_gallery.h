#pragma once
// The stroke gallery: one sheet with every kind of stroke the stroke engine
// draws: point strokes along Catmull-Rom and Bezier curves and ellipses,
// ribbon lines with mitred, rounded and bevelled joins, closed ribbons, each
// cap, and segment sets (a capped grid, a cross, parallel sides, tapered
// segments), each drawn in the mode it is made for (the canvas's strokes as
// UI vertices).
#include <string>

namespace Skitmaster::DevTools {

class StrokeGallery {
 public:
  // Renders the sheet headless into `folder`/stroke_gallery.png, with the
  // app's resources from `resources`. False, with the reason in `error`,
  // when it cannot draw or a panel came out empty.
  static bool Render(const std::string& folder, const std::string& resources, std::string& error);
};

}  // namespace Skitmaster::DevTools
