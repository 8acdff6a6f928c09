/*
 * Checks the mesh adapters on small hierarchies built in the scene. Rendered makes an object with
 * a filter, a renderer and the shared material; the tests then fetch adapters, change meshes or
 * materials through them and read the components back from the objects. Reading them back is
 * needed because setting a mesh replaces the filter and renderer.
 */
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/render/shader.h"
#include "engine/testing/engine_fixture.h"
#include "framework/authoring/mesh_adapter.h"

namespace Vorlo::QuibFBXImportTool {
namespace {

using engine::SceneObject;
using engine::render::Material;
using engine::render::Mesh;
using engine::render::MeshFilter;
using engine::render::MeshRenderer;

class MeshAdapterTest : public engine::testing::EngineTest {
 protected:
  // Returns a new mesh on each call, so comparing pointers tells which mesh a component holds even
  // though the shapes are equal.
  static std::shared_ptr<Mesh> Triangle() {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m->SetTriangles({0, 1, 2});
    return m;
  }
  // Uses `material`, so it must be called after SetUp. Without a parent the object is created on
  // its own.
  static SceneObject* Rendered(const char* name, SceneObject* parent = nullptr) {
    auto* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
    o->AddComponent<MeshFilter>()->SetSharedMesh(Triangle());
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return o;
  }
  // Static because the static Rendered reads it. TearDown lets go of it, so that the static does
  // not carry a material over into the next test.
  static inline std::shared_ptr<Material> material;
  void SetUp() override { material = Material::Create(engine::render::shaders::kSprite); }
  void TearDown() override { material.reset(); }
};

TEST_F(MeshAdapterTest, SettingTheMeshRebuildsTheRendererKeepsItsMaterialsAndTheAdapterGoesOn) {
  SceneObject* o = Rendered("body");
  auto adapter = MeshAdapter::CreateMeshRendererAdapter(o);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->SceneObject(), o);
  // Kept for comparison only: SetMesh destroys this renderer, so the pointer must not be
  // dereferenced afterwards.
  auto* oldRenderer = o->GetComponent<MeshRenderer>();
  auto next = Triangle();
  adapter->SetMesh(next);
  EXPECT_NE(o->GetComponent<MeshRenderer>(), oldRenderer) << "a new renderer";
  EXPECT_EQ(o->GetComponent<MeshFilter>()->sharedMesh(), next);
  ASSERT_EQ(adapter->SharedMaterials().size(), 1u);
  EXPECT_EQ(adapter->SharedMaterials()[0], material) << "the materials were kept";
  // The next call reaches the new components.
  auto third = Triangle();
  adapter->SetMesh(third);
  EXPECT_EQ(adapter->Mesh(), third);
  auto other = Material::Create(engine::render::shaders::kUnlitTexture);
  adapter->SetSharedMaterial(other);
  // Read from the object and not from the adapter, which proves that the adapter's reference
  // points at the renderer now in place.
  EXPECT_EQ(o->GetComponent<MeshRenderer>()->sharedMaterial(), other);
}

TEST_F(MeshAdapterTest, AColliderWrapsTheRendererOfItsObjectOrStandsAlone) {
  SceneObject* root = Rendered("root");
  root->AddComponent<engine::MeshCollider>()->SetSharedMesh(Triangle());
  // Has neither component but a child with some, so it tests that the walk goes on below an object
  // that adds no adapter. Depth first gives root, arm, solid; going level by level would put solid
  // before arm.
  SceneObject* bare = SceneObject::Create("bare", root);
  SceneObject* arm = Rendered("arm", bare);
  SceneObject* solid = SceneObject::Create("solid", root);
  solid->AddComponent<engine::MeshCollider>();
  std::vector<std::unique_ptr<IMeshAdapter>> list;
  MeshAdapter::CreateChildMeshRendererAdapters(root, list);
  ASSERT_EQ(list.size(), 3u) << "an object with neither has none";
  EXPECT_EQ(list[0]->SceneObject(), root);
  EXPECT_EQ(list[1]->SceneObject(), arm) << "depth first";
  EXPECT_EQ(list[2]->SceneObject(), solid);

  auto mesh = Triangle();
  // One call on the collider's adapter has to reach both the collider and the filter behind the
  // wrapped renderer adapter.
  list[0]->SetMesh(mesh);
  EXPECT_EQ(root->GetComponent<engine::MeshCollider>()->sharedMesh(), mesh);
  EXPECT_EQ(root->GetComponent<MeshFilter>()->sharedMesh(), mesh);
  EXPECT_EQ(list[0]->SharedMaterials().size(), 1u);
  // Without a renderer: no materials, and setting them does nothing.
  EXPECT_TRUE(list[2]->SharedMaterials().empty());
  list[2]->SetSharedMaterial(material);
  // With no renderer adapter inside, the collider alone takes the mesh.
  list[2]->SetMesh(mesh);
  EXPECT_EQ(solid->GetComponent<engine::MeshCollider>()->sharedMesh(), mesh);
  EXPECT_EQ(MeshAdapter::CreateMeshRendererAdapter(bare), nullptr);

  QuibFBXImportTool tool;
  EXPECT_EQ(tool.FBXSearchDirectoryFromTemplate(), "Art/FBX/");
  EXPECT_EQ(std::string(AutoGenSettings::AUTOGEN_PREFIX), "AutoGen-");
}

}  // namespace
}  // namespace Vorlo::QuibFBXImportTool
