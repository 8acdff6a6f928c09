/*
 * Draws with the pens into a 40 x 40 render texture and reads single pixels back to check strokes,
 * the eraser, the picker's picture, line tips and screenshots. Two plain tests need no renderer:
 * the samples per position and the un-premultiplying of pixels. The others share the PensTest
 * fixture, whose camera shows world -10 to 10 on both axes, so a world coordinate w lies at pixel
 * 20 + 2 * w. A picture changes only when RunFrames runs, so the tests set up or clear strokes,
 * run a frame, and then read.
 */
#include <gtest/gtest.h>

#include "drawing/pens/drawing_screenshot.h"
#include "drawing/pens/material_camera.h"
#include "drawing/pens/pens.h"
#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/layers.h"
#include "engine/render/testing/render_fixture.h"

namespace DrawSystem {
namespace {

using engine::Color;
using engine::Color32;
using engine::SceneObject;
using engine::Vector2;
using namespace engine::render;

TEST(PointLineDrawer, SamplesPerPositionFollowTheWidthInSinglePrecision) {
  // The expected values follow 49 - 30 * width cut down to a whole number: 0.25 gives 41.5 and so
  // 41, 0.75 gives 26.5 and so 26. From width 1 on they stay at 19.
  const std::vector<std::pair<float, int>> table = {{0.0f, 49}, {0.15f, 44}, {0.25f, 41}, {0.5f, 34},
                                                    {0.75f, 26}, {1.0f, 19}, {1.5f, 19},  {2.0f, 19}};
  for (auto [width, factor] : table) EXPECT_EQ(PointLineDrawer::SegmentFactor(width), factor) << width;
}

// Straight colour back from pre-multiplied, inside the rectangle only: runs
// of clear and covered pixels (which stay as they are) around soft ones, in
// rectangles that start and end at every place in a group of four.
TEST(Unpremultiply, TurnsOnlyTheSoftPixelsOfTheRectangleBackIntoStraightColour) {
  // A width of 23 is no multiple of four, so a rectangle that reaches the right edge can leave a
  // remainder after its groups of four.
  constexpr int kWidth = 23, kHeight = 3;
  std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
  std::uint32_t seed = 12345;
  // The fixed seed makes the same picture in each run. The top eight bits of the state give a
  // value from 0 to 255.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned kind = next() % 4;  // clear, covered, soft, soft
    // A soft alpha is 1 + (0 to 253), so it runs from 1 to 254 and never becomes clear or covered.
    const std::uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(1 + next() % 254);
    // A pre-multiplied channel can't exceed its alpha, so the value is taken modulo a + 1. For a
    // clear pixel that is modulo 1, which gives 0.
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>(next() % (a + 1u));
    rgba[i + 3] = a;
  }
  // Somewhere a whole group of four soft pixels, and one of clear and covered ones.
  for (int x = 8; x < 12; ++x) rgba[(kWidth + x) * 4 + 3] = 200;
  // Only alpha is overwritten here, so these pixels may keep a colour larger than their alpha.
  // Clear and covered ones must still come out unchanged, colour included.
  for (int x = 12; x < 16; ++x) rgba[(kWidth + x) * 4 + 3] = x % 2 ? 0 : 255;
  const std::vector<std::uint8_t> before = rgba;
  // Starts 0 to 4 and ends 19 to 23 cover every remainder modulo four on both sides.
  for (int x0 = 0; x0 < 5; ++x0) {
    for (int x1 = kWidth - 4; x1 <= kWidth; ++x1) {
      std::vector<std::uint8_t> out = before;
      // The rectangle covers rows 1 and 2, with the end column and end row excluded. Row 0 must
      // therefore stay as it was.
      Unpremultiply(out, kWidth, x0, 1, x1, 3);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * kWidth + x) * 4;
          const unsigned a = before[i + 3];
          const bool turned = y >= 1 && x >= x0 && x < x1 && a != 0 && a != 255;
          for (int c = 0; c < 4; ++c) {
            // Adding a / 2 before the division rounds to the nearest value: colour 100 at alpha
            // 200 gives (25500 + 100) / 200 = 128. The limit of 255 matters where alpha was forced
            // to 200 under a brighter colour: 255 would give 325.
            const unsigned want =
                turned && c < 3 ? std::min(255u, (before[i + c] * 255u + a / 2) / a) : before[i + c];
            ASSERT_EQ(out[i + c], want) << "pixel " << x << "," << y << " channel " << c << " in " << x0 << ".." << x1;
          }
        }
      }
    }
  }
}

