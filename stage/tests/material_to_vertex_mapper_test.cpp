// Colour regions: the range table keeps its invariants while it is built,
// and recolouring writes the character's own mesh, never the template's.
#include "stage/characters/material_to_vertex_mapper.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using Ranges = std::vector<MaterialToVertexMapper::MaterialToVerticesMap::SceneObjectToVerticesMap::IndexRange>;
using engine::Color;

// Vertices in the order they are added, and the ranges the table must hold afterwards. Both ends
// of a range are included, so {5, 7} means 5, 6 and 7.
struct AddCase {
  std::vector<int> verts;
  Ranges expected;
};

class IndexRangeAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(IndexRangeAddTest, RangesStaySortedDisjointAndApart) {
  MaterialToVertexMapper::MaterialToVerticesMap::SceneObjectToVerticesMap map;
  for (int v : GetParam().verts) map.Add(v);
  EXPECT_EQ(map.IndexRanges(), GetParam().expected);
  const auto& r = map.IndexRanges();
  // Strictly more than Last + 1, so ranges that touch must have been merged: {1, 3} and {5, 7}
  // pass as 5 > 4, but {1, 3} and {4, 7} would fail as 4 > 4 is false.
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_GT(r[i].First, r[i - 1].Last + 1);
  for (int v : GetParam().verts) EXPECT_TRUE(map.ContainsVert(v));
}

// The first four rows grow one sequence: 5 and 7 stand apart until 6 joins them, 1 and 3 stay
// single until 2 joins them, and 4 closes the last gap to give {1, 7}. Later rows grow a range
// only at its end or only at its front, and add vertices a second time, which must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexRangeAddTest,
    ::testing::Values(AddCase{{5, 7, 6}, {{5, 7}}}, AddCase{{5, 7, 6, 1, 3}, {{1, 1}, {3, 3}, {5, 7}}},
                      AddCase{{5, 7, 6, 1, 3, 2}, {{1, 3}, {5, 7}}}, AddCase{{5, 7, 6, 1, 3, 2, 4}, {{1, 7}}},
                      AddCase{{3, 4, 5, 6, 7, 8}, {{3, 8}}}, AddCase{{8, 7, 6, 5, 4, 3}, {{3, 8}}},
                      AddCase{{2, 9, 5, 5, 9}, {{2, 2}, {5, 5}, {9, 9}}}, AddCase{{10, 0, 20, 11, 19}, {{0, 0}, {10, 11}, {19, 20}}},
                      AddCase{{4, 6, 5, 4, 6}, {{4, 6}}}));

class ColourRegionsTest : public engine::testing::EngineTest {
 protected:
  // A character of two parts; "Shirt" covers part of the body and the whole
  // arm, "Skin" the rest of the body.
  engine::SceneObject* MakeTemplate() {
    auto tmpl = engine::SceneObject::CreateDetached("character");
    engine::render::MeshBuilder b;
    b.Ellipsoid({0.5f, 1, 0.5f}, 4, 6);
    bodyMesh_ = b.ToMesh("body");
    engine::render::MeshBuilder a;
    a.Capsule(0.1f, 0.6f, 2, 6);
    armMesh_ = a.ToMesh("arm");
    auto* body = engine::SceneObject::Create("Body", tmpl.get());
    // The filter gets the very mesh the fixture holds, so a test can read bodyMesh_ to see whether
    // recolouring a copy reached the template.
    body->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(bodyMesh_);
    auto* arm = engine::SceneObject::Create("Arm", body);
    arm->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(armMesh_);
    auto* mapper = tmpl->AddComponent<MaterialToVertexMapper>();
    // The order of these calls fixes the order of the table, and the tests index into it: region 0
    // is "Shirt" with the body first and the arm second, region 1 is "Skin". Body vertices 0 to 11
    // are shirt, the rest skin.
    for (int i = 0; i < 12; ++i) mapper->Add("Shirt", body, i);
    for (int i = 0; i < armMesh_->vertexCount(); ++i) mapper->Add("Shirt", arm, i);
    for (int i = 12; i < bodyMesh_->vertexCount(); ++i) mapper->Add("Skin", body, i);
    // Keeps the template alive after the return; the raw pointer handed out is good only as long
    // as this member holds the object.
    template_ = tmpl;
    return tmpl.get();
  }
  std::shared_ptr<engine::SceneObject> template_;
  std::shared_ptr<engine::render::Mesh> bodyMesh_, armMesh_;
};

