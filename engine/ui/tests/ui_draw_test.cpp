// What the screen shows after a change to the UI: each change shows on the
// very next frame, exactly as a UI built afresh in the new state would; an
// unchanged frame does no work; batches keep the drawing order's pixels.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/render/texture.h"
#include "engine/render/camera.h"
#include "engine/ui/camera_canvas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"

namespace engine::ui {
namespace {

using render::RenderSystem;

constexpr int kW = 96, kH = 64;  // the test surface

const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);

// How many pixels differ.
int Differing(const render::Image& a, const render::Image& b) {
  // Pictures of different sizes give -1, so they can't pass for equal ones. Otherwise a pixel is
  // three bytes and counts once, however many of its channels differ.
  if (a.pixels.size() != b.pixels.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
    n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
  }
  return n;
}

Color32 At(const render::Image& img, int x, int y) {
  // Row 0 holds y 0 of the canvas, so x and y here are the same numbers as in the Rects given to
  // Place. The picture has no alpha; 255 is filled in so that the result compares equal to opaque
  // colours.
  const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 3];
  return Color32(p[0], p[1], p[2], 255);
}

// A screen of a few graphics of each kind, on a blue background.
struct Scene {
  // The plain pointers belong to the scene graph and dangle once their object is destroyed, as
  // cover does in the "Destroyed" case. The texture and the material are shared, so a case can
  // change them behind the graphic that shows them.
  SceneObject* root = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;   // over box and cover, alpha 0.8
  RectTransform* groupRect = nullptr;
  Image* box = nullptr;           // red, (10,10)-(30,30)
  Image* cover = nullptr;         // green, (20,20)-(40,40), drawn over box
  Text* label = nullptr;          // black "I" at the right
  Image* hidden = nullptr;        // yellow, its object inactive
  Text* rowText = nullptr;        // first in a row laid out by its texts' widths
  Image* rowBox = nullptr;        // placed after rowText by the layout
  RawImage* raw = nullptr;        // shows `pixels`: white with a red corner
  std::shared_ptr<render::Texture2D> pixels;
  Image* tinted = nullptr;        // half-transparent white, drawn with `material`
  std::shared_ptr<render::Material> material;
};

// With anchors and pivot at zero, the anchored position is the offset of the lower left corner
// from the parent's lower left corner. The rectangle is therefore relative to the parent; it
// equals screen pixels here because the parents in use start at (0,0).
RectTransform* Place(SceneObject* o, const Rect& r) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
  rt->SetPivot(Vector2(0.0f));
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(Vector2(r.x, r.y));
  return rt;
}

// The new object becomes the last child of its parent and is drawn over the siblings added before
// it. Tests rely on this to put a box on top.
Image* AddBox(const char* name, SceneObject* parent, const Rect& r, const Color& c) {
  auto* o = SceneObject::Create(name, parent);
  Place(o, r);
  auto* img = o->AddComponent<Image>();
  img->SetColor(c);
  return img;
}

