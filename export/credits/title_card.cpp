/*
 * Builds the title card as scene objects under one canvas group. The group starts at alpha 0 and
 * blocks no touches, so the card stays unseen until a caller raises the alpha through the returned
 * handles. Pieces are created from back to front: confetti, shadow, ticket, ribbon and stars, then
 * the labels. The title and director texts are left for the caller to fill in.
 */
#include "export/credits/title_card.h"

#include "engine/ui/rect_transform.h"
#include "ui/graphics/decorations.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using S = UIStyles;
using namespace Decorations;

TitleCard TitleCard::Build(SceneObject* parent) {
  auto* card = SceneObject::Create("TitleCard", parent);
  card->AddComponent<RectTransform>()->StretchToParent();
  auto* cardGroup = card->AddComponent<engine::ui::CanvasGroup>();
  cardGroup->SetAlpha(0.0f);
  cardGroup->SetBlocksRaycasts(false);
  Confetti(card, 4242u, 40);
  Pill(card, "Shadow", Vector2(0.0f, -14.0f), Vector2(1000.0f, 430.0f), Color(0.0f, 0.0f, 0.0f, 0.35f));
  Pill(card, "Ticket", Vector2(0.0f, 0.0f), Vector2(1000.0f, 430.0f), Color(1.0f, 0.95f, 0.82f, 1.0f));
  Pill(card, "Ribbon", Vector2(0.0f, -95.0f), Vector2(520.0f, 64.0f), Color(1.0f, 0.55f, 0.3f, 1.0f));
  StarRow(card, Vector2(0.0f, 150.0f), 3, 90.0f, 52.0f);
  StyledLabel title = CardLabel(card, "Title", S::EFontStyles::Display2, S::EColorStyles::Dark, Vector2(0.0f, 30.0f),
                                Vector2(880.0f, 150.0f));
  title.style->SetShrinkToFit(true);
  // Shares the ribbon's centre at y -95, and its 500 by 60 stays inside the 520 by 64 pill; move
  // the two together.
  StyledLabel by = CardLabel(card, "DirectedBy", S::EFontStyles::Subhead, S::EColorStyles::Light, Vector2(0.0f, -95.0f),
                             Vector2(500.0f, 60.0f));
  by.style->SetTextString("A CARTOON BY");
  StyledLabel director = CardLabel(card, "Director", S::EFontStyles::Headline2, S::EColorStyles::Dark,
                                   Vector2(0.0f, -160.0f), Vector2(800.0f, 70.0f));
  director.style->SetShrinkToFit(true);
  return TitleCard{cardGroup, title.style, director.style};
}

}  // namespace Skitmaster
