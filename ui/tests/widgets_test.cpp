/*
 * Tests the small widgets one by one: letterbox bars, the palette cell, the popup notification and
 * a few static helpers. Rect builds the plain rectangles, and the tests add the widget's component
 * to them and hand it its parts. Layout and colour are checked straight after a direct call, while
 * the popup needs frames to run because it fades and times itself. The event system used at the
 * end is the one from the fixture.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/tests/toolkit_fixture.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {
namespace {

using engine::Vector2;

class WidgetsTest : public testing::ToolkitTest {
 protected:
  WidgetsTest() : ToolkitTest(false) {}
  // Returns the rectangle and not the object, so callers go through sceneObject() to add further
  // components or children.
  engine::ui::RectTransform* Rect(const char* name, engine::SceneObject* parent, Vector2 size) {
    auto* o = engine::SceneObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
  }
};

TEST_F(WidgetsTest, LetterboxBarsFollowTheParentShape) {
  // The bars fill what a 16:9 picture leaves free above and below. In 1280 by 960 the picture is
  // 1280 * 9 / 16 = 720 high, which leaves 240, or 120 for each bar. At 2000 wide it would need
  // 1125, more than the 900 there is, so no bar is shown.
  const std::pair<Vector2, float> cases[] = {{{1600, 900}, 0.0f}, {{1280, 960}, 120.0f}, {{2000, 900}, 0.0f}};
  for (auto [size, bar] : cases) {
    auto* parent = Rect("frame", canvas->sceneObject(), size);
    auto* holder = Rect("border", parent->sceneObject(), size);
    auto* top = Rect("top", parent->sceneObject(), Vector2(10.0f))->sceneObject()->AddComponent<engine::ui::Image>();
    auto* bottom = Rect("bottom", parent->sceneObject(), Vector2(10.0f))->sceneObject()->AddComponent<engine::ui::Image>();
    auto* border = holder->sceneObject()->AddComponent<Border16x9>();
    border->SetBars(top, bottom);
    border->UpdateBorder();
    EXPECT_NEAR(top->rectTransform()->sizeDelta().y, bar, 1e-3f) << size.x;
    // A bar's centre lies half its height inside its edge: 60 below the top and 60 above the
    // bottom for a bar of 120.
    EXPECT_NEAR(top->rectTransform()->anchoredPosition().y, -bar / 2.0f, 1e-3f);
    EXPECT_NEAR(bottom->rectTransform()->anchoredPosition().y, bar / 2.0f, 1e-3f);
  }
}

TEST_F(WidgetsTest, PaletteCellCheckmarkContrastsWithTheSwatch) {
  auto* cell = Rect("cell", canvas->sceneObject(), Vector2(80.0f));
  auto* swatch = Rect("swatch", cell->sceneObject(), Vector2(60.0f));
  auto* circle = swatch->sceneObject()->AddComponent<UICircle>();
  auto* check = Rect("check", swatch->sceneObject(), Vector2(30.0f))->sceneObject()->AddComponent<engine::ui::Image>();
  auto* pc = cell->sceneObject()->AddComponent<PaletteCell>();
  // The second part is left null, and the cell must manage without it.
  pc->SetParts(circle, nullptr, check, swatch);
  const std::pair<engine::Color, engine::Color> cases[] = {
      {engine::Color(1, 1, 1, 1), engine::Color::Black()},
      {engine::Color(1, 1, 0.8f, 1), engine::Color::Black()},
      {engine::Color(0.2f, 0.4f, 0.9f, 1), engine::Color::White()}};
  for (auto [swatchColor, checkColor] : cases) {
    // From the second round on the cell is already selected when its colour changes, so the
    // checkmark must be recoloured even then.
    pc->SetColor(swatchColor);
    pc->Select();
    EXPECT_EQ(check->color(), checkColor);
  }
  pc->SetPostion(PaletteCell::EPosition::LOW);
  EXPECT_EQ(swatch->anchoredPosition(), Vector2(0.0f, -25.0f));
  pc->Deselect();
  EXPECT_FALSE(check->sceneObject()->activeSelf());
}

TEST_F(WidgetsTest, PopupIgnoresTapsUntilShownThenClosesOnce) {
  int completed = 0;
  auto* popup = PopupNotification::Create(canvas, nullptr, [&] { ++completed; });
  Frame();
  engine::ui::PointerEventData e;
  popup->OnPointerDown(e);  // still fading in
  // Enough frames for the fade-in. Had the early tap closed the popup, it would not be visible
  // here.
  engine::testing::RunFrames(20);
  EXPECT_TRUE(popup->IsVisible());
  popup->OnPointerDown(e);
  // The tap has already asked for the close, so this second request must not run the callback
  // again.
  popup->Close();
  engine::testing::RunFrames(30);
  EXPECT_EQ(completed, 1);

  auto* timed = PopupNotification::Create(canvas, nullptr, [&] { ++completed; });
  (void)timed;
  // Nobody touches this popup, so it has to close by itself: 180 frames are three seconds at 60 a
  // second, and 40 more leave time for the fades. The counter is shared with the first popup and
  // goes from 1 to 2.
  engine::testing::RunFrames(60 * 3 + 40);
  EXPECT_EQ(completed, 2);
}

TEST_F(WidgetsTest, SmallHelpers) {
  EXPECT_EQ(ColorExtensions::GetWithAlpha(engine::Color(0.1f, 0.2f, 0.3f, 1.0f), 0.5f),
            engine::Color(0.1f, 0.2f, 0.3f, 0.5f));
  // At the fixture's default density, 16 pixels are a tenth of an inch.
  EXPECT_EQ(DragThresholdInches::ThresholdPixels(), 16);  // 160 dpi
  auto* o = Rect("trigger", canvas->sceneObject(), Vector2(10.0f))->sceneObject();
  auto* trig = o->AddComponent<EventTrigger>();
  int downs = 0;
  EventTriggerExtensions::AddPointerDownTrigger(trig, [&](engine::ui::PointerEventData&) { ++downs; });
  // The second handler must join the first and not replace it, so one press counts twice.
  EventTriggerExtensions::AddPointerDownTrigger(trig, [&](engine::ui::PointerEventData&) { ++downs; });
  engine::ui::PointerEventData e;
  trig->OnPointerDown(e);
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(EventSystemUtils::HasActiveEventSystem());
  // This comes last because the event system is off from here on.
  EventSystemUtils::DisableCurrent();
  EXPECT_FALSE(EventSystemUtils::HasActiveEventSystem());
}

}  // namespace
}  // namespace Skitmaster
