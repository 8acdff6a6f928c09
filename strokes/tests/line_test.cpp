// Ribbon lines: the joins of a right-angled turn (mitred, rounded within its
// budget, bevelled), left turns, caps, the texture modes and corrections,
// closed shapes, Editor's flip and the canvas form; and rebuilt lines that
// equal lines built afresh after width, caps and join changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "strokes/line.h"
#include "strokes/tests/stroke_fixture.h"

namespace Brushworks {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using testing::Near;

// As the step of Change_UV, infinity stretches one texture over the whole line. A finite positive
// step is the length of one tile, and 0 fits the texture to each segment by itself.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The corner of the examples: along x, then down.
const std::vector<Vector3> kRightTurn{{0, 0, 0}, {2, 0, 0}, {2, -2, 0}};
// The mirror image of kRightTurn in the x axis, so the inner and outer sides of the corner change
// places.
const std::vector<Vector3> kLeftTurn{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};

// The join switches in the argument order of Change_Joins. Designated initialisers let a test name
// the joins it turns on and leave the rest off.
struct Joins {
  bool miter = false;
  // The budget of a fan, held against its triangles: with Join's settings a right-angled turn
  // needs 4, so 10 is enough and 3 is not.
  int round = 0;
  bool bevel = false;
  // Switches the join where the final segment of a closed shape meets the first one.
  bool last = false;
};

class LineTest : public testing::StrokeTest {
 protected:
  LineTest() { line = Make("Ribbon"); }
  // The Create functions hand the new line back through the reference, so the pointer starts empty
  // and would stay so for a mode that none of the branches handles.
  std::unique_ptr<Line> Make(const char* name, Mode mode = Mode::Game) {
    std::unique_ptr<Line> l;
    if (mode == Mode::Game) Line::Create_Game(l, name);
    if (mode == Mode::Editor) Line::Create_Editor(l, name);
    if (mode == Mode::Canvas) Line::Create_Canvas(l, name, "Board");
    return l;
  }
  // Fixes the settings these tests share. The 0.5 is the angle in radians between neighbouring
  // points of a round fan; the expected angles of the fan test depend on it.
  static void Join(Line& l, Joins j) {
    BrushworksExtensions::Change_Joins(l, 0, {j.miter, j.round, j.bevel, j.last, 10.0f, 0.5f, 0.01f});
  }
  const engine::render::Mesh& Main(Line& l) { return *l.Get_Mesh_Game_Editor(); }
  const engine::render::Mesh& Main() { return Main(*line); }
  std::unique_ptr<Line> line;
};

// With all joins switched on, it is the missing turn alone that suppresses them. Three points make
// two segments of 4 vertices and 6 indices, so 8 and 12 mean that nothing was added. The join
// arrays have a slot per segment, the final one being for the closing join.
TEST_F(LineTest, AStraightShapeGetsNoJoins) {
  line->Positions(0, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  Join(*line, {true, 10, true, true});
  line->Draw_Game();
  EXPECT_EQ(line->Get_JoinsOrientation(0), (std::vector<Orientation>{Orientation::None, Orientation::None}));
  EXPECT_EQ(line->Get_JoinsType(0), (std::vector<int>{0, 0}));
  EXPECT_EQ(Main().vertexCount(), 8);
  EXPECT_EQ(Main().GetIndices(0).size(), 12u);
}

TEST_F(LineTest, AMitreMeetsTheEdgesWhereTheyCross) {
  // The sign tells the side: positive turns right, negative turns left. The value is the negated
  // cross product of the two steps, so (2, 0) followed by (0, -2) gives -(2 * -2 - 0 * 0) = 4.
  EXPECT_EQ(Line::Math_Orientation(kRightTurn[0], kRightTurn[1], kRightTurn[2]), 4.0f);
  EXPECT_EQ(Line::Math_Orientation({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), -1.0f);
  // Parallel edges never cross, which shows as a divider of zero; these two run along x at y = 0
  // and y = 1.
  EXPECT_EQ(Line::Math_Divider({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), 0.0f);
  line->Positions(0, kRightTurn);
  Join(*line, {.miter = true});
  line->Change_UV(0, 0.0f, true);
  line->Draw_Game();
  // A segment owns four vertices: left start, left end, right end, right start. The left edges y =
  // 0.5 and x = 2.5 cross at (2.5, 0.5), where vertices 1 and 4 meet; the right edges cross at
  // (1.5, -0.5), where 2 and 7 meet.
  const auto& v = Main().vertices();
  EXPECT_TRUE(Near(v[0], {0, 0.5f, 0}));
  EXPECT_TRUE(Near(v[1], {2.5f, 0.5f, 0}));
  EXPECT_TRUE(Near(v[4], {2.5f, 0.5f, 0}));
  EXPECT_TRUE(Near(v[2], {1.5f, -0.5f, 0}));
  EXPECT_TRUE(Near(v[7], {1.5f, -0.5f, 0}));
  EXPECT_TRUE(Near(v[5], {2.5f, -2, 0}));
  EXPECT_EQ(line->Get_JoinsOrientation(0)[0], Orientation::Right);
  // The type encodes the join that was built: -1 is a mitre, -2 a bevel, 0 none, and a positive
  // number counts the points added for a round fan.
  EXPECT_EQ(line->Get_JoinsType(0)[0], -1);
  // Offsets are lengths along the segment, not texture units. Over a length of 2, a shift of 0.5
  // changes u by 0.25: the outer corners get 1.25 and -0.25, the inner ones 0.75 and 0.25.
  EXPECT_FLOAT_EQ(line->Get_UVOffset(0)[0].x, 0.5f);
  EXPECT_FLOAT_EQ(line->Get_UVOffset(0)[1].x, -0.5f);
  // The corrected texture runs on over the moved corners.
  const float u[] = {0, 1.25f, 0.75f, 0, -0.25f, 1, 1, 0.25f};
  // A mitre slides corners along their own edges, so v stays 1 on the left edge and 0 on the
  // right.
  const float vs[] = {1, 1, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(Main().uv()[i].x, u[i], 1e-5f) << i;
    EXPECT_EQ(Main().uv()[i].y, vs[i % 4]) << i;
  }
  // Without the correction u goes back to a plain 0 to 1 per segment, although the joins are still
  // mitred.
  line->Change_UV(0, 0.0f, false);
  line->Draw_Game();
  EXPECT_EQ(Main().uv()[1].x, 1.0f);
  EXPECT_EQ(Main().uv()[4].x, 0.0f);
}

TEST_F(LineTest, ARoundJoinFansWithinItsBudgetAndClosesTheGap) {
  line->Positions(0, kRightTurn);
  Join(*line, {.round = 10});
  line->Draw_Game();
  EXPECT_EQ(line->Get_JoinsType(0)[0], 3);
  ASSERT_EQ(Main().vertexCount(), 11);
  // The fan turns about (2, 0) with half the width as its radius, from vertex 1 at pi/2 towards
  // vertex 4 at 0. Steps of 0.5 fit three times; a fourth would pass 0, so the last triangle is
  // narrower and closes the remaining 0.07.
  const float angles[] = {1.0707964f, 0.5707964f, 0.0707964f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Near(Main().vertices()[8 + i], Vector3(2 + 0.5f * std::cos(angles[i]), 0.5f * std::sin(angles[i]), 0)));
  }
  // The segments' 12 indices come first and the join's follow. Three added points make four
  // triangles, and they share the inner corner 7 as their hub.
  const auto& t = Main().GetIndices(0);
  ASSERT_EQ(t.size(), 12u + 12u);
  EXPECT_EQ(std::vector<std::uint32_t>(t.begin() + 12, t.end()),
            (std::vector<std::uint32_t>{7, 1, 8, 7, 8, 9, 7, 9, 10, 7, 10, 4}));
  EXPECT_TRUE(Near(Main().vertices()[2], {1.5f, -0.5f, 0}));  // the inner corners meet
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LineTest, AFanPastTheBudgetFallsBackToABevelAndWarns) {
  line->Positions(0, kRightTurn);
  // The fan would take 4 triangles and the budget is 3. No partial fan is left behind: the join
  // becomes a whole bevel.
  Join(*line, {.round = 3, .bevel = true});
  line->Draw_Game();
  EXPECT_EQ(line->Get_JoinsType(0)[0], -2);
  const auto& t = Main().GetIndices(0);
  // A bevel fills the wedge with one triangle between corners that the segments already have.
  EXPECT_EQ(std::vector<std::uint32_t>(t.begin() + 12, t.end()), (std::vector<std::uint32_t>{7, 1, 4}));
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Brushworks Game Line \"Ribbon\" Draw_Game: used all \"round[0]\""});
}

TEST_F(LineTest, ALeftTurnJoinsOnTheOtherSide) {
  line->Positions(0, kLeftTurn);
  Join(*line, {.bevel = true});
  line->Draw_Game();
  // On a left turn the left edges are the inner ones, so vertices 1 and 4 meet and the gap opens
  // between 2 and 7. The bevel's order 4, 7, 2 keeps it clockwise, like the 7, 1, 4 of a right
  // turn.
  EXPECT_TRUE(Near(Main().vertices()[1], {1.5f, 0.5f, 0}));
  EXPECT_TRUE(Near(Main().vertices()[4], {1.5f, 0.5f, 0}));
  const auto& t = Main().GetIndices(0);
  EXPECT_EQ(std::vector<std::uint32_t>(t.begin() + 12, t.end()), (std::vector<std::uint32_t>{4, 7, 2}));
  EXPECT_EQ(line->Get_JoinsOrientation(0)[0], Orientation::Left);
}

TEST_F(LineTest, CapsReachOneWidthBeyondTheEnds) {
  line->Positions(0, std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}});
  // The two cap kinds take different halves of the texture: Left has u from 0 to 0.5 and Right
  // from 0.5 to 1. With a width of 1, the caps cover x from -1 to 0 and from 2 to 3.
  line->Change_Caps(0, Cap::Left, Cap::Right);
  line->Draw_Game();
  const auto& caps = *line->Get_Mesh_Caps_Game_Editor();
  ASSERT_EQ(caps.vertexCount(), 8);
  const Vector3 v[] = {{-1, 0.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {-1, -0.5f, 0},
                       {2, 0.5f, 0},  {3, 0.5f, 0}, {3, -0.5f, 0}, {2, -0.5f, 0}};
  const Vector2 uv[] = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(Near(caps.vertices()[i], v[i])) << i;
    EXPECT_TRUE(Near(caps.uv()[i], uv[i])) << i;
  }
}

