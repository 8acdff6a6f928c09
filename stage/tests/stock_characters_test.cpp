// The stock characters the build made keep the contract the stage relies
// on and load from their rows.
#include <gtest/gtest.h>

#include <set>

#include "data/db/db.h"
#include "engine/animation/animator.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/lighting.h"
#include "stage/character.h"
#include "stage/character_cloth.h"
#include "stage/character_methods.h"
#include "stage/eye_blink.h"
#include "stage/limb.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using Skitmaster::testing::StageHarness;

class StockCharacters : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<StageHarness>(SKIT_CONTENT_DIR);
    ASSERT_TRUE(harness_->MergeCatalog());
  }
  std::vector<Cartoons::Character> Rows() {
    return Cartoons::DB::Connection().Table<Cartoons::Character>().Where(&Cartoons::Character::IsCustom, false).ToList();
  }
  SceneObject* Load(const Cartoons::Character& row) {
    SceneObject* got = nullptr;
    EXPECT_TRUE(harness_->Run(CharacterMethods::LoadSceneObject(row, [&](SceneObject* o) { got = o; })));
    return got;
  }
  std::unique_ptr<StageHarness> harness_;
};

TEST_F(StockCharacters, EveryOneKeepsTheTemplateContract) {
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 3u);
  int withCloth = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.BundleName.value_or(""));
    SceneObject* o = Load(row);
    ASSERT_NE(o, nullptr);
    auto* ch = o->GetComponent<Character>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->CharacterId(), row.Id);
    auto* animator = ch->Animator();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasState(0, "Blend Tree"));
    using T = engine::AnimatorControllerParameterType;
    for (auto [name, type] : std::vector<std::pair<const char*, T>>{{"Action", T::Int}, {"IsTalking", T::Bool}, {"Speed", T::Float},
                                                                     {"Direction", T::Int}, {"CharacterAction", T::Trigger},
                                                                     {"EyeBlink", T::Trigger}}) {
      EXPECT_TRUE(animator->HasParameter(name, type)) << name;
    }
    EXPECT_TRUE(ch->MedallionPoint() && ch->ThumbnailCameraPoint() && ch->MedallionCameraPoint() && ch->TurningTransform());
    ASSERT_NE(ch->FacePlate(), nullptr);
    EXPECT_GE(ch->FacePlateHidables().size(), 3u);
    EXPECT_NE(o->GetComponent<EyeBlink>(), nullptr);
    ASSERT_NE(ch->Mapper(), nullptr);
    EXPECT_GE(ch->Mapper()->Regions().size(), 3u);
    const auto limbs = o->GetComponentsInChildren<Limb>();
    EXPECT_GE(limbs.size(), 4u);
    for (auto* limb : limbs) EXPECT_NE(limb->GetComponent<engine::Collider>(), nullptr) << limb->sceneObject()->name();
    for (auto* r : o->GetComponentsInChildren<engine::render::Renderer>(true)) {
      EXPECT_TRUE(r->sharedMaterial()->HasProperty(Character::kStencilRefProperty)) << r->sceneObject()->name();
    }
    if (!o->GetComponentsInChildren<engine::Cloth>().empty()) {
      ++withCloth;
      EXPECT_NE(o->GetComponent<CharacterCloth>(), nullptr);
    }
    // Every one stands at a sensible size.
    ch->Initialize();
    EXPECT_GT(ch->UnscaledWorldHeight(), 1.0f);
    EXPECT_LT(ch->UnscaledWorldHeight(), 2.2f);
    // The clips play: the action and the explosion move the figure.
    animator->SetTrigger("CharacterAction");
    harness_->RunFrames(20);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).IsName("Action") || animator->IsInTransition(0), true);
    engine::Object::DestroyImmediate(o);
  }
  EXPECT_GE(withCloth, 1);
}

}  // namespace
}  // namespace Skitmaster
