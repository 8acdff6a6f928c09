// The scene-object utilities that work on cameras and renderers. Nothing is
// drawn, so no GL is needed: a camera's pre-render event is raised by hand
// where a test needs one.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"
#include "framework/math/math_utils.h"
#include "framework/objects/lock_world_position.h"
#include "framework/objects/scene_checker.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/objects/scope_guard.h"

namespace {

using engine::Bounds;
using engine::SceneObject;
using engine::Vector3;
using engine::render::Camera;
using engine::render::Material;
using engine::render::MeshFilter;
using engine::render::MeshRenderer;
using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using Vorlo::Core::DebugUtils::SceneChecker;
using Vorlo::Core::Extensions::SceneObjectExtensions;
using Vorlo::Core::SceneObjectUtils::LockWorldPosition;

class Runner : public engine::Component {};

class SceneObjectRenderTest : public EngineTest {
 protected:
  // An object drawing a box of `size` centred on its origin.
  static MeshRenderer* Box(const char* name, const Vector3& position, const Vector3& size,
                           SceneObject* parent = nullptr) {
    auto* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
    o->transform()->SetPosition(position);
    auto mesh = engine::render::Mesh::Create(name);
    const Vector3 h = size * 0.5f;
    mesh->SetVertices({-h, h, {h.x, -h.y, -h.z}});
    mesh->RecalculateBounds();
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create(engine::render::shaders::kUnlitTexture));
    return r;
  }
  static Camera* AddCamera(const char* name) { return SceneObject::Create(name)->AddComponent<Camera>(); }
};

void ExpectBounds(const Bounds& b, const Vector3& min, const Vector3& max) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(b.min()[i], min[i]) << "min " << i;
    EXPECT_FLOAT_EQ(b.max()[i], max[i]) << "max " << i;
  }
}

TEST_F(SceneObjectRenderTest, BoundsStartAtTheObjectAndTakeInItsActiveRenderers) {
  auto* character = SceneObject::Create("character");
  character->transform()->SetPosition({1, 2, 3});
  // Without renderers: a zero-size box at the object's position.
  ExpectBounds(SceneObjectExtensions::GetBounds(character), {1, 2, 3}, {1, 2, 3});

  // Renderers that lie elsewhere: the box still holds the object's position.
  Box("body", {5, 2, 3}, {2, 2, 2}, character);
  ExpectBounds(SceneObjectExtensions::GetBounds(character), {1, 1, 2}, {6, 3, 4});

  // An inactive descendant does not count; a disabled renderer on an active
  // object does, as the engine's children query returns it.
  auto* hidden = Box("hidden", {20, 2, 3}, {2, 2, 2}, character);
  hidden->sceneObject()->SetActive(false);
  auto* disabled = Box("disabled", {1, -4, 3}, {2, 2, 2}, character);
  disabled->SetEnabled(false);
  ExpectBounds(SceneObjectExtensions::GetBounds(character), {0, -5, 2}, {6, 3, 4});

  // An inactive object measures as a point at its position.
  character->SetActive(false);
  ExpectBounds(SceneObjectExtensions::GetBounds(character), {1, 2, 3}, {1, 2, 3});

  EXPECT_THROW(SceneObjectExtensions::GetBounds(nullptr), engine::MissingException);
  engine::Object::DestroyImmediate(character);
  EXPECT_THROW(SceneObjectExtensions::GetBounds(character), engine::MissingException);
}

TEST_F(SceneObjectRenderTest, LockWorldPositionHoldsLockedAxesAndNotesLateMoves) {
  auto* renderer = Box("locked", {1, 1, 1}, {1, 1, 1});
  SceneObject* locked = renderer->sceneObject();
  auto* lock = locked->AddComponent<LockWorldPosition>();
  lock->LockY(false);
  locked->transform()->SetPosition({5, 5, 5});
  auto* camera = AddCamera("camera");
  RunFrames(1);
  EXPECT_EQ(locked->transform()->position(), Vector3(1, 5, 1));

  LogCapture log;
  camera->onPreRender.Invoke(camera);  // nothing moved it since its LateUpdate
  EXPECT_EQ(log.Count(engine::LogType::Info), 0);

  locked->transform()->SetPosition({2, 5, 1});  // moved after the LateUpdate pass
  camera->onPreRender.Invoke(camera);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "LockWorldPosition on \"locked\""));

  // A camera that does not draw the object's layer has nothing to say.
  const int before = log.Count(engine::LogType::Info);
  camera->SetCullingMask(~(1 << 3));
  locked->SetLayer(3);
  camera->onPreRender.Invoke(camera);
  EXPECT_EQ(log.Count(engine::LogType::Info), before);

  // Once the lock is gone its watch goes with it.
  EXPECT_EQ(camera->onPreRender.Count(), 1u);
  engine::Object::DestroyImmediate(lock);
  EXPECT_EQ(camera->onPreRender.Count(), 0u);
  camera->onPreRender.Invoke(camera);
}

