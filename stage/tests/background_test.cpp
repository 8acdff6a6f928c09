// A setting on the stage: the camera clamp at every side and both zoom
// depths, the field of view, the camera spots, and what a setting does to
// itself when it is made (material copies, the foreground's stencil value,
// cameras left on).
#include "stage/settings/background.h"

#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "stage/loading/stage_components.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::Vector3;
using engine::render::Camera;
using engine::testing::LogCapture;

// A setting with a W x H rectangle centred at the origin and zoom cameras at
// the two depths, seen by a stage camera looking along +z.
struct BoundsRig {
  SceneObject* root;
  Background* setting;
  BackgroundBounds* bounds;
  Camera* stageCamera;
};

// The depths are world z in front of a rectangle at z = 0, so they are negative, and wideZ, the
// farther one, must be the smaller number.
BoundsRig MakeRig(float w, float h, float wideZ, float tightZ) {
  BoundsRig r{};
  r.root = SceneObject::Create("Setting");
  r.setting = r.root->AddComponent<Background>();
  auto* boundsObject = SceneObject::Create("Bounds", r.root);
  r.bounds = boundsObject->AddComponent<BackgroundBounds>();
  auto zoom = [&](const char* name, float z) {
    auto* o = SceneObject::Create(name, boundsObject);
    o->transform()->SetPosition(Vector3(0, 0, z));
    auto* c = o->AddComponent<Camera>();
    c->SetEnabled(false);
    return c;
  };
  r.bounds->SetZoomCameras({zoom("Wide", wideZ), zoom("Tight", tightZ)});
  // Gives the rectangle its size directly, so the rig needs no prefab data. This has to come
  // before the first clamp, which fixes the planes for good.
  r.bounds->OverrideExtents(engine::Vector2(w, h), Vector3(0.0f));
  r.setting->SetBackgroundBounds(r.bounds);
  // Neither a field of view nor an aspect is set here. The expected numbers below hold for a 16:9
  // view with the setting's own 25 degrees across.
  r.stageCamera = SceneObject::Create("StageCamera")->AddComponent<Camera>();
  return r;
}

class SettingTest : public engine::testing::EngineTest {
 protected:
  // The prefab text further down names component types as strings, so they are registered before
  // any test body runs.
  void SetUp() override { RegisterStageComponents(); }
};

TEST_F(SettingTest, ClampKeepsTheViewInsideTheRectangleAtEverySideAndDepth) {
  // 16 x 9 at z = 0; horizontal 25 degrees: half the view is 0.221695 of the
  // distance wide and 0.124703 high, so a centred camera first sees the
  // edges from 36.086 back.
  BoundsRig r = MakeRig(16.0f, 9.0f, -40.0f, -10.0f);
  // Half the view per unit of distance: tan(12.5 degrees), and 9/16 of it for the height. At 20
  // back that is 4.434 wide and 2.494 high, so the left case expects x = -8 + 4.434 = -3.566 and
  // the below case y = -4.5 + 2.494 = -2.006.
  const float tanH = 0.2216947f, tanV = 0.1247033f;
  // Each case gives the wished position and the clamped one. Depth decides the room on the other
  // two axes: at z = -10 half the view is 2.217 wide, so x may go to 5.783, while at -36.086 the
  // view fills the rectangle and x and y can only be 0.
  struct Case {
    const char* what;
    Vector3 in, out;
  } cases[] = {
      {"inside", {1, 1, -20}, {1, 1, -20}},
      {"left", {-100, 0, -20}, {-8 + 20 * tanH, 0, -20}},
      {"right", {100, 0, -20}, {8 - 20 * tanH, 0, -20}},
      {"below", {0, -100, -20}, {0, -4.5f + 20 * tanV, -20}},
      {"above", {0, 100, -20}, {0, 4.5f - 20 * tanV, -20}},
      {"too far back: the widest depth at which the view fits", {0, 0, -100}, {0, 0, -36.0862f}},
      {"too close: the tight camera's depth", {0, 0, 5}, {0, 0, -10}},
      {"right at the tight depth", {100, 0, 0}, {8 - 10 * tanH, 0, -10}},
      {"above at the tight depth", {0, 100, 0}, {0, 4.5f - 10 * tanV, -10}},
      {"left, below and behind: depth first, then y, then x", {-100, -100, -100}, {0, 0, -36.0862f}},
  };
  for (const auto& c : cases) {
    const Vector3 got = r.bounds->GetClampedPosition(*r.stageCamera, c.in, *r.setting);
    EXPECT_NEAR(got.x, c.out.x, 2e-3f) << c.what;
    EXPECT_NEAR(got.y, c.out.y, 2e-3f) << c.what;
    EXPECT_NEAR(got.z, c.out.z, 2e-3f) << c.what;
  }
  EXPECT_EQ(r.bounds->BoundsFrustumPlanes().size(), 6u);
}

