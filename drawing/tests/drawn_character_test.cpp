// The drawn character as a stage object, built from a hand-made mesh: its
// hierarchy, its four recordable objects in order, the scale rule, the depth
// factor along z and the double-sided material; and the drawing's
// quarter-size copies and canvas width.
#include <gtest/gtest.h>

#include "data/testing/data_fixture.h"
#include "drawing/character/drawn_character_builder.h"
#include "drawing/character/drawn_character_files.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/testing/render_fixture.h"
#include "recording/events/event_files.h"
#include "recording/events/recordable_object.h"
#include "recording/groups/recordable_group.h"
#include "stage/characters/character.h"

namespace Skitmaster {
namespace {

using engine::Vector3;
using engine::render::Texture2D;

// A box `h` units high and 1 deep (z from -0.5 to 0.5) whose bottom stands
// at y = `bottom`, centred on x = 3.
std::shared_ptr<engine::render::Mesh> Slab(float h, float bottom = -2.0f) {
  auto mesh = engine::render::Mesh::Create("slab");
  const float x0 = 2.0f, x1 = 4.0f, y0 = bottom, y1 = bottom + h;
  mesh->SetVertices({{x0, y0, -0.5f}, {x1, y0, -0.5f}, {x1, y1, -0.5f}, {x0, y1, -0.5f},
                     {x0, y0, 0.5f},  {x1, y0, 0.5f},  {x1, y1, 0.5f},  {x0, y1, 0.5f}});
  mesh->SetTriangles({0, 2, 1, 0, 3, 2, 1, 2, 6, 1, 6, 5, 4, 5, 6, 4, 6, 7, 0, 4, 7, 0, 7, 3});
  mesh->SetUVs(std::vector<engine::Vector2>(8, engine::Vector2(0.5f)));
  mesh->RecalculateNormals();
  return mesh;
}

std::shared_ptr<engine::render::Sprite> Drawing() {
  auto texture = std::make_shared<Texture2D>(64, 32);
  return engine::render::Sprite::Create(texture, engine::Rect(0, 0, 64, 32), engine::Vector2(0.5f), 100.0f);
}

class DrawnCharacterTest : public engine::render::testing::RenderTest {};

TEST_F(DrawnCharacterTest, TheFigureStandsInItsHierarchyWithFourRecordableObjects) {
  Cartoons::DrawnCharacter row;
  row.CharacterId = 42;
  row.ExtrudeAmount = 2.0f;
  auto sprite = Drawing();
  auto mesh = Slab(12.0f);
  SQLite::SQLiteConnection unused(":memory:");  // the built figure reads no row
  engine::SceneObject* root = DrawnCharacterBuilder::LoadCustomCharacter(unused, 42, mesh, sprite, row);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Draw3d");
  auto* character = root->GetComponent<Character>();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->CharacterId(), 42);
  ASSERT_NE(character->Animator(), nullptr);
  EXPECT_EQ(root->layer(), engine::render::LayerMask::NameToLayer("Character"));

  engine::Transform* scale = root->transform()->Find("Scale");
  ASSERT_NE(scale, nullptr);
  engine::Transform* turning = scale->Find("TurningTransform");
  ASSERT_NE(turning, nullptr);
  EXPECT_EQ(character->TurningTransform(), turning);
  engine::Transform* meshTransform = turning->Find("MeshTransform");
  ASSERT_NE(meshTransform, nullptr);
  EXPECT_EQ(meshTransform->sceneObject()->tag(), "Torso");
  EXPECT_EQ(meshTransform->sceneObject()->layer(), root->layer());
  // 12 units high: the figure is 1.5 units tall.
  EXPECT_FLOAT_EQ(scale->localScale().x, 0.125f);
  // The mesh's bottom on y = 0 and its middle on x = 0; the depth factor on z.
  EXPECT_EQ(meshTransform->localPosition(), Vector3(-3.0f, 2.0f, 0.0f));
  EXPECT_EQ(meshTransform->localScale(), Vector3(1.0f, 1.0f, 2.0f));
  // The medallion point at half height, and without a recordable object.
  ASSERT_NE(character->MedallionPoint(), nullptr);
  EXPECT_EQ(character->MedallionPoint()->parent(), scale);
  EXPECT_EQ(character->MedallionPoint()->localPosition(), Vector3(0.0f, 6.0f, 0.0f));
  EXPECT_EQ(character->MedallionPoint()->sceneObject()->GetComponent<RecordableObject>(), nullptr);