class PensTest : public engine::render::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // When the base class skips, the test body doesn't run, so the texture, camera and parent can
    // stay null.
    if (IsSkipped()) return;
    rt = RenderTexture::Create(40, 40, 0);
    camera = AddOrthoCamera(rt, 10.0f);  // one pixel is half a world unit
    lines = SceneObject::Create("lines");
  }

  // The shader's name serves as the material's name too. The width is in world units' scale, with
  // 4 as the default for strokes that must cover the pixels read.
  PenSettings Pen(const char* shader, Color color, float width = 4.0f) {
    PenSettings s;
    s.Width = width;
    s.Color = color;
    s.Material = MakeCanvasMaterial(shader, shader);
    return s;
  }

  // Makes the stroke a child of the shared parent and tags it with its pen index, which is what
  // the material camera later turns into alpha. The stroke is drawn under key 1, the same key that
  // Get_Positions is asked for.
  SceneObject* AddStroke(PointLineDrawer& drawer, int penIndex, const std::vector<Vector2>& points, const PenSettings& s) {
    SceneObject* o = drawer.Setup("Line Joins", camera);
    o->SetParent(lines, true);
    o->AddComponent<MaterialDraw>()->SetMaterial(penIndex);
    drawer.Draw(1, &points, s);
    return o;
  }

  std::shared_ptr<RenderTexture> rt;
  Camera* camera = nullptr;
  SceneObject* lines = nullptr;
};

TEST_F(PensTest, ATapAndATwoPointStrokeEachDrawOneDotAtTheFirstPoint) {
  for (std::size_t n : {1u, 2u}) {
    SCOPED_TRACE(n);
    PointLineDrawer drawer;
    std::vector<Vector2> points = {Vector2(-5.0f, 0.0f), Vector2(5.0f, 0.0f)};
    // Cuts the list to one point in the first round and keeps both in the second.
    points.resize(n);
    SceneObject* o = AddStroke(drawer, 0, points, Pen(CanvasShaders::Pen, Color(1, 0, 0, 1)));
    EXPECT_EQ(o->name(), "Line Joins");
    // A dot is made of three positions, and at width 4 the factor is 19, so 57 samples are
    // expected.
    EXPECT_EQ(drawer.line()->Get_Positions(1), 3 * PointLineDrawer::SegmentFactor(4.0f));
    engine::testing::RunFrames(1);
    EXPECT_EQ(ReadPixel(*rt, 10, 20), Color32(255, 0, 0, 255));  // world (-5, 0)
    EXPECT_EQ(ReadPixel(*rt, 30, 20).a, 0);                        // world (5, 0): not drawn
    EXPECT_EQ(ReadPixel(*rt, 20, 20).a, 0);
    drawer.Clear();
    // The texture still holds the old picture after Clear, so a frame must run before the pixel
    // can turn empty.
    engine::testing::RunFrames(1);
    EXPECT_EQ(ReadPixel(*rt, 10, 20).a, 0);
    // Removes the stroke's object at once, so the second round doesn't draw beside what the first
    // one left under the parent.
    engine::Object::DestroyImmediate(o);
  }
}

TEST_F(PensTest, TheEraserClearsThePaperWhereItDraws) {
  PointLineDrawer pen, eraser;
  AddStroke(pen, 0, {{-8, 0}, {0, 0}, {8, 0}}, Pen(CanvasShaders::Pen, Color(0, 0, 1, 1)));
  SceneObject* e = AddStroke(eraser, 1, {{0, -8}, {0, 0}, {0, 8}}, Pen(CanvasShaders::Eraser, Color(1, 1, 1, 0)));
  // Moves the eraser's stroke by 0.01 along z so the two strokes don't share one depth. With an
  // orthographic camera this doesn't shift it in the picture.
  e->transform()->SetPosition({0, 0, -0.01f});
  engine::testing::RunFrames(1);
  // Pixel 8 is world x = -6, on the blue stroke but away from the eraser's vertical one. Pixel 20,
  // 20 is where they cross, and there the colour channels must be zero as well as alpha.
  EXPECT_EQ(ReadPixel(*rt, 8, 20), Color32(0, 0, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 20, 20), Color32(0, 0, 0, 0));
}

