// The draw-setting screen on the booted app, driven by scripted fingers:
// strokes, undo, a flood fill, the eye dropper, and a name; the picture is
// saved as a new setting that setting select offers and the stage shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/engine_fixture.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/draw_setting/draw_background_controller.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/textinput/vorlo_input_field.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Vector2;
using testing::PartOf;
using testing::ScreenOf;

class DrawSettingScreen : public testing::BootTest {
 protected:
  DrawSettingScreen() {
    drawn = true;
    screenWidth = 1920;
    screenHeight = 1080;
  }

  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
  }
  static DrawBackgroundController* Screen() { return ScreenOf<DrawBackgroundController>(EScreens::DrawBackground); }

  // Waits until the screen has entered and its buttons have slid in.
  void WaitForDrawing() {
    ASSERT_TRUE(RunUntilInScreen(EScreens::DrawBackground, 3000));
    ASSERT_TRUE(engine::testing::RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900));
    engine::testing::RunFrames(40);
  }

  void TapTool(const char* name) { Tap(CentreOf(PartOf(Screen()->sceneObject(), name))); }

  // Forward, the name typed into the dialog, forward again.
  void NameIt(const std::string& name) {
    ASSERT_TRUE(testing::TapForward(*this));
    ASSERT_TRUE(engine::testing::RunUntil([] { return Screen()->IsNaming(); }, 120));
    engine::testing::RunFrames(30);
    auto* field = Screen()->sceneObject()->GetComponentInChildren<VorloInputField>();
    ASSERT_NE(field, nullptr);
    Tap(CentreOf(field->sceneObject()));
    testing::Type(*this, name);
    ASSERT_TRUE(testing::TapForward(*this));
  }

  static std::vector<Cartoons::Background> DrawnRows() {
    return Cartoons::testing::SettingsOfBundle(Cartoons::Background::TEMPLATE_BUNDLENAME);
  }
};

TEST_F(DrawSettingScreen, AScriptedDrawingIsSavedAsANewSetting) {
  Boot("DrawBackground");
  WaitForDrawing();
  Snapshot("draw-setting-empty");
  const std::size_t before = DrawnRows().size();

  // A closed ring and five lines; the last two lines are undone.
  const Vector2 centre(960.0f, 560.0f);
  testing::StrokeAlong(*this, testing::RingPoints(centre, 170.0f));
  for (int i = 0; i < 5; ++i) {
    const float y = 980.0f - 70.0f * static_cast<float>(i);
    testing::StrokeAlong(*this, testing::LinePoints(Vector2(1300.0f, y), Vector2(1750.0f, y)));
  }
  auto* canvas = Screen()->Canvas();
  ASSERT_EQ(canvas->undoStack()->OpCount(), 6);
  TapTool("Undo");
  TapTool("Undo");
  EXPECT_EQ(canvas->undoStack()->OpCount(), 4);

  // A fill inside the ring, then a pick, which leaves the pen.
  TapTool("Fill");
  EXPECT_EQ(canvas->CurrentTool(), DrawSystem::DrawingController::Tool::FILL);
  Tap(centre);
  engine::testing::RunFrames(2);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 5);
  EXPECT_EQ(canvas->CurrentTool(), DrawSystem::DrawingController::Tool::PAINT);
  TapTool("Pick");
  Tap(centre + Vector2(170.0f, 0.0f));
  EXPECT_EQ(canvas->CurrentTool(), DrawSystem::DrawingController::Tool::PAINT);
  engine::testing::RunFrames(5);
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  Snapshot("draw-setting-drawn");
  auto shown = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * screen.width + x) * screen.channels;
    return engine::Color32(screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2], 255);
  };
  const engine::Color32 ink = shown(960, 560);
  EXPECT_NE(ink, engine::Color32(255, 255, 255, 255));  // the ring is filled
  EXPECT_EQ(shown(960 + 170, 560), ink);                // the same colour as the ring
  EXPECT_EQ(shown(1500, 980 - 70 * 4), engine::Color32(255, 255, 255, 255));  // undone
  EXPECT_NE(shown(1500, 980), engine::Color32(255, 255, 255, 255));           // kept

  NameIt("Sky");
  ASSERT_TRUE(engine::testing::RunUntil([&] { return DrawnRows().size() == before + 1; }, 300));
  const Cartoons::Background row = DrawnRows().back();
  EXPECT_EQ(row.HumanReadableName_en, std::optional<std::string>("Sky"));
  auto edit = Cartoons::testing::FirstIn(Cartoons::testing::EditsOf(row.Id));
  ASSERT_TRUE(edit);
  ASSERT_TRUE(edit->ReplacementImagePath && row.ThumbnailName);
  EXPECT_EQ(edit->ReplacementImagePath->rfind("custom-backgrounds", 0), 0u);
  const engine::render::Image picture = engine::render::png::ReadFile((data() / *edit->ReplacementImagePath).string());
  const engine::render::Image thumbnail = engine::render::png::ReadFile((data() / *row.ThumbnailName).string());
  EXPECT_EQ(picture.width, 1920);
  EXPECT_EQ(picture.height, 1080);
  EXPECT_EQ(thumbnail.width, 960);
  EXPECT_EQ(thumbnail.height, 540);
  auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * picture.channels;
    return engine::Color32(picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2],
                           picture.channels == 4 ? picture.pixels[i + 3] : 255);
  };
  // Opaque everywhere, white where nothing was painted (the picture's rows
  // run bottom up, as the screen's).
  EXPECT_EQ(pixel(100, 100), engine::Color32(255, 255, 255, 255));
  EXPECT_EQ(pixel(960, 560), ink);
  EXPECT_EQ(pixel(1500, 980 - 70 * 4), engine::Color32(255, 255, 255, 255));
  EXPECT_NE(pixel(1500, 980), engine::Color32(255, 255, 255, 255));
  bool opaque = true;
  for (std::size_t i = 3; picture.channels == 4 && i < picture.pixels.size(); i += 4) opaque = opaque && picture.pixels[i] == 255;
  EXPECT_TRUE(opaque);
}

