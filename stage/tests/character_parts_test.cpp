// The stage character's scale limits, facing and private materials, its
// pin, the force-pick rule and the drop to depth, and its companions:
// blinking, cloth while pinched, and the first row on the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "data/testing/data_fixture.h"
#include "engine/core/scene_object.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/testing/engine_fixture.h"
#include "framework/math/math_utils.h"
#include "stage/canvas/character_layout.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/limb.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/fingers/touch_environment.h"
#include "stage/tests/pin_scene.h"
#include "stage/touch/character_cloth.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::Vector3;
using engine::testing::EngineTest;
using engine::testing::LogCapture;

// Builds a new shader and a new material on each call, so materials from two calls are never the
// same object. The shader declares just the stencil property, which reads 0 until a character
// writes its stacking value.
std::shared_ptr<engine::render::Material> StackingMaterial() {
  engine::render::ShaderSource src;
  src.name = "Test/CharacterParts";
  src.properties.push_back(engine::render::ShaderProperty{.name = "_StencilRefForStacking", .defaultTexture = {}});
  return engine::render::Material::Create(std::make_shared<engine::render::Shader>(src));
}

// A template of `height` units standing on its root: a box body.
std::shared_ptr<SceneObject> BoxCharacter(float height, std::shared_ptr<engine::render::Material> material = nullptr) {
  // The template is a detached object kept alive by the returned pointer. Tests put copies of it
  // on the stage with Instantiate, so one template can serve several characters.
  auto root = SceneObject::CreateDetached("character");
  root->AddComponent<Character>();
  auto* body = SceneObject::Create("Body", root.get());
  // Lifting the body by half its height puts its bottom on the root: a height of 2 centres the box
  // at y 1, so it spans 0 to 2.
  body->transform()->SetLocalPosition({0, height / 2, 0});
  engine::render::MeshBuilder b;
  b.RoundedBox({0.5f, height, 0.5f}, 0.0f);
  body->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(b.ToMesh("body"));
  // Without a material argument the body gets one of its own. A test that must compare against the
  // original material passes it in.
  body->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(material ? material : StackingMaterial());
  return root;
}

class CharacterPartsTest : public EngineTest {};

TEST_F(CharacterPartsTest, ScaleStaysWithinTheHeightLimits) {
  auto tmpl = BoxCharacter(2.0f);
  auto* ch = SceneObject::Instantiate(*tmpl)->GetComponent<Character>();
  // The height still reads 1 before Initialize, so the limits are 0.75 / 1 and 5 / 1: a scale of
  // 10 comes back as 5 and 0.1 as 0.75.
  ch->SetCurrentScale(10);
  EXPECT_FLOAT_EQ(ch->CurrentScale(), 5.0f);
  ch->SetCurrentScale(0.1f);
  EXPECT_FLOAT_EQ(ch->CurrentScale(), 0.75f);
  ch->SetCurrentScale(1.0f);
  ch->Initialize();
  // The limits bound the height in the world, not the scale itself. The box measures 2 units, so
  // they are divided by 2: 0.75 / 2 = 0.375 and 5 / 2 = 2.5.
  EXPECT_FLOAT_EQ(ch->MinScale(), 0.375f);
  EXPECT_FLOAT_EQ(ch->MaxScale(), 2.5f);
  EXPECT_EQ(ch->transform()->localScale(), Vector3(1.0f));
}

