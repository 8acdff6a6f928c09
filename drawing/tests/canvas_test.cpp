/*
 * Drives the drawing canvas as a user would and checks the pixels it shows, hands over and
 * reloads. Each test builds its canvas anew: positions go in through World and ScreenOver; Ring,
 * Dot and FillAt make one undo operation each; and RunFrames lets the cameras draw before Shown or
 * PenAt reads a pixel back. The undo tests rest on the fifth operation taking a snapshot, whose
 * file is written on the thread pool, so several of them wait for the pool before they undo.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "data/images/image_files.h"
#include "data/testing/data_fixture.h"
#include "drawing/canvas/canvas_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/tasks/thread_pool.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace DrawSystem {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;
using engine::Vector3;
using engine::render::Texture2D;

constexpr int W = 160, H = 90;  // 4.5 pixels per world unit (orthographic size 10)

class CanvasTest : public engine::render::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip in the base SetUp ends just that function, so the rest has to be left out here.
    if (IsSkipped()) return;
    folder = std::make_unique<Cartoons::testing::TempDataFolder>();
    ui = engine::SceneObject::Create("UI");
    ui->AddComponent<engine::ui::RectTransform>();
    ui->AddComponent<engine::ui::Canvas>();
    engine::SceneObject::Create("EventSystem", ui)->AddComponent<engine::ui::EventSystem>();
    scene = ui->scene();
    built = BuildCanvasScene(*scene, ui, withMaterial);
    canvas = built.controller;
    engine::testing::RunFrames(1);  // the canvas starts: the paper takes the frame's size
  }
  void TearDown() override {
    // Jobs still on the pool get up to ten seconds to end before the base fixture tears down and
    // the folder object goes with the test.
    engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(10));
    RenderTest::TearDown();
  }

  void Setup(std::optional<std::string> start = std::nullopt, std::optional<std::string> picker = std::nullopt) {
    // The callback writes into the fixture: done counts calls, so a second hand-over would show,
    // and Take keeps the picker's texture for the test after the callback returns.
    auto customization = std::make_shared<DrawingController::CallbackCustomization>(
        [this](std::shared_ptr<Texture2D> texture, TrashTexture* picker) {
          ++done;
          finished = std::move(texture);
          hadPicker = picker != nullptr;
          if (picker && picker->Texture()) finishedPicker = picker->Take();
        });
    DrawingRequiredData record(start, picker, W, H, customization);
    canvas->Setup(&record);
  }

  // The canvas pixel (x, y) as the child sees it, after the frame is drawn.
  Color32 Shown(int x, int y) { return ReadPixel(*canvas->renderTexture(), x, y); }
  static Vector3 World(int px, int py) {
    // The pixel's centre is mapped to -1..1 and scaled by the half extents 17.78 x 10. Pixel (80,
    // 45) gives (0.111, 0.111), half a pixel right of and above the middle at 4.5 pixels per unit.
    return Vector3((static_cast<float>(px) + 0.5f) / W * 2.0f - 1.0f, (static_cast<float>(py) + 0.5f) / H * 2.0f - 1.0f,
                   0.0f) *
           Vector3(10.0f * W / H, 10.0f, 0.0f);
  }
  // The screen point over canvas pixel (x, y).
  engine::Vector2 ScreenOver(int x, int y) {
    const auto c = canvas->_image->rectTransform()->GetWorldCorners();
    return engine::Vector2(c[0].x + (c[2].x - c[0].x) * (x + 0.5f) / W, c[0].y + (c[2].y - c[0].y) * (y + 0.5f) / H);
  }
  void Ring(int cx, int cy, float radius, const Color& color) {
    canvas->SetCurrentColor(color);
    canvas->_lineWidth = 2.0f;
    // 41 positions, 9 degrees apart, with the last on top of the first: the ring is closed, so a
    // fill inside cannot run out. The colour and a line width of 2 stay set afterwards, which
    // tests that call Dot next must reckon with.
    for (int i = 0; i <= 40; ++i) {
      const float t = static_cast<float>(i) / 40.0f * 6.2832f;
      canvas->OnAddPosition(World(cx, cy) + Vector3(std::cos(t), std::sin(t), 0) * radius);
    }
    canvas->OnFinishShape(FinishShapeCondition::STOP);
  }
  void Dot(int x, int y) {
    canvas->OnAddPosition(World(x, y));
    canvas->OnFinishShape(FinishShapeCondition::STOP);
  }
  // A fill tap on canvas pixel (x, y).
  void FillAt(int x, int y) {
    // The fill takes a screen point and not a world one. Its operation is recorded when the next
    // frame is drawn, so counts need a frame in between.
    canvas->SetCurrentTool(DrawingController::Tool::FILL);
    const engine::Vector2 at = ScreenOver(x, y);
    canvas->OnFloodFill(Vector3(at.x, at.y, 0));
  }

  bool withMaterial = false;
  std::unique_ptr<Cartoons::testing::TempDataFolder> folder;
  engine::SceneObject* ui = nullptr;
  engine::Scene* scene = nullptr;
  CanvasScene built;
  DrawingController* canvas = nullptr;
  int done = 0;
  std::shared_ptr<Texture2D> finished;
  std::shared_ptr<Texture2D> finishedPicker;
  bool hadPicker = false;
};

// The canvas of the draw-character screen: with a material camera keeping
// the picker of pen materials.
class PickerCanvasTest : public CanvasTest {
 protected:
  // The constructor runs before SetUp, which reads the flag when it builds the scene.
  PickerCanvasTest() { withMaterial = true; }
  // The pen index the picker holds under canvas pixel (x, y), once the frame is drawn.
  int PenAt(int x, int y) { return 255 - ReadPixel(*canvas->materialRenderTexture(), x, y).a; }
  // Throws the canvas away and makes a new one in its place.
  void Rebuild() {
    // The pointers are gathered before the first object is destroyed, as four of them are reached
    // through the canvas, which itself goes last. DestroyImmediate clears the old objects before
    // the new canvas is built under the same UI.
    for (engine::SceneObject* o : {canvas->_compositePlane->sceneObject(), canvas->_lines.Get(),
                                   canvas->_materialCamera->sceneObject(), built.frame, canvas->sceneObject()}) {
      engine::Object::DestroyImmediate(o);
    }
    built = BuildCanvasScene(*scene, ui, true);
    canvas = built.controller;
    engine::testing::RunFrames(1);
  }
};

// The ring is the first operation and the fill the second; two undos take them back in reverse,
// and the pixels are checked after each.
TEST_F(CanvasTest, AStrokeAFillInsideItAndTheirUndos) {
  Setup();
  EXPECT_FALSE(canvas->DrawingExists());
  Ring(80, 45, 6.0f, Color(0, 0, 1, 1));
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(80 + 27, 45), Color32(0, 0, 255, 255));  // on the ring (6 units = 27 pixels)
  EXPECT_EQ(Shown(80, 45).a, 0);
  EXPECT_TRUE(canvas->CanUndo());

  canvas->SetCurrentColor(Color(1, 0, 0, 0.2f));
  EXPECT_EQ(canvas->CurrentColor(), Color(1, 0, 0, 1));
  canvas->SetCurrentTool(DrawingController::Tool::FILL);
  const engine::Vector2 inside = ScreenOver(80, 45);
  canvas->OnFloodFill(Vector3(inside.x, inside.y, 0));
  // A fill is a one-time tool: the canvas returns to painting at once, before the fill shows.
  EXPECT_EQ(canvas->CurrentTool(), DrawingController::Tool::PAINT);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 1);  // recorded once the frame is drawn
  engine::testing::RunFrames(1);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 2);
  EXPECT_EQ(Shown(80, 45), Color32(255, 0, 0, 255));
  EXPECT_EQ(Shown(80 + 10, 45 + 10), Color32(255, 0, 0, 255));
  EXPECT_EQ(Shown(10, 10).a, 0);                           // outside the ring
  EXPECT_EQ(Shown(80 + 22, 45), Color32(255, 0, 0, 255));  // up to the ring's soft edge

  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(80, 45).a, 0);
  EXPECT_EQ(Shown(80 + 27, 45), Color32(0, 0, 255, 255));
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(80 + 27, 45).a, 0);
  EXPECT_FALSE(canvas->CanUndo());
  EXPECT_FALSE(canvas->DrawingExists());

  // A fill tap off the canvas fills nothing and records nothing.
  canvas->SetCurrentTool(DrawingController::Tool::FILL);
  canvas->OnFloodFill(Vector3(-50, -50, 0));
  engine::testing::RunFrames(1);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 0);
  EXPECT_EQ(canvas->CurrentTool(), DrawingController::Tool::PAINT);
}

// The drawing camera draws again only what changed: after every frame the
// canvas shows exactly what drawing all of it shows.
TEST_F(CanvasTest, EachFrameShowsWhatDrawingTheWholeCanvasShows) {
  Setup();
  auto* camera = canvas->GetComponent<engine::render::Camera>();
  int frame = 0;
  auto expectWhole = [&](const char* step) {
    engine::testing::RunFrames(1);
    ++frame;
    auto read = [&] {
      Texture2D t(W, H);
      engine::render::RenderTexture::SetActive(canvas->renderTexture().get());
      t.ReadPixels(engine::Rect(0, 0, W, H), 0, 0);
      engine::render::RenderTexture::SetActive(nullptr);
      return t.GetPixels32();
    };
    const std::vector<Color32> shown = read();
    // The scissor limit is lifted for one full draw and put back, so the next frame is limited as
    // it would have been. The full draw stays in the target, so a difference found later belongs
    // to a later frame.
    const auto limit = camera->scissorRect();
    camera->SetScissorRect(std::nullopt);
    camera->Render();
    camera->SetScissorRect(limit);
    const std::vector<Color32> whole = read();
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] == whole[i] ? 0 : 1;
    EXPECT_EQ(differing, 0) << step << ", frame " << frame;
  };
  canvas->_lineWidth = 2.0f;
  canvas->SetCurrentColor(Color(0, 0.5f, 1, 1));
  for (int i = 0; i < 6; ++i) {  // a stroke that grows frame by frame
    canvas->OnAddPosition(World(20 + 8 * i, 20 + 3 * i));
    expectWhole("a live stroke");
  }
  canvas->OnFinishShape(FinishShapeCondition::STOP);
  expectWhole("the stroke ended");
  // The ended stroke is the first operation, so the fourth of these dots is the fifth and takes
  // the snapshot; the last is drawn over the baked strokes.
  for (int i = 0; i < 5; ++i) {  // past a snapshot
    Dot(100 + 10 * i, 70);
    expectWhole("a dot");
  }
  Ring(110, 35, 4.0f, Color(1, 0, 0, 1));
  FillAt(110, 35);
  expectWhole("a fill");
  canvas->OnAddPosition(World(30, 70));  // a stroke dropped by a quick pinch
  expectWhole("a stroke begun");
  canvas->OnAddPosition(World(50, 75));
  canvas->OnFinishShape(FinishShapeCondition::TRANSITION);
  expectWhole("the stroke dropped");
  // An undo reads the snapshot from its file, so the pool has to finish writing first.
  engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(10));
  for (const char* step : {"an undo", "an undo back past the snapshot", "a third undo"}) {
    canvas->Undo();
    expectWhole(step);
  }
  canvas->SetCurrentTool(DrawingController::Tool::ERASER);
  canvas->_eraserLineWidth = 3.0f;
  canvas->OnAddPosition(World(20, 20));
  canvas->OnAddPosition(World(40, 28));
  expectWhole("an eraser stroke");
}

// Two Done calls must give one callback. This canvas has no material camera, so no picker comes
// with the picture.
TEST_F(CanvasTest, DoneHandsOverTheCompositeWhitenedOnce) {
  Setup();
  Ring(80, 45, 6.0f, Color(0, 0.5f, 0, 1));
  canvas->OnDone();
  canvas->OnDone();
  ASSERT_EQ(done, 1);
  ASSERT_TRUE(finished);
  EXPECT_FALSE(hadPicker);
  EXPECT_EQ(finished->width(), W);
  EXPECT_EQ(finished->GetPixel32(80, 45), Color32(255, 255, 255, 0));
  EXPECT_EQ(finished->GetPixel32(80 + 27, 45), Color32(0, 128, 0, 255));
  EXPECT_FALSE(finished->IsDestroyed());
  // The canvas takes no more drawing.
  canvas->OnAddPosition(World(10, 10));
  canvas->Undo();
  EXPECT_TRUE(canvas->IsDone());
}

// The target holds pre-multiplied colour and the result must be straight. Left undivided, the
// stroke's blue of 255 at alpha 128 would be 128 and show over white as about 191, well under the
// lower bound of 254.
TEST_F(CanvasTest, AStrokesSoftEdgeLiesBetweenItsColourAndThePaper) {
  Setup();
  const Color32 blue(143, 211, 255, 255);
  Ring(80, 45, 6.0f, Color(143 / 255.0f, 211 / 255.0f, 1.0f, 1));
  canvas->_lineWidth = 3.0f;
  // With the ring as the first operation, the fourth dot is the fifth and triggers the bake; the
  // red dot between two of them then blends over the composite.
  for (int i = 0; i < 4; ++i) Dot(30 + 4 * i, 45);  // baked by the snapshot, then painted over
  canvas->SetCurrentColor(Color(1, 0, 0, 1));
  Dot(36, 45);
  canvas->OnDone();
  ASSERT_TRUE(finished);
  int edges = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Color32 c = finished->GetPixel32(x, y);
      if (c.a == 0 || c.a == 255) continue;
      ++edges;
      // Over white paper, as the screen and the saved picture show it.
      const float a = c.a / 255.0f;
      const float shown[3] = {c.r * a + 255 * (1 - a), c.g * a + 255 * (1 - a), c.b * a + 255 * (1 - a)};
      const std::uint8_t stroke[3] = {blue.r, blue.g, blue.b};
      // Pixels with more red than blue belong to the red dot, to which the blue stroke's bounds do
      // not apply.
      const bool red = c.r > c.b;
      for (int k = 0; k < 3 && !red; ++k) {
        EXPECT_GE(shown[k], stroke[k] - 1.0f) << x << "," << y << " " << k;
        EXPECT_LE(shown[k], 255.5f) << x << "," << y << " " << k;
      }
    }
  }
  // Without this count the loop would also pass on a picture with no soft edge at all.
  EXPECT_GT(edges, 20);
  // Where the red dot's edge lies over the baked blue dots, the paint stays opaque.
  EXPECT_EQ(finished->GetPixel32(30, 45).a, 255);
  EXPECT_EQ(finished->GetPixel32(42, 45).a, 255);
}

// An undo restores the nearest snapshot and replays the strokes after it. When the file cannot be
// read the undo is refused: the operation count stays at 6 and the six dots stay visible.
TEST_F(CanvasTest, UndoAfterSnapshotsAndWithTheirFilesGoneKeepsTheDrawing) {
  Setup();
  canvas->_lineWidth = 3.0f;
  for (int i = 0; i < 6; ++i) Dot(15 + 25 * i, 45);
  EXPECT_EQ(canvas->undoStack()->SnapShotCount(), 1);  // the fifth stroke
  engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(10));
  const fs::path aside = fs::path(folder->data()) / "aside";
  fs::create_directories(aside);
  for (const auto& f : fs::directory_iterator(DrawingController::SnapshotCachePath())) {
    fs::copy_file(f.path(), aside / f.path().filename());
    fs::remove(f.path());
  }

  canvas->Undo();  // back to the fifth: its snapshot file is gone
  engine::testing::RunFrames(1);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(15 + 25 * i, 45).a, 255) << i;

  canvas->Undo();  // refused again
  EXPECT_EQ(canvas->undoStack()->OpCount(), 6);

  // With the file back, undo steps back to the snapshot, then before it,
  // where the strokes replay from the start.
  for (const auto& f : fs::directory_iterator(aside)) {
    fs::copy_file(f.path(), fs::path(DrawingController::SnapshotCachePath()) / f.path().filename());
  }
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(15 + 25 * i, 45).a, i < 5 ? 255 : 0) << i;
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(15 + 25 * i, 45).a, i < 4 ? 255 : 0) << i;
  // Every undo lets go of what it replaced, also one with nothing to undo.
  auto freed = std::make_shared<int>(0);
  // The freer shares ownership of the counter, so the count stays valid even if the engine calls
  // it after the test has returned.
  engine::Engine::Get().AddUnusedAssetFreer([freed] { ++*freed; });
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(*freed, 1);
  while (canvas->CanUndo()) canvas->Undo();
  engine::testing::RunFrames(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(15 + 25 * i, 45).a, 0) << i;
  *freed = 0;
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(*freed, 1);
}

TEST_F(CanvasTest, UndoRestoresTheSnapshotAndReplaysTheStrokesAfterIt) {
  Setup();
  canvas->_lineWidth = 3.0f;
  for (int i = 0; i < 7; ++i) Dot(10 + 20 * i, 45);
  engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(10));
  // These two take back dots 7 and 6, which came after the snapshot of five.
  canvas->Undo();
  canvas->Undo();
  engine::testing::RunFrames(1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(10 + 20 * i, 45).a, 255) << i;
  EXPECT_EQ(Shown(10 + 20 * 5, 45).a, 0);
  EXPECT_EQ(Shown(10 + 20 * 6, 45).a, 0);
  // Dot 5 is part of the snapshot, so this undo has to go back before it and replay dots 1 to 4.
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(10 + 20 * 4, 45).a, 0);
  EXPECT_EQ(Shown(10 + 20 * 3, 45).a, 255);
}

// The picker stores 255 - index in alpha, so an untouched pixel with alpha 0 reads as 255. Three
// pixels (paint, eraser over paint, untouched) are followed through each change to the canvas.
TEST_F(PickerCanvasTest, EveryPixelKeepsItsPenAcrossSnapshotsAFillUndoAndAReload) {
  Setup();
  canvas->_lineWidth = canvas->_eraserLineWidth = 3.0f;
  canvas->SetCurrentColor(Color(0.2f, 0.4f, 1.0f, 1));
  Dot(20, 20);  // paint
  Dot(50, 20);
  canvas->SetCurrentTool(DrawingController::Tool::ERASER);
  Dot(50, 20);  // an eraser cut through paint
  canvas->SetCurrentTool(DrawingController::Tool::PAINT);
  auto expectPens = [&](const char* when) {
    engine::testing::RunFrames(1);
    EXPECT_EQ(PenAt(20, 20), DrawingController::SOLID_INDEX) << when;
    EXPECT_EQ(PenAt(50, 20), DrawingController::ERASER_INDEX) << when;
    EXPECT_EQ(PenAt(140, 10), 255) << when;  // never touched
  };
  expectPens("strokes");
  Dot(20, 75);
  Dot(50, 75);  // the fifth: a snapshot bakes the strokes
  EXPECT_EQ(canvas->undoStack()->SnapShotCount(), 1);
  expectPens("snapshot");
  Dot(80, 75);  // the material camera draws again after the bake
  expectPens("a stroke after the snapshot");

  Ring(115, 45, 5.0f, Color(1, 0.5f, 0, 1));
  FillAt(115, 45);
  expectPens("fill");
  EXPECT_EQ(PenAt(115, 45), DrawingController::SOLID_INDEX);
  engine::testing::RunFrames(1);
  // Five dots up to the snapshot, one after it, the ring and the fill make 8.
  ASSERT_EQ(canvas->undoStack()->OpCount(), 8);

  canvas->Undo();  // the fill
  expectPens("undo");
  EXPECT_EQ(PenAt(115, 45), 255);
  EXPECT_EQ(PenAt(115 + 22, 45), DrawingController::SOLID_INDEX);  // the ring

  // Saved and opened again, the picker holds the same pens.
  canvas->OnDone();
  ASSERT_TRUE(finished && finishedPicker);
  const std::string picture = (fs::path(folder->data()) / "drawing.png").string();
  const std::string picker = (fs::path(folder->data()) / "drawing.picker").string();
  Skitmaster::TexturePNG::SavePNG(*finished, picture);
  // PNG is lossless and keeps alpha, so the pen indices come back exactly; the extension does not
  // change the format.
  Skitmaster::TexturePNG::SavePNG(*finishedPicker, picker);
  Rebuild();
  Setup(picture, picker);
  expectPens("reload");
  Dot(80, 20);
  Dot(110, 20);
  expectPens("strokes after the reload");
}

TEST_F(CanvasTest, AStartPictureBecomesTheCompositeOrCoversTheCanvas) {
  // Exactly the canvas's size: taken as it is.
  Texture2D exact(W, H);
  // Red and green hold the pixel's own column and row, so a shifted, flipped or rescaled picture
  // would show a wrong value; 159 and 89 both fit in a byte.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) exact.SetPixel(x, y, Color32(x, y, 100, 255));
  const std::string exactPath = (fs::path(folder->data()) / "exact.png").string();
  Skitmaster::TexturePNG::SavePNG(exact, exactPath);
  Setup(exactPath);
  EXPECT_FALSE(canvas->CanUndo());
  EXPECT_TRUE(canvas->DrawingExists());
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(17, 33), Color32(17, 33, 100, 255));
  Dot(80, 45);
  // A start picture is no operation: the undo brings back its pixel and then nothing is left to
  // undo.
  canvas->Undo();
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(80, 45), Color32(80, 45, 100, 255));
  EXPECT_FALSE(canvas->CanUndo());
}

TEST_F(CanvasTest, AStartPictureOfAnotherSizeCoversTheCanvasAspectKept) {
  // Height decides the scale: 9 rows to 90 pixels is 10, so 32 columns become 320 pixels and 80
  // are cut on either side. Columns 8 to 23 stay in view, with the colour change in the middle.
  Texture2D small(32, 9);  // wider than the canvas: its sides are cut
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 32; ++x) small.SetPixel(x, y, x < 16 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
  const std::string path = (fs::path(folder->data()) / "small.png").string();
  Skitmaster::TexturePNG::SavePNG(small, path);
  Setup(path);
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(2, 2), Color32(255, 0, 0, 255));
  EXPECT_EQ(Shown(W - 3, H - 3), Color32(0, 0, 255, 255));
  EXPECT_FALSE(canvas->CanUndo());
}

TEST_F(CanvasTest, AMissingStartPictureStartsBlank) {
  Setup((fs::path(folder->data()) / "gone.png").string());
  EXPECT_FALSE(canvas->DrawingExists());
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(80, 45).a, 0);
}

TEST_F(CanvasTest, TheEraserRemembersThePenAndAQuickPinchDropsTheStroke) {
  Setup();
  canvas->SetCurrentPenMaterialIndex(0);
  canvas->SetCurrentPenMaterialIndex(5);  // refused
  EXPECT_EQ(canvas->CurrentPenMaterialIndex(), 0);
  canvas->SetCurrentTool(DrawingController::Tool::ERASER);
  // The eraser puts its own index in place of the pen's; going back to PAINT restores 0, the last
  // accepted choice.
  EXPECT_EQ(canvas->CurrentPenMaterialIndex(), DrawingController::ERASER_INDEX);
  EXPECT_EQ(canvas->CurrentDrawSystemPen().Color, Color(1, 1, 1, 0));
  canvas->SetCurrentTool(DrawingController::Tool::PAINT);
  EXPECT_EQ(canvas->CurrentPenMaterialIndex(), 0);

  canvas->OnAddPosition(World(40, 40));
  canvas->OnAddPosition(World(50, 40));
  // TRANSITION right after the start drops the stroke, and the STOP that follows finds no stroke
  // to record.
  canvas->OnFinishShape(FinishShapeCondition::TRANSITION);
  canvas->OnFinishShape(FinishShapeCondition::STOP);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 0);
  canvas->OnAddPosition(World(40, 40));
  // Long enough for the stroke to count as meant, so the same TRANSITION now keeps it.
  engine::testing::RunFrames(25);  // 0.42 s of frames
  canvas->OnAddPosition(World(50, 40));
  canvas->OnFinishShape(FinishShapeCondition::TRANSITION);
  EXPECT_EQ(canvas->undoStack()->OpCount(), 1);

  // An eraser stroke clears the paint under it.
  canvas->_lineWidth = canvas->_eraserLineWidth = 4.0f;
  Dot(100, 45);
  canvas->SetCurrentTool(DrawingController::Tool::ERASER);
  Dot(100, 45);
  engine::testing::RunFrames(1);
  EXPECT_EQ(Shown(100, 45).a, 0);
}

}  // namespace
}  // namespace DrawSystem