// A lift and the next press in one frame (as a slow window gathers them)
// end one stroke and start another, by finger and by mouse.
TEST_F(DrawSettingScreen, ALiftAndAPressInOneFrameMakeTwoStrokes) {
  Boot("DrawBackground");
  WaitForDrawing();
  auto* canvas = Screen()->Canvas();
  using E = InputEvent;
  auto twoStrokes = [&](float y0, float y1, bool mouse) {
    const auto first = testing::LinePoints(Vector2(700.0f, y0), Vector2(1100.0f, y0));
    const auto second = testing::LinePoints(Vector2(700.0f, y1), Vector2(1100.0f, y1));
    input->Push(mouse ? E::MouseDown(0, first.front()) : E::TouchDown(1, first.front()));
    engine::testing::RunFrames(1);
    for (std::size_t i = 1; i < first.size(); ++i) {
      input->Push(mouse ? E::MouseMove(first[i]) : E::TouchMove(1, first[i]));
      engine::testing::RunFrames(1);
    }
    input->Push(mouse ? E::MouseUp(0, first.back()) : E::TouchUp(1, first.back()));
    if (mouse) input->Push(E::MouseMove(second.front()));
    input->Push(mouse ? E::MouseDown(0, second.front()) : E::TouchDown(2, second.front()));
    engine::testing::RunFrames(1);
    for (std::size_t i = 1; i < second.size(); ++i) {
      input->Push(mouse ? E::MouseMove(second[i]) : E::TouchMove(2, second[i]));
      engine::testing::RunFrames(1);
    }
    input->Push(mouse ? E::MouseUp(0, second.back()) : E::TouchUp(2, second.back()));
    engine::testing::RunFrames(3);
  };
  twoStrokes(900.0f, 300.0f, false);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 2);
  twoStrokes(700.0f, 500.0f, true);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 4);
  engine::testing::RunFrames(3);
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  auto white = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * screen.width + x) * screen.channels;
    return screen.pixels[i] == 255 && screen.pixels[i + 1] == 255 && screen.pixels[i + 2] == 255;
  };
  for (int y : {900, 300, 700, 500}) EXPECT_FALSE(white(900, y)) << y;  // every stroke is there
  EXPECT_TRUE(white(900, 600));   // and none joins the end of one to the start of the next
  EXPECT_TRUE(white(1000, 750));
  EXPECT_TRUE(white(1000, 650));
}

