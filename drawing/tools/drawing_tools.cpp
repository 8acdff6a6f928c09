/*
 * Turns clicks and drags on the tool panel into calls on a shared DrawingController, then polls
 * that controller to redraw the panel. Handlers change the tool, colour or line width and leave
 * button colours alone; the next Update reads the tool back and repaints. Positions from pointers
 * become 0 to 1 fractions of a rectangle, which feed either the colour field or the size sliders.
 * The pop-ups' active flags are the only record of what is open, and both handlers and Update
 * change them. A second component joins the discrete palette's colour events to the same
 * controller.
 */
#include "drawing/tools/drawing_tools.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "stage/fingers/touches.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/palette.h"

namespace DrawSystem {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
using engine::ui::RectTransform;
using Tool = DrawingController::Tool;
using V2 = engine::Vector2;

namespace {

RectTransform* RectOf(const SceneObject* o) { return o ? o->GetComponent<RectTransform>() : nullptr; }

// The primary pointer's screen position when it went down this frame
// (down) or is held (held).
std::optional<V2> PrimaryPointer(bool downOnly) {
  // The loop only serves to take the first touch, which wins over the mouse; the mouse is read
  // when there is no touch.
  for (const auto& t : (downOnly ? Skitmaster::Touches::CalcTouchDowns() : Skitmaster::Touches::CalcActiveTouches())) {
    return t.position;
  }
  if (downOnly ? engine::Input::GetMouseButtonDown(0) : engine::Input::GetMouseButton(0)) {
    const Vector3 m = engine::Input::mousePosition();
    return V2(m.x, m.y);
  }
  return std::nullopt;
}

}  // namespace

// --- Geometry and colour -----------------------------------------------------------------

V2 DrawingToolsController::GetCenterScreenPoint(const SceneObject* object) {
  const RectTransform* r = RectOf(object);
  if (!r) return V2(0.0f);
  // Corners 0 and 2 are diagonally opposite, so their average is the centre. World coordinates are
  // used directly as screen coordinates here.
  const auto c = r->GetWorldCorners();
  return V2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

// Gives 0 at corner 0 and 1 at corner 2, and is not clamped: with corners at x 100 and 300, a
// pointer at 250 gives 0.75 and one at 340 gives 1.2. Callers clamp. A missing rectangle or a zero
// side gives 0.
V2 DrawingToolsController::CalcNormCoords(const SceneObject* object, const V2& p) {
  const RectTransform* r = RectOf(object);
  if (!r) return V2(0.0f);
  const auto c = r->GetWorldCorners();
  const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
  return V2(w != 0 ? (p.x - c[0].x) / w : 0.0f, h != 0 ? (p.y - c[0].y) / h : 0.0f);
}

bool DrawingToolsController::ContainsPoint(const RectTransform* rectangle, const V2& screenPoint) {
  return rectangle && rectangle->ContainsWorldPoint(screenPoint);
}

// Saturation stays at 1, so y = 0 is white, y = 0.5 the pure hue and y = 1 black. For x = 0.25, y
// = 0.5 the hue is 90 and the result is (0.5, 1, 0).
Color DrawingToolsController::CalcColor(float x, float y) {
  x = std::clamp(x, 0.0f, 1.0f);
  y = std::clamp(y, 0.0f, 1.0f);
  return ConvertHSL2RGB(HSL{x * 360.0f, 1.0f, 1.0f - y});
}

// Expects h in [0, 360] and s and l in [0, 1]. c is the spread between the strongest and weakest
// channel, x the middle channel's share, and m lifts all three to the lightness. A hue of exactly
// 360 falls to the last branch with x = 0, giving the same red as 0.
Color DrawingToolsController::ConvertHSL2RGB(HSL hsl) {
  const float c = (1.0f - std::fabs(2.0f * hsl.l - 1.0f)) * hsl.s;
  const float x = c * (1.0f - std::fabs(std::fmod(hsl.h / 60.0f, 2.0f) - 1.0f));
  const float m = hsl.l - c / 2.0f;
  float r, g, b;
  if (hsl.h < 60) {
    r = c, g = x, b = 0;
  } else if (hsl.h < 120) {
    r = x, g = c, b = 0;
  } else if (hsl.h < 180) {
    r = 0, g = c, b = x;
  } else if (hsl.h < 240) {
    r = 0, g = x, b = c;
  } else if (hsl.h < 300) {
    r = x, g = 0, b = c;
  } else {
    r = c, g = 0, b = x;
  }
  return Color(r + m, g + m, b + m, 1.0f);
}

// --- Pop-ups -----------------------------------------------------------------------------

void DrawingToolsController::SetShown(const engine::Ref<SceneObject>& o, bool shown) {
  if (auto* p = o.Get()) p->SetActive(shown);
}

// Reads the object's own flag, not its parents'; a missing object counts as hidden.
bool DrawingToolsController::IsShown(const engine::Ref<SceneObject>& o) { return o && o->activeSelf(); }

void DrawingToolsController::ToggleShowPenSizeContainer() {
  if (IsShown(_penSizeContainer)) {
    SetShown(_penSizeContainer, false);
  } else {
    SetShown(_penSizeContainer, true);
    // The colour field and this pop-up are not left open together; OnClickPalette does the
    // reverse.
    SetShown(_palette, false);
  }
}

void DrawingToolsController::ToggleShowEraserSizeContainer() {
  if (IsShown(_eraserSizeContainer)) {
    SetShown(_eraserSizeContainer, false);
  } else {
    SetShown(_eraserSizeContainer, true);
    SetShown(_palette, false);
  }
}

// Moves the knob, scales the preview and returns the line width for a pointer on the track. The
// knob stays on the track's centre line whatever the pointer's x.
float DrawingToolsController::SelectLineWidth(const V2& position, SceneObject* selector, SceneObject* knob,
                                              SceneObject* preview) {
  const V2 n = CalcNormCoords(selector, position);
  if (RectTransform* r = RectOf(selector); r && knob) {
    const auto c = r->GetWorldCorners();
    const float y = std::clamp(position.y, c[0].y, c[2].y);
    knob->transform()->SetPosition(Vector3((c[0].x + c[2].x) * 0.5f, y, 0.0f));
  }
  // Maps the track's height to 0.15 to 2.0, with 1.075 at the middle. The clamp is needed because
  // a drag can run past either end.
  const float s = std::clamp(1.85f * n.y + 0.15f, 0.15f, 2.0f);
  if (preview) preview->transform()->SetLocalScale(Vector3(s, s, 1.0f));
  const float aspect = _drawingController ? _drawingController->ImageAspectRatio() : 16.0f / 9.0f;
  // The width is scaled relative to a 16:9 image, while the preview keeps the plain s. For a 4:3
  // image the factor is 0.75, so 1.075 becomes about 0.806.
  return s * aspect / (16.0f / 9.0f);
}

void DrawingToolsController::SelectPenSize(const V2& position) {
  const float w = SelectLineWidth(position, _penSizeSelector.Get(), _penSizeIndicator.Get(), _penSizePreview.Get());
  if (auto* c = _drawingController.Get()) c->_lineWidth = w;
}

void DrawingToolsController::SelectEraserSize(const V2& position) {
  const float w =
      SelectLineWidth(position, _eraserSizeSelector.Get(), _eraserSizeIndicator.Get(), _eraserSizePreview.Get());
  if (auto* c = _drawingController.Get()) c->_eraserLineWidth = w;
}

// --- Handlers ----------------------------------------------------------------------------

void DrawingToolsController::Setup() {
  // Scale first, so the track centres below are read at the size the panel is shown at. Those
  // centres give both tools their starting width.
  FitToScreen();
  SelectPenSize(GetCenterScreenPoint(_penSizeSelector.Get()));
  SelectEraserSize(GetCenterScreenPoint(_eraserSizeSelector.Get()));
  // BuildToolsPanel leaves this pop-up hidden, so the toggle opens it.
  ToggleShowPenSizeContainer();
}

// The first click selects the tool; a click while it is already current toggles its sizes. OnErase
// follows the same rule.
void DrawingToolsController::OnPaint() {
  auto* c = _drawingController.Get();
  if (!c) return;
  if (c->CurrentTool() != Tool::PAINT) {
    c->SetCurrentTool(Tool::PAINT);
  } else {
    ToggleShowPenSizeContainer();
  }
}

void DrawingToolsController::OnErase() {
  auto* c = _drawingController.Get();
  if (!c) return;
  if (c->CurrentTool() == Tool::ERASER) {
    ToggleShowEraserSizeContainer();
  } else {
    c->SetCurrentTool(Tool::ERASER);
  }
}

void DrawingToolsController::OnFill() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(Tool::FILL);
}

void DrawingToolsController::OnPick() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(Tool::EYEDROPPER);
}