TEST_F(PensTest, TheMaterialCameraWritesEachPensIndexAsAlphaThenRestoresAndSleeps) {
  // The canvas's camera and, over the same lines, the picker's.
  auto picker = RenderTexture::Create(40, 40, 0);
  Camera* materialCamera = AddOrthoCamera(picker, 10.0f);
  // With nothing cleared, a pixel of the picker changes only where something is drawn, so
  // untouched ones keep alpha 0 from the new texture.
  materialCamera->SetClearFlags(CameraClearFlags::Nothing);
  auto* mc = materialCamera->sceneObject()->AddComponent<MaterialCamera>();
  // The parent is handed over while it's still empty; the strokes and the fill added below must be
  // found when the camera renders.
  mc->Setup(lines);

  PointLineDrawer solid, eraser;
  PenSettings red = Pen(CanvasShaders::Pen, Color(1, 0, 0, 1));
  SceneObject* a = AddStroke(solid, 0, {{-8, 5}, {0, 5}, {8, 5}}, red);
  AddStroke(eraser, 1, {{-8, -5}, {0, -5}, {8, -5}}, Pen(CanvasShaders::Eraser, Color(1, 1, 1, 0)));

  // A fill of pen 2 over the left half of the bottom rows, by its mask.
  auto mask = Texture2D::Create(40, 40, TextureFormat::Alpha8);
  std::vector<std::uint8_t> bytes(1600, 0);
  // Marks 20 columns in rows 0 to 3. Row 0 is the bottom of the picture, as the pixels read below
  // show.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) bytes[x + 40 * y] = 255;
  mask->LoadRawTextureData(bytes);
  // Point filtering keeps the mask's edge hard, so no half-covered pixel appears between columns
  // 19 and 20.
  mask->SetFilterMode(FilterMode::Point);
  mask->Apply(false);
  SceneObject* fill = SceneObject::Create("fill", lines);
  fill->AddComponent<MeshFilter>()->SetMesh(MakeQuadMesh(Color(0, 1, 0, 1)));
  auto fillMaterial = MakeCanvasMaterial(CanvasShaders::Pen, "fill");
  fillMaterial->SetTexture("_MainTex", mask);
  fill->AddComponent<MeshRenderer>()->SetSharedMaterial(fillMaterial);
  fill->transform()->SetLocalScale({10, 10, 10});  // covers the view exactly
  auto* tag = fill->AddComponent<MaterialDraw>();
  tag->SetMaterial(2);
  // Marks the object as a fill, whose shape comes from its mask and not from its mesh. The quad
  // covers the whole view, so without the mask its index would land on every pixel.
  tag->SetIsFill(true);

  // Kept to show that the materials swapped in for the picker's picture are taken out again
  // afterwards.
  auto lineMaterialBefore = a->GetComponent<MeshRenderer>()->sharedMaterial();
  engine::testing::RunFrames(1);
  // The alpha is 255 minus the pen index: 255 for pen 0, 254 for pen 1 and 253 for pen 2. World
  // (0, 5) is pixel (20, 30).
  EXPECT_EQ(ReadPixel(*picker, 20, 30), Color32(255, 0, 0, 255));  // pen 0: alpha 1
  EXPECT_EQ(ReadPixel(*picker, 20, 10).a, 254);                    // the eraser: 254/255
  EXPECT_EQ(ReadPixel(*picker, 5, 1), Color32(0, 255, 0, 253));    // the fill's own shape
  // Column 25 lies right of the mask, and row 5 in the next check lies above it, so neither may
  // carry the fill's index.
  EXPECT_EQ(ReadPixel(*picker, 25, 1).a, 0);
  EXPECT_EQ(ReadPixel(*picker, 5, 5).a, 0);
  // The camera's object switches itself off after its one picture, so it has to be activated again
  // for another.
  EXPECT_FALSE(materialCamera->sceneObject()->activeSelf());
  EXPECT_EQ(a->GetComponent<MeshRenderer>()->sharedMaterial(), lineMaterialBefore);
  EXPECT_EQ(fill->GetComponent<MeshRenderer>()->sharedMaterial(), fillMaterial);
  // The canvas itself still shows the strokes in their own materials.
  EXPECT_EQ(ReadPixel(*rt, 20, 30), Color32(255, 0, 0, 255));
  // Alpha is 255 here and 253 in the picker, so the index never reaches the visible canvas.
  EXPECT_EQ(ReadPixel(*rt, 5, 1), Color32(0, 255, 0, 255));
}

