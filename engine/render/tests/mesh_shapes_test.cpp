// The shape kinds of the mesh builder: closed, outward-facing, smooth and
// deterministic.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/mesh.h"
#include "engine/render/mesh_binary.h"
#include "engine/render/mesh_shapes.h"

namespace engine::render {
namespace {

// One row of the parameter table: the name labels the mesh and the test, and build adds the shape
// to an otherwise fresh builder.
struct ShapeCase {
  const char* name;
  std::function<void(MeshBuilder&)> build;
  Vector3 halfSize;  // the expected bounds' extents
};

class MeshShapesTest : public ::testing::TestWithParam<ShapeCase> {};

// Builds each shape and checks winding, normals, colour and size, then builds it again. Only the
// extents are compared, not the centre, so a shape need not be centred on the origin.
TEST_P(MeshShapesTest, FacesOutwardWithUnitNormalsAndExpectedSize) {
  MeshBuilder b;
  b.SetColor(Color(1.0f, 0.5f, 0.0f));
  GetParam().build(b);
  auto mesh = b.ToMesh(GetParam().name);
  ASSERT_GT(mesh->vertexCount(), 0);
  const auto& v = mesh->vertices();
  const auto& n = mesh->normals();
  const auto tris = mesh->triangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  // Every triangle's winding (clockwise seen from outside) agrees with the
  // smooth normals of its corners.
  int disagreeing = 0;
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    // With this winding the cross product points out of the side from which the corners run
    // clockwise. A positive dot product with the summed corner normals means both agree on which
    // side is outside.
    const Vector3 face = glm::cross(v[tris[i + 1]] - v[tris[i]], v[tris[i + 2]] - v[tris[i]]);
    // Triangles collapsed to a line or point have no usable direction and would count as false
    // disagreements.
    if (glm::length(face) < 1e-9f) continue;
    const Vector3 avg = n[tris[i]] + n[tris[i + 1]] + n[tris[i + 2]];
    if (glm::dot(face, avg) <= 0.0f) ++disagreeing;
  }
  EXPECT_EQ(disagreeing, 0);
  for (const auto& normal : n) EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
  // 0.5 is stored as 128, so the builder rounds 127.5 up. A colour set before the shape must reach
  // each of its vertices.
  for (const auto& c : mesh->colors32()) EXPECT_EQ(c, Color32(255, 128, 0, 255));
  const Vector3 ext = mesh->bounds().extents;
  // Curved surfaces are approximated by flat pieces, which can fall slightly short of the ideal
  // size, hence the tolerance of 0.02.
  EXPECT_NEAR(ext.x, GetParam().halfSize.x, 0.02f);
  EXPECT_NEAR(ext.y, GetParam().halfSize.y, 0.02f);
  EXPECT_NEAR(ext.z, GetParam().halfSize.z, 0.02f);