void DrawingToolsController::OnClickPalette() {
  auto* c = _drawingController.Get();
  // The eraser must be left before the field opens, since Update hides the field on each frame in
  // which the eraser is current.
  if (c && c->CurrentTool() == Tool::ERASER) c->SetCurrentTool(Tool::PAINT);
  SetShown(_palette, true);
  SetShown(_penSizeContainer, false);
}

// Only closes the field. The layout calls it when a finger lifts from the field, when a pot is
// picked and when the swatch closes the colours.
void DrawingToolsController::OnClickPalettePointerDown() { SetShown(_palette, false); }

// Runs on the press and on each drag event, so the colour follows the finger; beyond the field's
// edge CalcColor holds it at the edge colour. Picking here also switches any other tool to PAINT.
void DrawingToolsController::OnPaletteSelectColor(const V2& pointer) {
  const V2 n = CalcNormCoords(_paletteColors.Get(), pointer);
  const Color color = CalcColor(n.x, n.y);
  if (auto* c = _drawingController.Get()) {
    c->SetCurrentColor(color);
    c->SetCurrentTool(Tool::PAINT);
  }
}

void DrawingToolsController::OnSelectMaterial(int material) {
  if (auto* c = _drawingController.Get()) c->SetCurrentPenMaterialIndex(material);
}

