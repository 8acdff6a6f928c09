#pragma once
// What a pinned character stands in, for the stage's tests: a camera 10
// units in front of the stage and a wall behind it (z 4.5 to 5.5, layer 0),
// and the app-state drag scheme.
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"

namespace Skitmaster::testing {

struct PinScene {
  engine::render::Camera* camera = nullptr;

  PinScene() {
    camera = engine::SceneObject::Create("Camera")->AddComponent<engine::render::Camera>();
    camera->transform()->SetPosition(engine::Vector3(0, 1, -10));
    auto* wall = engine::SceneObject::Create("Wall");
    wall->transform()->SetPosition(engine::Vector3(0, 0, 5));
    wall->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40, 40, 1));
  }

  static void UseDragScheme(Cartoons::Drag3D::Scheme scheme) {
    auto momentos = Cartoons::AppMomentos::GetMomentos(Cartoons::DB::Connection());
    momentos.CharacterDragScheme = scheme;
    Cartoons::testing::Save(momentos);
  }
};

}  // namespace Skitmaster::testing
