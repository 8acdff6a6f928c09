/*
 * Builds the common pieces of a screen's scene in code. MakeScreenRoot comes first, and the other
 * builders hang new objects under its root or a descendant, then mostly return the component a
 * caller is likely to adjust further. Placed items are anchored to the middle of their parent, and
 * the decorative shapes ignore raycasts so that they do not catch taps.
 */
#include "screens/layout/screen_layout.h"

#include <cctype>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster::ScreenLayout {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

ScreenRoot MakeScreenRoot(engine::Scene& scene, const std::string& name) {
  ScreenRoot r;
  r.root = SceneObject::Create(name, &scene);
  r.root->AddComponent<RectTransform>()->StretchToParent();
  r.root->AddComponent<engine::ui::Canvas>();
  r.eventSystem = SceneObject::Create("EventSystem", r.root)->AddComponent<engine::ui::EventSystem>();
  return r;
}

void Backdrop(SceneObject* parent, const Color& top, const Color& bottom) {
  auto* o = SceneObject::Create("Backdrop", parent);
  o->AddComponent<RectTransform>()->StretchToParent();
  auto* quad = o->AddComponent<DrawSystem::UIQuad>();
  quad->SetTopColor(top);
  quad->SetBottomColor(bottom);
  quad->SetRaycastTarget(false);
}

engine::ui::Text* Label(SceneObject* parent, const std::string& text, UIStyles::EFontStyles style,
                        UIStyles::EColorStyles color, const Vector2& center, const Vector2& size) {
  StyledLabel label = StyledLabel::Create(parent, "Label", text, style, color);
  label.rect->PlaceAt(Vector2(0.5f), center, size);
  return label.text;
}

engine::ui::HorizontalLayoutGroup* ButtonRow(SceneObject* host) {
  auto* row = host->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->SetSpacing(BUTTON_ROW_SPACING);
  row->SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  // The row only positions its children. With control and forced expansion off, each button keeps
  // its own size and spare width is not shared out between them.
  row->SetChildControlWidth(false);
  row->SetChildControlHeight(false);
  row->SetChildForceExpandWidth(false);
  row->SetChildForceExpandHeight(false);
  return row;
}

ButtonPrefabber* Button(SceneObject* parent, const std::string& name, UIStyles::EButtonStyles style,
                        std::optional<UIIcons::EIcon> icon, const std::string& text, const Vector2& center,
                        std::function<void()> onClick) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center);
  auto* b = o->AddComponent<ButtonPrefabber>();
  b->UpdateButtonStyle(style, icon ? UIIcons::Get(*icon) : nullptr, text, Color::White());
  // An empty action is not registered, since invoking an empty std::function on a tap would throw.
  if (onClick) b->OnClick().AddPersistentListener(std::move(onClick));
  return b;
}

// The outer object is the panel a caller moves and fades; the ellipse is its child, so the drop
// stays constant as the panel moves. A width of 200 and a drop of 80 give a 200 by 60 panel with
// an ellipse 184 by 42 centred 80 below its middle.
engine::ui::CanvasGroup* BlobShadow(SceneObject* parent, const std::string& name, float width, float drop) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(width, 60.0f));
  auto* group = o->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0f);
  auto* blob = SceneObject::Create("Blob", o);
  blob->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -drop), Vector2(width * 0.92f, 42.0f));
  auto* disc = blob->AddComponent<UICircle>();
  disc->SetColor(Color(0.1f, 0.04f, 0.24f, 0.35f));
  disc->SetRaycastTarget(false);
  // The panel is inactive as well as transparent, so a caller must both activate it and raise its
  // alpha before the shadow shows.
  o->SetActive(false);
  return group;
}

std::string SpacedName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // A space goes in only where a capital follows a character that is not one, so runs of
    // capitals stay together: "ABTest" is unchanged, while "Scene2Video" becomes "Scene2 Video".
    // Testing i first keeps name[i - 1] within range.
    if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += ' ';
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace Skitmaster::ScreenLayout