// Holds one built scene and the helpers that step it a frame at a time. Tests take a picture,
// change the scene, run a frame and compare.
class UiRedrawTest : public render::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The base SetUp may skip the test, but returning from it does not end this function, so the
    // check is needed before anything is built.
    if (IsSkipped()) return;
    Screen::SetSize(kW, kH);
    Build();
    // Lets the new scene be laid out and drawn before the test body starts. The picture taken
    // first is then the settled one, and a following frame without changes has nothing left to do.
    engine::testing::RunFrames(2);
  }

  void Build() {
    Scene& s = scene;
    s.root = SceneObject::Create("Canvas");
    s.root->AddComponent<RectTransform>();
    s.canvas = s.root->AddComponent<Canvas>();
    // Creation order is drawing order: the background has to come first or it would cover the
    // rest.
    AddBox("background", s.root, Rect(0, 0, kW, kH), kBlue);
    auto* g = SceneObject::Create("group", s.root);
    s.groupRect = Place(g, Rect(0, 0, kW, kH));
    s.group = g->AddComponent<CanvasGroup>();
    s.group->SetAlpha(0.8f);
    s.box = AddBox("box", g, Rect(10, 10, 20, 20), kRed);
    s.cover = AddBox("cover", g, Rect(20, 20, 20, 20), kGreen);
    auto* l = SceneObject::Create("label", s.root);
    Place(l, Rect(48, 16, 48, 48));
    s.label = l->AddComponent<Text>();
    s.label->SetFontSize(24);
    s.label->SetColor(Color(0, 0, 0, 1));
    s.label->SetText("I");
    s.hidden = AddBox("hidden", s.root, Rect(60, 4, 20, 20), Color(1, 1, 0, 1));
    // Built now but inactive, so that the "Activated" case tests nothing but the switch.
    s.hidden->sceneObject()->SetActive(false);
    auto* row = SceneObject::Create("row", s.root);
    Place(row, Rect(0, 44, 50, 20));
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    // Without forced expansion the spare width of the 50 wide row is not shared out among the
    // children. The place of rowBox then follows from the width of rowText plus the spacing, which
    // the layout cases depend on.
    h->SetChildForceExpandWidth(false);
    h->SetSpacing(2);
    auto* t = SceneObject::Create("rowText", row);
    t->AddComponent<RectTransform>();
    s.rowText = t->AddComponent<Text>();
    s.rowText->SetFontSize(16);
    s.rowText->SetColor(Color(1, 1, 1, 1));
    s.rowText->SetText("a");
    auto* b = SceneObject::Create("rowBox", row);
    b->AddComponent<RectTransform>();
    // The image has no sprite to take a width from, so the layout element supplies one; the
    // "LayoutElement" case later raises it to 20.
    b->AddComponent<LayoutElement>()->SetPreferredWidth(8);
    s.rowBox = b->AddComponent<Image>();
    s.rowBox->SetColor(Color(1, 0, 1, 1));
    auto* r = SceneObject::Create("raw", s.root);
    Place(r, Rect(84, 0, 12, 12));
    s.raw = r->AddComponent<RawImage>();
    s.pixels = render::Texture2D::Create(2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) s.pixels->SetPixel(x, y, x + y ? Color32(255, 255, 255, 255) : Color32(255, 0, 0, 255));
    s.pixels->Apply(false);
    s.raw->SetTexture(s.pixels);
    // The scene keeps its own reference so that the material cases can edit it after it was
    // assigned. The Image is not told of such an edit, and the next frame must still show it.
    s.material = render::Material::Create(render::shaders::kUI);
    s.tinted = AddBox("tinted", s.root, Rect(0, 32, 8, 8), Color(1, 1, 1, 0.5f));
    s.tinted->SetMaterial(s.material);
  }

  // Inside this class the plain name Screen means this function. Screen::SetSize still reaches the
  // engine's class, because C++ ignores functions when it looks up a name before "::".
  render::Image Screen() { return RenderSystem::ReadScreen(); }
  render::Image NextFrame() {
    engine::testing::RunFrames(1);
    return Screen();
  }
  // The screen of the UI laid out and batched from scratch.
  render::Image Reference() {
    // Rebuilding alone might leave the batches equal to the old ones, and then the frame would not
    // be drawn; the redraw request forces it. This runs a further frame, so take the picture to be
    // compared before calling it.
    UiDraw::BuildBatches();
    RenderSystem::RequestRedraw();
    return NextFrame();
  }

  // GoogleTest makes a new fixture object for each test, so changes to the scene do not carry over
  // into the next one.
  Scene scene;
};

// One named edit of the scene. The same table of edits drives both UiChangeTest and
// UiLayerChangeTest.
struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class UiChangeTest : public UiRedrawTest, public ::testing::WithParamInterface<Change> {};

// Two comparisons are needed. The first shows that the edit is visible at all, since an edit that
// was ignored by both the frame and the rebuild would pass the second. The second shows that
// updating in place gives the same pixels as building everything again.
TEST_P(UiChangeTest, ShowsOnTheNextFrameAsIfBuiltAfresh) {
  render::Image before = Screen();
  GetParam().apply(scene);
  render::Image next = NextFrame();
  EXPECT_TRUE(RenderSystem::frameDrawn());
  EXPECT_GT(Differing(next, before), 0) << "the change does not show";
  render::Image fresh = Reference();
  EXPECT_EQ(Differing(next, fresh), 0) << "the next frame is not the picture of the new state";
}

