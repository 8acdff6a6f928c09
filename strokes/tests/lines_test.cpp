// Segment sets: quads from position pairs, caps in their own mesh, tapered
// texture correction, the generators, the per-segment setters, and the
// caps drawable with and without a material.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "strokes/lines.h"
#include "strokes/tests/stroke_fixture.h"

namespace Brushworks {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using testing::Near;

class LinesTest : public testing::StrokeTest {
 protected:
  LinesTest() { Lines::Create_Game(lines, "Marks"); }
  const engine::render::Mesh& Main() { return *lines->Get_Mesh_Game_Editor(); }
  const engine::render::Mesh& Caps() { return *lines->Get_Mesh_Caps_Game_Editor(); }
  // Reading through at() makes a mesh that is too short throw, which fails the test, instead of
  // reading past its end. The index has already moved on when the message is built, hence i - 1.
  void ExpectQuad(const std::vector<Vector3>& v, std::size_t first, std::initializer_list<Vector3> corners) {
    std::size_t i = first;
    for (const Vector3& c : corners) EXPECT_TRUE(Near(v.at(i++), c)) << "vertex " << i - 1;
  }
  void ExpectUV(const std::vector<Vector2>& uv, std::size_t first, std::initializer_list<Vector2> corners) {
    std::size_t i = first;
    for (const Vector2& c : corners) EXPECT_TRUE(Near(uv.at(i++), c)) << "uv " << i - 1;
  }
  std::unique_ptr<Lines> lines;
};

TEST_F(LinesTest, ASegmentIsAQuadWithCapsBeyondItsEnds) {
  // Unlike a ribbon, a segment set reads its positions in pairs, and neighbouring pairs share
  // nothing. The quad's corners run left start, left end, right end, right start.
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {2, 0}});
  lines->Change_Caps(0, Cap::Left, Cap::Right);
  lines->Draw_Game();
  ExpectQuad(Main().vertices(), 0, {{0, 0.5f, 0}, {2, 0.5f, 0}, {2, -0.5f, 0}, {0, -0.5f, 0}});
  ExpectUV(Main().uv(), 0, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  ASSERT_EQ(Caps().vertexCount(), 8);
  // The caps are packed four vertices at a time, the start cap before the end cap. Each is as long
  // as the line is wide, here 1.
  ExpectQuad(Caps().vertices(), 0, {{-1, 0.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {-1, -0.5f, 0}});
  ExpectQuad(Caps().vertices(), 4, {{2, 0.5f, 0}, {3, 0.5f, 0}, {3, -0.5f, 0}, {2, -0.5f, 0}});
  ExpectUV(Caps().uv(), 0, {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}});
  ExpectUV(Caps().uv(), 4, {{0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}});
  EXPECT_EQ(lines->Get_MeshFilter_Caps_Game()->sharedMesh(), lines->Get_Mesh_Caps_Game_Editor());
  EXPECT_EQ(lines->Get_SceneObject_Caps_Game_Canvas()->parent(), lines->Get_SceneObject_Game_Canvas());
  EXPECT_EQ(lines->Get_Name_Caps(), "Marks Caps");

  // A step of 0.5 on a segment of length 2 repeats the texture 2 / 0.5 = 4 times.
  lines->Change_UV(0, 0.5f, false);
  lines->Draw_Game();
  EXPECT_FLOAT_EQ(Main().uv()[1].x, 4.0f);
}

TEST_F(LinesTest, ATaperedSegmentKeepsTheTexturesProportionsWhenCorrected) {
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {2, 0}});
  // Only the start is widened, to 2, and the end keeps the shape's 1. With correction the end
  // shows the middle half of the texture, v from 0.25 to 0.75, so the pattern is cut off at the
  // edges and not squeezed.
  lines->Change_Width_Positions(0, 0, 2.0f);
  lines->Change_UV(0, 0.0f, true);
  lines->Draw_Game();
  ExpectUV(Main().uv(), 0, {{0, 1}, {1, 0.75f}, {1, 0.25f}, {0, 0}});
  lines->Change_UV(0, 0.0f, false);
  lines->Draw_Game();
  ExpectUV(Main().uv(), 0, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
}

