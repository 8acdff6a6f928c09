/*
 * Builds the interface objects of the selection screens, each helper creating a child, placing it
 * and returning the component that callers go on to adjust. Pictures, discs and carousels are
 * positioned through the same placing routine, while panels stretch over their parent. The
 * returned pointers are not owned by the caller, since the objects belong to the scene tree. The
 * carousel is the largest piece: it joins a touch area, scroll settings and click sound on one
 * object.
 */
#include "screens/background_select/selection_layout.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster::SelectionLayout {

using engine::SceneObject;
using engine::Vector2;

engine::ui::RectTransform* Place(SceneObject* o, const Vector2& anchor, const Vector2& at, const Vector2& size) {
  // Reuses a rectangle that is already there, so an object can be placed again, or after another
  // component has brought one along.
  auto* rect = o->GetComponent<engine::ui::RectTransform>();
  if (!rect) rect = o->AddComponent<engine::ui::RectTransform>();
  rect->PlaceAt(anchor, at, size);
  return rect;
}

engine::ui::CanvasGroup* Panel(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  // Stretched rather than sized, so children anchor against the parent's full area.
  o->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  return o->AddComponent<engine::ui::CanvasGroup>();
}

engine::ui::Image* Picture(SceneObject* parent, const std::string& name, const Vector2& at, const Vector2& size,
                           const engine::Color& color, bool raycast) {
  auto* o = SceneObject::Create(name, parent);
  Place(o, Vector2(0.5f), at, size);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

UICircle* Disc(SceneObject* parent, const std::string& name, const Vector2& at, const Vector2& size,
               const engine::Color& color, bool raycast) {
  auto* o = SceneObject::Create(name, parent);
  Place(o, Vector2(0.5f), at, size);
  auto* circle = o->AddComponent<UICircle>();
  // A size that isn't square gives a bar with round left and right ends; the card shadow, 480 by
  // 22, is drawn this way.
  circle->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  circle->SetColor(color);
  circle->SetRaycastTarget(raycast);
  return circle;
}

UIFontStyle* Words(SceneObject* parent, const std::string& name, const std::string& text, UIStyles::EFontStyles font,
                   UIStyles::EColorStyles color, const Vector2& at, const Vector2& size) {
  StyledLabel label = StyledLabel::Create(parent, name, text, font, color);
  label.rect->PlaceAt(Vector2(0.5f), at, size);
  // Longer texts, such as translations or names, shrink to stay within the given size.
  label.style->SetShrinkToFit(true);
  return label.style;
}

ScrollingMachine::ScrollerController* Carousel(SceneObject* parent, const std::string& name, const Vector2& anchor,
                                               const Vector2& at, float height,
                                               std::shared_ptr<SceneObject> cellTemplate, float itemWidth, float gap,
                                               float centreScale) {
  auto* row = SceneObject::Create(name, parent);
  Place(row, anchor, at, Vector2(1280.0f, height));
  // Clear, but it takes the touches between the cells.
  row->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
  ScrollingMachine::ScrollerController::Settings settings;
  // The template is handed over to the settings, so the parameter is empty from here on.
  settings.cellTemplate = std::move(cellTemplate);
  settings.itemWidth = itemWidth;
  settings.bufferWidth = gap;
  settings.selectedItemScale = centreScale;
  // Eases the centre scale in and out, flat at both ends: 0.25 gives 0.0625 x 2.5, about 0.16, and
  // 0.5 gives 0.5. The clamp matters because the cubic turns back beyond 0 and 1.
  settings.selectedItemScaleCurve = [](float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  };
  auto* carousel = row->AddComponent<ScrollingMachine::ScrollerController>(settings);
  row->AddComponent<engine::AudioSource>();
  row->AddComponent<UISoundStyle>();
  return carousel;
}

}  // namespace Skitmaster::SelectionLayout
