/*
 * Builds tweens of single UI properties: alpha, colour, fill amount and anchored position. Each
 * function gives ComponentTween a getter and a setter, and that wraps them in a custom tween whose
 * target is the component. The value is read when the tween starts, and each step writes the
 * interpolation from it to the end value.
 */
#include "platform/tween/ui_tweens.h"

#include <memory>
#include <string>

#include "engine/core/exception.h"

namespace platform::tween {

namespace {

// A tween of one value of `component`, read by `get` and written by `set`.
template <typename C, typename T, typename Get, typename Set>
Tween ComponentTween(C* component, const T& end, float duration, const char* what, Get get, Set set) {
  // Fails at the call: a null component would otherwise give a tween without a target, which
  // nothing would drop.
  if (!component || component->IsDestroyed()) {
    throw engine::ArgumentException(std::string(what) + " needs its component");
  }
  engine::Ref<C> ref(component);
  // Shared by the two closures: the first fills it when the delay is over, the second reads it on
  // every step.
  auto start = std::make_shared<T>();
  return MakeCustomTween([ref, start, get] { *start = get(*ref); },
                         [ref, start, end, set](float e) {
                           // Completing a tween by hand reaches this code without Update's check
                           // for a lost target, so the component is looked up on each step.
                           if (auto* c = ref.Get()) set(*c, TweenLerp(*start, end, e));
                         },
                         duration, component);
}

}  // namespace

Tween FadeTo(engine::ui::CanvasGroup* group, float endAlpha, float duration) {
  return ComponentTween(group, endAlpha, duration, "a canvas group fade",
                        [](engine::ui::CanvasGroup& g) { return g.alpha(); },
                        [](engine::ui::CanvasGroup& g, float a) { g.SetAlpha(a); });
}

Tween FadeTo(engine::ui::Graphic* graphic, float endAlpha, float duration) {
  return ComponentTween(graphic, endAlpha, duration, "a graphic fade",
                        [](engine::ui::Graphic& g) { return g.color().a; },
                        [](engine::ui::Graphic& g, float a) {
                          // Reads the colour afresh and changes only alpha, so red, green and blue
                          // set meanwhile are kept.
                          engine::Color c = g.color();
                          c.a = a;
                          g.SetColor(c);
                        });
}

// Writes all four channels, so a FadeTo running on the same graphic competes with it for alpha.
Tween ColorTo(engine::ui::Graphic* graphic, const engine::Color& endColor, float duration) {
  return ComponentTween(graphic, endColor, duration, "a graphic colour tween",
                        [](engine::ui::Graphic& g) { return g.color(); },
                        [](engine::ui::Graphic& g, const engine::Color& c) { g.SetColor(c); });
}

Tween FillAmountTo(engine::ui::Image* image, float endAmount, float duration) {
  return ComponentTween(image, endAmount, duration, "a fill tween",
                        [](engine::ui::Image& i) { return i.fillAmount(); },
                        [](engine::ui::Image& i, float v) { i.SetFillAmount(v); });
}

Tween AnchorPosTo(engine::ui::RectTransform* rect, const engine::Vector2& endPosition, float duration) {
  return ComponentTween(rect, endPosition, duration, "an anchored position tween",
                        [](engine::ui::RectTransform& r) { return r.anchoredPosition(); },
                        [](engine::ui::RectTransform& r, const engine::Vector2& p) { r.SetAnchoredPosition(p); });
}

}  // namespace platform::tween
