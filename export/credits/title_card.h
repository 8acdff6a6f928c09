#pragma once
// The title card of a cartoon: a cream ticket with the title and "A CARTOON
// BY" the director, under stars and confetti, filling its parent and hidden
// (alpha 0) until it is faded in. The playback screen and the export's
// title clip show the same card.
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

struct TitleCard {
  engine::ui::CanvasGroup* group = nullptr;
  UIFontStyle* title = nullptr;
  UIFontStyle* director = nullptr;

  static TitleCard Build(engine::SceneObject* parent);
};

}  // namespace Skitmaster