  MeshBuilder again;
  again.SetColor(Color(1.0f, 0.5f, 0.0f));
  GetParam().build(again);
  // Exact equality on purpose: the same calls on a new builder must give the same positions to the
  // last bit.
  EXPECT_EQ(again.positions(), b.positions());
}

// Expected sizes are half the full ones: the capsule is 1.5 high in total, caps included, and
// gives 0.75, while the lathe profile reaches radius 0.4 and height 1. The names also become test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeshShapesTest,
    ::testing::Values(
        ShapeCase{"roundedBox", [](MeshBuilder& b) { b.RoundedBox({2, 1, 0.6f}, 0.2f); }, {1, 0.5f, 0.3f}},
        ShapeCase{"ellipsoid", [](MeshBuilder& b) { b.Ellipsoid({0.5f, 1, 0.25f}); }, {0.5f, 1, 0.25f}},
        ShapeCase{"capsule", [](MeshBuilder& b) { b.Capsule(0.25f, 1.5f); }, {0.25f, 0.75f, 0.25f}},
        ShapeCase{"cone", [](MeshBuilder& b) { b.Cone(0.5f, 2.0f, 0.1f); }, {0.5f, 1.0f, 0.5f}},
        ShapeCase{"lathe", [](MeshBuilder& b) { b.Lathe({{0, 0}, {0.3f, 0.1f}, {0.4f, 0.6f}, {0.1f, 1}, {0, 1}}); },
                  {0.4f, 0.5f, 0.4f}},
        ShapeCase{"extrudedStar",
                  [](MeshBuilder& b) {
                    // Ten points alternate between radius 1 and 0.4, starting at the top and going
                    // clockwise. The widest tips lie at 72 degrees, where sin is 0.951. The lowest
                    // lie at 144 degrees, where cos is -0.809, so half the height is (1 + 0.809) /
                    // 2 = 0.905.
                    std::vector<Vector2> star;
                    for (int i = 0; i < 10; ++i) {
                      const float a = 3.14159265f * 2.0f * static_cast<float>(i) / 10.0f;
                      const float r = i % 2 ? 0.4f : 1.0f;
                      star.emplace_back(r * std::sin(a), r * std::cos(a));
                    }
                    b.Extrude(star, 0.3f, 0.05f);
                  },
                  {0.951f, 0.905f, 0.15f}},
        ShapeCase{"posedBox",
                  [](MeshBuilder& b) {
                    // Scale is applied before rotation: the box becomes 2 long in y, and the
                    // quarter turn lays that side along x, so the half size is (1, 0.5, 0.5). The
                    // translation moves only the centre.
                    b.SetPose({Vector3(1, 2, 3), quat::AngleAxis(90, Vector3(0, 0, 1)), Vector3(1, 2, 1)});
                    b.RoundedBox({1, 1, 1}, 0.1f);
                  },
                  {1.0f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// 4x8 cells need 5x9 vertices. The top edge sits at y = 0, so the grid extends downwards from its
// origin.
TEST(MeshShapesGridTest, AGridHangsFromItsTopEdgeFacingTheCamera) {
  MeshBuilder b;
  b.Grid({1.0f, 2.0f}, 4, 8);
  auto mesh = b.ToMesh("cape");
  EXPECT_EQ(mesh->vertexCount(), 5 * 9);
  EXPECT_FLOAT_EQ(mesh->bounds().center.y + mesh->bounds().extents.y, 0.0f);
  // The normals are derived again from the triangles, so the check covers the winding and not just
  // what the builder stored.
  mesh->RecalculateNormals();
  EXPECT_NEAR(mesh->normals()[0].z, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::render

namespace engine::render {
namespace {

TEST(MeshBinaryTest, RoundTripsAndRefusesDamagedBytes) {
  MeshBuilder b;
  b.SetColor(Color(0.2f, 0.4f, 0.6f));
  b.Capsule(0.2f, 1.0f);
  auto mesh = b.ToMesh("arm");
  const auto bytes = mesh_binary::Encode(*mesh);
  auto back = mesh_binary::Decode(bytes, "arm");
  EXPECT_EQ(back->vertices(), mesh->vertices());
  EXPECT_EQ(back->normals(), mesh->normals());
  EXPECT_EQ(back->uv(), mesh->uv());
  EXPECT_EQ(back->colors32(), mesh->colors32());
  EXPECT_EQ(back->triangles(), mesh->triangles());

  // Each entry breaks the encoded bytes in one way, and Decode must answer each with
  // MeshFormatException rather than another error or a read past the end.
  std::vector<std::vector<std::uint8_t>> damaged;
  damaged.emplace_back(bytes.begin(), bytes.begin() + 20);  // cut short
  damaged.push_back(bytes);
  damaged.back()[0] = 'X';  // not a mesh
  damaged.push_back(bytes);
  // The vertex count starts at byte 8, low byte first, so these three bytes raise it to at least
  // 0xFFFFFF = 16777215.
  damaged.back()[8] = 0xff;  // impossible vertex count
  damaged.back()[9] = 0xff;
  damaged.back()[10] = 0xff;
  damaged.push_back(bytes);
  damaged.back()[bytes.size() - 1] = 0xff;  // an index past the vertices
  damaged.push_back(bytes);
  damaged.back().push_back(0);  // trailing bytes
  damaged.emplace_back();
  for (const auto& d : damaged) EXPECT_THROW(mesh_binary::Decode(d, "arm"), MeshFormatException);
}

// Counts past what a character needs are refused from the header, before
// the streams are read: a small file cannot make the reader allocate them.
TEST(MeshBinaryTest, CountsPastTheLimitsAreRefusedFromTheHeader) {
  // Builds just the 17 byte header: 8 identifying bytes, the two counts with the low byte first,
  // and a zero byte. No stream data follows, so the expected messages can only come from a check
  // of the counts.
  auto header = [](std::uint32_t vertices, std::uint32_t indices) {
    std::vector<std::uint8_t> b = {'S', 'K', 'M', 'E', 'S', 'H', 1, 0};
    for (std::uint32_t v : {vertices, indices})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    b.push_back(0);
    return b;
  };
  // The cases sit far above the vertex limit, one above it, and three above the index limit. Three
  // keeps 393219 a whole number of triangles, so the limit itself has to refuse it.
  const struct {
    std::uint32_t vertices, indices;
    const char* message;
  } cases[] = {
      {1u << 22, 0, "mesh 'body' has 4194304 vertices, more than the 65536 a mesh may have"},
      {mesh_binary::kMaxVertices + 1, 0, "has 65537 vertices"},
      {3, mesh_binary::kMaxIndices + 3, "has 393219 triangle indices, more than the 393216"},
  };
  for (const auto& c : cases) {
    try {
      mesh_binary::Decode(header(c.vertices, c.indices), "body");
      ADD_FAILURE() << c.message;
    } catch (const MeshFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The largest mesh allowed still reads.
  std::vector<Vector3> vertices(mesh_binary::kMaxVertices);
  auto big = Mesh::Create("big");
  big->SetVertices(vertices);
  // All indices are 0, which is valid for any mesh with a vertex. Both counts sit exactly on their
  // limits, so the limits are inclusive.
  big->SetTriangles(std::vector<std::uint32_t>(mesh_binary::kMaxIndices, 0));
  EXPECT_EQ(mesh_binary::Decode(mesh_binary::Encode(*big), "big")->vertexCount(), static_cast<int>(mesh_binary::kMaxVertices));
}

}  // namespace
}  // namespace engine::render
