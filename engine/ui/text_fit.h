#pragma once
// Fitting a text to its rectangle, so that it keeps every word: the largest
// font size from `maxSize` down to `minSize` at which all its lines, wrapped
// at the rectangle's width, fit the rectangle's height. When even `minSize`
// does not fit, the text keeps `minSize` and runs past its rectangle's bottom
// (vertical overflow) rather than lose a line.
//
//   FitTextToRect(*title, 40, 14);  // 40 when it fits, smaller when it must
//
// Fits once, for the rectangle and text of the moment; call it again when
// either changes.
#include "engine/ui/text.h"

namespace engine::ui {

// Returns the font size chosen.
int FitTextToRect(Text& text, int maxSize, int minSize);

}  // namespace engine::ui
