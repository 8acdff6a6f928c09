/*
 * On its first update, runs each text below the canvas through Localized::Translate and writes
 * back those that changed.
 */
#include "framework/localisation/localized_canvas.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "framework/localisation/localized.h"

namespace Skitmaster {

void LocalizedCanvas::Translate(engine::ui::Text* text, const std::string& contextName) {
  if (!text) return;
  std::string translated = Localized::Translate(text->text(), contextName);
  if (translated != text->text()) text->SetText(std::move(translated));
}

void LocalizedCanvas::Update() {
  if (_translated) return;
  // Set before the loop so that a missing context fails once and is not tried again every frame.
  _translated = true;
  // A missing context throws at the first text, before anything changed.
  for (engine::ui::Text* text : sceneObject()->GetComponentsInChildren<engine::ui::Text>(true)) {
    Translate(text, _contextName);
  }
}

}  // namespace Skitmaster