TEST_F(PensTest, TheRibbonDrawerKeepsOnePairOfTipsPerShapeAndClearsThem) {
  SceneObject* tips = SceneObject::Create("tips");
  ConnectedLineDrawer drawer(tips, MakeCanvasMaterial(CanvasShaders::Transparent, "tip"));
  drawer.Setup("Line Joins", camera);
  PenSettings s = Pen(CanvasShaders::Pen, Color(0, 0, 1, 1), 1.0f);
  std::vector<Vector2> points = {{-5, 0}, {0, 2}, {5, 0}};
  drawer.Draw(1, &points, s);
  EXPECT_EQ(drawer.tipCount(), 2u);
  points.push_back({6, 6});
  // Drawing again under key 1 must reuse the two tips: the last one moves to the new end point,
  // and the count stays at two. Its scale equals the pen's width of 1.
  drawer.Draw(1, &points, s);
  EXPECT_EQ(drawer.tipCount(), 2u);
  EXPECT_EQ(tips->children().back()->transform()->position(), engine::Vector3(6, 6, 0));
  EXPECT_EQ(tips->children().back()->transform()->localScale(), engine::Vector3(1, 1, 1));
  drawer.Clear();
  // The count drops at once, but the children are checked only after a frame, which leaves time
  // for a delayed destruction.
  EXPECT_EQ(drawer.tipCount(), 0u);
  engine::testing::RunFrames(1);
  EXPECT_TRUE(tips->children().empty());
}

TEST_F(PensTest, AScreenshotCapturesTheCamerasNextPictureOnce) {
  auto* shot = camera->sceneObject()->AddComponent<DrawingScreenshot>();
  PointLineDrawer pen;
  AddStroke(pen, 0, {{-8, 0}, {0, 0}, {8, 0}}, Pen(CanvasShaders::Pen, Color(0, 0, 1, 1)));
  auto texture = Texture2D::Create(40, 40, TextureFormat::RGBA32);
  int captured = 0;
  shot->Capture(texture, [&] { ++captured; });
  // Only one capture can be pending, so a second request throws and leaves the first one in place.
  // Capture itself doesn't run the callback; the count is still 0 until a frame is drawn.
  EXPECT_THROW(shot->Capture(texture, [] {}), engine::InvalidOperationException);
  EXPECT_EQ(captured, 0);
  engine::testing::RunFrames(1);
  EXPECT_EQ(captured, 1);
  EXPECT_FALSE(shot->IsPending());
  EXPECT_EQ(texture->GetPixel32(8, 20), Color32(0, 0, 255, 255));
  EXPECT_EQ(texture->GetPixel32(20, 35).a, 0);
  // Two more frames must not call back again, as a request is used up by its first picture.
  engine::testing::RunFrames(2);
  EXPECT_EQ(captured, 1);
  // Another capture once the first is done.
  pen.Clear();
  shot->Capture(texture, [&] { ++captured; });
  engine::testing::RunFrames(1);
  EXPECT_EQ(captured, 2);
  EXPECT_EQ(texture->GetPixel32(8, 20).a, 0);
}

TEST_F(PensTest, GrabAnyVisibleLayerSkipsUnnamedLayers) {
  camera->SetCullingMask((1 << 3) | (1 << 9) | (1 << 13));  // 3 and 13 have no name
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // Bit 3 is lower than bit 9 but has no name, so 9 is the answer. With no named layer, or no
  // camera, the result is -1.
  EXPECT_EQ(GrabAnyVisibleLayer(camera), 9);
  camera->SetCullingMask(1 << 3);
  EXPECT_EQ(GrabAnyVisibleLayer(camera), -1);
  EXPECT_EQ(GrabAnyVisibleLayer(nullptr), -1);
}

}  // namespace
}  // namespace DrawSystem
