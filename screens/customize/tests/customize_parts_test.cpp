// The customise screen's parts on their own: the turntable's turns, spin
// and return; the recolouring's region bookkeeping on a small figure; the
// camera choice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"
#include "framework/anim/generic_tweener.h"
#include "screens/customize/customize_character_photo_face.h"
#include "screens/customize/customize_character_recolor.h"
#include "screens/customize/scene_object_turntable.h"
#include "stage/characters/material_to_vertex_mapper.h"

namespace Skitmaster {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
using engine::testing::RunFrames;

float Yaw(SceneObject* o) { return SceneObjectTurntable::YawOf(o->transform()->localRotation()); }

engine::ui::PointerEventData Moved(float dx) {
  engine::ui::PointerEventData e;
  e.delta = engine::Vector2(dx, 0.0f);
  return e;
}

class TurntableTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(1000, 600);
    SceneObject::Create("Tweens")->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();
    object = SceneObject::Create("Marker");
  }
  SceneObject* object = nullptr;
};

TEST_F(TurntableTest, AScreenWidthToTheLeftIsOneTurnAndReleaseSpinsOnAndSlows) {
  SceneObjectTurntable t(object);
  t.StartDrag();
  EXPECT_TRUE(t.IsDragging());
  for (int i = 0; i < 4; ++i) t.ContinueDrag(Moved(-250.0f));
  EXPECT_NEAR(Yaw(object), 0.0f, 1e-3f);  // +360 in all
  t.ContinueDrag(Moved(-100.0f));         // +36 degrees this step
  EXPECT_NEAR(Yaw(object), 36.0f, 1e-3f);
  t.Spin(1.0f / 60.0f);  // dragging: no spin
  EXPECT_NEAR(Yaw(object), 36.0f, 1e-3f);
  // A release in the same instant as the last step keeps no speed.
  t.StopDrag();
  EXPECT_EQ(t.RotVelocity(), 0.0f);

  // A quick flick: one step, released a frame later, spins at that step's speed.
  t.StartDrag();
  t.ContinueDrag(Moved(-100.0f));
  RunFrames(1);
  t.StopDrag();
  EXPECT_NEAR(t.RotVelocity(), 36.0f * 60.0f, 1.0f);
  const float v = t.RotVelocity();
  const float before = Yaw(object);
  t.Spin(1.0f / 60.0f);
  EXPECT_NEAR(std::fmod(Yaw(object) - before + 360.0f, 360.0f), 36.0f, 0.01f);
  EXPECT_NEAR(t.RotVelocity(), v * SceneObjectTurntable::ROT_VELOCITY_DECAY_SCALAR, 1e-3f);
  for (int i = 0; i < 400; ++i) t.Spin(1.0f / 60.0f);
  const float rest = Yaw(object);
  t.Spin(1.0f / 60.0f);
  EXPECT_NEAR(Yaw(object), rest, 1e-4f);  // decayed to a stop
}

TEST_F(TurntableTest, AReleaseAcrossZeroSpinsOnInTheDragsDirection) {
  SceneObjectTurntable t(object);
  object->transform()->SetLocalEulerAngles(Vector3(0.0f, 355.0f, 0.0f));
  t.StartDrag();
  t.ContinueDrag(Moved(-25.0f));  // +9: across 360 to 4
  RunFrames(1);
  t.StopDrag();
  EXPECT_NEAR(t.RotVelocity(), 9.0f * 60.0f, 1.0f);
}

