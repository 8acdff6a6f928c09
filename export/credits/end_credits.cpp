/*
 * Builds the scene objects of the rolling credits column, still without its sections. Create lays
 * out the fixed children in order and hands the column a title label and a section template.
 * PlayerCredits later fills in the title, copies the template once per section and sets the
 * column's final height.
 */
#include "export/credits/end_credits.h"

#include "ui/graphics/decorations.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector2;
using engine::ui::LayoutElement;
using engine::ui::RectTransform;

namespace {

// A fixed child of the column: `height` units tall, `width` wide.
SceneObject* FixedChild(SceneObject* parent, const std::string& name, float height) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->SetSizeDelta(Vector2(EndCredits::WIDTH, height));
  // The minimum height repeats the rectangle's height because PlayerCredits::AdjustCreditsHeight
  // adds up layout elements, not rectangles.
  o->AddComponent<LayoutElement>()->SetMinHeight(height);
  return o;
}

}  // namespace

engine::ui::RectTransform* EndCredits::Rect() const { return GetComponent<RectTransform>(); }

std::shared_ptr<SceneObject> EndCredits::MakeSectionPrefab() {
  auto root = SceneObject::CreateDetached("CreditSection");
  root->AddComponent<RectTransform>()->SetSizeDelta(Vector2(WIDTH, HEADER_HEIGHT));
  // No minimum height yet: AddCreditSection sets it once the lines of the copy are known. That
  // method also finds the header and the lines by child index, so the order in which they are
  // created here matters.
  root->AddComponent<LayoutElement>();
  StyledLabel header = StyledLabel::Create(root.get(), "Header", "", UIStyles::EFontStyles::Subhead,
                                           UIStyles::EColorStyles::Highlight, engine::ui::TextAnchor::LowerCenter);
  header.rect->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f), Vector2(WIDTH, HEADER_HEIGHT), Vector2(0.5f, 1.0f));
  StyledLabel lines = StyledLabel::Create(root.get(), "Lines", "", UIStyles::EFontStyles::Headline2,
                                          UIStyles::EColorStyles::Light, engine::ui::TextAnchor::UpperCenter);
  // Starts one header height below the section's top, directly under the header, and has no height
  // until the text is measured.
  lines.rect->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -HEADER_HEIGHT), Vector2(WIDTH, 0.0f), Vector2(0.5f, 1.0f));
  return root;
}

EndCredits* EndCredits::Create(SceneObject* parent, float tailHeight) {
  auto* o = SceneObject::Create("EndCredits", parent);
  auto* rect = o->AddComponent<RectTransform>();
  // The height stays 0 until AdjustCreditsHeight has run, and RollCredits takes its distance and
  // duration from that height.
  rect->PlaceAt(Vector2(0.5f, 0.0f), Vector2(0.0f), Vector2(WIDTH, 0.0f), Vector2(0.5f, 1.0f));
  auto* layout = o->AddComponent<engine::ui::VerticalLayoutGroup>();
  layout->SetSpacing(SPACING);
  layout->SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  layout->SetChildControlWidth(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);

  auto* credits = o->AddComponent<EndCredits>();
  // Title and stars must be created first, as children 0 and 1, because sections are inserted from
  // index 2 and push the tail down.
  SceneObject* head = FixedChild(o, "Title", 150.0f);
  StyledLabel title = StyledLabel::Create(head, "TitleText", "", UIStyles::EFontStyles::Display2,
                                          UIStyles::EColorStyles::Light, engine::ui::TextAnchor::LowerCenter);
  title.rect->StretchToParent();
  credits->SetTitle(title.style);
  Decorations::StarRow(FixedChild(o, "Stars", 70.0f), Vector2(0.0f), 5, 78.0f, 46.0f);

  SceneObject* tail = FixedChild(o, "TheEnd", tailHeight);
  StyledLabel end = StyledLabel::Create(tail, "TheEndText", "THE END", UIStyles::EFontStyles::Display3,
                                        UIStyles::EColorStyles::Light, engine::ui::TextAnchor::MiddleCenter);
  // The box is 150 tall and centred 75 below the child's top, so its upper edge meets that top.
  end.rect->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -THE_END_DROP), Vector2(WIDTH, 150.0f), Vector2(0.5f, 0.5f));
  end.style->SetColor(UIStyles::EColorStyles::Highlight);
  // SetupEndCredits does nothing on a column without this template.
  credits->SetSectionPrefab(MakeSectionPrefab());
  return credits;
}

}  // namespace Skitmaster
