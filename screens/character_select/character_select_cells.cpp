/*
 * Implements one carousel cell: a thumbnail, an optional title and a canvas group, all held as
 * references that may be empty. Hit tests look at the thumbnail, fades act on the canvas group,
 * and highlighting shows or hides the title. The methods that use a part check it first, so a cell
 * without a title or group simply skips that effect.
 */
#include "screens/character_select/character_select_cells.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/objects/transform_extensions.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

void TitledImageCell::SetParts(engine::ui::Image* thumbnail, engine::ui::Text* title, engine::ui::CanvasGroup* canvasGroup) {
  _thumbnail = thumbnail;
  _title = title;
  _canvasGroup = canvasGroup;
}

void TitledImageCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_thumbnail);
  map.Remap(_title);
  map.Remap(_canvasGroup);
}

// False without a thumbnail. World z is replaced by 0 before the conversion, so the pointer's
// depth plays no part in the test.
bool TitledImageCell::ContainsPoint(const engine::Vector3& worldPoint) const {
  auto* rect = _thumbnail ? dynamic_cast<engine::ui::RectTransform*>(_thumbnail->transform()) : nullptr;
  if (!rect) return false;
  const engine::Vector3 local =
      TransformExtensions::WorldToLocalPoint(rect, engine::Vector3(worldPoint.x, worldPoint.y, 0.0f));
  return rect->rect().Contains(engine::Vector2(local.x, local.y));
}

void TitledImageCell::FadeIn() {
  if (auto* g = _canvasGroup.Get()) {
    // Kill the running fade first; otherwise a FadeOut still under way would keep writing alpha
    // against this one.
    platform::tween::Tweens::Kill(g);
    platform::tween::FadeTo(g, 1.0f, FADE_SECONDS);
  }
}

void TitledImageCell::FadeOut() {
  if (auto* g = _canvasGroup.Get()) {
    platform::tween::Tweens::Kill(g);
    platform::tween::FadeTo(g, 0.0f, FADE_SECONDS);
  }
}

void TitledImageCell::Highlight() {
  if (auto* t = _title.Get()) t->sceneObject()->SetActive(true);
}

void TitledImageCell::Unhighlight() {
  if (auto* t = _title.Get()) t->sceneObject()->SetActive(false);
}

void TitledImageCell::SetText(const std::string& text) {
  auto* t = _title.Get();
  if (!t) return;
  if (auto* style = t->sceneObject()->GetComponent<UIFontStyle>()) {
    style->SetTextString(text);
  } else {
    // The text is still shown here; the error only reports that the title has no style component
    // to set it through.
    t->SetText(text);
    engine::Log::Error("Setting text on a tilted image cell that isn't using a UIFontStyle");
  }
}

}  // namespace Skitmaster