TEST_F(LineTest, TextureModesAndTheWidthCorrection) {
  line->Positions(0, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
  line->Change_UV(0, kInf, false);
  EXPECT_TRUE(Errors().empty());  // +infinity is a step of its own
  line->Draw_Game();
  // The point lies 1 along a total length of 3. Vertices 1 and 4 share it, so they need the same u
  // or the texture would show a seam.
  EXPECT_NEAR(Main().uv()[1].x, 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(Main().uv()[4].x, 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(Main().uv()[5].x, 1.0f, 1e-6f);
  // A finite step starts again at 0 on the next segment: the second one is 2 long, which makes 2 /
  // 0.5 = 4 tiles.
  line->Change_UV(0, 0.5f, false);
  line->Draw_Game();
  EXPECT_EQ(Main().uv()[4].x, 0.0f);
  EXPECT_EQ(Main().uv()[5].x, 4.0f);

  line->Positions(0, std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}});
  // The line widens from 1 to 2. The corrected start shows the middle half of the texture, since
  // (2 - 1) / 2 of width is missing on each side and 0.5 / 2 = 0.25.
  line->Change_Width_Positions(0, 1, 2.0f);
  line->Change_UV(0, 0.0f, true);
  line->Draw_Game();
  EXPECT_FLOAT_EQ(line->Get_UVOffset(0)[0].y, 0.25f);
  const float v[] = {0.75f, 1, 0, 0.25f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Main().uv()[i].y, v[i]) << i;

  // Nothing to stretch over: a shape of one point repeated.
  line->Positions(0, std::vector<Vector3>{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}});
  Join(*line, {.miter = true});
  // Both the total length and the segment lengths are zero here. Dividing by either would put NaN
  // or infinity into the texture coordinates, so both modes are tried.
  line->Change_UV(0, kInf, true);
  line->Draw_Game();
  for (const Vector2& uv : Main().uv()) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
  line->Change_UV(0, 0.0f, true);
  line->Draw_Game();
  for (const Vector2& uv : Main().uv()) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
}