void DrawingToolsController::OnUndo() {
  if (auto* c = _drawingController.Get()) c->Undo();
}

void DrawingToolsController::OnDone() {
  if (auto* c = _drawingController.Get()) c->OnDone();
}

// --- Per frame ---------------------------------------------------------------------------

void DrawingToolsController::FitToScreen() {
  if (auto* scaled = _scaled.Get()) {
    // Shrinks but never enlarges: a height of 720 gives about 0.667, and 1440 gives 1.
    const float f = std::min(1.0f, static_cast<float>(engine::Screen::height()) / 1080.0f);
    if (scaled->localScale().x != f) scaled->SetLocalScale(Vector3(f, f, 1.0f));
  }
}

void DrawingToolsController::Update() {
  FitToScreen();
  auto* c = _drawingController.Get();
  if (!c) return;
  const Tool tool = c->CurrentTool();
  // While erasing, the swatch is left as it was.
  if (tool != Tool::ERASER) {
    if (auto* smear = _smear.Get()) {
      smear->SetColor(c->CurrentColor());
      if (auto material = c->CurrentPenMaterial(); material && smear->material() != material) smear->SetMaterial(material);
    }
  }
  engine::ui::ColorBlock grey;
  // All four states share one colour, so hovering or pressing does not alter what marks the
  // current tool.
  grey.normalColor = grey.highlightedColor = grey.pressedColor = grey.disabledColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
  engine::ui::ColorBlock black;
  black.normalColor = black.highlightedColor = black.pressedColor = black.disabledColor = Color(0, 0, 0, 1);
  auto paint = [&](ToolButtonInfo& b, const engine::ui::ColorBlock& block) {
    if (auto* button = b.Button.Get()) button->SetColors(block);
  };
  // Reset every tool button first, then mark the current one, so a mark from the previous tool
  // cannot linger.
  if (auto* pick = _toolButtons.Pick.Button.Get()) pick->SetInteractable(true);
  paint(_toolButtons.Fill, grey);
  paint(_toolButtons.Paint, grey);
  paint(_toolButtons.Erase, grey);
  ToolButtonInfo* current = nullptr;
  switch (tool) {
    case Tool::PAINT: paint(_toolButtons.Paint, black), current = &_toolButtons.Paint; break;
    case Tool::FILL: paint(_toolButtons.Fill, black), current = &_toolButtons.Fill; break;
    case Tool::EYEDROPPER:
      // The eye dropper is marked by disabling its button instead of blackening it, so it cannot
      // be clicked again while current.
      if (auto* pick = _toolButtons.Pick.Button.Get()) pick->SetInteractable(false);
      current = &_toolButtons.Pick;
      break;
    case Tool::ERASER:
      paint(_toolButtons.Erase, black), current = &_toolButtons.Erase;
      SetShown(_palette, false);
      break;
  }
  if (current && current->IndicatorSpot && _indicator) {
    _indicator->transform()->SetPosition(current->IndicatorSpot->transform()->position());
  }
  // A pointer outside a size pop-up (and its button) closes it.
  if (IsShown(_penSizeContainer)) {
    if (auto p = PrimaryPointer(true)) {
      const auto* paintButton = _toolButtons.Paint.Button ? _toolButtons.Paint.Button->sceneObject() : nullptr;
      // The button is exempt because its own click toggles the pop-up: closing it here on the
      // press would let the click open it again.
      if (!ContainsPoint(RectOf(_penSizeContainer.Get()), *p) && !ContainsPoint(RectOf(paintButton), *p)) {
        ToggleShowPenSizeContainer();
      }
    }
  } else if (IsShown(_eraserSizeContainer)) {
    // Tested on every held frame, not just the press, so a drag that leaves both the pop-up and
    // the button closes it too.
    if (auto p = PrimaryPointer(false)) {
      const auto* eraseButton = _toolButtons.Erase.Button ? _toolButtons.Erase.Button->sceneObject() : nullptr;
      if (!ContainsPoint(RectOf(_eraserSizeContainer.Get()), *p) && !ContainsPoint(RectOf(eraseButton), *p)) {
        ToggleShowEraserSizeContainer();
      }
    }
  }
  if (auto* undo = _undoButton.Get()) undo->SetInteractable(c->CanUndo());
}