TEST_F(CharacterPartsTest, InitializeWithNothingToMeasureKeepsTheHeight) {
  // With no renderer below it there are no bounds to measure; the height keeps its starting value
  // of 1 and one error is logged.
  auto* empty = SceneObject::Create("nobody")->AddComponent<Character>();
  LogCapture log;
  empty->Initialize();
  EXPECT_EQ(empty->UnscaledWorldHeight(), 1.0f);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  // The temporary template lives until the end of this statement, long enough for Instantiate to
  // copy it.
  auto* flat = SceneObject::Instantiate(*BoxCharacter(2.0f))->GetComponent<Character>();
  // A zero scale flattens the box to no height. Storing that 0 would leave the scale limits
  // dividing by zero, so the old height must survive.
  flat->transform()->SetLocalScale(Vector3(0.0f));
  flat->Initialize();
  EXPECT_EQ(flat->UnscaledWorldHeight(), 1.0f);
  // The count runs on from the first Initialize: one error for the empty character and one for the
  // flat one.
  EXPECT_EQ(log.Count(engine::LogType::Error), 2);
}

// Left turns by a positive angle and right by the same angle negated. Passing true halves the turn
// from 60 to 30 degrees, and forward is 0.
TEST_F(CharacterPartsTest, FacingAnglesAndMirrors) {
  EXPECT_EQ(Character::GetYAngleForDirection(false, Character::Direction::Left), 60.0f);
  EXPECT_EQ(Character::GetYAngleForDirection(false, Character::Direction::Right), -60.0f);
  EXPECT_EQ(Character::GetYAngleForDirection(true, Character::Direction::Left), 30.0f);
  EXPECT_EQ(Character::GetYAngleForDirection(true, Character::Direction::Forward), 0.0f);
  auto* ch = SceneObject::Instantiate(*BoxCharacter(1.0f))->GetComponent<Character>();
  ch->SetTurningTransform(ch->transform()->Find("Body"));
  // A width other than 1 shows that the result is read from the turning transform; a mirrored
  // direction would give -0.8.
  ch->TurningTransform()->SetLocalScale({0.8f, 1, 1});
  for (auto d : {Character::Direction::Left, Character::Direction::Forward, Character::Direction::Right}) {
    EXPECT_FLOAT_EQ(Character::GetXScaleForDirection(*ch, d), 0.8f);  // stock characters never mirror
  }
}

TEST_F(CharacterPartsTest, TwoCopiesStackApartOnTheirOwnMaterials) {
  auto shared = StackingMaterial();
  auto tmpl = BoxCharacter(1.0f, shared);
  auto* a = SceneObject::Instantiate(*tmpl)->GetComponent<Character>();
  auto* b = SceneObject::Instantiate(*tmpl)->GetComponent<Character>();
  // Setting the layer is what gives a character its private materials. The stencil value is 7
  // minus the level, so level 0 writes 7 and level 6 writes 1; on a shared material the second
  // call would overwrite the first.
  a->SetSortingLayer(0);
  b->SetSortingLayer(6);
  auto* ra = a->sceneObject()->GetComponentInChildren<engine::render::Renderer>();
  auto* rb = b->sceneObject()->GetComponentInChildren<engine::render::Renderer>();
  EXPECT_NE(ra->sharedMaterial(), rb->sharedMaterial());
  EXPECT_NE(ra->sharedMaterial(), shared);
  EXPECT_EQ(ra->sharedMaterial()->GetFloat("_StencilRefForStacking"), 7.0f);
  EXPECT_EQ(rb->sharedMaterial()->GetFloat("_StencilRefForStacking"), 1.0f);
  // The material both copies came from must stay untouched, or one character's level would leak
  // into whatever else uses it.
  EXPECT_EQ(shared->GetFloat("_StencilRefForStacking"), 0.0f);
  EXPECT_EQ(Character::MaterialHash(*shared), "Test/CharacterParts");
}

// The delay is mean + deviation * z, where z = sqrt(-2 ln u1) * sin(2 pi u2) turns two uniform
// numbers into a normal one. For u1 = exp(-0.5) and u2 = 0.25 the root is 1 and the sine is 1, so
// a mean of 4 gives 5.
TEST(EyeBlinkTest, DelaysAroundTheMeanAndNeverBelowZero) {
  struct {
    float u1, u2, expected;
  } cases[] = {{1.0f, 0.3f, 4.0f},                                            // z = 0
               {std::exp(-0.5f), 0.25f, 5.0f},                               // z = 1
               {std::exp(-8.0f), 0.75f, 0.0f},                               // z = -4: clamped
               {1e-30f, 0.25f, 4.0f + std::sqrt(-2.0f * std::log(1e-30f))}};  // tiny u1 stays finite
  for (auto c : cases) EXPECT_NEAR(EyeBlink::BlinkDelay(4, 1, c.u1, c.u2), c.expected, 1e-4f);
}

