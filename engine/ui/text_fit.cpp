#include "engine/ui/text_fit.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine::ui {

int FitTextToRect(Text& text, int maxSize, int minSize) {
  minSize = std::max(1, std::min(minSize, maxSize));
  RectTransform* rt = text.rectTransform();
  const float height = rt ? rt->size().y : 0.0f;
  for (int size = maxSize; size >= minSize; --size) {
    text.SetFontSize(size);
    // With the tolerance the text itself uses to count the lines shown.
    if (text.preferredHeight() <= height + 1e-3f) return size;
  }
  text.SetFontSize(minSize);
  text.SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
  return minSize;
}

}  // namespace engine::ui
