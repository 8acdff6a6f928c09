/*
 * Builds a styled label as one new object and later changes its words through whichever component
 * holds them.
 */
#include "ui/styles/styled_label.h"

namespace Skitmaster {

StyledLabel StyledLabel::Create(engine::SceneObject* parent, const std::string& name, const std::string& text,
                                UIStyles::EFontStyles font, UIStyles::EColorStyles color,
                                engine::ui::TextAnchor alignment) {
  auto* o = engine::SceneObject::Create(name, parent);
  StyledLabel label;
  label.rect = o->AddComponent<engine::ui::RectTransform>();
  label.text = o->AddComponent<engine::ui::Text>();
  label.text->SetAlignment(alignment);
  label.text->SetRaycastTarget(false);
  // The Text is added first because each setter below runs Apply, which looks for a Text on the
  // same object and returns without effect when there is none.
  label.style = o->AddComponent<UIFontStyle>();
  label.style->SetStyle(font);
  label.style->SetColor(color);
  label.style->SetTextString(text);
  return label;
}

void StyledLabel::SetText(engine::ui::Text* text, const std::string& value) {
  if (!text) return;
  if (auto* style = text->GetComponent<UIFontStyle>()) {
    style->SetTextString(value);
  } else {
    text->SetText(value);
  }
}

}  // namespace Skitmaster