TEST_F(LineTest, AClosedRectangleMitresItsFirstCornerOnlyWithLast) {
  line->Positions_Rectangle(0, Vector3(0, 0, 0), 2.0f, 1.0f);
  EXPECT_EQ(*line->Get_Real(0), (std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  // Four segments have four corners, and the fourth slot is the closing one, where the path
  // returns to its start. It runs anticlockwise, so the corners are left turns.
  Join(*line, {.miter = true, .last = true});
  line->Draw_Game();
  EXPECT_EQ(line->Get_JoinsType(0), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(line->Get_JoinsOrientation(0)[3], Orientation::Left);
  for (int e = 6; e < 10; ++e) EXPECT_NE(line->Get_UVOffset(0)[e].x, 0.0f) << e;
  EXPECT_TRUE(Near(Main().vertices()[0], {0.5f, 0.5f, 0}));  // the first corner moved inwards
  // Turning the closing join off has to undo its traces as well: vertex 0 returns to the square
  // end, and offsets 6 to 9 go back to zero. Values left there would still shift the texture.
  Join(*line, {.miter = true});
  line->Draw_Game();
  EXPECT_EQ(line->Get_JoinsType(0)[3], 0);
  EXPECT_TRUE(Near(Main().vertices()[0], {0, 0.5f, 0}));
  for (int e = 6; e < 10; ++e) EXPECT_EQ(line->Get_UVOffset(0)[e].x, 0.0f) << e;
}

TEST_F(LineTest, APositionedBuildSeenAlongZMatchesTheFlatOne) {
  line->Positions(0, std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}});
  line->Draw_Game();
  const auto flat = Main().vertices();
  auto other = Make("Seen");
  other->Positions(0, std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}});
  // Given a viewpoint, the ribbon is turned to face it. Seen straight along z that is the flat
  // ribbon, so both builds must agree.
  other->Draw_Game(Vector3(0, 0, -10));
  ASSERT_EQ(Main(*other).vertices().size(), flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) EXPECT_TRUE(Near(Main(*other).vertices()[i], flat[i])) << i;
  // The version shows whether the mesh was written. The same viewpoint must leave it alone, while
  // a moved one must rebuild although the line itself is unchanged.
  const auto version = Main(*other).version();
  other->Draw_Game(Vector3(0, 0, -10));
  EXPECT_EQ(Main(*other).version(), version);
  other->Draw_Game(Vector3(0, 3, -10));
  EXPECT_GT(Main(*other).version(), version);
}