TEST_F(CharacterPartsTest, NestedPinchesSaveTheClothOnceAndRestoreItAtTheLastStop) {
  auto* root = SceneObject::Create("character");
  auto* cape = SceneObject::Create("Cape", root);
  engine::render::MeshBuilder b;
  b.Grid({1, 1}, 2, 2);
  cape->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(b.ToMesh("cape"));
  auto* cloth = cape->AddComponent<engine::Cloth>();
  engine::Cloth::Settings s;
  s.damping = 0.37f;
  // One coefficient per vertex: a grid of 2 by 2 cells has 3 by 3 = 9 corners.
  s.coefficients.assign(9, {0.5f, 0.0f});
  cloth->SetSettings(s);
  auto* cc = root->AddComponent<CharacterCloth>();
  // CharacterCloth has its list of cloths once a frame has run, and the pinches below work from
  // that list.
  engine::testing::RunFrames(1);
  ASSERT_EQ(cc->ClothComponents().size(), 1u);

  // The first start saves the settings and removes the component. The second only deepens the
  // nesting; saving again would find no cloth and lose the settings.
  cc->OnPinchStart();
  cc->OnPinchStart();  // a second finger pair on the same character
  EXPECT_EQ(cape->GetComponent<engine::Cloth>(), nullptr);
  cc->OnPinchStop();
  EXPECT_EQ(cape->GetComponent<engine::Cloth>(), nullptr);  // still pinched
  cc->OnPinchStop();
  // The component is a new one, so the old cloth pointer must not be used any more. The saved
  // settings have to reach it, and the list has to point at it for the next pinch.
  auto* restored = cape->GetComponent<engine::Cloth>();
  ASSERT_NE(restored, nullptr);
  EXPECT_FLOAT_EQ(restored->settings().damping, 0.37f);
  EXPECT_EQ(restored->settings().coefficients.size(), 9u);
  EXPECT_EQ(cc->ClothComponents()[0], restored);
  cc->OnPinchStop();  // a stray stop changes nothing
  // A second restore would show up here as two cloths on the cape.
  EXPECT_EQ(cape->GetComponents<engine::Cloth>().size(), 1u);
}

