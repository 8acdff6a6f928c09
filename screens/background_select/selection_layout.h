#pragma once
// Small builders of the selection screens' scenes: placed rectangles, panels,
// pictures, discs and styled texts.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster::SelectionLayout {

// A rectangle of `size` centred `at` from the anchor point of its parent.
engine::ui::RectTransform* Place(engine::SceneObject* o, const engine::Vector2& anchor, const engine::Vector2& at,
                                 const engine::Vector2& size);
// A full-size child panel with an alpha group.
engine::ui::CanvasGroup* Panel(engine::SceneObject* parent, const std::string& name);
engine::ui::Image* Picture(engine::SceneObject* parent, const std::string& name, const engine::Vector2& at,
                           const engine::Vector2& size, const engine::Color& color, bool raycast = false);
UICircle* Disc(engine::SceneObject* parent, const std::string& name, const engine::Vector2& at,
               const engine::Vector2& size, const engine::Color& color, bool raycast = false);
UIFontStyle* Words(engine::SceneObject* parent, const std::string& name, const std::string& text,
                   UIStyles::EFontStyles font, UIStyles::EColorStyles color, const engine::Vector2& at,
                   const engine::Vector2& size);

// A carousel across the screen `at` from its parent's middle, its cells made
// from `cellTemplate`, the centred one `centreScale` times as large, with
// the carousel's click sound.
ScrollingMachine::ScrollerController* Carousel(engine::SceneObject* parent, const std::string& name,
                                               const engine::Vector2& anchor, const engine::Vector2& at, float height,
                                               std::shared_ptr<engine::SceneObject> cellTemplate, float itemWidth,
                                               float gap, float centreScale);

}  // namespace Skitmaster::SelectionLayout