TEST_F(LineTest, CanvasTurnsJoinTrianglesIntoQuads) {
  auto canvas = Make("Board Ribbon", Mode::Canvas);
  canvas->Positions(0, kRightTurn);
  canvas->Positions(1, kLeftTurn);
  BrushworksExtensions::Change_Joins(*canvas, 0, {false, 0, true, false, 10.0f, 0.5f, 0.01f});
  canvas->Draw_Canvas();
  // The reference is read again after the second draw, so Draw_Canvas has to refill this same
  // vector.
  const auto& v = *canvas->Get_UIVertices_Canvas();
  ASSERT_EQ(v.size(), 16u + 4u);  // one bevel
  canvas->Positions_Clear(1);
  canvas->Draw_Canvas();
  // Join quads follow the quads of all the segments. With shape 1 cleared, two segments fill 0 to
  // 7 and the bevel begins at 8.
  ASSERT_EQ(v.size(), 8u + 4u);
  // The bevel (7, 1, 4): its first corner twice, then the others.
  EXPECT_EQ(v[8].position, v[7].position);
  EXPECT_EQ(v[9].position, v[7].position);
  EXPECT_EQ(v[10].position, v[1].position);
  EXPECT_EQ(v[11].position, v[4].position);
  EXPECT_EQ(canvas->Get_Segments(1), -1);
}

