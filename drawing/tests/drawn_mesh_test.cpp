#include <gtest/gtest.h>

#include <cmath>

#include "drawing/mesh/drawn_character_mesh.h"
#include "drawing/testing/drawings.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/build_settings/dev_options.h"
#include "framework/devtools/debug_draw.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/testing/engine_fixture.h"
#include "platform/triangulation/triangulation.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::render::Mesh;
using testing_drawings::Canvas;
using Info = DrawnCharacterMesh::MeshInfo;

// The face normal as the engine takes it: (b - a) x (c - a).
Vector3 FaceNormal(const std::vector<Vector3>& v, int a, int b, int c) {
  return glm::cross(v[b] - v[a], v[c] - v[a]);
}

// The front face: the triangles with every corner at z = -0.5.
struct Front {
  double area = 0;
  int triangles = 0, facingAway = 0;
};
Front FrontOf(const Mesh& mesh) {
  Front front;
  const auto& v = mesh.vertices();
  const auto t = mesh.triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const int a = t[i], b = t[i + 1], c = t[i + 2];
    if (v[a].z != -0.5f || v[b].z != -0.5f || v[c].z != -0.5f) continue;
    const Vector3 n = FaceNormal(v, a, b, c);
    ++front.triangles;
    front.area += std::abs(n.z) / 2;
    if (n.z >= 0) ++front.facingAway;
  }
  return front;
}

std::shared_ptr<engine::render::Sprite> SpriteOf(const Canvas& canvas) {
  const auto& tex = canvas.Texture();
  return engine::render::Sprite::Create(
      tex, engine::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
      Vector2(0.5f, 0.5f), 100.0f);
}

class DrawnMeshTest : public engine::testing::EngineTest {
 protected:
  struct Result {
    int calls = 0;
    std::shared_ptr<Mesh> mesh;
    bool onMainThread = false;
  };
  // Runs the conversion as the screens do, as a task, to its one callback.
  Result Convert(const Canvas& canvas) {
    auto result = std::make_shared<Result>();
    engine().tasks().Start(DrawnCharacterMesh::ConvertSpriteToMesh(SpriteOf(canvas), [result](std::shared_ptr<Mesh> m) {
      ++result->calls;
      result->mesh = std::move(m);
      result->onMainThread = engine::Log::OnMainThread();
    }));
    EXPECT_EQ(result->calls, 0);  // never inside the start
    EXPECT_TRUE(engine::testing::RunUntilWorkersDone([&] { return result->calls > 0; }));
    engine::testing::RunFrames(3);
    return *result;
  }
};

std::vector<Vector2> Square(float x0, float y0, float size, int perSide) {
  std::vector<Vector2> p;
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < perSide; ++i) {
      const float t = size * i / perSide;
      const Vector2 corners[4] = {{x0 + t, y0}, {x0 + size, y0 + t}, {x0 + size - t, y0 + size}, {x0, y0 + size - t}};
      p.push_back(corners[side]);
    }
  }
  return p;  // counter-clockwise
}

TEST(DrawnMesh, AFlatMeshKeepsTheOutlineFirstFacesMinusZAndMapsThePicture) {
  // A drawing of 400 x 200 pixels at 100 per unit, centred: (-2, -1) .. (2, 1).
  const auto outline = Square(-1.5f, -0.5f, 1.0f, 5);
  const Info flat = DrawnCharacterMesh::CreateSubdividedMesh(outline, 400, 200, {4, 2}, {0, 0, 400, 200}, -0.5f);
  ASSERT_GE(flat.Vertices.size(), outline.size());
  ASSERT_EQ(flat.Uvs.size(), flat.Vertices.size());
  ASSERT_EQ(flat.Normals.size(), flat.Vertices.size());
  for (std::size_t i = 0; i < outline.size(); ++i) EXPECT_EQ(flat.Vertices[i], Vector3(outline[i], -0.5f)) << i;
  // The UV is the pixel position over the texture size.
  EXPECT_NEAR(flat.Uvs[0].x, 50.0f / 400, 1e-6f);
  EXPECT_NEAR(flat.Uvs[0].y, 50.0f / 200, 1e-6f);
  EXPECT_NEAR(flat.Uvs[10].x, 150.0f / 400, 1e-6f);
  EXPECT_NEAR(flat.Uvs[10].y, 150.0f / 200, 1e-6f);
  EXPECT_EQ(flat.Normals[3], Vector3(0, 0, -1));
  double area = 0;
  for (std::size_t i = 0; i < flat.Triangles.size(); i += 3) {
    const Vector3 n = FaceNormal(flat.Vertices, flat.Triangles[i], flat.Triangles[i + 1], flat.Triangles[i + 2]);
    EXPECT_LT(n.z, 0) << i / 3;
    area -= n.z / 2;
  }
  EXPECT_NEAR(area, 1.0, 1e-5);

  // The triangles are the library's, second corner first.
  const auto geometry = DrawnCharacterMesh::GenerateInputGeometry(outline);
  EXPECT_EQ(geometry.segments().size(), outline.size());
  EXPECT_EQ(geometry.segments().back().p0, static_cast<int>(outline.size()) - 1);
  EXPECT_EQ(geometry.segments().back().p1, 0);
  const auto triangulation = DrawnCharacterMesh::GenerateMesh(geometry);
  const auto triangles = DrawnCharacterMesh::ConvertTriangles(triangulation);
  ASSERT_EQ(triangles.size(), 3 * triangulation.triangles().size());
  EXPECT_EQ(triangles[0], triangulation.triangles()[0].p1);
  EXPECT_EQ(triangles[1], triangulation.triangles()[0].p0);
}