TEST_F(LinesTest, GeneratorsMakeCrossesSidesAndInnerGridLines) {
  // The position is the lower left corner and not the centre: the diagonals run from (1, 1) to (3,
  // 3) and from (3, 1) to (1, 3).
  lines->Positions_Cross(0, Vector2(1, 1), 2.0f);
  EXPECT_EQ(*lines->Get_Real(0), (std::vector<Vector3>{{1, 1, 0}, {3, 3, 0}, {3, 1, 0}, {1, 3, 0}}));
  lines->Positions_Parallel(0, Vector2(0, 0), 2.0f, 3.0f);
  EXPECT_EQ(*lines->Get_Real(0), (std::vector<Vector3>{{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 0}}));
  // Rows come before columns. Four columns over 8 put inner lines at x = 2, 4 and 6, and three
  // rows over 6 put them at y = 2 and 4. The outer border is left out, so there are 3 + 2 = 5
  // segments, the vertical ones first.
  lines->Positions_Grid(0, Vector2(0, 0), 8.0f, 6.0f, 3, 4);
  EXPECT_EQ(*lines->Get_Real(0), (std::vector<Vector3>{{2, 0, 0}, {2, 6, 0}, {4, 0, 0}, {4, 6, 0}, {6, 0, 0},
                                                       {6, 6, 0}, {0, 2, 0}, {8, 2, 0}, {0, 4, 0}, {8, 4, 0}}));
  lines->Positions_Grid(0, Vector2(0, 0), 4.0f, 2);
  EXPECT_EQ(*lines->Get_Real(0), (std::vector<Vector3>{{2, 0, 0}, {2, 4, 0}, {0, 2, 0}, {4, 2, 0}}));
  EXPECT_EQ(lines->Get_Segments(0), 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LinesTest, RefusedCallsKeepTheShape) {
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {2, 0}});
  const std::string start = "Brushworks Game Lines \"Marks\" ";
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(Error(), start + "Positions: must be \"positions.Length % 2 == 0\"");
  // One position is both too few and odd. The message shows that the minimum is tested first.
  lines->Positions(0, std::vector<Vector3>{{0, 0, 0}});
  EXPECT_EQ(Error(), start + "Positions: must be \"positions.Length >= 2\"");
  // A single row or column has no inner line to draw, so 2 is the smallest count.
  lines->Positions_Grid(0, Vector2(0, 0), 4.0f, 1);
  EXPECT_EQ(Error(), start + "Positions_Grid: must be \"counts >= 2\"");
  lines->Positions_Grid(0, Vector2(0, 0), 4.0f, 3.0f, 2, 1);
  EXPECT_EQ(Error(), start + "Positions_Grid: must be \"columns >= 2\"");
  lines->Positions_Cross(0, Vector2(0, 0), 0.0f, 1.0f);
  EXPECT_EQ(Error(), start + "Positions_Cross: must be \"width > 0f\"");
  // Line accepts an infinite step, but separate segments refuse it.
  lines->Change_UV(0, std::numeric_limits<float>::infinity(), false);
  EXPECT_EQ(Error(), start + "Change_UV: must be \"step < Mathf.Infinity\"");
  lines->Change_Caps_Segments(0, -1, Cap::Left, Cap::Left);
  EXPECT_EQ(Error(), start + "Change_Caps_Segments: must be \"segment >= 0\"");
  EXPECT_EQ(lines->Get_Positions(0), 2);
}

TEST_F(LinesTest, PerSegmentValuesFillFromTheShapeUntilAShapeValueDropsThem) {
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {1, 0}, {0, 2}, {1, 2}});
  // Setting one segment creates values for all of them, and the others are filled from the shape's
  // width of 1.
  lines->Change_Width_Segments(0, 1, 3.0f);
  lines->Draw_Game();
  // Takes the first vertex of a quad and subtracts its right start from its left start. This
  // equals the width because the segments here are horizontal.
  auto height = [&](int v) { return Main().vertices()[v].y - Main().vertices()[v + 3].y; };
  EXPECT_FLOAT_EQ(height(0), 1.0f);
  EXPECT_FLOAT_EQ(height(4), 3.0f);
  // A value for the whole shape discards the per-segment ones, so segment 1 goes from 3 to 2 like
  // the rest.
  lines->Change_Width(0, 2.0f);
  lines->Draw_Game();
  EXPECT_FLOAT_EQ(height(4), 2.0f);

  lines->Positions(0, std::vector<Vector2>{{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 4}, {1, 4}});
  lines->Change_Caps(0, Cap::Right, Cap::None);
  lines->Draw_Game();
  EXPECT_EQ(Caps().vertexCount(), 12);
  // Segment 1 swaps its start cap for an end cap, so the count stays at three caps, or 12
  // vertices. The caps mesh has no holes: segment 1's end cap takes vertices 4 to 7 and segment 2
  // begins at 8.
  lines->Change_Caps_Segments(0, 1, Cap::None, Cap::Left);
  lines->Draw_Game();
  ASSERT_EQ(Caps().vertexCount(), 12);
  EXPECT_TRUE(Near(Caps().vertices()[0], {-2, 1, 0}));   // segment 0's start
  EXPECT_TRUE(Near(Caps().vertices()[5], {3, 3, 0}));    // segment 1's end
  EXPECT_TRUE(Near(Caps().vertices()[8], {-2, 5, 0}));   // segment 2 keeps the shape's start cap
  // A Left cap at an end is mirrored: u falls from 0.5 at the segment to 0 at the tip, so the same
  // texture edge touches the line as at a start.
  ExpectUV(Caps().uv(), 4, {{0.5f, 1}, {0, 1}, {0, 0}, {0.5f, 0}});
}

