// The tool panel's layout: a column of big round tool buttons down the
// left, each with its word, a yellow halo on the current tool, the colour
// swatch at the top (it opens the rainbow field), pen and eraser size
// pop-ups beside their buttons, undo at the bottom, and the paint box of
// colours along the bottom of the screen.
#include <algorithm>
#include <cmath>

#include "drawing/tools/drawing_tools.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/widgets.h"

namespace DrawSystem {

using engine::Color;
using engine::SceneObject;
using engine::ui::RectTransform;
using V2 = engine::Vector2;

namespace {

constexpr float kColumnX = 110.0f;  // from the left edge
constexpr float kButton = 124.0f;

SceneObject* Rect(SceneObject* parent, const char* name, const V2& anchor, const V2& pos, const V2& size) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(anchor, pos, size);
  return o;
}

Skitmaster::UICircle* Circle(SceneObject* o, const Color& c, bool raycast) {
  auto* circle = o->AddComponent<Skitmaster::UICircle>();
  circle->SetColor(c);
  circle->SetRaycastTarget(raycast);
  return circle;
}

// A round button with a word on it; its colour follows the tool state.
engine::ui::Button* RoundButton(SceneObject* parent, const char* name, const char* word, float y, const Color& face,
                                std::function<void()> onClick, SceneObject** spot) {
  SceneObject* o = Rect(parent, name, V2(0.0f, 0.5f), V2(kColumnX, y), V2(kButton));
  // The face: a light disc over the button's own circle, whose colour
  // (grey, or black for the current tool) shows as its rim.
  auto* rim = Circle(o, Color::White(), true);
  SceneObject* faceObject = Rect(o, "Face", V2(0.5f), V2(0.0f), V2(kButton - 14.0f));
  Circle(faceObject, face, false);
  Skitmaster::StyledLabel label = Skitmaster::StyledLabel::Create(o, "Word", word, Skitmaster::UIStyles::EFontStyles::ButtonMed,
                                                                  Skitmaster::UIStyles::EColorStyles::Dark);
  label.rect->PlaceAt(V2(0.5f), V2(0.0f), V2(kButton, 40.0f));
  label.text->SetRaycastTarget(false);
  auto* button = o->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(rim);
  button->onClick().Add(std::move(onClick));
  if (spot) *spot = o;
  return button;
}

// A size pop-up: a rounded card with a vertical track, its knob and a
// preview dot of the pen's size.
SceneObject* SizePopup(SceneObject* parent, const char* name, float y, SceneObject** selector, SceneObject** knob,
                       SceneObject** preview, std::function<void(const V2&)> onPointer) {
  SceneObject* card = Rect(parent, name, V2(0.0f, 0.5f), V2(kColumnX + 190.0f, y), V2(200.0f, 330.0f));
  auto* back = card->AddComponent<UIQuad>();
  back->SetTopColor(Color(1, 1, 1, 0.95f));
  back->SetBottomColor(Color(0.93f, 0.95f, 1.0f, 0.95f));
  SceneObject* track = Rect(card, "Track", V2(0.5f), V2(-50.0f, 0.0f), V2(36.0f, 280.0f));
  auto* trackQuad = track->AddComponent<UIQuad>();
  trackQuad->SetTopColor(Color(0.55f, 0.75f, 1.0f, 1.0f));
  trackQuad->SetBottomColor(Color(0.85f, 0.92f, 1.0f, 1.0f));
  track->AddComponent<PointerRelay>()->onPointer = [onPointer](engine::ui::PointerEventData& e) { onPointer(e.position); };
  // Wider to the finger than to the eye: the panel is drawn for a screen
  // 1080 high and scaled down to fit, so its touch area is kept a
  // fingertip wide (9 mm) on screens down to 720 high.
  Skitmaster::TouchTarget::Grow(track, Skitmaster::TouchTarget::MIN_SIZE * 1080.0f / 720.0f);
  SceneObject* k = Rect(card, "Knob", V2(0.5f), V2(-50.0f, 0.0f), V2(56.0f));
  Circle(k, Color(1.0f, 0.55f, 0.2f, 1.0f), false);
  SceneObject* p = Rect(card, "Preview", V2(0.5f), V2(45.0f, 0.0f), V2(48.0f));
  Circle(p, Color(0.2f, 0.2f, 0.25f, 1.0f), false);
  *selector = track;
  *knob = k;
  *preview = p;
  return card;
}

// The rainbow field: hue across, from white at the bottom to black at the top.
std::shared_ptr<engine::render::Texture2D> ColorField() {
  constexpr int kW = 180, kH = 90;
  auto t = std::make_shared<engine::render::Texture2D>(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      t->SetPixel(x, y, DrawingToolsController::CalcColor((x + 0.5f) / kW, (y + 0.5f) / kH));
    }
  }
  t->Apply(false);
  return t;
}

}  // namespace