TEST_F(CharacterPartsTest, ThreeCharactersStandInACentredRow) {
  auto* container = SceneObject::Create("Characters");
  auto tmpl = BoxCharacter(2.0f);
  for (int i = 0; i < 3; ++i) {
    auto* c = SceneObject::Instantiate(*tmpl, container);
    // At half scale the character is 1 unit tall, which tells the two possible drops apart: the
    // unscaled height gives y = -2 / 2 = -1, the scaled one would give -0.5.
    c->transform()->SetLocalScale(Vector3(0.5f));
  }
  CharacterLayout::LayoutGeneric(container->transform(), {0, 0}, CharacterLayout::CHARACTER_SPACING);
  const float xs[] = {-1, 0, 1};
  for (int i = 0; i < 3; ++i) {
    auto* t = container->transform()->GetChild(i);
    // Half of the height at scale 1 below the centre line; the scale stays.
    EXPECT_NEAR(glm::length(t->position() - Vector3(xs[i], -1.0f, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(t->localScale(), Vector3(0.5f));
  }
}

// World units straight onto the screen, `pixelsPerUnit` to the unit.
class FlatScreen : public IScreenCoordinateConverter {
 public:
  explicit FlatScreen(float pixelsPerUnit) : k_(pixelsPerUnit) {}
  // Inverse of WorldToScreenPoint for points at z 0; the depth is lost on the way to the screen.
  // The factor must not be zero, as it divides here.
  Vector3 ScreenToWorldPoint(const engine::Vector2& p) const override { return {p.x / k_, p.y / k_, 0.0f}; }
  engine::Vector2 WorldToScreenPoint(const Vector3& p) const override { return {p.x * k_, p.y * k_}; }
  // Rays start at z 0 and run parallel along +z, with no perspective, so sizes on the screen don't
  // depend on depth.
  engine::Ray ScreenPointToRay(const engine::Vector2& p) const override { return {ScreenToWorldPoint(p), {0, 0, 1}}; }
  engine::Matrix4x4 WorldToCameraMatrix() const override { return engine::Matrix4x4(1.0f); }

 private:
  float k_;
};

TEST_F(CharacterPartsTest, ATouchOnALimbSmallerThanAFingertipDragsTheWholeCharacter) {
  // A unit on the screen is an inch, so a fingertip is 0.375 units wide: a
  // limb 0.2 units across covers 28 percent of it, one of 0.22 units 34.
  struct Case {
    // The percentages compare areas: (0.2 / 0.375)^2 = 0.28 and (0.22 / 0.375)^2 = 0.34. The two
    // sizes thus sit on either side of the limit.
    const char* what;
    std::vector<float> limbSizes;
    bool easyMode, inactiveSmallLimb, forced;
  };
  // Easy mode forces the pick whatever the limbs are. Otherwise a single small active limb is
  // enough, even beside a large one, and having no limbs forces nothing.
  const Case cases[] = {
      {"no limbs", {}, false, false, false},
      {"no limbs, easy mode", {}, true, false, true},
      {"large limbs", {0.5f, 0.22f}, false, false, false},
      {"large limbs, easy mode", {0.5f}, true, false, true},
      {"one small limb", {0.5f, 0.2f}, false, false, true},
      {"a small limb switched off", {0.5f}, false, true, false},
  };
  // Using the screen's own DPI as pixels per unit makes one unit one inch on whatever machine runs
  // the test.
  const FlatScreen screen(ScreenUtils::ScreenDPI());
  auto tmpl = BoxCharacter(2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* o = SceneObject::Instantiate(*tmpl);
    auto addLimb = [&](float size) {
      auto* limb = SceneObject::Create("Limb", o);
      limb->transform()->SetPosition({0.3f, 1.0f, 0.0f});
      // The size is a diameter, the collider wants a radius.
      limb->AddComponent<engine::SphereCollider>()->SetRadius(size / 2);
      limb->AddComponent<Limb>();
      return limb;
    };
    for (float size : c.limbSizes) addLimb(size);
    // At 0.1 units this limb would force the pick if it were counted, so the case fails unless
    // inactive limbs are skipped.
    if (c.inactiveSmallLimb) addLimb(0.1f)->SetActive(false);
    engine::testing::RunFrames(1);
    EXPECT_EQ(o->GetComponent<Character>()->ShouldForceCharacterPick(screen, c.easyMode), c.forced);
    // Removed at once, so that its limbs and colliders are gone before the next case.
    engine::Object::DestroyImmediate(o);
  }
}

// A character whose pin point is 0.2 above its root, in the pin scene.
class CharacterOnTheStage : public CharacterPartsTest {
 protected:
  void SetUp() override {
    CharacterPartsTest::SetUp();
    // The scene is optional so that it can be built after the base SetUp; a plain member would be
    // constructed together with the fixture, before any SetUp runs.
    scene.emplace();
    container = SceneObject::Create("Characters");
    tmpl = BoxCharacter(2.0f);
    auto* feet = SceneObject::Create("Feet", tmpl.get());
    feet->transform()->SetLocalPosition({0, 0.2f, 0});
    auto* pin = tmpl->AddComponent<ScreenSpacePinObject>();
    // The value is a bit mask, not a layer number: this is layer 0, where the ground of the pin
    // scene is found.
    pin->SetPinToLayer(1 << 0);
    pin->SetPinPoint(feet->transform());
  }
  Character* Add() { return SceneObject::Instantiate(*tmpl, container)->GetComponent<Character>(); }

  // Members are destroyed from the bottom up, so the template and the scene go before the
  // temporary folder does.
  Cartoons::testing::TempDataFolder folder;
  std::optional<testing::PinScene> scene;
  SceneObject* container = nullptr;
  std::shared_ptr<SceneObject> tmpl;
};

TEST_F(CharacterOnTheStage, InitializeHandsThePinTheCameraAndMeasuresTheHeight) {
  Character* ch = Add();
  engine::testing::RunFrames(1);
  ch->Initialize(engine::Rect(0, 0, 16, 9), scene->camera);
  EXPECT_TRUE(ch->ScreenSpacePin()->IsPinned());
  EXPECT_FLOAT_EQ(ch->UnscaledWorldHeight(), 2.0f);
  ch->Unpin();
  EXPECT_FALSE(ch->ScreenSpacePin()->IsPinned());
  ch->Pin();
  EXPECT_TRUE(ch->ScreenSpacePin()->IsPinned());
}

TEST_F(CharacterOnTheStage, SnapToDepthPutsThePinPointOnTheGroundAlongTheRay) {
  Character* ch = Add();
  // With the root at y 0 the pin point is at (1, 0.2, 0), right on the ray below, so the snap
  // changes nothing but z.
  ch->transform()->SetPosition({1, 0, 0});
  engine::testing::RunFrames(1);
  // The capsule (radius 0.4) meets the wall's face at z 4.5 when its axis is
  // at 4.1; the root keeps its offset from the pin point.
  ch->SnapPositionToZ(engine::Ray({1, 0.2f, -3}, {0, 0, 1}));
  EXPECT_NEAR(glm::length(ch->transform()->position() - Vector3(1, 0, 4.1f)), 0.0f, 1e-3f);
  // Nothing on the pin's layers: it stays.
  ch->ScreenSpacePin()->SetPinToLayer(1 << 3);
  // Back to the start, because the first snap moved it; a ray that hits nothing must then leave
  // the position exactly equal.
  ch->transform()->SetPosition({1, 0, 0});
  ch->SnapPositionToZ(engine::Ray({1, 0.2f, -3}, {0, 0, 1}));
  EXPECT_EQ(ch->transform()->position(), Vector3(1, 0, 0));
}

TEST_F(CharacterOnTheStage, TheFirstRowDropsToTheGroundOnlyWhileTheDragSchemeSnapsToDepth) {
  for (int i = 0; i < 2; ++i) Add();
  engine::testing::RunFrames(1);
  // Under the scheme in force so far the row stays in the plane z 0.
  CharacterLayout::LayoutGeneric(container->transform(), {0, 0}, CharacterLayout::CHARACTER_SPACING);
  EXPECT_NEAR(container->transform()->GetChild(0)->position().z, 0.0f, 1e-4f);
  testing::PinScene::UseDragScheme(Cartoons::Drag3D::Scheme::ClassicWithSnapToZ);
  // Laying out again works from the centre, not from the current places, so x and y match the
  // first row and only the depth is new.
  CharacterLayout::LayoutGeneric(container->transform(), {0, 0}, CharacterLayout::CHARACTER_SPACING);
  for (int i = 0; i < 2; ++i) {
    const Vector3 p = container->transform()->GetChild(i)->position();
    // Two characters one unit apart stand at x -0.5 and 0.5, half their height of 2 below the
    // centre, with the capsule's axis 0.4 in front of the wall at 4.5.
    EXPECT_NEAR(glm::length(p - Vector3(i - 0.5f, -1.0f, 4.1f)), 0.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace Skitmaster