TEST_F(SettingTest, ARectangleSmallerThanTheViewHoldsTheCameraOnOneSideOrTheOther) {
  // 4 x 2.25: the view fits only from 9.02 back, but the tight camera says 10.
  BoundsRig r = MakeRig(4.0f, 2.25f, -40.0f, -10.0f);
  // Half the width is 2, and 2 / 0.221695 is about 9.02, so the lower bound on z lies at -9.02,
  // above the upper bound of -10. The range is crossed, and the answer depends on the side the
  // camera comes from: -50 is under the lower bound and stops there, 0 is over the upper bound and
  // goes to -10.
  EXPECT_NEAR(r.bounds->GetClampedPosition(*r.stageCamera, {0, 0, -50}, *r.setting).z, -9.0216f, 1e-3f) << "from below: the lower bound";
  EXPECT_NEAR(r.bounds->GetClampedPosition(*r.stageCamera, {0, 0, 0}, *r.setting).z, -10.0f, 1e-4f) << "otherwise the upper";
}

TEST_F(SettingTest, ClampPlanesAreBuiltOnceAndKept) {
  BoundsRig r = MakeRig(16.0f, 9.0f, -40.0f, -10.0f);
  const Vector3 first = r.bounds->GetClampedPosition(*r.stageCamera, {100, 0, -20}, *r.setting);
  // Widening the rectangle after the first clamp has no effect on later ones. With new planes x
  // would stop at 15 - 4.434 = 10.566; it stays at 3.566.
  r.bounds->OverrideExtents(engine::Vector2(30.0f, 20.0f), Vector3(0.0f));
  EXPECT_EQ(r.bounds->GetClampedPosition(*r.stageCamera, {100, 0, -20}, *r.setting), first);
}

TEST_F(SettingTest, FieldOfViewFollowsItsTypeAndTheCameraShape) {
  BoundsRig r = MakeRig(16.0f, 9.0f, -40.0f, -10.0f);
  // The default angle is measured across, so the height follows from the aspect: 2 * atan(tan(12.5
  // degrees) / 1.7778) is about 14.22 degrees.
  EXPECT_NEAR(r.setting->GetVertCameraFovFromAspect(1.7777778f), 14.2f, 0.05f);
  r.setting->SetCameraFov(Background::CameraFovType::Vertical, 30.0f);
  EXPECT_EQ(r.setting->GetVertCameraFovFromAspect(0.5f), 30.0f);
}

TEST_F(SettingTest, CameraSpots) {
  BoundsRig r = MakeRig(16.0f, 9.0f, -40.0f, -10.0f);
  LogCapture log;
  r.setting->SetupDefaultLocation();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Can't setup location"));
  EXPECT_EQ(r.setting->GetLocationCameraPosition(), Vector3(0.0f));

  for (const char* id : {"beach", "pier"}) {
    auto* spot = SceneObject::Create(id, r.root);
    auto* camera = SceneObject::Create("Camera", spot);
    // The first letter picks x: 1 for beach, 2 for pier, so the position tells which spot is
    // current.
    camera->transform()->SetPosition(Vector3(id[0] == 'b' ? 1.0f : 2.0f, 1.5f, -17.0f));
    camera->AddComponent<Camera>()->SetEnabled(false);
    spot->AddComponent<BackgroundLocation>()->SetId(id);  // takes the camera below it
  }
  r.setting->SetupDefaultLocation();
  EXPECT_EQ(r.setting->CurrentLocation()->Id(), "beach");
  EXPECT_EQ(r.setting->GetLocationCameraPosition(), Vector3(1.0f, 1.5f, -17.0f));
  r.setting->SetLocation("pier");
  EXPECT_EQ(r.setting->GetLocationCameraPosition().x, 2.0f);
  // An unknown id clears the current spot; the setting does not stay at the pier.
  r.setting->SetLocation("moon");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Can't set location: moon"));
  EXPECT_EQ(r.setting->CurrentLocation(), nullptr);
}