ToolsPanel BuildToolsPanel(SceneObject* parent, DrawingController* canvas) {
  ToolsPanel out;
  out.root = SceneObject::Create("DrawingTools", parent);
  out.root->AddComponent<RectTransform>()->StretchToParent();
  out.root->AddComponent<engine::ui::CanvasGroup>();
  auto* tools = out.root->AddComponent<DrawingToolsController>();
  // The column is laid out for a screen 1080 high and scaled to the screen.
  SceneObject* left = SceneObject::Create("LeftPanel", out.root);
  left->AddComponent<RectTransform>()->PlaceAt(V2(0.0f, 0.5f), V2(0.0f), V2(700.0f, 1080.0f), V2(0.0f, 0.5f));
  tools->_scaled = left->GetComponent<RectTransform>();
  tools->_drawingController = canvas;
  engine::Ref<DrawingToolsController> t(tools);
  auto call = [t](void (DrawingToolsController::*f)()) {
    return [t, f] {
      if (auto* c = t.Get()) (c->*f)();
    };
  };

  // The column's card.
  SceneObject* column = Rect(left, "Column", V2(0.0f, 0.5f), V2(kColumnX, -40.0f), V2(172.0f, 840.0f));
  auto* card = column->AddComponent<UIQuad>();
  card->SetTopColor(Color(1.0f, 0.98f, 0.9f, 0.92f));
  card->SetBottomColor(Color(1.0f, 0.9f, 0.8f, 0.92f));

  // The halo behind the current tool.
  SceneObject* halo = Rect(left, "Indicator", V2(0.0f, 0.5f), V2(kColumnX, 180.0f), V2(kButton + 26.0f));
  Circle(halo, Color(1.0f, 0.85f, 0.1f, 1.0f), false);
  tools->_indicator = halo->GetComponent<RectTransform>();

  // The swatch: the current colour; it opens (and closes) the colours: the
  // rainbow field beside it and the paint box along the bottom.
  SceneObject* swatch = Rect(left, "Swatch", V2(0.0f, 0.5f), V2(kColumnX, 300.0f), V2(kButton - 10.0f));
  tools->_smear = Circle(swatch, Color::Black(), true);
  auto* swatchButton = swatch->AddComponent<engine::ui::Button>();

  SceneObject* spot = nullptr;
  auto& b = tools->_toolButtons;
  b.Paint.Button = RoundButton(left, "Paint", "Paint", 175.0f, Color(0.75f, 0.9f, 1.0f, 1.0f),
                               call(&DrawingToolsController::OnPaint), &spot);
  b.Paint.IndicatorSpot = spot;
  b.Fill.Button = RoundButton(left, "Fill", "Fill", 40.0f, Color(0.8f, 1.0f, 0.8f, 1.0f),
                              call(&DrawingToolsController::OnFill), &spot);
  b.Fill.IndicatorSpot = spot;
  b.Pick.Button = RoundButton(left, "Pick", "Pick", -95.0f, Color(1.0f, 0.85f, 0.95f, 1.0f),
                              call(&DrawingToolsController::OnPick), &spot);
  b.Pick.IndicatorSpot = spot;
  b.Erase.Button = RoundButton(left, "Erase", "Erase", -230.0f, Color(1.0f, 0.92f, 0.75f, 1.0f),
                               call(&DrawingToolsController::OnErase), &spot);
  b.Erase.IndicatorSpot = spot;
  tools->_undoButton = RoundButton(left, "Undo", "Undo", -385.0f, Color(0.92f, 0.9f, 1.0f, 1.0f),
                                   call(&DrawingToolsController::OnUndo), nullptr);

  SceneObject *selector = nullptr, *knob = nullptr, *preview = nullptr;
  SceneObject* pen = SizePopup(left, "PenSizes", 175.0f, &selector, &knob, &preview, [t](const V2& p) {
    if (auto* c = t.Get()) c->OnSelectPenSize(p);
  });
  tools->_penSizeContainer = pen;
  tools->_penSizeSelector = selector;
  tools->_penSizeIndicator = knob;
  tools->_penSizePreview = preview;
  SceneObject* eraser = SizePopup(left, "EraserSizes", -230.0f, &selector, &knob, &preview, [t](const V2& p) {
    if (auto* c = t.Get()) c->OnSelectEraserSize(p);
  });
  tools->_eraserSizeContainer = eraser;
  tools->_eraserSizeSelector = selector;
  tools->_eraserSizeIndicator = knob;
  tools->_eraserSizePreview = preview;
  pen->SetActive(false);
  eraser->SetActive(false);

  // The rainbow field beside the swatch.
  SceneObject* field = Rect(left, "ColorField", V2(0.0f, 0.5f), V2(kColumnX + 290.0f, 300.0f), V2(400.0f, 200.0f));
  SceneObject* colors = Rect(field, "Colors", V2(0.5f), V2(0.0f), V2(400.0f, 200.0f));
  colors->AddComponent<engine::ui::RawImage>()->SetTexture(ColorField());
  auto* relay = colors->AddComponent<PointerRelay>();
  relay->onPointer = [t](engine::ui::PointerEventData& e) {
    if (auto* c = t.Get()) c->OnPaletteSelectColor(e.position);
  };
  tools->_palette = field;
  tools->_paletteColors = colors;
  field->SetActive(false);

  // The paint box along the bottom; its clear face takes the taps that the
  // carousel hands to its swatches (and keeps them off the canvas).
  SceneObject* box = Rect(out.root, "PaintBox", V2(0.5f, 0.0f), V2(90.0f, 80.0f), V2(1500.0f, 130.0f));
  box->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  ScrollingMachine::ScrollerController::Settings swatches;
  swatches.cellTemplate = Skitmaster::Palette::BuildCellTemplate(84.0f);
  swatches.itemWidth = 88.0f;
  swatches.bufferWidth = 16.0f;
  swatches.paginated = false;
  box->AddComponent<ScrollingMachine::ScrollerController>(swatches);
  auto* palette = box->AddComponent<Skitmaster::Palette>("UI/Palettes/Paint");
  auto* discrete = out.root->AddComponent<SkitmasterDrawingTools>();
  discrete->_discreteColorPalette = box;
  discrete->_drawingController = canvas;
  discrete->_palette = palette;
  engine::Ref<SkitmasterDrawingTools> d(discrete);
  // A colour picked in the rainbow field closes the colours once the finger lifts.
  relay->onRelease = [t, d] {
    if (auto* c = t.Get()) c->OnClickPalettePointerDown();
    if (auto* p = d.Get()) p->HidePalette();
  };
  // A pot picked in the paint box closes the rainbow field with it.
  palette->OnColorSelected().Add([t](const Color&) {
    if (auto* c = t.Get()) c->OnClickPalettePointerDown();
  });
  swatchButton->onClick().Add([t, d] {
    auto* c = t.Get();
    auto* p = d.Get();
    if (!c || !p) return;
    if (p->IsPaletteShown()) {
      p->OnClickPalette();  // hides it
      c->OnClickPalettePointerDown();
    } else {
      c->OnClickPalette();
      p->OnClickPalette();  // shows it
    }
  });

  out.tools = tools;
  out.colors = discrete;
  return out;
}

}  // namespace DrawSystem
