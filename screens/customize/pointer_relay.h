#pragma once
// PointerRelay: hands the pointer events of a UI element (taps and drags)
// to actions, so that a scene can bind an area to its screen's operations.
#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace Skitmaster {

class PointerRelay : public engine::Component,
                     public engine::ui::IPointerClickHandler,
                     public engine::ui::IBeginDragHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IEndDragHandler {
 public:
  using Action = std::function<void(const engine::ui::PointerEventData&)>;
  Action Click, BeginDrag, Drag, EndDrag;

  void OnPointerClick(engine::ui::PointerEventData& e) override {
    if (Click) Click(e);
  }
  void OnBeginDrag(engine::ui::PointerEventData& e) override {
    if (BeginDrag) BeginDrag(e);
  }
  void OnDrag(engine::ui::PointerEventData& e) override {
    if (Drag) Drag(e);
  }
  void OnEndDrag(engine::ui::PointerEventData& e) override {
    if (EndDrag) EndDrag(e);
  }
};

}  // namespace Skitmaster
