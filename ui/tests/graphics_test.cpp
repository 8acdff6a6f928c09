/*
 * Checks what the drawn graphics produce by counting vertices and comparing positions, colours and
 * alpha. Make puts a sized RectTransform and the component under test on a new object; a test then
 * sets properties and calls GetMesh, with no frame needed. ImagePile changes with time instead, so
 * its test runs frames. Full-size circles and pills are held to exact vertex counts, small
 * decorations to a limit on how far their straight rim segments may lie inside the true circle.
 */
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/tests/toolkit_fixture.h"

#include <algorithm>
#include <cmath>

namespace Skitmaster {
namespace {

using engine::Color;
using engine::Vector2;

class GraphicsTest : public testing::ToolkitTest {
 protected:
  GraphicsTest() : ToolkitTest(false) {}
  template <typename T>
  T* Make(Vector2 size) {
    auto* o = engine::SceneObject::Create("g", canvas->sceneObject());
    // The size is set before the T is added, so the component starts out on a rectangle of its
    // final size.
    o->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(size);
    return o->AddComponent<T>();
  }
};

TEST_F(GraphicsTest, BezierRibbonHasOneQuadPerSubdivisionColouredByItsFirstVertex) {
  auto* curve = Make<BezierCurve>(Vector2(400.0f));
  // The four control points lie on one straight line, so distance along the curve and x agree, and
  // the colour limits can be read off directly.
  curve->SetA({0, 0});
  curve->SetB({100, 0});
  curve->SetC({200, 0});
  curve->SetD({300, 0});
  curve->SetWidth(10.0f);
  curve->SetColorSegments({{100.0f, Color(1, 0, 0, 1)}, {200.0f, Color(0, 0, 1, 1)}});
  curve->SetSubdivisions(4);
  const auto& mesh = curve->GetMesh();
  // A quad takes 4 vertices and two triangles of 3 indices, so four quads make 16 and 24.
  // Neighbouring quads repeat the vertices at their joint, which leaves them free to differ in
  // colour.
  EXPECT_EQ(mesh.vertices().size(), 16u);
  EXPECT_EQ(mesh.indices().size(), 24u);
  EXPECT_EQ(mesh.vertices()[4].position, mesh.vertices()[3].position);  // joints share the edge
  const std::pair<float, Color> cases[] = {
      {50, Color(1, 0, 0, 1)}, {100, Color(0, 0, 1, 1)}, {150, Color(0, 0, 1, 1)}, {250, Color(0, 0, 1, 1)}};
  // A limit already belongs to the next segment, so 100 gives blue. Beyond the last limit of 200
  // the last colour goes on, so 250 is blue as well.
  for (auto [x, c] : cases) EXPECT_EQ(curve->GetColor(x), c) << x;
  EXPECT_EQ(mesh.vertices()[0].color, engine::Color32(255, 0, 0, 255));
  curve->SetSubdivisions(0);
  EXPECT_TRUE(curve->GetMesh().vertices().empty());
}

TEST_F(GraphicsTest, CirclesOvalsAndPillsReportWhatTheyDraw) {
  auto* circle = Make<UICircle>(Vector2(100.0f));
  const auto& m = circle->GetMesh();
  // 50 slices need one centre and 51 rim points, since the first rim point is repeated to close
  // the ring; 50 triangles make 150 indices.
  EXPECT_EQ(m.vertices().size(), 52u);
  EXPECT_EQ(m.indices().size(), 150u);
  EXPECT_EQ(circle->MeshWidth(), 100.0f);

  struct Case { UICircle::PillTypes type; float w, h; };
  const Case cases[] = {{UICircle::PillTypes::Horizontally, 200, 100},
                        {UICircle::PillTypes::Vertically, 200, 200},
                        {UICircle::PillTypes::None, 200, 100}};
  for (auto& c : cases) {
    auto* pill = Make<UICircle>(Vector2(200.0f, 100.0f));
    pill->SetPillWhenNonSquare(c.type);
    // The mesh is built first, so that the sizes read below belong to it. The vertical pill
    // reports a height of 200 although its rectangle is only 100 high.
    pill->GetMesh();
    EXPECT_EQ(pill->MeshWidth(), c.w) << int(c.type);
    EXPECT_EQ(pill->MeshHeight(), c.h) << int(c.type);
  }
  auto* pill = Make<UICircle>(Vector2(200.0f, 100.0f));
  pill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  const auto& pm = pill->GetMesh();
  EXPECT_EQ(pm.vertices().size(), 2u * (1 + 26));  // two caps of 25 slices
  // The first cap's centre lies half the straight part from the middle: (200 - 100) / 2 = 50.
  EXPECT_EQ(pm.vertices()[0].position, engine::Vector3(50, 0, 0));
}

// How far inside the true circle the middle of a rim segment of `circle`
// lies, at most, in the circle's own units (its rim vertices follow the
// centre).
float WorstRimGap(UICircle& circle, float radius) {
  const auto& v = circle.GetMesh().vertices();
  float worst = 0.0f;
  // Vertex 0 is the centre and vertex 1 the first rim point, so counting from 2 makes i - 1 and i
  // neighbours on the rim. The gap is measured at the middle of a segment because a chord lies
  // deepest inside its circle there.
  for (std::size_t i = 2; i < v.size(); ++i) {
    const engine::Vector3 middle = (v[i - 1].position + v[i].position) * 0.5f - v[0].position;
    worst = std::max(worst, radius - std::sqrt(middle.x * middle.x + middle.y * middle.y));
  }
  return worst;
}

TEST_F(GraphicsTest, SmallDecorationsTakeFewerSlicesWithTheirRimsStillTrue) {
  for (float diameter : {0.0f, 6.0f, 14.0f, 30.0f, 46.0f, 74.0f, 120.0f, 400.0f}) {
    const int slices = Decorations::SlicesFor(diameter);
    EXPECT_EQ(slices % 2, 0) << diameter;
    EXPECT_GE(slices, 12) << diameter;
    EXPECT_LE(slices, 50) << diameter;
    auto* circle = Make<UICircle>(Vector2(diameter));
    circle->SetSubdivisions(slices);
    // At the cap of 50 slices the limit no longer holds: for 400 the gap is 200 * (1 - cos 3.6°),
    // about 0.39. For 14, even 12 slices give 7 * (1 - cos 15°), about 0.24. The last 0.0001
    // leaves room for float rounding.
    if (slices < 50) {
      EXPECT_LE(WorstRimGap(*circle, diameter / 2.0f), 0.2501f) << diameter;
    }
  }
  EXPECT_LT(Decorations::SlicesFor(14.0f), 20);
  EXPECT_EQ(Decorations::SlicesFor(400.0f), 50);

  // Confetti dots are drawn with them.
  auto* parent = engine::SceneObject::Create("confetti", canvas->sceneObject());
  parent->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(Vector2(1280.0f, 800.0f));
  Decorations::Confetti(parent, 7, 30);
  int dots = 0;
  for (auto& child : parent->children()) {
    auto* dot = child->GetComponent<UICircle>();
    if (!dot) continue;
    ++dots;
    const float diameter = dot->rectTransform()->rect().width;
    EXPECT_EQ(dot->subdivisions(), Decorations::SlicesFor(diameter));
    // A circle has two more vertices than slices, so fewer than 52 means fewer than 50 slices.
    EXPECT_LT(dot->GetMesh().vertices().size(), 52u) << diameter;
    EXPECT_LE(WorstRimGap(*dot, diameter / 2.0f), 0.2501f) << diameter;
  }
  // Without this check the loop would also pass if it had met no dot at all.
  EXPECT_GT(dots, 0);
}

TEST_F(GraphicsTest, EdgeTextureFadesTheOutermostTexels) {
  auto* circle = Make<UICircle>(Vector2(100.0f));
  circle->GenerateTexture();
  auto tex = circle->edgeTexture();
  EXPECT_EQ(tex->GetPixel32(127, 0).a, 0);
  // Converting through Color32 leaves the rounding of 0.5 to the engine. From texel 127 inwards
  // alpha goes 0, one half, 1; with a fade width of 1 it is full after one texel.
  EXPECT_EQ(tex->GetPixel32(126, 0).a, engine::Color32(Color(1, 1, 1, 0.5f)).a);
  EXPECT_EQ(tex->GetPixel32(125, 0).a, 255);
  circle->SetFadeWidth(1);
  // Fetched again, because the new width must show without another call to GenerateTexture.
  tex = circle->edgeTexture();
  EXPECT_EQ(tex->GetPixel32(127, 0).a, 0);
  EXPECT_EQ(tex->GetPixel32(126, 0).a, 255);
}

TEST_F(GraphicsTest, GradientQuadTintsItsCorners) {
  auto* quad = Make<DrawSystem::UIQuad>(Vector2(40.0f, 20.0f));
  quad->SetBottomColor(Color(1, 0, 0, 1));
  quad->SetTopColor(Color(0, 0, 1, 1));
  quad->SetColor(Color(1, 1, 1, 0.5f));
  const auto& v = quad->GetMesh().vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].position, engine::Vector3(-20, -10, 0));
  // The corner colour is multiplied by the graphic's own: red at alpha 1 times white at 0.5 gives
  // red at 0.5. Vertex 0 is a bottom corner and vertex 2 a top one.
  EXPECT_EQ(v[0].color, engine::Color32(Color(1, 0, 0, 0.5f)));
  EXPECT_EQ(v[2].color, engine::Color32(Color(0, 0, 1, 0.5f)));
}

TEST_F(GraphicsTest, ImagePileCyclesFromTheLastPicture) {
  auto* o = engine::SceneObject::Create("pile", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>();
  auto tex = engine::render::Texture2D::Create(4, 4);
  std::vector<std::shared_ptr<engine::render::Sprite>> sprites;
  // The three sprites share one texture but are separate objects, so comparing pointers tells them
  // apart.
  for (int i = 0; i < 3; ++i) sprites.push_back(engine::render::Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}));
  auto* pile = o->AddComponent<ImagePile>();
  pile->SetSprites(sprites);
  Frame();
  auto top = [&] { return pile->images().back()->sprite(); };
  EXPECT_EQ(top(), sprites[2]);
  // The pile works backwards through the list: 2, 1, 0, then 2 again. The 10 extra frames carry
  // over into the later checks, which follow 5 s apart and so fall at the same point of the cycle.
  engine::testing::RunFrames(60 * 6 + 10);
  EXPECT_EQ(top(), sprites[1]);
  engine::testing::RunFrames(60 * 5);
  EXPECT_EQ(top(), sprites[0]);
  engine::testing::RunFrames(60 * 5);
  EXPECT_EQ(top(), sprites[2]);
}

}  // namespace
}  // namespace Skitmaster