// A setting as the content tool writes one, reduced to the parts this test
// looks at: two props with one picture on different layers, a third on the
// same layer as the first, a foreground, and a camera left on.
constexpr const char* kSettingPrefab = R"(prefab: 1
root:
  name: Test Setting
  components:
    - {type: Background, bounds: {ref: bounds}}
    - {type: CharacterEventContext}
  children:
    - name: Bounds
      id: bounds
      components: [{type: BackgroundBounds, size: [16, 9], center: [0, 0, 0]}]
    - name: LeftBush
      components:
        - {type: MeshFilter, mesh: {vertices: [0,0,0, 0,1,0, 1,1,0], triangles: [0, 1, 2]}}
        - {type: MeshRenderer, materials: [{shader: Skitmaster/EnvironmentTransparent, textures: {_OTex: bush.png}}]}
    - name: RightBush
      components:
        - {type: MeshFilter, mesh: {vertices: [0,0,0, 0,1,0, 1,1,0], triangles: [0, 1, 2]}}
        - {type: MeshRenderer, materials: [{shader: Skitmaster/EnvironmentTransparent, textures: {_OTex: bush.png}}]}
    - name: FrontBush
      layer: EnvironmentForeground
      components:
        - {type: MeshFilter, mesh: {vertices: [0,0,0, 0,1,0, 1,1,0], triangles: [0, 1, 2]}}
        - {type: MeshRenderer, materials: [{shader: Skitmaster/EnvironmentForeground, textures: {_OTex: bush.png}}]}
    - name: ForgottenCamera
      components: [{type: Camera}]
)";

TEST_F(SettingTest, AMadeSettingCopiesItsMaterialsStampsItsForegroundAndSwitchesOffCameras) {
  auto bush = engine::render::Texture2D::Create(2, 2);
  bush->SetName("bush.png");
  auto original = engine::Prefab::Load(kSettingPrefab, [&](std::string_view n) -> std::shared_ptr<engine::Object> {
    return n == "bush.png" ? bush : nullptr;
  });
  // Children count from 0 in prefab order: 0 is Bounds, 1 to 3 are the bushes, 4 is the camera.
  // This material is taken from the template before copying, to compare against.
  const auto* shared = original->children()[1]->GetComponent<engine::render::MeshRenderer>()->sharedMaterial().get();
  // Opened before the copy is made, as the message about the enabled camera comes out during the
  // copying.
  LogCapture log;
  SceneObject* copy = SceneObject::Instantiate(*original);
  auto* setting = copy->GetComponent<Background>();
  ASSERT_TRUE(setting);
  EXPECT_TRUE(setting->EventContext());
  EXPECT_TRUE(setting->CameraBounds());

  auto material = [&](int child) { return copy->children()[child]->GetComponent<engine::render::MeshRenderer>()->sharedMaterial(); };
  EXPECT_NE(material(1).get(), shared) << "the template's material is not changed";
  EXPECT_EQ(material(1), material(2)) << "same shader, picture and layer: one copy";
  EXPECT_NE(material(1), material(3)) << "another layer: another copy";
  // Three renderers, two entries: the left and right bush share a key, and the front one differs
  // in layer and shader.
  EXPECT_EQ(setting->MaterialCache().size(), 2u);
  EXPECT_EQ(material(3)->GetFloat(Background::kStencilRefProperty), 8.0f) << "the foreground draws over every character";
  EXPECT_EQ(material(1)->GetFloat(Background::kStencilRefProperty), 0.0f);

  EXPECT_FALSE(copy->children()[4]->GetComponent<Camera>()->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Background has enabled cameras: ForgottenCamera"));
  // The key is shader name, texture name and layer name joined in that order.
  EXPECT_EQ(Background::MaterialHash(*material(3), "EnvironmentForeground"),
            std::string("Skitmaster/EnvironmentForeground") + "bush.png" + "EnvironmentForeground");
}

}  // namespace
}  // namespace Skitmaster