TEST_F(SceneObjectRenderTest, SceneCheckerSilencesExtraCamerasAndStripsUnapprovedShaders) {
  auto* checker = SceneObject::Create("checker")->AddComponent<SceneChecker>();
  std::vector<Camera*> cameras{AddCamera("a"), AddCamera("b"), AddCamera("c")};
  {
    LogCapture log;
    checker->CheckCameras();  // three are allowed
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(cameras[0]->cullingMask(), -1);
  }
  cameras.push_back(AddCamera("d"));
  {
    LogCapture log;
    checker->CheckCameras();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Too many cameras enabled: 4"));
    EXPECT_EQ(log.Count(engine::LogType::Warning), 4);  // every camera, not only the extra one
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Disabling camera: a"));
    for (auto* c : cameras) EXPECT_EQ(c->cullingMask(), 0) << c->sceneObject()->name();
  }

  auto* renderer = Box("prop", {0, 0, 0}, {1, 1, 1});
  auto approved = renderer->sharedMaterial();
  auto unapproved = Material::Create(engine::render::shaders::kCharacterVertexColor);
  renderer->SetSharedMaterials({approved, unapproved});
  auto* clean = Box("clean", {0, 0, 0}, {1, 1, 1});
  LogCapture log;
  checker->CheckMaterials();
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials()[0], approved);
  EXPECT_EQ(renderer->sharedMaterials()[1], nullptr);
  EXPECT_EQ(unapproved->shader()->name(), engine::render::shaders::kCharacterVertexColor);  // the asset is kept
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Unapproved shader found on object named \"prop\"."));
  EXPECT_FALSE(log.Contains(engine::LogType::Info, "\"clean\""));
  EXPECT_NE(clean->sharedMaterial(), nullptr);

  checker->SetApprovedShaderPrefixes({"Skitmaster/", "Unlit"});
  renderer->SetSharedMaterials({approved, unapproved});
  checker->CheckMaterials();
  EXPECT_EQ(renderer->sharedMaterials()[1], unapproved);
}

TEST_F(SceneObjectRenderTest, SceneCheckTaskRepeatsUntilTheCheckerGoes) {
  auto* checker = SceneObject::Create("checker")->AddComponent<SceneChecker>();
  checker->SetSecondsBetweenRefresh(0.25f);
  checker->SetMaxCameraCount(0);
  auto handle = checker->StartTask(checker->CheckSceneCoroutine());
  auto* camera = AddCamera("camera");
  RunFrames(10);
  EXPECT_EQ(camera->cullingMask(), -1);  // not before the first wait is over
  RunFrames(10);
  EXPECT_EQ(camera->cullingMask(), 0);
  camera->SetCullingMask(-1);
  RunFrames(16);
  EXPECT_EQ(camera->cullingMask(), 0);  // again after the next period

  // Run from another component, the task ends once the checker is gone.
  auto* other = SceneObject::Create("other")->AddComponent<SceneChecker>();
  auto* runner = SceneObject::Create("runner")->AddComponent<Runner>();
  other->SetMaxCameraCount(0);
  runner->StartTask(other->CheckSceneCoroutine());
  engine::Object::Destroy(checker->sceneObject());
  engine::Object::Destroy(other->sceneObject());
  RunFrames(1);
  camera->SetCullingMask(-1);
  RunFrames(30);
  EXPECT_EQ(camera->cullingMask(), -1);
}

struct ScreenCase {
  engine::Rect viewport;
  engine::Vector2 device;
  engine::Vector2 camera;
};

TEST_F(SceneObjectRenderTest, ScreenPointsConvertBetweenDeviceAndCameraPixels) {
  const engine::Vector2Int screen(engine::Screen::width(), engine::Screen::height());
  Vorlo::Core::ErrorHandlingUtils::ScopeGuard restore([screen] { engine::Screen::SetSize(screen.x, screen.y); });
  engine::Screen::SetSize(1920, 1080);
  auto* camera = AddCamera("camera");
  const ScreenCase cases[] = {
      {{0, 0, 1, 1}, {960, 540}, {960, 540}},
      {{0, 0, 0.5f, 0.5f}, {960, 540}, {480, 270}},
      {{0, 0, 0.5f, 1}, {100, 300}, {50, 300}},
      {{0.25f, 0, 0.5f, 0.25f}, {1920, 1080}, {960, 270}},
  };
  for (const auto& c : cases) {
    camera->SetRect(c.viewport);
    const engine::Vector2 toCamera = Skitmaster::ScreenUtils::DeviceScreenToCameraScreen(camera, c.device);
    EXPECT_FLOAT_EQ(toCamera.x, c.camera.x);
    EXPECT_FLOAT_EQ(toCamera.y, c.camera.y);
    const engine::Vector2 back = Skitmaster::ScreenUtils::CameraScreenToDeviceScreen(camera, c.camera);
    EXPECT_FLOAT_EQ(back.x, c.device.x);
    EXPECT_FLOAT_EQ(back.y, c.device.y);
  }
  EXPECT_THROW(Skitmaster::ScreenUtils::DeviceScreenToCameraScreen(nullptr, {}), engine::ArgumentException);
}

}  // namespace
