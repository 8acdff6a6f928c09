#pragma once
// A stage character made in code, as the character templates make them: a
// torso capsule tagged "Torso", a left arm whose tip carries the limb and a
// collider tagged "Limb" (its joint at the shoulder), a medallion point over
// the head, a turning transform, and an animator with the parameters the
// touch actions set.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "stage/characters/character.h"
#include "stage/characters/limb.h"

namespace Skitmaster::testing {

struct TestCharacter {
  Character* character = nullptr;
  engine::SceneObject* body = nullptr;
  engine::SceneObject* joint = nullptr;
  engine::SceneObject* tip = nullptr;
  Limb* limb = nullptr;
  engine::Animator* animator() const { return character->Animator(); }
  engine::Vector3 position() const { return character->transform()->position(); }
};

// Under `characters` (the stage's container), standing at `at`, at the
// stacking level `level`.
TestCharacter MakeTestCharacter(engine::SceneObject* characters, const std::string& name, const engine::Vector3& at,
                                int level);

}  // namespace Skitmaster::testing