TEST_F(LineTest, RefusalsAndWhatIsAccepted) {
  const std::string start = "Brushworks Game Line \"Ribbon\" ";
  line->Change_Joins(0, true, -1, false, false, 0.0f, 0.5f, 0.01f);
  EXPECT_EQ(Error(), start + "Change_Joins: must be \"round >= 0\"");
  line->Change_Joins(-1, true, 1, false, false, 1.0f, 0.5f, 0.01f);
  EXPECT_EQ(Error(), start + "Change_Joins: must be \"shape >= 0\"");
  line->Positions(0, std::vector<Vector3>{{0, 0, 0}});
  EXPECT_EQ(Error(), start + "Positions: must be \"positions.Length >= 2\"");
  // Three points span two stretches, so one segment cannot reach them all; two is the least
  // accepted and gives 3 positions.
  line->Positions_CatmullRom(0, kRightTurn, 1, false);
  EXPECT_EQ(Error(), start + "Positions_CatmullRom: must be \"segments >= positions.Length - 1\"");
  line->Positions_CatmullRom(0, kRightTurn, 2, false);
  EXPECT_EQ(line->Get_Positions(0), 3);
  // The position is the corner of the surrounding box, not the centre: a 2 by 2 ellipse from (0,
  // 0) has its centre at (1, 1) and starts at (2, 1). Four segments store five positions, as the
  // first is repeated to close the shape.
  line->Positions_Ellipse(0, Vector2(0, 0), 2.0f, 2.0f, 4);
  ASSERT_EQ(line->Get_Positions(0), 5);
  EXPECT_TRUE(Near(line->Get_Real(0)->front(), {2, 1, 0}));
  EXPECT_TRUE(Near(line->Get_Real(0)->back(), {2, 1, 0}));
  std::unique_ptr<Line> none;
  Line::Create_Canvas(none, std::nullopt, std::nullopt);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Brushworks Canvas Line \"null\" Create_Canvas: must be \"name != null"});
  EXPECT_FALSE(none);
}

// A line changed after a draw equals the same line built afresh.
struct Steps {
  const char* name;
  // Runs on a line that was already drawn and on one that was not; the two must end up the same.
  std::function<void(Line&)> change;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the case's name
// instead of raw bytes.
void PrintTo(const Steps& s, std::ostream* os) { *os << s.name; }

class LineRebuildTest : public LineTest, public ::testing::WithParamInterface<Steps> {};

// A ribbon that turns both ways, with rounded joins (bevels past the budget).
void Rounded(Line& l) {
  l.Positions(0, std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, -2, 0}, {4, -1, 0}, {3, 1, 0}});
  l.Change_Joins(0, false, 40, true, false, 10.0f, 0.3f, 0.01f);
  l.Change_Color(0, Color(0.2f, 0.6f, 1, 1));
  l.Change_UV(0, 0.0f, true);
}

