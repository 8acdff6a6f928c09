#pragma once
// The tool panel beside the canvas: paint, fill, eye dropper and eraser
// buttons with a marker on the current tool, pen-size and eraser-size
// pop-ups (a slider and a preview dot), a colour swatch that opens a
// continuous colour field, undo; and the companion that drives the
// discrete palette carousel. The panel only writes the canvas's state and
// shows it back once per frame.
#include <functional>
#include <memory>
#include <vector>

#include "drawing/canvas/drawing_controller.h"
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace engine::ui {
class Button;
class Graphic;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace Skitmaster {
class Palette;
}

namespace DrawSystem {

// Hands a pointer's down and drag on its object to `onPointer`, and its
// release to `onRelease`.
class PointerRelay : public engine::Component,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IPointerUpHandler {
 public:
  std::function<void(engine::ui::PointerEventData&)> onPointer;
  std::function<void()> onRelease;
  void OnPointerDown(engine::ui::PointerEventData& e) override {
    if (onPointer) onPointer(e);
  }
  void OnDrag(engine::ui::PointerEventData& e) override {
    if (onPointer) onPointer(e);
  }
  void OnPointerUp(engine::ui::PointerEventData&) override {
    if (onRelease) onRelease();
  }
};

class DrawingToolsController : public engine::Component {
 public:
  struct ToolButtonInfo {
    engine::Ref<engine::ui::Button> Button;
    engine::Ref<engine::SceneObject> IndicatorSpot;
  };
  struct ToolButtons {
    ToolButtonInfo Pick, Erase, Fill, Paint;
  };
  struct HSL {
    float h = 0, s = 0, l = 0;
  };

  // --- What the panel's layout sets ----------------------------------------------------
  engine::Ref<engine::SceneObject> _palette;
  engine::Ref<engine::ui::Graphic> _smear;
  engine::Ref<engine::SceneObject> _paletteColors;
  engine::Ref<DrawingController> _drawingController;
  engine::Ref<engine::SceneObject> _penSizeSelector, _penSizeIndicator, _penSizeContainer, _penSizePreview;
  engine::Ref<engine::SceneObject> _eraserSizeSelector, _eraserSizeIndicator, _eraserSizeContainer, _eraserSizePreview;
  engine::Ref<engine::ui::RectTransform> _indicator;
  ToolButtons _toolButtons;
  engine::Ref<engine::ui::Button> _undoButton;
  // Scaled with the screen's height (the layout is made for 1080).
  engine::Ref<engine::ui::RectTransform> _scaled;

  void Setup();
  void FitToScreen();

  void OnPaint();
  void OnErase();
  void OnFill();
  void OnPick();
  void OnClickPalette();
  void OnClickPalettePointerDown();
  void OnPaletteSelectColor(const engine::Vector2& pointer);
  void OnSelectPenSize(const engine::Vector2& pointer) { SelectPenSize(pointer); }
  void OnSelectEraserSize(const engine::Vector2& pointer) { SelectEraserSize(pointer); }
  void OnSelectMaterial(int material);
  void OnUndo();
  void OnDone();

  void ToggleShowPenSizeContainer();
  void ToggleShowEraserSizeContainer();
  void SelectPenSize(const engine::Vector2& position);
  void SelectEraserSize(const engine::Vector2& position);
  float SelectLineWidth(const engine::Vector2& position, engine::SceneObject* selector, engine::SceneObject* knob,
                        engine::SceneObject* preview);

  static engine::Vector2 GetCenterScreenPoint(const engine::SceneObject* object);
  static engine::Vector2 CalcNormCoords(const engine::SceneObject* object, const engine::Vector2& screenPosition);
  static bool ContainsPoint(const engine::ui::RectTransform* rectangle, const engine::Vector2& screenPoint);
  // The colour field: hue across, lightness down; x and y are clamped to [0, 1].
  static engine::Color CalcColor(float x, float y);
  static engine::Color ConvertHSL2RGB(HSL hsl);

 protected:
  void Update() override;

 private:
  static void SetShown(const engine::Ref<engine::SceneObject>& o, bool shown);
  static bool IsShown(const engine::Ref<engine::SceneObject>& o);
};

class SkitmasterDrawingTools : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> _discreteColorPalette;
  engine::Ref<DrawingController> _drawingController;
  engine::Ref<Skitmaster::Palette> _palette;

  void OnClickPalette();
  void OnSelectColor(const engine::Color& color);
  void ShowPalette();
  void HidePalette();
  bool IsPaletteShown() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Connection _colorConnection = 0;
};

// The panel laid out over the left of the screen and the palette along the
// bottom, under `parent` (a full-screen UI rectangle).
struct ToolsPanel {
  engine::SceneObject* root = nullptr;
  DrawingToolsController* tools = nullptr;
  SkitmasterDrawingTools* colors = nullptr;
};
ToolsPanel BuildToolsPanel(engine::SceneObject* parent, DrawingController* canvas);

}  // namespace DrawSystem
