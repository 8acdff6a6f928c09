#include "stage/canvas/character_layout.h"

#include "data/db/data_files.h"
#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/settings/background.h"

namespace Skitmaster {

namespace {

// The idle state: "Idle" on the second layer where the controller has one,
// else the base layer's first state (the stock characters idle in their
// locomotion blend at rest).
void StartIdle(engine::Animator& animator, float normalizedTime) {
  if (animator.HasState(1, "Idle")) {
    animator.Play("Idle", 1, normalizedTime);
    return;
  }
  const auto& controller = animator.runtimeAnimatorController();
  if (!controller || controller->layers().empty()) return;
  const auto& base = controller->layers().front();
  if (base.defaultState < 0 || static_cast<std::size_t>(base.defaultState) >= base.states.size()) return;
  animator.Play(base.states[static_cast<std::size_t>(base.defaultState)].name, 0, normalizedTime);
}

// The rectangle the setting lets the camera show (the stage's own without
// a setting).
engine::Rect CameraBoundsOf(SkitCanvas& stage) {
  Background* setting = stage.Background();
  BackgroundBounds* bounds = setting ? setting->CameraBounds() : nullptr;
  if (!bounds) return stage.Bounds();
  const engine::Vector3 c = bounds->Center();
  return engine::Rect(c.x - bounds->Width() / 2.0f, c.y - bounds->Height() / 2.0f, bounds->Width(), bounds->Height());
}

// Moves `character` so that its feet rest on the ground right under them,
// at its own depth: in front of every prop that stands further back, behind
// the setting's foreground. Where that ground lies below the camera's view
// (a camera close in), the feet stand on the lowest ground the view shows,
// a margin above its bottom edge. Nothing changes for a character without a
// pin or with no ground under it.
void StandOnTheGround(engine::render::Camera& camera, Character& character) {
  ScreenSpacePinObject* pin = character.ScreenSpacePin();
  if (!pin || !pin->IsPinningRequired()) return;
  const engine::Vector3 feet = pin->PinPointPosition();
  constexpr float kAbove = 100.0f;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(engine::Ray(feet + engine::Vector3(0.0f, kAbove, 0.0f), {0.0f, -1.0f, 0.0f}), hit,
                                2.0f * kAbove, pin->PinToLayer())) {
    return;
  }
  engine::Vector3 ground = hit.point;
  const engine::Vector3 onView = camera.WorldToViewportPoint(ground);
  if (onView.z <= 0.0f) return;
  if (onView.y < CharacterLayout::GROUND_VIEW_MARGIN) {
    const engine::Ray sight = camera.ViewportPointToRay({onView.x, CharacterLayout::GROUND_VIEW_MARGIN, 0.0f});
    if (!engine::Physics::Raycast(sight, hit, ScreenSpacePinObject::MAX_RAYCAST_DISTANCE, pin->PinToLayer())) return;
    ground = hit.point;
  }
  character.transform()->SetPosition(character.transform()->position() + (ground - feet));
}

}  // namespace

void CharacterLayout::Place(SkitCanvas& stage, engine::SceneObject& object, int sortingLayer,
                            const Random01& random01) {
  auto* character = object.GetComponent<Character>();
  if (!character) throw engine::MissingException("the loaded object has no Character");
  object.SetParent(stage.Characters(), false);
  // The cast stands in the order it was asked for, whatever order its loads
  // finish in: before the first character that comes later in the cast.
  int index = 0;
  for (const auto& child : stage.Characters()->children()) {
    if (child.get() == &object) continue;
    const Character* other = child->GetComponent<Character>();
    if (other && other->SortingLayer() > sortingLayer) break;
    ++index;
  }
  object.transform()->SetSiblingIndex(index);
  const float r1 = random01(), r2 = random01();
  object.transform()->SetLocalPosition({10.0f * r1 - 5.0f, 6.5f * r2 - 3.25f, 0.0f});
  object.SetName(Cartoons::NewGuid());
  character->SetSortingLayer(sortingLayer);
  const float r3 = random01();
  if (engine::Animator* animator = character->Animator()) StartIdle(*animator, r3);
  character->Initialize(CameraBoundsOf(stage), stage.RenderCamera());
}

void CharacterLayout::Layout(SkitCanvas& skitCanvas) {
  engine::SceneObject* characters = skitCanvas.Characters();
  if (!characters) return;
  const engine::Vector3 camera = skitCanvas.CameraPosition();
  LayoutGeneric(characters->transform(), {camera.x, camera.y}, CHARACTER_SPACING);
  // The row stands on the open ground in front of the setting's props, not
  // where its middle line would put the feet (far back, on the props).
  engine::render::Camera* view = skitCanvas.RenderCamera();
  if (!view) return;
  for (int i = 0; i < characters->transform()->childCount(); ++i) {
    auto* character = characters->transform()->GetChild(i)->GetComponent<Character>();
    if (!character) continue;
    StandOnTheGround(*view, *character);
    character->Pin();
  }
}

void CharacterLayout::LayoutGeneric(engine::Transform* container, const engine::Vector2& c, float s) {
  const int n = container->childCount();
  bool snapping = false, askedSnapping = false;
  for (int i = 0; i < n; ++i) {
    engine::Transform* child = container->GetChild(i);
    const engine::Vector3 scale = child->localScale();
    child->SetLocalScale(engine::Vector3(1.0f));
    const float h = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(child->sceneObject()).extents.y;
    const engine::Vector3 at{c.x + s * (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f), c.y - h, 0.0f};
    child->SetPosition(at);
    child->SetLocalScale(scale);
    auto* character = child->GetComponent<Character>();
    if (!character) continue;
    character->Pin();
    if (!askedSnapping) {
      snapping = Cartoons::Drag3D::GetIsSnappingToZ();
      askedSnapping = true;
    }
    if (snapping) character->SnapPositionToZ(engine::Ray(at - engine::Vector3(0.0f, 0.0f, 10.0f), {0.0f, 0.0f, 1.0f}));
  }
}

}  // namespace Skitmaster