TEST_F(ColourRegionsTest, TwoCopiesOfOneTemplateKeepTheirOwnColours) {
  engine::SceneObject* tmpl = MakeTemplate();
  auto* red = engine::SceneObject::Instantiate(*tmpl);
  auto* blue = engine::SceneObject::Instantiate(*tmpl);
  auto* redMap = red->GetComponent<MaterialToVertexMapper>();
  auto* blueMap = blue->GetComponent<MaterialToVertexMapper>();
  redMap->SetVertexColor("Shirt", Color(1, 0, 0));
  // Blue is written after red, so if the copies shared their colours, red's region would now read
  // blue.
  blueMap->SetVertexColor("Shirt", Color(0, 0, 1));
  EXPECT_EQ(redMap->GetVertexColor("Shirt"), Color(1, 0, 0));
  EXPECT_EQ(blueMap->GetVertexColor("Shirt"), Color(0, 0, 1));
  // A region nobody has coloured reads white.
  EXPECT_EQ(redMap->GetVertexColor("Skin"), Color(1, 1, 1));
  // The template's meshes keep their colours.
  for (const auto& c : bodyMesh_->colors32()) EXPECT_EQ(c, engine::Color32(255, 255, 255, 255));
  for (const auto& c : armMesh_->colors32()) EXPECT_EQ(c, engine::Color32(255, 255, 255, 255));
  // Each copy points at its own objects.
  auto* redArm = redMap->GetSceneObjectsForMaterial("Shirt")[1];
  // The arm hangs under the body and the body under the root, so two steps up must end at this
  // copy. A reference still aimed at the template's arm would end at the template.
  EXPECT_EQ(redArm->parent()->parent(), red);
  EXPECT_EQ(redMap->GetMaterialName(redArm, 3), "Shirt");
  // A vertex in no range gives an empty name, not an exception.
  EXPECT_EQ(redMap->GetMaterialName(redArm, 10000), "");
  // One colour for each region, in table order: the shirt, then the skin.
  EXPECT_EQ(redMap->GetAllVertexColors(), (std::vector<Color>{Color(1, 0, 0), Color(1, 1, 1)}));
}

TEST_F(ColourRegionsTest, UnknownRegionsAndRangesPastTheMeshAreErrors) {
  engine::SceneObject* tmpl = MakeTemplate();
  auto* copy = engine::SceneObject::Instantiate(*tmpl);
  auto* map = copy->GetComponent<MaterialToVertexMapper>();
  EXPECT_FALSE(map->HasMaterial("Hat"));
  // Unlike the query above, reading or writing an unknown region throws.
  EXPECT_THROW(map->SetVertexColor("Hat", Color(1, 0, 0)), engine::ArgumentException);
  EXPECT_THROW(map->GetVertexColor("Hat"), engine::ArgumentException);
  // A range past the arm's colours: the body (listed first) is written, the
  // arm keeps its colours.
  map->_materialToVerticesMappings[0]._sceneObjectToVerticesMappings[1]._indexRanges.push_back({9000, 9001});
  // The exception does not undo what came before it: the body was written before the arm's bad
  // range was met.
  EXPECT_THROW(map->SetVertexColor("Shirt", Color(0, 1, 0)), engine::ArgumentException);
  auto* body = copy->transform()->Find("Body")->sceneObject();
  EXPECT_EQ(Color(body->GetComponent<engine::render::MeshFilter>()->mesh()->colors32()[0]), Color(0, 1, 0));
  auto* arm = copy->transform()->Find("Body/Arm")->sceneObject();
  // The arm's good range comes before the bad one and covers this vertex, yet it stays white: an
  // object's colours reach its mesh only if its ranges all fit.
  EXPECT_EQ(Color(arm->GetComponent<engine::render::MeshFilter>()->mesh()->colors32()[0]), Color(1, 1, 1));
}

TEST_F(ColourRegionsTest, DuplicateNamesLogOnceAndTheLaterRegionWins) {
  engine::SceneObject* tmpl = MakeTemplate();
  auto* mapper = tmpl->GetComponent<MaterialToVertexMapper>();
  // The copied skin region becomes a third entry, and renaming it gives the table two regions
  // called "Shirt".
  mapper->_materialToVerticesMappings.push_back(mapper->_materialToVerticesMappings[1]);
  mapper->_materialToVerticesMappings.back()._materialName = "Shirt";
  // Capturing has to start before the copy is made, as the duplicate is reported by the time the
  // copy's mapper is in hand.
  engine::testing::LogCapture log;
  auto* copy = engine::SceneObject::Instantiate(*tmpl);
  auto* map = copy->GetComponent<MaterialToVertexMapper>();
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Duplicate key found and overwritten in StringToVertexMapper."));
  map->SetVertexColor("Shirt", Color(0, 1, 0));
  EXPECT_EQ(map->GetVertexColor("Skin"), Color(0, 1, 0));  // the later "Shirt" covers the skin vertices
  // The list goes by table entry and not by name, so the doubled name still counts twice.
  EXPECT_EQ(map->GetAllVertexColors().size(), 3u);
}

TEST_F(ColourRegionsTest, FixingReferencesFindsObjectsByNameAndDropsTheLost) {
  engine::SceneObject* tmpl = MakeTemplate();
  auto* mapper = tmpl->GetComponent<MaterialToVertexMapper>();
  // Shares its name with a part of the template but lies outside its tree, so the reference can be
  // mended. "Tail" below has no namesake there and can only be dropped.
  auto stray = engine::SceneObject::CreateDetached("Arm");
  stray->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(armMesh_);
  auto gone = engine::SceneObject::CreateDetached("Tail");
  gone->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(armMesh_);
  mapper->_materialToVerticesMappings[0]._sceneObjectToVerticesMappings[1].SetSceneObject(stray.get());
  mapper->Add("Skin", gone.get(), 0);
  mapper->FixSceneObjectReferences();
  EXPECT_EQ(mapper->GetSceneObjectsForMaterial("Shirt")[1], tmpl->transform()->Find("Body/Arm")->sceneObject());
  // Only the body is left; the entry for the tail went with its object.
  EXPECT_EQ(mapper->GetSceneObjectsForMaterial("Skin").size(), 1u);
}

}  // namespace
}  // namespace Skitmaster
