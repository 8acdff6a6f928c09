#pragma once
// Bright decorations drawn in UI: confetti, a row of stars, rounded panels
// and styled labels placed from the middle of their parent, for the screens
// and for the export's title and credits clips.
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster::Decorations {

// The rim segments for a circle of `diameter` (a pill's short side) whose
// rim keeps within a quarter of a pixel of the true circle: fewer for small
// ones, which cost less to draw, and at most the default 50.
int SlicesFor(float diameter);
// Bright dots scattered over the parent, its middle left clear; the same
// pattern for the same seed.
void Confetti(engine::SceneObject* parent, unsigned seed, int count);
// A row of `count` bright stars centred at `center`, `step` apart; the
// middle one is bigger.
void StarRow(engine::SceneObject* parent, const engine::Vector2& center, int count, float step, float size);
// A rounded panel centred at `center` (from the parent's middle, y up).
UICircle* Pill(engine::SceneObject* parent, const std::string& name, const engine::Vector2& center,
               const engine::Vector2& size, const engine::Color& color);
// A rounded rectangle centred at `center` (from the parent's middle, y up)
// with corners of `radius`: a cross of two quads and a disc in each corner.
// Its parts take no touches.
engine::SceneObject* RoundedPanel(engine::SceneObject* parent, const std::string& name, const engine::Vector2& center,
                                  const engine::Vector2& size, float radius, const engine::Color& color);
// An empty styled label centred at `center`.
StyledLabel CardLabel(engine::SceneObject* parent, const std::string& name, UIStyles::EFontStyles font,
                      UIStyles::EColorStyles color, const engine::Vector2& center, const engine::Vector2& size);

}  // namespace Skitmaster::Decorations