TEST(DrawnMesh, ExtrusionAddsOutwardWallsJoiningTheLastPointToTheFirst) {
  const auto outline = Square(0, 0, 1, 3);
  const Info flat = DrawnCharacterMesh::CreateSubdividedMesh(outline, 400, 200, {4, 2}, {0, 0, 400, 200}, -0.5f);
  const int v = static_cast<int>(flat.Vertices.size()), l = static_cast<int>(outline.size());
  const int t = static_cast<int>(flat.Triangles.size());
  const Info walled = DrawnCharacterMesh::Extrude(flat, outline, 1.0f);
  ASSERT_EQ(static_cast<int>(walled.Vertices.size()), v + 2 * l);
  ASSERT_EQ(static_cast<int>(walled.Triangles.size()), t + 6 * l);
  EXPECT_EQ(std::vector<int>(walled.Triangles.begin(), walled.Triangles.begin() + t), flat.Triangles);
  EXPECT_EQ(walled.Vertices[v + 2], flat.Vertices[2]);
  EXPECT_EQ(walled.Vertices[v + l + 2], flat.Vertices[2] + Vector3(0, 0, 1));
  EXPECT_EQ(walled.Uvs[v + l + 2], flat.Uvs[2]);
  // The last quad: (V + L-1, V + L + 0, V + L + L-1), (V + L-1, V + 0, V + L + 0).
  EXPECT_EQ(std::vector<int>(walled.Triangles.end() - 6, walled.Triangles.end()),
            (std::vector<int>{v + l - 1, v + l, v + 2 * l - 1, v + l - 1, v, v + l}));
  // Each wall faces away from the square's centre.
  for (int i = t; i < t + 6 * l; i += 3) {
    const Vector3 n = FaceNormal(walled.Vertices, walled.Triangles[i], walled.Triangles[i + 1], walled.Triangles[i + 2]);
    const Vector3 mid = (walled.Vertices[walled.Triangles[i]] + walled.Vertices[walled.Triangles[i + 1]] +
                         walled.Vertices[walled.Triangles[i + 2]]) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - Vector3(0.5f, 0.5f, 0)), 0) << i;
    EXPECT_NEAR(n.z, 0, 1e-6f);
  }
  EXPECT_THROW(DrawnCharacterMesh::Extrude(flat, std::vector<Vector2>(v + 1), 1.0f), engine::ArgumentException);
}

TEST_F(DrawnMeshTest, ABlobBecomesAClosedWalledFigureWithCroppedRims) {
  Canvas canvas(600, 400);
  canvas.Disk(300, 200, 150);
  const auto result = Convert(canvas);
  ASSERT_EQ(result.calls, 1);
  EXPECT_TRUE(result.onMainThread);
  ASSERT_NE(result.mesh, nullptr);
  const Mesh& mesh = *result.mesh;
  EXPECT_EQ(mesh.subMeshCount(), 1);
  ASSERT_EQ(mesh.uv().size(), static_cast<std::size_t>(mesh.vertexCount()));
  ASSERT_EQ(mesh.normals().size(), static_cast<std::size_t>(mesh.vertexCount()));
  const Front front = FrontOf(mesh);
  EXPECT_EQ(front.facingAway, 0);
  EXPECT_NEAR(front.area, M_PI * 1.5 * 1.5, 0.05 * M_PI * 1.5 * 1.5);
  int back = 0, walls = 0;
  float minZ = 1, maxZ = -1;
  for (const auto& p : mesh.vertices()) {
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
    back += p.z == 0.5f;
  }
  EXPECT_EQ(minZ, -0.5f);
  EXPECT_EQ(maxZ, 0.5f);
  const auto t = mesh.triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const Vector3 n = FaceNormal(mesh.vertices(), t[i], t[i + 1], t[i + 2]);
    if (std::abs(n.z) > 1e-6f) continue;
    ++walls;
    const Vector3 mid = (mesh.vertices()[t[i]] + mesh.vertices()[t[i + 1]] + mesh.vertices()[t[i + 2]]) / 3.0f;
    EXPECT_GT(n.x * mid.x + n.y * mid.y, 0);  // outward
  }
  EXPECT_EQ(walls, 2 * back);  // two wall triangles per outline point, no back face
  // The rim samples the picture inside its edge: each rim UV lies nearer the
  // centre than the pixel of its position.
  int rim = 0;
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3& p = mesh.vertices()[i];
    if (p.z != 0.5f) continue;
    ++rim;
    const Vector2 pixelUv((p.x * 100 + 300) / 600, (p.y * 100 + 200) / 400);
    const Vector2 uv = mesh.uv()[i];
    const float before = glm::length((pixelUv - Vector2(0.5f)) * Vector2(600, 400));
    const float after = glm::length((uv - Vector2(0.5f)) * Vector2(600, 400));
    EXPECT_NEAR(before - after, 5.0f * 400 / 2048, 0.6f) << i;
  }
  EXPECT_GT(rim, 80);
}