// The first draw fills the changed line's stored geometry, and the second must refresh whatever
// the change touches. The comparisons are exact, without a tolerance, so a partial rebuild has to
// do the same arithmetic as a full one.
TEST_P(LineRebuildTest, EqualsAFreshBuild) {
  auto changed = Make("Changed");
  Rounded(*changed);
  changed->Draw_Game();
  GetParam().change(*changed);
  changed->Draw_Game();
  auto fresh = Make("Fresh");
  Rounded(*fresh);
  GetParam().change(*fresh);
  fresh->Draw_Game();
  const auto& a = Main(*changed);
  const auto& b = Main(*fresh);
  EXPECT_EQ(a.vertices(), b.vertices());
  EXPECT_EQ(a.GetIndices(0), b.GetIndices(0));
  EXPECT_EQ(a.uv(), b.uv());
  EXPECT_EQ(a.colors32(), b.colors32());
  EXPECT_EQ(changed->Get_Mesh_Caps_Game_Editor()->vertices(), fresh->Get_Mesh_Caps_Game_Editor()->vertices());
  EXPECT_EQ(changed->Get_Mesh_Caps_Game_Editor()->uv(), fresh->Get_Mesh_Caps_Game_Editor()->uv());
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, LineRebuildTest,
    ::testing::Values(Steps{"Width", [](Line& l) { l.Change_Width(0, 1.7f); }},
                      Steps{"NarrowerWidth", [](Line& l) { l.Change_Width(0, 0.4f); }},
                      Steps{"Caps", [](Line& l) { l.Change_Caps(0, Cap::Left, Cap::Right); }},
                      Steps{"JoinsOff", [](Line& l) { l.Change_Joins(0, false, 0, false, false, 10.0f, 0.3f, 0.01f); }},
                      Steps{"Offset", [](Line& l) { l.Change_Offset(0, Vector2(0.5f, 0.25f)); }},
                      Steps{"Texture", [](Line& l) { l.Change_UV(0, kInf, true); }}),
    [](const ::testing::TestParamInfo<Steps>& info) { return std::string(info.param.name); });

class LineEditorTest : public testing::StrokeRenderTest {};

TEST_F(LineEditorTest, EditorTurnsARightTurnIntoALeftOne) {
  std::unique_ptr<Line> editor;
  Line::Create_Editor(editor, "Preview");
  editor->Positions(0, kRightTurn);
  BrushworksExtensions::Change_Joins(*editor, 0, {false, 0, true, false, 10.0f, 0.5f, 0.01f});
  editor->Apply_Material_Caps(engine::render::Material::Create("Unlit/Texture"));
  editor->Change_Caps(0, Cap::Left, Cap::Left);
  editor->Draw_Editor();
  // Editor's y axis points down, so y changes sign: (2, -2) is drawn at (2, 2), and the right turn
  // becomes a left one.
  EXPECT_EQ(editor->Get_JoinsOrientation(0)[0], Orientation::Left);
  EXPECT_EQ(editor->Get_Visual(0)->at(2), Vector3(2, 2, 0));
  ASSERT_TRUE(editor->Get_Texture_Editor());
  // The picture spans the ribbon and its caps.
  EXPECT_EQ(editor->Get_Texture_Editor()->width(), 4);
  // With caps the drawing runs from -1 to 2.5 in x and from -0.5 to 3 in y. That is 3.5 each way,
  // which takes 4 whole pixels.
  EXPECT_EQ(editor->Get_Texture_Editor()->height(), 4);
  // Recreate replaces the names of both meshes and drops the geometry, so the line must be given
  // positions again before it shows anything.
  editor->Recreate("Again");
  EXPECT_EQ(editor->Get_Mesh_Game_Editor()->name(), "Again");
  EXPECT_EQ(editor->Get_Mesh_Caps_Game_Editor()->name(), "Again Caps");
  EXPECT_EQ(editor->Get_Mesh_Game_Editor()->vertexCount(), 0);
}

}  // namespace
}  // namespace Brushworks