TEST_F(TurntableTest, RecenterTurnsTheShorterWayBackToFront) {
  struct Case {
    float from;
    float midway;  // the yaw half-way through, as an angle from the front
  } cases[] = {{270.0f, -45.0f}, {90.0f, 45.0f}, {180.0f, 90.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    object->transform()->SetLocalEulerAngles(Vector3(10.0f, c.from, 5.0f));
    SceneObjectTurntable t(object);
    t.Recenter();
    RunFrames(15);  // half of 0.5 s
    float yaw = Yaw(object);
    if (yaw > 180.0f) yaw -= 360.0f;
    EXPECT_NEAR(yaw, c.midway, 4.0f);
    RunFrames(30);
    EXPECT_NEAR(std::fmod(Yaw(object) + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
    const Vector3 e = object->transform()->eulerAngles();
    EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
  }
}

// A figure of three parts and two mappers: "Shirt" on the body (first
// mapper) and on the cape (second mapper), "Skin" on the head.
class RecolorTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    root = SceneObject::Create("Figure");
    body = Part("Body", Color(1, 0, 0, 1));
    head = Part("Head", Color(0, 0, 1, 1));
    cape = Part("Cape", Color(1, 0, 0, 1));
    auto* first = root->AddComponent<MaterialToVertexMapper>();
    for (int v = 0; v < 4; ++v) first->Add("Shirt", body, v);
    for (int v = 0; v < 4; ++v) first->Add("Skin", head, v);
    first->InitializeLookup();
    auto* second = cape->AddComponent<MaterialToVertexMapper>();
    for (int v = 0; v < 4; ++v) second->Add("Shirt", cape, v);
    second->InitializeLookup();
  }
  SceneObject* Part(const char* name, const Color& c) {
    auto* o = SceneObject::Create(name, root);
    auto mesh = engine::render::Mesh::Create(name);
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    mesh->SetColors({c, c, c, c});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    o->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(mesh);
    return o;
  }
  SceneObject* root = nullptr;
  SceneObject* body = nullptr;
  SceneObject* head = nullptr;
  SceneObject* cape = nullptr;
  std::vector<Color> added, removed;
};

TEST_F(RecolorTest, FillsEveryMapperOfTheRegionKeepsTheMarksAndUndoes) {
  Cartoons::CharacterCustomColor row;
  row.RegionName = std::string("Skin");
  row.Red = 10;
  row.Green = 20;
  row.Blue = 300;  // a shared item's number out of range
  CustomizeCharacterRecolor::ColorModification m(
      root, {row}, [this](const Color& c) { added.push_back(c); }, [this](const Color& c) { removed.push_back(c); });
  EXPECT_FALSE(m.HasModifications());
  EXPECT_TRUE(m.RequiresSave());
  ASSERT_EQ(m.AllColors().size(), 3u);  // Shirt, Skin of the first mapper; Shirt of the second

  // A colour that is no multiple of 1/255: the mesh keeps its nearest byte.
  const Color fill(0.3f, 0.5f, 0.7f, 1.0f);
  ASSERT_TRUE(m.TrySetColor(body, 2, fill));
  EXPECT_TRUE(m.HasModifications());
  EXPECT_EQ(added.size(), 1u);    // marked once
  EXPECT_EQ(removed.size(), 1u);  // red is gone from both mappers
  EXPECT_EQ(m.Modifications().at("Shirt"), engine::Color32(76, 127, 178, 255));  // truncated as saved
  for (auto* mapper : m.Mappers()) EXPECT_EQ(CustomizeCharacterRecolor::AsStored(mapper->GetVertexColor("Shirt")),
                                             CustomizeCharacterRecolor::AsStored(fill));
  // Filling the other region with the same colour marks nothing new; the
  // mark stays while a region still wears it.
  ASSERT_TRUE(m.TrySetColor(head, 0, fill));
  EXPECT_EQ(added.size(), 1u);
  EXPECT_EQ(m.AllColors().size(), 3u);
  ASSERT_TRUE(m.TryUndo());
  EXPECT_EQ(added.size(), 2u);  // the head's blue is back
  EXPECT_EQ(removed.size(), 2u);
  ASSERT_TRUE(m.TryUndo());  // the shirt: red again, the fill's mark goes
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(CustomizeCharacterRecolor::AsStored(removed.back()), CustomizeCharacterRecolor::AsStored(fill));
  EXPECT_EQ(body->GetComponent<engine::render::MeshFilter>()->mesh()->colors32()[0], engine::Color32(255, 0, 0, 255));
  EXPECT_EQ(cape->GetComponent<engine::render::MeshFilter>()->mesh()->colors32()[3], engine::Color32(255, 0, 0, 255));
  EXPECT_FALSE(m.TryUndo());
  EXPECT_FALSE(m.HasModifications());
  EXPECT_TRUE(m.RequiresSave());
  EXPECT_EQ(m.AllColors().size(), 3u);
  // A vertex outside every region, or a region no mapper has, changes nothing.
  EXPECT_FALSE(m.TrySetColor(body, 40, fill));
  EXPECT_FALSE(m.TryApplyColor("Hat", fill));
  EXPECT_FALSE(m.HasModifications());
}

TEST(PhotoFaceCameraChoice, TheFirstFrontCameraOrTheLast) {
  using D = platform::camera::WebCamDevice;
  struct Case {
    std::vector<D> devices;
    int index;
  } cases[] = {{{{"back", false}, {"front", true}}, 1},
               {{{"front", true}, {"back", false}}, 0},
               {{{"a", false}, {"b", false}, {"c", false}}, 2},
               {{{"one", false}}, 0},
               {{}, 0}};
  for (const auto& c : cases) EXPECT_EQ(CustomizeCharacterPhotoFace::FrontFacingIndex(c.devices), c.index);
}

}  // namespace
}  // namespace Skitmaster