TEST_F(LinesTest, CapsFollowSegmentsThatMoveBetweenShapes) {
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  lines->Positions(1, std::vector<Vector2>{{0, 5}, {1, 5}});
  lines->Change_Caps(0, Cap::Left, Cap::None);
  lines->Draw_Game();
  EXPECT_EQ(Caps().vertexCount(), 8);
  // Shape 0 gives a segment to shape 1: the same three segments, one cap fewer.
  lines->Positions(0, std::vector<Vector2>{{0, 0}, {1, 0}});
  // The total stays at three segments across the move, so the size of the caps mesh cannot be
  // judged from that number. It has to follow how many segments of each shape carry caps.
  lines->Positions(1, std::vector<Vector2>{{0, 5}, {1, 5}, {0, 6}, {1, 6}});
  lines->Draw_Game();
  EXPECT_EQ(Caps().vertexCount(), 4);
  lines->Change_Caps(0, Cap::None, Cap::None);
  lines->Draw_Game();
  EXPECT_EQ(Caps().vertexCount(), 0);
}

TEST_F(LinesTest, ACollapsedSegmentStaysOnItsPoint) {
  // A segment without length has no direction, and normalising it would divide by zero. Its
  // corners and caps must all fall on the point, and u must be 0 / 0.5 = 0.
  lines->Positions(0, std::vector<Vector2>{{3, 3}, {3, 3}});
  lines->Change_Caps(0, Cap::Left, Cap::Right);
  lines->Change_UV(0, 0.5f, true);
  lines->Draw_Game();
  for (const Vector3& v : Main().vertices()) EXPECT_EQ(v, Vector3(3, 3, 0));
  for (const Vector3& v : Caps().vertices()) EXPECT_EQ(v, Vector3(3, 3, 0));
  EXPECT_EQ(Main().uv()[1].x, 0.0f);
  // Drawing again with nothing changed must not write the mesh, even for a segment of no length.
  const auto version = Main().version();
  lines->Draw_Game();
  EXPECT_EQ(Main().version(), version);
}

TEST_F(LinesTest, CanvasCapsGoToTheirOwnRendererAndEmptyWithTheCaps) {
  std::unique_ptr<Lines> canvas;
  Lines::Create_Canvas(canvas, "Board Lines", "Board");
  canvas->Positions(0, std::vector<Vector2>{{0, 0}, {20, 0}});
  canvas->Change_Caps(0, Cap::Left, Cap::Left);
  canvas->Draw_Canvas();
  // The segment's 4 vertices and the 8 of its two caps are kept in separate lists, each with its
  // own renderer.
  EXPECT_EQ(canvas->Get_UIVertices_Canvas()->size(), 4u);
  EXPECT_EQ(canvas->Get_UIVertices_Caps_Canvas()->size(), 8u);
  EXPECT_EQ(canvas->Get_CanvasRenderer_Caps_Canvas()->vertexCount(), 8);
  EXPECT_EQ(canvas->Get_CanvasRenderer_Caps_Canvas()->material(), nullptr);
  canvas->Change_Caps(0, Cap::None, Cap::None);
  canvas->Draw_Canvas();
  EXPECT_EQ(canvas->Get_UIVertices_Caps_Canvas()->size(), 0u);
  // Emptying the list is not enough: the renderer holds vertices of its own, and the old caps
  // would stay on the canvas if it were not cleared too.
  EXPECT_EQ(canvas->Get_CanvasRenderer_Caps_Canvas()->vertexCount(), 0);
}

class LinesRenderTest : public testing::StrokeRenderTest {};

TEST_F(LinesRenderTest, CapsWithoutAMaterialDrawNothingAndTheLineStillShows) {
  auto target = engine::render::RenderTexture::Create(64, 64, 24);
  auto* camera = AddOrthoCamera(target, 2.0f);
  // White makes a missing cap visible as plain background, in contrast to the black that the
  // segment has without any colour being set.
  camera->SetBackgroundColor(Color(1, 1, 1, 1));
  std::unique_ptr<Lines> lines;
  Lines::Create_Game(lines, "Marks");
  lines->Positions(0, std::vector<Vector2>{{-1, 0}, {0.5f, 0}});
  lines->Change_Caps(0, Cap::Left, Cap::Right);
  lines->Draw_Game();
  engine::testing::RunFrames(1);
  // Solid black on the segment, white where the caps would be.
  EXPECT_EQ(ReadPixel(*target, 24, 32), engine::Color32(0, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*target, 50, 32), engine::Color32(255, 255, 255, 255));
  // The caps' geometry was there all along, so the material alone makes the same pixel turn red on
  // the next frame, with no further Draw_Game.
  lines->Apply_Material_Caps(Unlit(Color(1, 0, 0, 1)));
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*target, 50, 32), engine::Color32(255, 0, 0, 255));
}

}  // namespace
}  // namespace Brushworks
