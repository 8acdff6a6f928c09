// CPU-side behaviour of meshes, materials, textures, sprites and layers.
#include <gtest/gtest.h>

#include "engine/render/layers.h"
#include "engine/render/sprite.h"
#include "engine/render/testing/render_fixture.h"

namespace engine::render::testing {
namespace {

// The vertices span (0,0,0) to (4,2,1), so centre and extents are both (2, 1, 0.5). Vertex 1
// belongs to the first triangle alone and gets its exact normal. Vertex 0 is shared with the
// tilted second triangle, so only the sign of z and the unit length are checked there.
TEST(MeshTest, NormalsBoundsAndIndexChecks) {
  auto m = Mesh::Create();
  m->SetVertices({{0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 1}});
  m->SetSubMeshCount(2);
  m->SetTriangles({0, 1, 2}, 0);
  m->SetTriangles({0, 2, 3}, 1);
  EXPECT_EQ(m->bounds().center, Vector3(2, 1, 0.5f));
  EXPECT_EQ(m->bounds().extents, Vector3(2, 1, 0.5f));
  m->RecalculateNormals();
  // Clockwise as seen from −z: the face looks towards −z.
  EXPECT_NEAR(m->normals()[1].z, -1.0f, 1e-6f);
  EXPECT_LT(m->normals()[0].z, 0.0f);
  EXPECT_NEAR(glm::length(m->normals()[0]), 1.0f, 1e-6f);
  EXPECT_EQ(m->triangles().size(), 6u);

  // Three kinds of bad input: index 4 where the last vertex is 3, two indices that make no whole
  // triangle, and sub-mesh 2 where only 0 and 1 exist. Each must throw before anything is stored.
  EXPECT_THROW(m->SetTriangles({0, 1, 4}), ArgumentException);
  EXPECT_THROW(m->SetTriangles({0, 1}), ArgumentException);
  EXPECT_THROW(m->SetTriangles({0, 1, 2}, 2), ArgumentException);
  EXPECT_EQ(m->GetIndices(0), (std::vector<std::uint32_t>{0, 1, 2}));  // unchanged by refused calls

  // The copy owns its vertex data: overwriting it leaves the source alone, while the sub-mesh
  // layout comes along.
  Mesh copy(*m);
  copy.SetVertices({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  EXPECT_EQ(m->vertices()[0], Vector3(0, 0, 0));
  EXPECT_EQ(copy.subMeshCount(), 2);
}

// Mesh a brings 4 vertices and the empty mesh none, so the indices of b shift by 4 and {2, 1, 0}
// becomes {6, 5, 4}. Both sub-meshes of a are joined in order ahead of them. The combined box runs
// from (0,0,0) to (6,6,7), which puts its centre at (3, 3, 3.5).
TEST(MeshTest, CombinesMeshesIntoOneSubMesh) {
  auto a = Mesh::Create("a");
  a->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  a->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  a->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  a->SetSubMeshCount(2);
  a->SetTriangles({0, 2, 1}, 0);
  a->SetTriangles({1, 2, 3}, 1);
  auto b = Mesh::Create("b");
  b->SetVertices({{5, 5, 5}, {6, 5, 5}, {5, 6, 7}});
  b->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  b->SetUVs({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
  b->SetTriangles({2, 1, 0});
  auto empty = Mesh::Create("empty");

  auto combined = Mesh::Create("combined");
  combined->SetVertices({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});  // replaced
  combined->SetTriangles({0, 1, 2});
  combined->CombineMeshes({a.get(), empty.get(), b.get()});
  EXPECT_EQ(combined->subMeshCount(), 1);
  EXPECT_EQ(combined->vertexCount(), 7);
  EXPECT_EQ(combined->vertices()[4], Vector3(5, 5, 5));
  EXPECT_EQ(combined->normals()[6], Vector3(0, 1, 0));
  EXPECT_EQ(combined->uv()[3], Vector2(1, 1));
  EXPECT_EQ(combined->GetIndices(0), (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3, 6, 5, 4}));
  EXPECT_EQ(combined->bounds().center, Vector3(3, 3, 3.5f));

  // A stream that one mesh lacks is dropped rather than misaligned.
  b->SetUVs({});
  // Only a still has UVs here. Keeping its 4 for 7 vertices would break the rule that a stream is
  // either empty or one entry per vertex. The normals are present in both meshes and stay.
  combined->CombineMeshes({a.get(), b.get()});
  EXPECT_TRUE(combined->uv().empty());
  EXPECT_EQ(combined->normals().size(), 7u);
  // An empty list is valid input and leaves an empty mesh. A mesh that is its own source is
  // refused, since its data would be replaced while being read.
  combined->CombineMeshes({});
  EXPECT_EQ(combined->vertexCount(), 0);
  EXPECT_TRUE(combined->triangles().empty());
  EXPECT_THROW(combined->CombineMeshes({combined.get()}), ArgumentException);
}

// Covers lookup by shader name, declared defaults, typed setters and getters, and copy
// independence. A property that was never set reads as zero instead of throwing.
TEST(MaterialTest, PropertiesDefaultsAndCopies) {
  EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
  EXPECT_THROW(Material::Create("No/Such/Shader"), MissingException);
  auto m = Material::Create(shaders::kCharacterVertexColor);
  EXPECT_TRUE(m->HasProperty("_StencilRefForStacking"));
  EXPECT_TRUE(m->HasProperty("_Color"));
  EXPECT_FALSE(m->HasProperty("_ReverseCharacterRenderingOrder"));
  EXPECT_EQ(m->color(), Color::White());  // the declared default
  EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
  m->SetFloat("_StencilRefForStacking", 5);
  m->SetInt("_Level", 3);
  m->SetVector("_Offset", {1, 2, 3, 4});
  EXPECT_EQ(m->GetFloat("_StencilRefForStacking"), 5.0f);
  EXPECT_EQ(m->StencilReference(), 5);
  EXPECT_EQ(m->GetInt("_Level"), 3);
  EXPECT_EQ(m->GetVector("_Offset"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m->GetFloat("_Unset"), 0.0f);

  // Values, render queue and render state must all be separate in the copy, and it needs an
  // instance id of its own.
  Material copy(*m);
  copy.SetFloat("_StencilRefForStacking", 1);
  copy.SetRenderQueue(3100);
  copy.renderState().blend = BlendMode::Alpha;
  EXPECT_EQ(m->GetFloat("_StencilRefForStacking"), 5.0f);
  EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
  EXPECT_EQ(m->renderState().blend, BlendMode::Opaque);
  EXPECT_NE(copy.GetInstanceID(), m->GetInstanceID());

  MaterialPropertyBlock block;
  block.SetFloat("_StencilRefForStacking", 2);
  // A value in the property block wins over the material's own: the result is 2 although the
  // material holds 5.
  EXPECT_EQ(m->StencilReference(&block.values()), 2);
  block.SetColor(Shader::PropertyToID("_Color"), Color(0.25f, 0.5f, 0.75f, 1));
  EXPECT_EQ(block.GetVector("_Color"), Vector4(0.25f, 0.5f, 0.75f, 1));  // colours read back as vectors
}

TEST(TextureTest, FormatsPixelsAndMips) {
  struct Case {
    TextureFormat format;
    Color32 written, read;
  };
  // Each format keeps only the channels it stores, and reading fills in the rest: RGB24 loses
  // alpha and reads 255, Alpha8 loses colour and reads white.
  for (Case c : {Case{TextureFormat::RGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
                 Case{TextureFormat::RGB24, {1, 2, 3, 4}, {1, 2, 3, 255}},
                 Case{TextureFormat::Alpha8, {1, 2, 3, 4}, {255, 255, 255, 4}}}) {
    Texture2D t(5, 3, c.format);
    t.SetPixel(4, 2, c.written);
    EXPECT_EQ(t.GetPixel32(4, 2), c.read);
    // Reads outside the texture clamp to the nearest edge, so (9, 9) in a 5x3 texture returns the
    // pixel at (4, 2).
    EXPECT_EQ(t.GetPixel32(9, 9), c.read);  // clamped
    EXPECT_EQ(t.GetRawTextureData().size(), 15u * Texture2D::BytesPerPixel(c.format));
  }
  // The longer side halves with rounding down, 853, 426, 213, 106, 53, 26, 13, 6, 3, 1, which
  // makes 10 levels. Level 1 is therefore 426x240.
  Texture2D thumb(853, 480, TextureFormat::RGB24, true);
  EXPECT_EQ(thumb.mipmapCount(), 10);
  EXPECT_EQ(thumb.GetPixels32(1).size(), 426u * 240u);
  Texture2D t(2, 2, TextureFormat::RGBA32, true);
  t.SetPixels32({{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  t.Apply();
  // Each channel is the rounded mean of four pixels. Red is (255 + 2) / 4 = 64 and alpha, with
  // three opaque pixels, is (765 + 2) / 4 = 191.
  EXPECT_EQ(t.GetPixel32(0, 0, 1), Color32(64, 64, 64, 191));
  // Into a buffer: one of another size takes the level's, one of the same
  // size is written over where it is.
  std::vector<Color32> into(7, Color32(9, 9, 9, 9));
  t.GetPixels32(into);
  EXPECT_EQ(into, t.GetPixels32());
  const Color32* kept = into.data();
  t.SetPixel(1, 1, {5, 6, 7, 8});
  t.GetPixels32(into);
  // The same data pointer proves that a buffer of fitting size is reused without a new allocation.
  EXPECT_EQ(into.data(), kept);
  EXPECT_EQ(into.back(), Color32(5, 6, 7, 8));
  // Refused input: one pixel for a 2x2 level, a zero width, and a depth of 12 bits, which is not
  // among the accepted depths.
  EXPECT_THROW(t.SetPixels32({{0, 0, 0, 0}}), ArgumentException);
  EXPECT_THROW(Texture2D(0, 4), ArgumentException);
  EXPECT_THROW(RenderTexture(4, 4, 12), ArgumentException);
}

TEST(LayerTest, NamedLayersMasksAndSortingOrder) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  int character = LayerMask::NameToLayer("Character");
  ASSERT_GE(character, 0);
  EXPECT_EQ(LayerMask::LayerToName(character), "Character");
  EXPECT_GE(LayerMask::NameToLayer("EnvironmentForeground"), 0);
  EXPECT_GE(LayerMask::NameToLayer("Capture"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  // Unknown names add no bit to the mask, so "Nope" is ignored and the result is 1 | 32 = 33.
  EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nope"}), (1 << 0) | (1 << 5));
  EXPECT_TRUE(LayerMask::Contains(LayerMask::GetMask({"Character"}), character));
  // A mask of -1 has all 32 bits set, yet layer 32 is outside the valid range 0 to 31 and must not
  // count as contained.
  EXPECT_FALSE(LayerMask::Contains(-1, 32));
  // The name "UI" already belongs to layer 5, so giving it to layer 3 as well would make the name
  // lookup ambiguous.
  EXPECT_THROW(LayerMask::SetLayerName(3, "UI"), ArgumentException);
  EXPECT_THROW(LayerMask::SetLayerName(32, "X"), ArgumentException);

  // Compares neighbours from Character1 to Character7, which is enough to prove the whole sequence
  // strictly rising.
  for (int i = 1; i < 7; ++i) {
    EXPECT_LT(SortingLayer::GetLayerValueFromName("Character" + std::to_string(i)),
              SortingLayer::GetLayerValueFromName("Character" + std::to_string(i + 1)));
  }
  EXPECT_EQ(SortingLayer::NameToID("Nope"), 0);
  // Adding a name twice returns the first id instead of a duplicate, and a new layer sorts above
  // those present before it.
  int added = SortingLayer::Add("TestTop");
  EXPECT_EQ(SortingLayer::Add("TestTop"), added);
  EXPECT_GT(SortingLayer::GetLayerValueFromID(added), SortingLayer::GetLayerValueFromName("Character7"));
}

// 32 pixels at 16 pixels per unit give a 2x2 sprite. The pivot sits in the middle of the bottom
// edge, so x runs from -1 to 1 and y from 0 to 2. In the 64 pixel wide texture the rectangle
// covers u from 16/64 = 0.25 to 48/64 = 0.75.
TEST(SpriteTest, RectanglePivotAndPixelsPerUnit) {
  auto tex = Texture2D::Create(64, 32);
  auto s = Sprite::Create(tex, Rect(16, 0, 32, 32), {0.5f, 0.0f}, 16.0f);
  Bounds b = s->bounds();
  EXPECT_EQ(b.min(), Vector3(-1, 0, 0));
  EXPECT_EQ(b.max(), Vector3(1, 2, 0));
  Vector3 corners[4];
  Vector2 uvs[4];
  s->GetQuad(corners, uvs);
  EXPECT_EQ(uvs[0], Vector2(0.25f, 0.0f));
  EXPECT_EQ(uvs[2], Vector2(0.75f, 1.0f));
  // The rectangle would end at 40 + 32 = 72, past the width of 64. Zero pixels per unit and a
  // missing texture are refused too.
  EXPECT_THROW(Sprite::Create(tex, Rect(40, 0, 32, 32), {0, 0}), ArgumentException);
  EXPECT_THROW(Sprite::Create(tex, Rect(0, 0, 8, 8), {0, 0}, 0.0f), ArgumentException);
  EXPECT_THROW(Sprite::Create(nullptr, Rect(0, 0, 8, 8), {0, 0}), ArgumentException);
}

using RendererTest = engine::testing::EngineTest;

TEST_F(RendererTest, WorldBoundsAndInstanceCopies) {
  auto mesh = Mesh::Create();
  mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  mesh->SetTriangles({0, 1, 2});
  auto shared = Material::Create(shaders::kUnlitTexture);
  SceneObject* o = SceneObject::Create("thing");
  auto* filter = o->AddComponent<MeshFilter>();
  filter->SetSharedMesh(mesh);
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(shared);
  o->transform()->SetPosition({10, 0, 0});
  o->transform()->SetLocalScale({2, 2, 2});
  o->transform()->SetEulerAngles({0, 0, 90});
  // Scale comes first and makes the 2x1 triangle 4x2, then the quarter turn maps (x, y) to (-y,
  // x), then the position is added. That gives x from 8 to 10 and y from 0 to 4.
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 9.0f, 1e-5f);
  EXPECT_NEAR(b.center.y, 2.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);

  // Asking for material() or mesh() makes a private copy on first use and returns that same copy
  // afterwards, so edits through it don't reach other users of the shared one.
  auto own = r->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(r->material(), own);  // made once
  own->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(shared->color(), Color::White());
  auto ownMesh = filter->mesh();
  EXPECT_NE(ownMesh, mesh);
  EXPECT_EQ(filter->mesh(), ownMesh);

  r->SetSortingLayerName("Character3");
  EXPECT_EQ(r->sortingLayerName(), "Character3");
  // The capture has to exist before the call, since it is the unknown name that triggers the
  // warning. The renderer then falls back to Default instead of keeping Character3.
  engine::testing::LogCapture log;
  r->SetSortingLayerName("NoSuchLayer");
  EXPECT_EQ(r->sortingLayerName(), "Default");
  EXPECT_TRUE(log.Contains(LogType::Warning, "NoSuchLayer"));
}

}  // namespace
}  // namespace engine::render::testing