// --- The discrete palette ----------------------------------------------------------------

void SkitmasterDrawingTools::Start() {
  if (auto* palette = _palette.Get()) {
    engine::Ref<SkitmasterDrawingTools> self(this);
    // Connect before the starting colour is chosen, so that an event raised by that choice reaches
    // OnSelectColor and the canvas.
    _colorConnection = palette->OnColorSelected().Add(engine::WhileAlive(self, &SkitmasterDrawingTools::OnSelectColor));
    palette->SelectRandomStartingColor();
  }
}

void SkitmasterDrawingTools::OnDestroy() {
  if (auto* palette = _palette.Get()) palette->OnColorSelected().Remove(_colorConnection);
}

// The tool leaves ERASER whether this click opens or closes the palette.
void SkitmasterDrawingTools::OnClickPalette() {
  auto* c = _drawingController.Get();
  if (c && c->CurrentTool() == Tool::ERASER) c->SetCurrentTool(Tool::PAINT);
  if (IsPaletteShown()) {
    HidePalette();
  } else {
    ShowPalette();
  }
}

// Unlike OnPaletteSelectColor, this keeps the current tool, so a colour can be changed while FILL
// stays selected.
void SkitmasterDrawingTools::OnSelectColor(const Color& color) {
  if (auto* c = _drawingController.Get()) c->SetCurrentColor(color);
  HidePalette();
}

bool SkitmasterDrawingTools::IsPaletteShown() const { return _discreteColorPalette && _discreteColorPalette->activeSelf(); }

void SkitmasterDrawingTools::ShowPalette() {
  if (auto* p = _discreteColorPalette.Get()) p->SetActive(true);
}

void SkitmasterDrawingTools::HidePalette() {
  if (auto* p = _discreteColorPalette.Get()) p->SetActive(false);
}

}  // namespace DrawSystem