// An entry must visibly alter the scene from Build, or the "does not show" check fails.
// "SiblingOrder", for example, moves box from index 0 to 1, after cover, so their overlap from
// (20,20) to (30,30) changes from green to red. Names become test names: keep them unique, with
// letters and digits only.
const Change kChanges[] = {
    {"Text", [](Scene& s) { s.label->SetText("W"); }},
    {"FontSize", [](Scene& s) { s.label->SetFontSize(20); }},
    {"TextColour", [](Scene& s) { s.label->SetColor(kRed); }},
    {"Colour", [](Scene& s) { s.box->SetColor(kGreen); }},
    {"Tint", [](Scene& s) { s.box->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f); }},
    {"Position", [](Scene& s) { s.box->rectTransform()->SetAnchoredPosition(Vector2(2, 2)); }},
    {"Size", [](Scene& s) { s.box->rectTransform()->SetSizeDelta(Vector2(8, 30)); }},
    {"Pivot", [](Scene& s) { s.box->rectTransform()->SetPivot(Vector2(1.0f)); }},
    {"Rotation", [](Scene& s) { s.box->transform()->SetLocalEulerAngles(Vector3(0, 0, 45)); }},
    {"ParentMoved", [](Scene& s) { s.groupRect->SetAnchoredPosition(Vector2(30, 5)); }},
    {"Deactivated", [](Scene& s) { s.box->sceneObject()->SetActive(false); }},
    {"Activated", [](Scene& s) { s.hidden->sceneObject()->SetActive(true); }},
    {"GraphicDisabled", [](Scene& s) { s.cover->SetEnabled(false); }},
    {"Sprite",
     [](Scene& s) {
       // Columns 0 and 1 are yellow, 2 and 3 black, so the sprite can't be mistaken for the evenly
       // coloured box it replaces.
       auto tex = render::Texture2D::Create(4, 4);
       for (int y = 0; y < 4; ++y)
         for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, x < 2 ? Color32(255, 255, 0, 255) : Color32(0, 0, 0, 255));
       tex->Apply(false);
       s.box->SetSprite(render::Sprite::Create(tex, Rect(0, 0, 4, 4), Vector2(0.5f), 100.0f));
     }},
    {"FillAmount",
     [](Scene& s) {
       // The fill method and amount matter only for the Filled type, so all three are set. An
       // amount of 0.3 leaves 6 of the box's 20 pixels in width.
       s.box->SetType(Image::Type::Filled);
       s.box->SetFillMethod(Image::FillMethod::Horizontal);
       s.box->SetFillAmount(0.3f);
     }},
    {"CanvasGroupAlpha", [](Scene& s) { s.group->SetAlpha(0.5f); }},
    {"CanvasGroupDisabled", [](Scene& s) { s.group->SetEnabled(false); }},
    {"SiblingOrder", [](Scene& s) { s.box->sceneObject()->SetSiblingIndex(1); }},
    {"Destroyed", [](Scene& s) { Object::DestroyImmediate(s.cover->sceneObject()); }},
    {"Added", [](Scene& s) { AddBox("new", s.root, Rect(2, 2, 6, 6), kRed); }},
    {"Reparented", [](Scene& s) { s.cover->sceneObject()->SetParent(s.root, true); }},
    {"LayoutFollowsText", [](Scene& s) { s.rowText->SetText("aaaa"); }},
    {"LayoutSpacing",
     [](Scene& s) { s.rowText->transform()->parent()->sceneObject()->GetComponent<HorizontalLayoutGroup>()->SetSpacing(12); }},
    {"LayoutElement", [](Scene& s) { s.rowBox->GetComponent<LayoutElement>()->SetPreferredWidth(20); }},
    {"TexturePixels",
     [](Scene& s) {
       // Edits the texture that raw already shows, without touching raw. The change has to be
       // noticed through the texture itself.
       s.pixels->SetPixel(0, 0, Color32(0, 0, 0, 255));
       s.pixels->SetPixel(1, 1, Color32(0, 0, 0, 255));
       s.pixels->Apply(false);
     }},
    {"UvRect", [](Scene& s) { s.raw->SetUVRect(Rect(0, 0, 0.5f, 0.5f)); }},
    {"MaterialColour", [](Scene& s) { s.material->SetColor(Color(0, 0, 0, 1)); }},
    {"MaterialBlend", [](Scene& s) { s.material->renderState().blend = render::BlendMode::Opaque; }},
    {"CanvasDisabled", [](Scene& s) { s.canvas->SetEnabled(false); }},
    {"ScreenSize", [](Scene&) { Screen::SetSize(kW / 2, kH); }},
};

