#pragma once
// Tweens of UI components. Each takes its component as the target: the tween
// is dropped when the component goes, and Tweens::Kill(component) stops it.
// Start values are read when the tween starts (after any delay). Each throws
// ArgumentException for a missing component.
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"

namespace platform::tween {

// The group's alpha.
Tween FadeTo(engine::ui::CanvasGroup* group, float endAlpha, float duration);
// The alpha of a graphic's colour (an image, a raw image, a text), keeping
// its red, green and blue.
Tween FadeTo(engine::ui::Graphic* graphic, float endAlpha, float duration);
// A graphic's whole colour.
Tween ColorTo(engine::ui::Graphic* graphic, const engine::Color& endColor, float duration);
// A filled image's fill amount.
Tween FillAmountTo(engine::ui::Image* image, float endAmount, float duration);
// A rectangle's anchored position.
Tween AnchorPosTo(engine::ui::RectTransform* rect, const engine::Vector2& endPosition, float duration);

}  // namespace platform::tween
