#pragma once
// The stage scene, and a setting made in code for stage tests: 16 x 9 world
// units at z = 0, centred on the origin, its camera limits between z -40
// and -10.
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/settings/background.h"

namespace Skitmaster::testing {

// Loads the stage scene "SkitCanvas" and returns its root (null if missing).
inline SkitCanvas* LoadStageScene() {
  SkitCanvas::RegisterScene();
  engine::SceneManager::LoadScene(SkitCanvas::SCENE_NAME);
  for (auto* root : engine::SceneManager::GetSceneByName(SkitCanvas::SCENE_NAME)->GetRootGameObjects()) {
    if (auto* s = root->GetComponent<SkitCanvas>()) return s;
  }
  return nullptr;
}

inline Background* AddTestSetting(SkitCanvas* stage) {
  using engine::SceneObject;
  auto* root = SceneObject::Create("Setting", stage->Root()->sceneObject());
  auto* setting = root->AddComponent<Background>();
  auto* boundsObject = SceneObject::Create("Bounds", root);
  auto* bounds = boundsObject->AddComponent<BackgroundBounds>();
  auto zoom = [&](float z) {
    auto* o = SceneObject::Create("Zoom", boundsObject);
    o->transform()->SetPosition(engine::Vector3(0, 0, z));
    auto* c = o->AddComponent<engine::render::Camera>();
    c->SetEnabled(false);
    return c;
  };
  bounds->SetZoomCameras({zoom(-40.0f), zoom(-10.0f)});
  bounds->OverrideExtents(engine::Vector2(16.0f, 9.0f), engine::Vector3(0.0f));
  setting->SetBackgroundBounds(bounds);
  setting->SetBundleName("settings/test");
  setting->SetId(7);
  stage->SetBackground(setting);
  return setting;
}

}  // namespace Skitmaster::testing