// The paint box opens from the colour swatch; a tap on each of its pots
// picks that colour for the pen, closes the colours and paints nothing.
TEST_F(DrawSettingScreen, EveryPotOfThePaintBoxPicksItsColourAndPaintsNothing) {
  Boot("DrawBackground");
  WaitForDrawing();
  auto* canvas = Screen()->Canvas();
  engine::SceneObject* box = PartOf(Screen()->sceneObject(), "PaintBox");
  engine::SceneObject* field = PartOf(Screen()->sceneObject(), "ColorField");
  ASSERT_TRUE(box && field);
  EXPECT_FALSE(box->activeSelf());  // closed once the starting colour is picked
  auto open = [&] {
    if (!box->activeSelf()) TapTool("Swatch");
    engine::testing::RunFrames(10);
  };
  open();
  ASSERT_TRUE(box->activeSelf());
  EXPECT_TRUE(field->activeSelf());
  Snapshot("draw-setting-colours");
  auto* scroller = box->GetComponent<ScrollingMachine::ScrollerController>();
  std::vector<int> shown;
  for (const auto& record : scroller->Items()) {
    const Vector2 at = CentreOf(PartOf(record.cell.Get(), "Swatch"));
    if (record.index >= 0 && at.x > 250.0f && at.x < 1900.0f) shown.push_back(record.index);
  }
  ASSERT_GE(shown.size(), 8u);
  std::set<std::uint32_t> picked;
  for (int index : shown) {
    SCOPED_TRACE(index);
    open();
    engine::SceneObject* cell = scroller->FindCell(index);
    ASSERT_NE(cell, nullptr);
    const engine::Color want = cell->GetComponent<PaletteCell>()->Color();
    const engine::Color before = canvas->CurrentColor();
    Tap(CentreOf(PartOf(cell, "Swatch")));
    engine::testing::RunFrames(3);
    EXPECT_EQ(canvas->CurrentColor(), want);
    if (before != want) {
      EXPECT_FALSE(box->activeSelf());
      EXPECT_FALSE(field->activeSelf());
    }
    picked.insert(engine::Color32(want).r << 16 | engine::Color32(want).g << 8 | engine::Color32(want).b);
  }
  EXPECT_GE(picked.size(), 8u);  // different colours, not the first one again and again
  EXPECT_EQ(canvas->undoStack()->OpCount(), 0);
  EXPECT_FALSE(canvas->DrawingExists());
}

// Two fingers zoom the paper between its own size and twice that and pan
// it, but never so far that the frame shows past its edges; the mouse
// wheel keeps to the same zoom.
TEST_F(DrawSettingScreen, PinchAndPanStopAtTheCanvasLimits) {
  Boot("DrawBackground");
  WaitForDrawing();
  auto* canvas = Screen()->Canvas();
  engine::ui::RectTransform* paper = canvas->_imageAndPaper.Get();
  ASSERT_TRUE(paper && paper->parentRect());
  auto covers = [&] {
    const auto p = paper->GetWorldCorners(), f = paper->parentRect()->GetWorldCorners();
    return p[0].x <= f[0].x + 0.5f && p[0].y <= f[0].y + 0.5f && p[2].x >= f[2].x - 0.5f && p[2].y >= f[2].y - 0.5f;
  };
  Vector2 a(900.0f, 500.0f), b(1000.0f, 500.0f);
  input->Push(InputEvent::TouchDown(1, a));
  input->Push(InputEvent::TouchDown(2, b));
  engine::testing::RunFrames(1);
  auto move = [&](Vector2 da, Vector2 db, int frames) {
    for (int i = 0; i < frames; ++i) {
      a += da, b += db;
      input->Push(InputEvent::TouchMove(1, a));
      input->Push(InputEvent::TouchMove(2, b));
      engine::testing::RunFrames(1);
    }
  };
  move(Vector2(-20.0f, 0.0f), Vector2(20.0f, 0.0f), 30);  // spread far apart
  EXPECT_FLOAT_EQ(paper->localScale().x, 2.0f);
  EXPECT_TRUE(covers());
  const float centred = paper->position().x;
  move(Vector2(40.0f, 30.0f), Vector2(40.0f, 30.0f), 30);  // a long pan up and to the right
  EXPECT_GT(paper->position().x, centred + 100.0f);
  EXPECT_TRUE(covers());
  move(Vector2(-40.0f, -30.0f), Vector2(-40.0f, -30.0f), 60);  // and back past the other corner
  EXPECT_LT(paper->position().x, centred - 100.0f);
  EXPECT_TRUE(covers());
  move(Vector2(20.0f, 0.0f), Vector2(-20.0f, 0.0f), 25);  // pinched together
  EXPECT_FLOAT_EQ(paper->localScale().x, 1.0f);
  EXPECT_TRUE(covers());
  input->Push(InputEvent::TouchUp(1, a));
  input->Push(InputEvent::TouchUp(2, b));
  engine::testing::RunFrames(2);
  for (float wheel : {5.0f, -9.0f}) {
    input->Push(InputEvent::Wheel(Vector2(0.0f, wheel)));
    engine::testing::RunFrames(1);
    EXPECT_FLOAT_EQ(paper->localScale().x, wheel > 0 ? 2.0f : 1.0f);
  }
  EXPECT_EQ(canvas->undoStack()->OpCount(), 0);  // navigating paints nothing
}

}  // namespace
}  // namespace Skitmaster