// Without the name generator the cases would be numbered, and inserting an entry in the table
// would rename those after it.
INSTANTIATE_TEST_SUITE_P(Changes, UiChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(UiRedrawTest, AnUnchangedFrameLaysOutNothingBuildsNothingAndDrawsNothing) {
  if (IsSkipped()) return;
  // The pass count runs on from frame to frame, so it is read before the frame and compared after
  // it rather than expected to be zero.
  std::uint64_t passes = Canvas::layoutPassCount();
  render::Image before = Screen();
  render::Image after = NextFrame();
  EXPECT_FALSE(RenderSystem::frameDrawn());
  EXPECT_EQ(Canvas::layoutPassCount(), passes);
  const UiDraw::Stats& stats = UiDraw::lastFrameStats();
  EXPECT_FALSE(stats.laidOut);
  EXPECT_FALSE(stats.rebuilt);
  // The checks go from layout to batches to uploads, so a failure tells which stage did work it
  // should not have done. The picture is compared last, to show that skipping the work lost
  // nothing.
  EXPECT_EQ(stats.uploads, 0);
  EXPECT_EQ(Differing(after, before), 0);
  // Asked to, it draws the same picture from the batches it keeps.
  RenderSystem::RequestRedraw();
  render::Image again = NextFrame();
  EXPECT_TRUE(RenderSystem::frameDrawn());
  EXPECT_FALSE(UiDraw::lastFrameStats().rebuilt);
  EXPECT_EQ(Differing(again, before), 0);
}

// Recolouring the label changes vertices in its own batch while the others keep theirs. The final
// check that there is more than one batch gives the single upload its meaning: with one batch in
// all, the count would be 1 anyway.
TEST_F(UiRedrawTest, OnlyTheBatchThatChangedIsUploaded) {
  if (IsSkipped()) return;
  scene.label->SetColor(kRed);
  NextFrame();
  EXPECT_TRUE(UiDraw::lastFrameStats().rebuilt);
  EXPECT_EQ(UiDraw::lastFrameStats().uploads, 1);
  EXPECT_GT(UiDraw::lastFrameStats().batches, 1);
}

// Moves its rectangle a few pixels to the right each frame.
class Mover : public Component {
 protected:
  void Update() override {
    // The cast is unchecked, so a Mover may be added only to an object whose transform is a
    // RectTransform. The box qualifies because Place gave it one.
    auto* rt = static_cast<RectTransform*>(transform());
    rt->SetAnchoredPosition(rt->anchoredPosition() + Vector2(3, 0));
  }
};

TEST_F(UiRedrawTest, AWidgetMovedEveryFrameIsDrawnEveryFrame) {
  if (IsSkipped()) return;
  render::Image first = Screen();
  // Row 12 crosses the box, which starts at y 10, but lies below the cover at y 20 and the label
  // at y 16. The samples along it therefore meet just the box or the background for the whole run.
  Color32 box = At(first, 11, 12), background = At(first, 5, 12);
  ASSERT_NE(box, background);
  // The component's first Update comes with the next frame, so frame 1 already shows the box 3
  // pixels further on.
  scene.box->sceneObject()->AddComponent<Mover>();
  for (int frame = 1; frame <= 8; ++frame) {
    render::Image img = NextFrame();
    ASSERT_TRUE(RenderSystem::frameDrawn()) << "frame " << frame;
    // Its left edge is where this frame's Update put it (the cover starts at y 20).
    int left = 10 + 3 * frame;
    EXPECT_EQ(At(img, left + 1, 12), box) << "frame " << frame;
    // This check catches a picture that is one frame late. In frame 1 the left edge is at 13 and x
    // 11 is sampled; the box covered 11 before the move, from 10 to 30, so a stale picture would
    // still show its colour there.
    EXPECT_EQ(At(img, left - 2, 12), background) << "frame " << frame;
  }
}

TEST_F(UiRedrawTest, BatchingKeepsWhatCoversWhat) {
  if (IsSkipped()) return;
  // Two rows of image + text pairs that do not touch: two batches. Then an
  // image over the first text: it must not join the first image's batch,
  // which draws under the text.
  Object::DestroyImmediate(scene.root);
  // The fixture's canvas is gone, so its batches don't add to the counts below. The pointers in
  // scene dangle from here on, and the test uses its own root.
  auto* root = SceneObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  for (int i = 0; i < 4; ++i) {
    // The pairs start at x 2, 26, 50 and 74 and are 22 wide, which leaves gaps of 2. As no pair
    // touches another, all four images can be drawn before all four texts without changing a
    // pixel.
    Rect r(2 + 24 * i, 36, 22, 26);
    AddBox("button", root, r, kBlue);
    auto* l = SceneObject::Create("label", root);
    Place(l, r);
    auto* t = l->AddComponent<Text>();
    t->SetFontSize(14);
    t->SetColor(Color(1, 1, 1, 1));
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetText("W");
  }
  NextFrame();
  EXPECT_EQ(UiDraw::lastFrameStats().batches, 2);
  // Takes the rectangle of the first button exactly, so it has to hide the "W" drawn there.
  AddBox("over", root, Rect(2, 36, 22, 26), kRed);
  render::Image img = NextFrame();
  EXPECT_EQ(UiDraw::lastFrameStats().batches, 3);
  // Checks the whole rectangle, not one sample: if the new image were drawn with the buttons, the
  // white glyph would show on top of the red at some of these pixels.
  for (int y = 36; y < 62; ++y) {
    for (int x = 2; x < 24; ++x) ASSERT_EQ(At(img, x, y), Color32(255, 0, 0, 255)) << x << "," << y;
  }
}

TEST_F(UiRedrawTest, BatchesShareWhatTheyHaveInCommonWithTheDriver) {
  if (IsSkipped()) return;
  // Three pictures of three textures, each over the one before: three
  // batches of one program and one state.
  Object::DestroyImmediate(scene.root);
  auto* root = SceneObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  const Color32 colours[] = {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255)};
  for (int i = 0; i < 3; ++i) {
    auto* o = SceneObject::Create("picture", root);
    // The pictures start at x 4, 28 and 52 and are 40 wide, so neighbours overlap by 16. The
    // overlap and the separate textures keep them in three batches.
    Place(o, Rect(4.0f + 24.0f * i, 10, 40, 40));
    auto tex = render::Texture2D::Create(1, 1);
    tex->SetPixel(0, 0, colours[i]);
    tex->Apply(false);
    o->AddComponent<RawImage>()->SetTexture(tex);
  }
  render::Image img = NextFrame();
  EXPECT_EQ(UiDraw::lastFrameStats().batches, 3);
  EXPECT_EQ(At(img, 10, 30), colours[0]);
  // x 34 lies in both the first picture (4 to 44) and the second (28 to 68), and x 58 in both the
  // second and the third. Finding the later colour shows that the order was kept.
  EXPECT_EQ(At(img, 34, 30), colours[1]);
  EXPECT_EQ(At(img, 58, 30), colours[2]);
  const render::RenderStats& asked = RenderSystem::lastFrameStats();
  EXPECT_EQ(asked.drawCalls, 3);
  // The first batch sets the program and the state, and the other two find them already set. Three
  // of either would mean that they are set again for each draw.
  EXPECT_EQ(asked.programChanges, 1);
  EXPECT_EQ(asked.stateChanges, 1);
}

