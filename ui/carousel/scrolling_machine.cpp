/*
 * Reads the pointer's live position for the gesture states and passes the easing curve on to a
 * shared helper.
 */
#include "ui/carousel/scrolling_machine.h"

#include "engine/input/input.h"
#include "framework/async/component_extensions.h"

namespace ScrollingMachine {

engine::Vector2 PointerScreenPosition(const engine::ui::PointerEventData& e) {
  // The mouse has its own id, so it is answered before the touches are searched.
  if (e.pointerId == engine::Input::kMouseFingerId) return engine::Vector2(engine::Input::mousePosition());
  for (const engine::Touch& t : engine::Input::touches()) {
    if (t.fingerId == e.pointerId) return t.position;
  }
  return e.position;
}

float EasingFunctions::BezierEaseInEaseOut(float t) { return Skitmaster::ComponentExtensions::BezierEaseInEaseOut(t); }

}  // namespace ScrollingMachine
