#pragma once
// The app's styled label: a UI text that takes its font, size and colour from
// the style table (through a UIFontStyle), wraps at its rectangle's width,
// may run past its bottom rather than lose a line, is aligned as asked and
// lets touches through to what lies behind it. Place it with its rectangle:
//
//   StyledLabel title = StyledLabel::Create(card, "Title", "Delete this scene?",
//                                           UIStyles::EFontStyles::Headline2, UIStyles::EColorStyles::Dark);
//   title.rect->PlaceAt(Vector2(0.5f), Vector2(0.0f, 140.0f), Vector2(640.0f, 70.0f));
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

struct StyledLabel {
  engine::ui::RectTransform* rect = nullptr;
  engine::ui::Text* text = nullptr;
  UIFontStyle* style = nullptr;

  // A new object `name` under `parent` holding the label.
  static StyledLabel Create(engine::SceneObject* parent, const std::string& name, const std::string& text,
                            UIStyles::EFontStyles font, UIStyles::EColorStyles color,
                            engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter);
  // Changes what `text` says so that it stays: through its UIFontStyle when
  // it has one (which would otherwise put its own text back).
  static void SetText(engine::ui::Text* text, const std::string& value);
};

}  // namespace Skitmaster