  // In the turning transform's space the depth runs from -1 to +1.
  const engine::Matrix4x4 m = meshTransform->localToWorldMatrix();
  const engine::Matrix4x4 t = glm::inverse(turning->localToWorldMatrix()) * m;
  EXPECT_NEAR((t * engine::Vector4(3.0f, 0.0f, -0.5f, 1.0f)).z, -1.0f, 1e-5f);
  EXPECT_NEAR((t * engine::Vector4(3.0f, 0.0f, 0.5f, 1.0f)).z, 1.0f, 1e-5f);

  auto* group = root->GetComponent<RecordableGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Type(), RecordableGroup::EType::Character);
  std::vector<std::string> order;
  for (const auto& object : group->RecordableObjects()) order.push_back(object->sceneObject()->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Draw3d", "Scale", "TurningTransform", "MeshTransform"}));

  // The drawing on a double-sided material of its own, and a collider.
  auto* renderer = meshTransform->sceneObject()->GetComponent<engine::render::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  auto material = renderer->sharedMaterial();
  EXPECT_EQ(material->shader()->name(), DrawnCharacterBuilder::MATERIAL_NAME);
  EXPECT_EQ(material->renderState().cull, engine::render::CullMode::Off);
  EXPECT_EQ(material->GetTexture(DrawnCharacterBuilder::TEXTURE_PROPERTY), sprite->texture());
  auto* collider = meshTransform->sceneObject()->GetComponent<engine::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->sharedMesh(), mesh);
  engine::Object::DestroyImmediate(root);
}

TEST_F(DrawnCharacterTest, TheScaleRuleAndAnEmptyMesh) {
  struct Case { float h, scale; };
  for (const Case& c : {Case{4, 0.25f}, Case{8, 0.125f}, Case{12, 0.125f}, Case{16, 0.125f}, Case{20, 0.1f}}) {
    EXPECT_FLOAT_EQ(DrawnCharacterBuilder::CalcInitialScale(c.h), c.scale) << c.h;
  }
  // A mesh without vertices builds nothing and leaves nothing behind.
  Cartoons::DrawnCharacter row;
  row.ExtrudeAmount = 1.0f;
  SQLite::SQLiteConnection unused(":memory:");  // the built figure reads no row
  EXPECT_THROW(DrawnCharacterBuilder::LoadCustomCharacter(unused, 1, engine::render::Mesh::Create("empty"), Drawing(), row),
               std::exception);
  EXPECT_EQ(engine::SceneObject::Find("Draw3d"), nullptr);
}

TEST_F(DrawnCharacterTest, QuarterSizeCopiesAndTheCanvasWidth) {
  // A drawing whose left half is red and right half blue.
  Texture2D drawing(16, 8);
  std::vector<engine::Color32> pixels(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = x < 8 ? engine::Color32(255, 0, 0, 255) : engine::Color32(0, 0, 255, 255);
  drawing.SetPixels32(pixels);
  auto copy = DrawnCharacterFiles::ScaleTex(drawing, 4);
  ASSERT_EQ(copy->width(), 4);
  ASSERT_EQ(copy->height(), 2);
  // The first and last columns sample the edges; the middle ones blend.
  EXPECT_EQ(copy->GetPixel32(0, 0), engine::Color32(255, 0, 0, 255));
  EXPECT_EQ(copy->GetPixel32(3, 1), engine::Color32(0, 0, 255, 255));
  // One pixel in a direction samples the middle.
  auto line = DrawnCharacterFiles::ScaleTex(drawing, 8);
  ASSERT_EQ(line->width(), 2);
  ASSERT_EQ(line->height(), 1);

  struct Case { int w, h, max, width; };
  for (const Case& c : {Case{1920, 1080, 32767, 3640}, Case{2048, 1536, 32767, 2730}, Case{1280, 800, 32767, 3276},
                        Case{40000, 500, 16384, 16384}, Case{1000, 1000, 512, 512}}) {
    EXPECT_EQ(DrawnCharacterFiles::CanvasWidth(c.w, c.h, 2048, c.max), c.width) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace Skitmaster
