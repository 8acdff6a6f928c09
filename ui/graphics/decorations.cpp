/*
 * Builds decorations by creating scene objects under a parent, placing them with PlaceAt and
 * colouring their graphics. SlicesFor sets the rim detail of the confetti dots and the panel
 * corners, while Pill keeps the circle's own count. The shapes turn their raycast targets off, so
 * they do not catch touches meant for the controls around them. Nothing is remembered between
 * calls.
 */
#include "ui/graphics/decorations.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/graphics/ui_icons.h"

namespace Skitmaster::Decorations {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

int SlicesFor(float diameter) {
  constexpr float kMostOff = 0.25f;
  constexpr int kFewest = 12, kMost = 50;
  const float r = diameter / 2.0f;
  // Circles this small would push the acos argument below to zero or less, or divide by zero. The
  // negated test sends NaN here as well.
  if (!(r > kMostOff)) return kFewest;
  // A segment's middle lies r (1 - cos(pi / n)) inside the circle.
  int n = static_cast<int>(std::ceil(3.14159265f / std::acos(1.0f - kMostOff / r)));
  // A diameter of 36 gives r = 18 and about 18.8 segments, rounded up to 19 and then to 20. Both
  // clamp limits are even, so the result stays even.
  n += n & 1;  // even: a pill's two caps take half each
  return std::clamp(n, kFewest, kMost);
}

// Here count is the number of tries, not of dots: positions that fall in the clear middle are
// skipped. Position, size and colour are drawn before that test, so a skipped dot uses up the same
// random numbers and changing the clear area leaves the other dots as they were.
void Confetti(SceneObject* parent, unsigned seed, int count) {
  static const Color kColors[] = {Color(1.0f, 0.54f, 0.24f, 0.9f), Color(1.0f, 0.35f, 0.43f, 0.9f),
                                  Color(0.42f, 0.3f, 0.88f, 0.9f), Color(0.18f, 0.76f, 0.48f, 0.9f),
                                  Color(1.0f, 0.82f, 0.2f, 0.95f), Color(1.0f, 1.0f, 1.0f, 0.85f)};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(0.03f, 0.97f), y(0.04f, 0.96f), size(14.0f, 46.0f);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kColors)) - 1);
  for (int i = 0; i < count; ++i) {
    const Vector2 at(x(rng), y(rng));
    const float diameter = size(rng);
    const Color colour = kColors[pick(rng)];
    // Keep the middle of the screen clear for the title.
    if (at.x > 0.22f && at.x < 0.78f && at.y > 0.3f && at.y < 0.72f) continue;
    auto* dot = SceneObject::Create("Confetti", parent);
    // The position is used as an anchor, a fraction of the parent, so the pattern spreads with the
    // parent while the dots keep their size.
    dot->AddComponent<RectTransform>()->PlaceAt(at, Vector2(0.0f), Vector2(diameter));
    auto* c = dot->AddComponent<UICircle>();
    c->SetSubdivisions(SlicesFor(diameter));
    c->SetColor(colour);
    c->SetRaycastTarget(false);
  }
}

void StarRow(SceneObject* parent, const Vector2& center, int count, float step, float size) {
  static const Color kColors[] = {Color(1.0f, 0.45f, 0.55f, 1.0f), Color(1.0f, 0.75f, 0.15f, 1.0f),
                                  Color(0.4f, 0.75f, 1.0f, 1.0f), Color(0.55f, 0.9f, 0.45f, 1.0f),
                                  Color(0.8f, 0.6f, 1.0f, 1.0f)};
  const float middle = static_cast<float>(count - 1) * 0.5f;
  for (int i = 0; i < count; ++i) {
    // With 5 stars the middle is 2 and star 2 is the big one. With 4 the middle is 1.5, no star is
    // nearer than 0.5, and all keep the plain size.
    const bool big = std::abs(static_cast<float>(i) - middle) < 0.5f;
    auto* star = SceneObject::Create("Star", parent);
    star->AddComponent<RectTransform>()->PlaceAt(
        Vector2(0.5f), center + Vector2((static_cast<float>(i) - middle) * step, big ? 0.0f : -size * 0.12f),
        Vector2(big ? size * 1.4f : size));
    auto* image = star->AddComponent<engine::ui::Image>();
    image->SetSprite(UIIcons::Get(UIIcons::EIcon::Star));
    // An even count starts one colour further on; the colours repeat after five stars.
    image->SetColor(kColors[(i + (count % 2 == 0 ? 1 : 0)) % std::size(kColors)]);
    image->SetRaycastTarget(false);
  }
}

UICircle* Pill(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size,
               const Color& color) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  auto* pill = o->AddComponent<UICircle>();
  // This mode takes the cap radius from the height, so size should be wider than tall. Equal sides
  // are drawn as a plain circle.
  pill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  pill->SetColor(color);
  pill->SetRaycastTarget(false);
  return pill;
}

SceneObject* RoundedPanel(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size,
                         float radius, const Color& color) {
  auto* panel = SceneObject::Create(name, parent);
  panel->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  // Limits the radius to half the shorter side, so neither quad gets a negative size. A 200 by 100
  // panel with radius 80 uses 50.
  const float r = std::min(radius, std::min(size.x, size.y) / 2.0f);
  auto part = [&](const char* partName, Vector2 at, Vector2 partSize, bool round) {
    auto* o = SceneObject::Create(partName, panel);
    o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), at, partSize);
    engine::ui::Graphic* g = nullptr;
    if (round) {
      auto* corner = o->AddComponent<UICircle>();
      corner->SetSubdivisions(SlicesFor(2.0f * r));
      g = corner;
    } else {
      g = o->AddComponent<DrawSystem::UIQuad>();
    }
    g->SetColor(color);
    g->SetRaycastTarget(false);
  };
  // For 200 by 100 with radius 20, this quad is 200 by 60, the next 160 by 100, and the corner
  // discs sit at 80 and 30 from the middle, filling the notches of the cross.
  part("Wide", Vector2(0.0f), Vector2(size.x, size.y - 2.0f * r), false);
  part("Tall", Vector2(0.0f), Vector2(size.x - 2.0f * r, size.y), false);
  const float cx = size.x / 2.0f - r, cy = size.y / 2.0f - r;
  for (Vector2 corner : {Vector2(-cx, cy), Vector2(cx, cy), Vector2(-cx, -cy), Vector2(cx, -cy)}) {
    part("Corner", corner, Vector2(2.0f * r), true);
  }
  return panel;
}

StyledLabel CardLabel(SceneObject* parent, const std::string& name, UIStyles::EFontStyles font,
                      UIStyles::EColorStyles color, const Vector2& center, const Vector2& size) {
  StyledLabel label = StyledLabel::Create(parent, name, "", font, color);
  // The label starts with no text; the caller sets it through the returned value.
  label.rect->PlaceAt(Vector2(0.5f), center, size);
  return label;
}

}  // namespace Skitmaster::Decorations
