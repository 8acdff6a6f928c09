/*
 * Builds a small character hierarchy straight in the scene and hands back pointers to the parts a
 * test works with. The root carries the animator and the Character, and a Turn object below it
 * holds the torso and the arm, while the medallion point hangs from the root itself. The Character
 * is added last and then wired to pieces that already exist.
 */
#include "stage/testing/test_character.h"

#include <memory>

#include "engine/animation/animator_controller.h"
#include "engine/physics/collider.h"

namespace Skitmaster::testing {

namespace {

std::shared_ptr<const engine::AnimatorController> CharacterController() {
  // Built on the first call and kept, so all test characters share one controller.
  static auto controller = [] {
    engine::AnimatorControllerBuilder b("TestCharacter");
    b.Int("Action").Bool("IsTalking").Float("Speed").Int("Direction").Trigger("CharacterAction");
    b.Layer("Base").State("Blend Tree");
    return b.Build();
  }();
  return controller;
}

}  // namespace

TestCharacter MakeTestCharacter(engine::SceneObject* characters, const std::string& name, const engine::Vector3& at,
                                int level) {
  using engine::SceneObject;
  using engine::Vector3;
  TestCharacter t;
  auto* root = SceneObject::Create(name, characters);
  root->transform()->SetPosition(at);
  root->AddComponent<engine::Animator>(CharacterController());
  auto* turn = SceneObject::Create("Turn", root);
  t.body = SceneObject::Create("Body", turn);
  t.body->SetTag("Torso");
  t.body->transform()->SetLocalPosition(Vector3(0.0f, 0.5f, 0.0f));
  auto* capsule = t.body->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.35f);
  capsule->SetHeight(1.0f);
  t.joint = SceneObject::Create("ArmL", turn);
  t.joint->transform()->SetLocalPosition(Vector3(-0.45f, 0.8f, 0.0f));
  t.tip = SceneObject::Create("ArmLTip", t.joint);
  t.tip->SetTag("Limb");
  t.tip->transform()->SetLocalPosition(Vector3(0.0f, -0.4f, 0.0f));
  auto* arm = t.tip->AddComponent<engine::CapsuleCollider>();
  arm->SetRadius(0.1f);
  arm->SetHeight(0.5f);
  // The tip hangs 0.4 below the joint, so a centre 0.2 up from the tip puts the capsule midway
  // along the arm.
  arm->SetCenter(Vector3(0.0f, 0.2f, 0.0f));
  t.limb = t.tip->AddComponent<Limb>();
  auto* marker = SceneObject::Create("MedallionPoint", root);
  marker->transform()->SetLocalPosition(Vector3(0.0f, 1.1f, 0.0f));
  t.character = root->AddComponent<Character>();
  t.character->SetAnimator(root->GetComponent<engine::Animator>());
  t.character->SetTurningTransform(turn->transform());
  t.character->SetMedallionPoint(marker->transform());
  t.character->SetSortingLayer(level);
  return t;
}

}  // namespace Skitmaster::testing