TEST_F(UiRedrawTest, AWhollyTransparentGraphicIsNotDrawn) {
  if (IsSkipped()) return;
  // Forces a drawn frame, so the batch count and the picture kept for comparison come from the
  // same full draw.
  RenderSystem::RequestRedraw();
  render::Image before = NextFrame();
  int batches = UiDraw::lastFrameStats().batches;
  // Covers the whole screen with alpha 0. If it were batched, it would show in the batch count
  // even though it alters no pixel.
  AddBox("clear", scene.root, Rect(0, 0, kW, kH), Color(1, 1, 1, 0));
  NextFrame();
  // Adding the graphic does cause a rebuild, but the result equals the batches already on the
  // screen, so no frame is drawn. The redraw requested next is what makes a picture for the last
  // comparison.
  EXPECT_TRUE(UiDraw::lastFrameStats().rebuilt);
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "the batches are as they were";
  RenderSystem::RequestRedraw();
  render::Image after = NextFrame();
  EXPECT_EQ(UiDraw::lastFrameStats().batches, batches);
  EXPECT_EQ(Differing(after, before), 0);
}

TEST_F(UiRedrawTest, ACanvasRendererDrawsItsQuadsOnlyWithAMaterial) {
  if (IsSkipped()) return;
  auto* o = SceneObject::Create("strokes", scene.root);
  // Filling the screen from (0,0) makes the vertex positions below, which are local to this
  // object, equal to screen pixels.
  Place(o, Rect(0, 0, kW, kH));
  auto* r = o->AddComponent<CanvasRenderer>();
  const Color32 magenta(255, 0, 255, 255);
  // Four vertices make a quad, so this is room for two: the rectangle in 0 to 3 and the triangle
  // in 4 to 7.
  std::vector<CanvasVertex> quads(8);
  const Vector3 corners[] = {{50, 15, 0}, {60, 15, 0}, {60, 5, 0}, {50, 5, 0}};
  for (int i = 0; i < 4; ++i) {
    quads[i].position = corners[i];
    quads[i].color = magenta;
  }
  // A triangle as a quad with its first corner doubled: (70, 5), (80, 5), (70, 15).
  const Vector3 triangle[] = {{70, 5, 0}, {70, 5, 0}, {80, 5, 0}, {70, 15, 0}};
  for (int i = 0; i < 4; ++i) {
    quads[4 + i].position = triangle[i];
    quads[4 + i].color = magenta;
  }
  // The second argument is the number of vertices to draw, which may be less than the vector
  // holds; further down, 4 keeps the rectangle and drops the triangle.
  r->SetVertices(quads, 8);
  render::Image without = NextFrame();
  EXPECT_EQ(At(without, 55, 10), Color32(0, 0, 255, 255)) << "no material: nothing drawn";
  r->SetMaterial(render::Material::Create(render::shaders::kUI));
  render::Image with = NextFrame();
  EXPECT_EQ(At(with, 55, 10), magenta);
  // Along the slanted edge (x - 70) + (y - 5) is 10. At (72,7) the sum is 4, inside the triangle;
  // at (78,13) it is 16, outside, though a full quad with these bounds would cover it.
  EXPECT_EQ(At(with, 72, 7), magenta);
  EXPECT_EQ(At(with, 78, 13), Color32(0, 0, 255, 255)) << "outside the triangle";
  r->SetVertices(quads, 4);
  render::Image one = NextFrame();
  EXPECT_EQ(At(one, 72, 7), Color32(0, 0, 255, 255));
  // The shorter vertex list must leave nothing of the triangle behind, so the picture is also
  // compared with one batched from scratch.
  EXPECT_EQ(Differing(one, Reference()), 0);
  EXPECT_FALSE(r->raycastTarget());
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

// A canvas drawn by a camera: in the camera's picture, over what the camera
// saw and before its after-render hooks read it back, never on the screen,
// and never hit by a touch.
TEST_F(UiRedrawTest, ACameraCanvasIsDrawnIntoItsCamerasPictureOnly) {
  if (IsSkipped()) return;
  // The target is 64 by 32 while the screen is 96 by 64, so a canvas wrongly laid out for the
  // screen would put its right half elsewhere.
  auto target = render::RenderTexture::Create(64, 32);
  render::Camera* camera = AddOrthoCamera(target);
  camera->SetBackgroundColor(Color(0, 0, 0, 1));
  auto* root = SceneObject::Create("filmed");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  root->AddComponent<CameraCanvas>()->SetWorldCamera(camera);
  // The right half of the picture, whatever the screen's size.
  auto* o = SceneObject::Create("half", root);
  auto* rt = o->AddComponent<RectTransform>();
  // Anchors from (0.5, 0) to (1, 1) with no size delta stretch the rectangle over x 32 to 64 of
  // the target. The samples at x 48 and x 16 fall inside and outside it.
  rt->SetAnchors(Vector2(0.5f, 0.0f), Vector2(1.0f, 1.0f));
  rt->SetSizeDelta(Vector2(0.0f));
  o->AddComponent<Image>()->SetColor(Color(1, 1, 0, 1));
  Color32 filmed;
  // Reading the pixel inside the hook tests the order: the canvas must already be in the target
  // when the hook runs. The same read after the frame could not tell whether it was drawn before
  // or after.
  camera->onPostRender.Add([&](render::Camera*) { filmed = ReadPixel(*target, 48, 16); });

  render::Image before = Screen();
  RenderSystem::RequestRedraw();
  render::Image after = NextFrame();
  EXPECT_EQ(filmed, Color32(255, 255, 0, 255)) << "drawn before the after-render hooks";
  EXPECT_EQ(ReadPixel(*target, 48, 16), Color32(255, 255, 0, 255));
  EXPECT_EQ(ReadPixel(*target, 16, 16), Color32(0, 0, 0, 255));
  EXPECT_EQ(Differing(after, before), 0) << "nothing of it on the screen";

  std::vector<RaycastResult> hits;
  EventSystem::RaycastAllCanvases(Vector2(48, 16), hits);
  // Other graphics of the fixture may lie under this point, so the list need not be empty; it must
  // just not contain this canvas's image.
  for (const auto& hit : hits) EXPECT_NE(hit.gameObject, o);
}

// Draws one colour into its texture every frame, as a playing preview does,
// and so asks for every frame to be drawn.
class Preview : public Component {
 public:
  // Shared with the RawImage that shows it: this component draws into the texture, and the graphic
  // samples it. It has to be set before the next frame runs Update.
  std::shared_ptr<render::RenderTexture> target;
  Color colour{1.0f, 0.5f, 0.0f, 1.0f};

 protected:
  void Update() override {
    // The active texture is global state. It is put back after the clear so that the drawing that
    // follows goes where it would have gone.
    render::RenderTexture* active = render::RenderTexture::active();
    render::RenderTexture::SetActive(target.get());
    RenderSystem::ClearActive(true, true, colour);
    render::RenderTexture::SetActive(active);
    RenderSystem::RequestRedraw();
  }
};

// The screen above with a playing preview at the bottom, and a badge over
// the preview's corner.
class UiLayerTest : public UiRedrawTest {
 protected:
  void SetUp() override {
    UiRedrawTest::SetUp();
    if (IsSkipped()) return;
    auto* o = SceneObject::Create("preview", scene.root);
    // The preview covers (56,0) to (80,16) and the badge (74,10) to (84,20), so they overlap from
    // (74,10) to (80,16). The tests sample (60,4) for the preview alone and (78,12) for the badge
    // over it.
    Place(o, Rect(56, 0, 24, 16));
    preview = o->AddComponent<Preview>();
    preview->target = render::RenderTexture::Create(8, 8);
    o->AddComponent<RawImage>()->SetTexture(preview->target);
    badge = AddBox("badge", scene.root, Rect(74, 10, 10, 10), kGreen);
    // Layering does not start at once: the batches must first hold still, then the picture is
    // made, then it is used. Three frames bring the fixture to that last stage.
    engine::testing::RunFrames(3);
  }
  void TearDown() override {
    // The switch is static and outlives the fixture. A test that ended with layering off would
    // otherwise change the ones after it.
    UiDraw::SetLayering(true);
    UiRedrawTest::TearDown();
  }
  // The next frame with every batch drawn as it is.
  render::Image Direct() {
    // Runs a frame of its own with layering off, then turns it on again. Collect the layered
    // pictures first, since the direct frame interrupts the layering.
    UiDraw::SetLayering(false);
    render::Image img = NextFrame();
    EXPECT_FALSE(UiDraw::lastFrameStats().layered);
    UiDraw::SetLayering(true);
    return img;
  }

  Preview* preview = nullptr;
  Image* badge = nullptr;
};

TEST_F(UiLayerTest, AroundAPlayingPreviewTheStillBatchesComeFromOnePicture) {
  if (IsSkipped()) return;
  render::Image layered = NextFrame();
  ASSERT_TRUE(UiDraw::lastFrameStats().layered);
  // The picture, then the preview and the badge over it.
  EXPECT_EQ(RenderSystem::lastFrameStats().drawCalls, 3);
  EXPECT_EQ(At(layered, 60, 4), Color32(255, 128, 0, 255)) << "the preview";
  EXPECT_EQ(At(layered, 78, 12), Color32(0, 255, 0, 255)) << "the badge over it";
  render::Image direct = Direct();
  // Without the picture every batch costs its own draw call, so more than 3 shows that the saving
  // was real and not due to a small scene.
  EXPECT_GT(RenderSystem::lastFrameStats().drawCalls, 3);
  EXPECT_EQ(Differing(layered, direct), 0);

  // The preview plays on in the picture's frames.
  NextFrame();
  preview->colour = Color(0.0f, 0.0f, 1.0f, 1.0f);
  render::Image playing = NextFrame();
  EXPECT_TRUE(UiDraw::lastFrameStats().layered);
  EXPECT_EQ(At(playing, 60, 4), Color32(0, 0, 255, 255));
  EXPECT_EQ(At(playing, 78, 12), Color32(0, 255, 0, 255));
  EXPECT_EQ(Differing(playing, Direct()), 0);
}

TEST_F(UiLayerTest, ACameraDrawingIntoTheScreenLeavesEveryBatchDrawnAsItIs) {
  if (IsSkipped()) return;
  // A null target makes the camera draw into the screen itself.
  AddOrthoCamera(nullptr)->SetBackgroundColor(Color(1, 1, 1, 1));
  render::Image img = NextFrame();
  // Three frames are run, as many as the fixture needs to reach layering, so its absence is not
  // merely a matter of too few frames.
  NextFrame();
  img = NextFrame();
  EXPECT_FALSE(UiDraw::lastFrameStats().layered);
  EXPECT_EQ(At(img, 60, 4), Color32(255, 128, 0, 255));
  EXPECT_EQ(Differing(img, Direct()), 0);
}

// Repeats the table of changes while the picture is in use, where a change must also get into the
// picture and not just into the batches.
class UiLayerChangeTest : public UiLayerTest, public ::testing::WithParamInterface<Change> {};

// The change's frame is drawn as it is; the next draws the picture again in
// the new state, and the one after that draws from it.
TEST_P(UiLayerChangeTest, ShowsOnTheNextFramesAsWithEveryBatchDrawn) {
  if (IsSkipped()) return;
  // If layering were not in force here, the test would pass without testing it, so it stops at
  // once.
  ASSERT_TRUE(UiDraw::lastFrameStats().layered);
  render::Image before = Screen();
  GetParam().apply(scene);
  render::Image frames[3];
  // All three frames are taken before Direct(), which would disturb the sequence. Each stage must
  // match the direct picture, so a stale picture used in the third frame would be caught even if
  // the first was right.
  for (auto& f : frames) f = NextFrame();
  EXPECT_GT(Differing(frames[0], before), 0) << "the change does not show";
  render::Image direct = Direct();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Differing(frames[i], direct), 0) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Changes, UiLayerChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::ui
