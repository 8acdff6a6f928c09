// Point strokes: the curve samplers' counts and points, the square quads and
// their texture coordinates, the attribute rules, the refusal lines, the
// vertex limit, and rebuilding only what changed, in each mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "strokes/curves.h"
#include "strokes/points.h"
#include "strokes/tests/stroke_fixture.h"

namespace Brushworks {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using testing::Near;

// Infinity passes a plain "step >= 0" test, which is why the refusal rows below check it as a
// condition of its own.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One row of the sharing test: the span lengths, the samples to insert between the given points,
// and the count expected for each span. The counts in a row add up to extra.
struct ShareCase {
  std::vector<float> lengths;
  int extra;
  std::vector<int> counts;
};

// A span's share is extra * length / total, rounded with halves going to the even number, and the
// remainder falls to the spans after it. With lengths {1, 1}, 5 extra gives 2.5, rounded to 2,
// then 3; 7 extra gives 3.5, rounded to 4, then 3.
TEST(Curves, ShareTheInsertedSamplesByLengthHalvesToEven) {
  const ShareCase cases[] = {
      {{1, 2}, 6, {2, 4}},       {{1, 1}, 5, {2, 3}},     {{1, 1}, 7, {4, 3}},
      {{5, 5, 1}, 10, {5, 5, 0}},  // the second span takes the rest
      {{0, 0}, 4, {0, 4}},         // coinciding points: the last span takes all
      {{3}, 0, {0}},
  };
  // The failure text shows only extra, which is enough to find the row because no two rows use the
  // same number.
  for (const auto& c : cases) EXPECT_EQ(Curves::Shares(c.lengths, c.extra), c.counts) << c.extra;
}

// Gives each test a fresh stroke in Game mode. Its name appears in the refusal lines and on the
// scene object, so both are compared against "Line Joins".
class PointsTest : public testing::StrokeTest {
 protected:
  PointsTest() {
    Points::Create_Game(points, "Line Joins");
    // Reads past whatever was logged while the stroke was created, so that a test's first Error()
    // sees only lines its own calls caused.
    Errors();
  }
  std::shared_ptr<engine::render::Mesh> Mesh() { return points->Get_Mesh_Game_Editor(); }
  std::unique_ptr<Points> points;
};

// Nine samples over three points leave six to insert. The spans are 1 and 2 long, so they get 2
// and 4, which puts the given points at indices 0, 3 and 8. The midpoint check works out as 0.5 *
// (1 * 0.5 + 1 * 0.25) = 0.375.
TEST_F(PointsTest, CatmullRomKeepsTheGivenPointsAndSharesByLength) {
  points->Positions_CatmullRom(0, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 9, false);
  const auto& p = *points->Get_Real(0);
  ASSERT_EQ(p.size(), 9u);
  EXPECT_EQ(p[0], Vector3(0, 0, 0));
  EXPECT_EQ(p[3], Vector3(1, 0, 0));  // two samples before it, four after
  EXPECT_EQ(p[8], Vector3(3, 0, 0));
  // Strictly rising x shows that no given point is repeated where two spans meet and that the
  // curve does not run backwards.
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i].x, p[i - 1].x) << i;
  // Halfway through the first span (control points 0, 0, 1, 3).
  EXPECT_TRUE(Near(Curves::Math_CatmullRom({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0.5f), {0.375f, 0, 0}));

  // All spans have length zero here, so sharing by length has no total to divide by. The count
  // must still come out as 7, and the 2D points get z = 0.
  points->Positions_CatmullRom(1, std::vector<Vector2>{{2, 2}, {2, 2}, {2, 2}}, 7, false);  // a tap
  EXPECT_EQ(*points->Get_Real(1), std::vector<Vector3>(7, Vector3(2, 2, 0)));

  const std::vector<Vector3> four{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
  // With the last argument true the spans get equal counts whatever their lengths: 9 steps over 3
  // spans is 3 each, so the inner points land at 3 and 6.
  points->Positions_CatmullRom(2, four, 10, true);
  EXPECT_EQ(points->Get_Real(2)->at(3), four[1]);
  EXPECT_EQ(points->Get_Real(2)->at(6), four[2]);
  // As many samples as points is the smallest count allowed. Nothing is inserted and the input
  // comes back unchanged.
  points->Positions_CatmullRom(3, four, 4, false);
  EXPECT_EQ(*points->Get_Real(3), four);
  EXPECT_EQ(Errors().size(), 0u);
}

// A refused call must log exactly one line, naming the operation and the failed condition, and
// must leave the stored shape as it was.
TEST_F(PointsTest, SamplersAndEllipsesRefuseWithTheirConditions) {
  const std::vector<Vector3> four{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
  const std::vector<Vector3> five{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}};
  // A recognisable point in shape 0 shows whether a refused call wrote anything. It also makes the
  // shape count 1, so that asking for shape 1 below is out of range.
  points->Positions(0, std::vector<Vector3>{{9, 9, 9}});
  struct Refusal {
    std::function<void(Points&)> call;
    const char* message;
  };
  const std::string start = "Brushworks Game Points \"Line Joins\" ";
  // The counts miss their conditions narrowly: 11 samples over four points leave (11 - 1) % 3 = 1,
  // four points give 3 % 2 = 1 for the quadratic curve, and five points need 4 / 2 + 1 = 3 samples
  // where 2 are asked for.
  const Refusal refusals[] = {
      {[&](Points& p) { p.Positions_CatmullRom(0, four, 11, true); },
       "Positions_CatmullRom: must be \"(segments - 1) % (positions.Length - 1) == 0\""},
      {[&](Points& p) { p.Positions_CatmullRom(0, std::vector<Vector2>{{0, 0}, {1, 1}}, 9, false); },
       "Positions_CatmullRom: must be \"positions.Length >= 3\""},
      {[&](Points& p) { p.Positions_CatmullRom(0, four, 3, false); },
       "Positions_CatmullRom: must be \"segments >= positions.Length\""},
      {[&](Points& p) { p.Positions_CatmullRom(-1, four, 9, false); }, "Positions_CatmullRom: must be \"shape >= 0\""},
      {[&](Points& p) { p.Positions_QuadraticBezier(0, four, 9, false); },
       "Positions_QuadraticBezier: must be \"(positions.Length - 1) % 2 == 0\""},
      {[&](Points& p) { p.Positions_QuadraticBezier(0, five, 2, false); },
       "Positions_QuadraticBezier: must be \"segments >= (positions.Length - 1) / 2 + 1\""},
      {[&](Points& p) { p.Positions_CubicBezier(0, five, 9, false); },
       "Positions_CubicBezier: must be \"(positions.Length - 1) % 3 == 0\""},
      {[&](Points& p) { p.Positions_Ellipse(0, Vector2(0, 0), 0.0f, 4); }, "Positions_Ellipse: must be \"length > 0f\""},
      {[&](Points& p) { p.Positions_Ellipse(0, Vector2(0, 0), 2.0f, 2); }, "Positions_Ellipse: must be \"segments >= 3\""},
      {[&](Points& p) { p.Positions_Ellipse(0, Vector2(0, 0), 1.0f, -1.0f, 4); },
       "Positions_Ellipse: must be \"height > 0f\""},
      {[&](Points& p) { p.Positions(0, std::vector<Vector3>{}); }, "Positions: must be \"positions.Length >= 1\""},
      {[&](Points& p) { p.Change_UV(0, kInf); }, "Change_UV: must be \"step < Infinity\""},
      {[&](Points& p) { p.Change_UV(0, -1.0f); }, "Change_UV: must be \"step >= 0f\""},
      {[&](Points& p) { p.Change_Width(0, 0.0f); }, "Change_Width: must be \"width > 0f\""},
      {[&](Points& p) { p.Change_Width_Positions(0, -1, 2.0f); }, "Change_Width_Positions: must be \"position >= 0\""},
      {[&](Points& p) { p.Get_Positions(1); }, "Get_Positions: must be \"shape < positions.Length\""},
      {[&](Points& p) { p.Positions_Clear(-1); }, "Positions_Clear: must be \"shape >= 0\""},
  };
  for (const auto& r : refusals) {
    r.call(*points);
    // Error() returns the bare line only when a single one was logged. Two would come back with
    // "several: " in front and fail the comparison.
    EXPECT_EQ(Error(), start + r.message);
    EXPECT_EQ(*points->Get_Real(0), std::vector<Vector3>{Vector3(9, 9, 9)}) << r.message;
  }
}

// The vector is the lower corner of the enclosing square and the length its side, so (0, 0) and 2
// give centre (1, 1) and radius 1. The points run counter-clockwise, and the first is not repeated
// at the end.
TEST_F(PointsTest, EllipseStartsAtItsRightmostPoint) {
  points->Positions_Ellipse(0, Vector2(0, 0), 2.0f, 4);
  const auto& p = *points->Get_Real(0);
  ASSERT_EQ(p.size(), 4u);
  const Vector3 expected[] = {{2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(p[i], expected[i])) << i;
}

// A width of 2.828427 is the diagonal of a square with side 2, so the corners lie at plus and
// minus 1. Corners run top left, top right, bottom right, bottom left.
TEST_F(PointsTest, QuadsAreSquaresWithTheirDiagonalAsWidth) {
  points->Positions(0, std::vector<Vector3>{{0, 0, 0}});
  points->Change_Width(0, 2.828427f);
  points->Change_UV(0, 0.5f);
  points->Change_Color(0, Color(1, 0.5f, 0, 1));
  points->Draw_Game();
  auto mesh = Mesh();
  ASSERT_EQ(mesh->vertexCount(), 4);
  const Vector3 corners[] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  // The texture repeats along u by width / step: 2.828427 / 0.5 = 5.656854. v stays between 0 and
  // 1.
  const Vector2 uv[] = {{0, 1}, {5.656854f, 1}, {5.656854f, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(mesh->vertices()[i], corners[i])) << i;
    EXPECT_TRUE(Near(mesh->uv()[i], uv[i])) << i;
    EXPECT_EQ(mesh->colors32()[i], engine::Color32(Color(1, 0.5f, 0, 1)));
  }
  // The two triangles share the diagonal from corner 1 to corner 3 and wind the same way,
  // clockwise in this view with y up.
  EXPECT_EQ(mesh->GetIndices(0), (std::vector<std::uint32_t>{0, 1, 3, 3, 1, 2}));
  EXPECT_EQ(points->Get_MeshFilter_Game()->sharedMesh(), mesh);
}

// Colour and width are stored apart from the positions, so a shape may have either without the
// other. A colour set for shape 3 must not spill into shapes 0 to 2.
TEST_F(PointsTest, UnsetShapesDrawClearWithWidthOne) {
  // Set before any shape has positions: the attribute has to wait for its shape.
  points->Change_Color(3, Color(1, 0, 0, 1));
  for (int s = 0; s < 4; ++s) points->Positions(s, std::vector<Vector3>{{static_cast<float>(s), 0, 0}});
  points->Draw_Game();
  auto mesh = Mesh();
  ASSERT_EQ(mesh->vertexCount(), 16);
  // With one position per shape and four vertices per position, vertices 0 to 11 belong to shapes
  // 0 to 2 and 12 to 15 to shape 3.
  for (int v = 0; v < 12; ++v) EXPECT_EQ(mesh->colors32()[v], engine::Color32(0, 0, 0, 0)) << v;
  EXPECT_EQ(mesh->colors32()[12], engine::Color32(255, 0, 0, 255));
  // The default width of 1 is a diagonal, so half the side is 1 / 2.828427, about 0.354.
  EXPECT_TRUE(Near(mesh->vertices()[0], {-1 / 2.828427f, 1 / 2.828427f, 0}));
}

TEST_F(PointsTest, PerPositionWidthsFillWithTheShapesWidthUntilAShapeWidthDropsThem) {
  points->Positions(0, std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  points->Change_Width(0, 5.0f);
  // Giving position 3 its own width creates widths for the whole shape; positions 0 to 2 take the
  // shape's 5.
  points->Change_Width_Positions(0, 3, 2.0f);
  points->Draw_Game();
  // Returns the x distance between a quad's top corners, which is its full side: width 5 gives 10
  // / 2.828427, about 3.54. It asks for the mesh on each call, so it reads the latest draw.
  auto half = [&](int quad) { return Mesh()->vertices()[4 * quad + 1].x - Mesh()->vertices()[4 * quad].x; };
  EXPECT_NEAR(half(0), 2 * 5 / 2.828427f, 1e-5f);
  EXPECT_NEAR(half(2), 2 * 5 / 2.828427f, 1e-5f);
  EXPECT_NEAR(half(3), 2 * 2 / 2.828427f, 1e-5f);
  // A width for the whole shape discards the single ones, so position 3 follows it to 4 instead of
  // keeping 2.
  points->Change_Width(0, 4.0f);
  points->Draw_Game();
  EXPECT_NEAR(half(3), 2 * 4 / 2.828427f, 1e-5f);
}

// 16250 positions at four vertices each make exactly 65000, which is still accepted. One more
// position would need 65004.
TEST_F(PointsTest, ThePositionLimitThrowsAndLeavesTheMeshEmpty) {
  std::vector<Vector3> many(16250, Vector3(1, 2, 0));
  points->Positions(0, many);
  points->Draw_Game();
  EXPECT_EQ(Mesh()->vertexCount(), 65000);
  points->Positions(1, std::vector<Vector3>{{0, 0, 0}});
  EXPECT_THROW(points->Draw_Game(), TooManyVerticesException);
  // The failed draw empties the mesh rather than leaving the previous picture in place.
  EXPECT_EQ(Mesh()->vertexCount(), 0);
  EXPECT_EQ(points->Get_Positions(0), 16250);  // nothing of the shapes is lost
  // A failed draw must not count the shapes as drawn, or this second call would return quietly
  // with an empty mesh.
  EXPECT_THROW(points->Draw_Game(), TooManyVerticesException);  // and it fails again
  // Only the single position of shape 1 remains, hence four vertices.
  points->Positions_Clear(0);
  points->Draw_Game();
  EXPECT_EQ(Mesh()->vertexCount(), 4);
}

// The mesh's version number stands in for "was rebuilt": it must stay the same across a draw with
// nothing new and rise after a real change.
TEST_F(PointsTest, AnUnchangedDrawRebuildsNothing) {
  points->Positions(0, std::vector<Vector3>{{0, 0, 0}, {1, 1, 0}});
  points->Draw_Game();
  const auto version = Mesh()->version();
  points->Draw_Game();
  EXPECT_EQ(Mesh()->version(), version);
  points->Positions_Clear();
  points->Draw_Game();
  EXPECT_GT(Mesh()->version(), version);  // a clear that removed something rebuilds
  const auto cleared = Mesh()->version();
  points->Positions_Clear();  // nothing left to clear: no flag changes
  points->Draw_Game();
  EXPECT_EQ(Mesh()->version(), cleared);

  // Viewer positions closer than 1e-5 count as the same.
  points->Positions(0, std::vector<Vector3>{{0, 0, 0}});
  points->Draw_Game(Vector3(0, 0, -10));
  const auto positioned = Mesh()->version();
  // A move of 0.000001 is below the tolerance, so the quads are not turned again; the move of 1
  // further down is above it.
  points->Draw_Game(Vector3(0, 0.000001f, -10));
  EXPECT_EQ(Mesh()->version(), positioned);
  points->Draw_Game(Vector3(0, 1, -10));
  EXPECT_GT(Mesh()->version(), positioned);
}

// The viewer sits on the z axis, so quads facing it lie in the plane z = 0.
TEST_F(PointsTest, QuadsFaceTheViewer) {
  points->Positions(0, std::vector<Vector3>{{0, 0, 0}});
  points->Change_Width(0, 2.828427f);
  points->Draw_Game(Vector3(0, 0, -10));
  const auto& v = Mesh()->vertices();
  // Diagonals at right angles to the line of sight, each half a unit long.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].z, 0.0f, 1e-5f) << i;
    EXPECT_NEAR(glm::length(v[i]), 1.0f, 1e-5f) << i;
  }
  // Neighbouring corners at right angles and at equal distance from the centre make the quad a
  // square.
  EXPECT_NEAR(glm::dot(v[0], v[1]), 0.0f, 1e-5f);
}

// Goes through the three modes and checks the whole text of each line, punctuation included. Where
// no object exists yet, the name is given as "null".
TEST_F(PointsTest, RefusalsNameTheObjectTheOperationAndTheCondition) {
  std::unique_ptr<Points> none;
  Points::Create_Game(none, std::nullopt);
  EXPECT_EQ(Error(), "Brushworks Game Points \"null\" Create_Game: must be \"name != null");
  Points::Create_Canvas(none, "Marks", std::nullopt);
  EXPECT_EQ(Error(), "Brushworks Canvas Points \"null\" Create_Canvas: must be \"canvas != null");
  // Neither refused creation may leave a half-made stroke in the pointer.
  EXPECT_FALSE(none);
  std::unique_ptr<Points> anonymous;
  // An empty name is allowed and differs from an absent one: creating with "" works, and only the
  // nullopt after it is refused.
  Points::Create_Game(anonymous, "");
  anonymous->Recreate(std::nullopt);
  EXPECT_EQ(Error(), "Brushworks Game Points \"\" Recreate: must be \"name != null");
  points->Change_Calculations(false, true);
  EXPECT_EQ(Error(),
            "Brushworks Game Points \"Line Joins\" Change_Calculations: must be \"normals == true\", when \"tangents == true\"");
  // Members that belong to another mode log a line, and the getters return null instead of failing
  // harder.
  points->Draw_Editor(1.0f);
  EXPECT_EQ(Error(), "Brushworks Game Points \"Line Joins\" Draw_Editor: must be \"Editor\"");
  EXPECT_EQ(points->Get_Light_Editor(0), nullptr);
  EXPECT_EQ(Error(), "Brushworks Game Points \"Line Joins\" Get_Light_Editor: must be \"Editor\"");
  EXPECT_EQ(points->Get_UIVertices_Canvas(), nullptr);
  EXPECT_EQ(Error(), "Brushworks Game Points \"Line Joins\" Get_UIVertices_Canvas: must be \"Canvas\"");

  std::unique_ptr<Points> editor;
  Points::Create_Editor(editor, "Preview");
  EXPECT_EQ(editor->Get_MeshFilter_Game(), nullptr);
  EXPECT_EQ(Error(), "Brushworks Editor Points \"Preview\" Get_MeshFilter_Game: must be \"Game\"");
  // The preview has two lights, so 2 is the first number past the end.
  editor->Get_Light_Editor(2);
  EXPECT_EQ(Error(), "Brushworks Editor Points \"Preview\" Get_Light_Editor: must be \"number < 2\"");
  editor->Get_Light_Editor(-1);
  EXPECT_EQ(Error(), "Brushworks Editor Points \"Preview\" Get_Light_Editor: must be \"number >= 0\"");
  editor->Draw_Editor(-1.0f);
  EXPECT_EQ(Error(), "Brushworks Editor Points \"Preview\" Draw_Editor: must be \"time >= 0f\"");
  editor->Draw_Editor(Vector2(0, 1), Vector2(0, 0));
  EXPECT_EQ(Error(), "Brushworks Editor Points \"Preview\" Draw_Editor: must be \"scale.x > 0f\"");
  std::unique_ptr<Points> canvas;
  Points::Create_Canvas(canvas, "Marks", "Board");
  canvas->Get_Mesh_Game_Editor();
  EXPECT_EQ(Error(), "Brushworks Canvas Points \"Marks\" Get_Mesh_Game_Editor: must be \"!Canvas\"");
}

TEST_F(PointsTest, EveryStrokeStartsSolidBlackOnItsOwnMaterial) {
  auto* renderer = points->Get_SceneObject_Game_Canvas()->GetComponent<engine::render::MeshRenderer>();
  ASSERT_TRUE(renderer->sharedMaterial());
  EXPECT_EQ(renderer->sharedMaterial()->GetColor("_Color"), Color(0, 0, 0, 1));
  std::unique_ptr<Points> other;
  Points::Create_Game(other, "Other");
  // Separate materials mean that recolouring one stroke cannot change another.
  EXPECT_NE(other->Get_SceneObject_Game_Canvas()->GetComponent<engine::render::MeshRenderer>()->sharedMaterial(),
            renderer->sharedMaterial());
  auto ink = engine::render::Material::Create("Unlit/Texture");
  points->Apply_Material(ink);
  EXPECT_EQ(renderer->sharedMaterial(), ink);
  points->Apply_Material(nullptr);
  EXPECT_EQ(Error(), "Brushworks Game Points \"Line Joins\" Apply_Material: must be \"material != null\"");
  engine::SceneObject* object = points->Get_SceneObject_Game_Canvas();
  EXPECT_EQ(object->name(), "Line Joins");
  // Recreating keeps the scene object and its renderer, so the pointers taken above stay usable,
  // but it renames the object, drops the shapes and replaces the applied material.
  points->Recreate("Again");
  EXPECT_EQ(object->name(), "Again");
  EXPECT_EQ(points->Get_Shapes(), 0);
  EXPECT_NE(renderer->sharedMaterial(), ink);
  // The reference turns false once its object is destroyed, which shows that Destroy removes the
  // scene object as well as emptying the pointer.
  engine::Ref<engine::SceneObject> held(object);
  Points::Destroy(points);
  EXPECT_FALSE(points);
  EXPECT_FALSE(held);
}

TEST_F(PointsTest, CanvasVerticesCarryTruncatedColoursAndNoMeshGoesToTheScene) {
  std::unique_ptr<Points> canvas;
  Points::Create_Canvas(canvas, "Marks", "Board");
  canvas->Positions(0, std::vector<Vector3>{{10, 20, 0}, {30, 20, 0}});
  canvas->Change_Color(0, Color(0.5f, 1, 0.999f, 1));
  canvas->Change_UV(0, 2.0f);
  canvas->Draw_Canvas();
  const auto& v = *canvas->Get_UIVertices_Canvas();
  ASSERT_EQ(v.size(), 8u);
  // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.999 * 255 = 254.7 gives 254.
  EXPECT_EQ(v[0].color, engine::Color32(127, 255, 254, 255));
  // Vertex 5 is the second quad's top right corner. Its u is width / step with the default width:
  // 1 / 2 = 0.5.
  EXPECT_TRUE(Near(v[5].uv0, {0.5f, 1}));
  EXPECT_EQ(v[4].position, Vector3(30 - 1 / 2.828427f, 20 + 1 / 2.828427f, 0));
  EXPECT_EQ(canvas->Get_CanvasRenderer_Canvas()->vertexCount(), 8);
  engine::SceneObject* board = engine::SceneObject::Find("Board");
  ASSERT_TRUE(board);
  EXPECT_EQ(canvas->Get_SceneObject_Canvas_Canvas(), board);
  EXPECT_EQ(canvas->Get_SceneObject_Game_Canvas()->parent(), board);
  std::unique_ptr<Points> second;
  Points::Create_Canvas(second, "More", "Board");  // the same canvas object
  EXPECT_EQ(second->Get_SceneObject_Canvas_Canvas(), board);
}

// Drawing in the editor mode renders to a texture, so these tests start from the render fixture.
class PointsEditorTest : public testing::StrokeRenderTest {};

TEST_F(PointsEditorTest, EditorTurnsThePositionsUpsideDownAndRendersAPreview) {
  std::unique_ptr<Points> editor;
  Points::Create_Editor(editor, "Preview");
  editor->Positions(0, std::vector<Vector3>{{0, 2, 0}, {4, 6, 0}});
  editor->Change_Width(0, 2.0f);
  editor->Apply_Material(engine::render::Material::Create("Unlit/Texture"));
  editor->Draw_Editor();
  // The drawn copy has y negated, 6 becoming -6, while the positions the caller gave stay
  // untouched.
  EXPECT_EQ(editor->Get_Visual(0)->at(1), Vector3(4, -6, 0));
  EXPECT_EQ(*editor->Get_Real(0), (std::vector<Vector3>{{0, 2, 0}, {4, 6, 0}}));
  auto texture = editor->Get_Texture_Editor();
  ASSERT_TRUE(texture);
  const engine::Vector3 size = editor->Get_Bounds().size();
  // The texture is the size of the drawn bounds rounded up to whole pixels, so a fractional edge
  // is not cut off.
  EXPECT_EQ(texture->width(), static_cast<int>(std::ceil(size.x)));
  EXPECT_EQ(texture->height(), static_cast<int>(std::ceil(size.y)));
  EXPECT_NE(editor->Get_Light_Editor(0), nullptr);
  EXPECT_FLOAT_EQ(editor->Get_Light_Editor(0)->intensity(), 0.5f);
}

}  // namespace
}  // namespace Brushworks