TEST_F(DrawnMeshTest, NothingToBuildCallsBackNullOnce) {
  struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
  };
  const std::vector<Case> cases = {
      {"empty", [](Canvas&) {}},
      {"specks", [](Canvas& c) { c.Disk(50, 50, 4); c.Rect(100, 100, 2, 2); }},
      {"a straight line", [](Canvas& c) { c.Rect(20, 60, 150, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(200, 200);
    c.draw(canvas);
    const auto result = Convert(canvas);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.mesh, nullptr);
  }
}

// A ring keeps its outer outline only, and a shape in its hole is dropped
// too; the hole is covered by the front face.
TEST_F(DrawnMeshTest, NestedOutlinesAreDropped) {
  Canvas canvas(400, 400);
  canvas.Disk(200, 200, 150);
  canvas.Disk(200, 200, 100, 0);
  canvas.Disk(200, 200, 40);
  const auto result = Convert(canvas);
  ASSERT_NE(result.mesh, nullptr);
  EXPECT_NEAR(FrontOf(*result.mesh).area, M_PI * 1.5 * 1.5, 0.05 * M_PI * 1.5 * 1.5);
  const auto& b = result.mesh->bounds();
  EXPECT_NEAR(b.extents.x, 1.5f, 0.05f);
}

// The outlines shown for development: each call replaces the drawer on the
// one "DebugOutline" object, which draws its closed lines while the debug
// lines overlay is up.
TEST_F(DrawnMeshTest, TheDebugOutlinesReplaceTheLastOnesOnTheirObject) {
  DebugBuild::ScopedOverride development{true};
  DebugLines::OverlayOpened();
  DrawnCharacterMesh::OutlineMesh square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}};
  DrawnCharacterMesh::OutlineMesh triangle{{{2, 0}, {3, 0}, {2, 1}}, {}};
  DrawnCharacterMesh::DebugOutline({square, triangle});
  DrawnCharacterMesh::DebugOutline({triangle});
  engine::SceneObject* holder = engine::SceneObject::Find("DebugOutline");
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->GetComponents<DebugOutline>().size(), 1u);
  DebugLines::Clear();
  engine::testing::RunFrames(1);
  EXPECT_EQ(DebugLines::Lines().size(), 3u) << "only the triangle, closed";
  DebugLines::Clear();
  DebugLines::OverlayClosed();
}

// Two blobs and a stroke that cannot be triangulated: the stroke is left
// out with an error logged, the blobs make one mesh of two walled parts.
TEST_F(DrawnMeshTest, SeparateShapesMakeOneMeshAndAFailedOutlineIsSkipped) {
  Canvas canvas(800, 400);
  canvas.Disk(200, 200, 120);
  canvas.Disk(600, 220, 90);
  canvas.Rect(100, 380, 600, 1);
  engine::testing::LogCapture log;
  const auto result = Convert(canvas);
  ASSERT_EQ(result.calls, 1);
  ASSERT_NE(result.mesh, nullptr);
  EXPECT_NEAR(FrontOf(*result.mesh).area, M_PI * (1.2 * 1.2 + 0.9 * 0.9), 0.05 * M_PI * (1.2 * 1.2 + 0.9 * 0.9));
  EXPECT_NEAR(result.mesh->bounds().center.x, (-3.2f + 2.9f) / 2, 0.05f);  // x from -3.2 to 2.9
  EXPECT_GE(log.CountContaining(engine::LogType::Error, "triangulation"), 1);
  float topmost = -10;
  for (const auto& p : result.mesh->vertices()) topmost = std::max(topmost, p.y);
  EXPECT_LT(topmost, 1.5f);  // nothing of the line at y = 1.8
}

// Blobs joined by a one-pixel neck: the broken walk still makes a figure of
// both blobs (a part of the first blob's rim, walked apart, may be lost).
TEST_F(DrawnMeshTest, AThinNeckStillMakesAFigure) {
  Canvas canvas(600, 300);
  canvas.Disk(150, 150, 100);
  canvas.Disk(450, 150, 100);
  canvas.Rect(240, 150, 120, 1);
  const auto result = Convert(canvas);
  ASSERT_NE(result.mesh, nullptr);
  const auto& b = result.mesh->bounds();
  EXPECT_NEAR(b.center.x, 0, 0.1f);
  EXPECT_NEAR(b.extents.x, 2.5f, 0.1f);
  EXPECT_EQ(FrontOf(*result.mesh).facingAway, 0);
  EXPECT_GT(FrontOf(*result.mesh).area, 0.8 * 2 * M_PI);
}

}  // namespace
}  // namespace Skitmaster
