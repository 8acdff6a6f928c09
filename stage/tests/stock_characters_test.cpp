// The stock characters the build made keep the contract the stage relies
// on, keep the order of their objects that recorded takes rely on, load from
// their rows with colours, and photograph as pictures of the character
// centred on a dark, transparent ground.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <functional>
#include <set>
#include <sstream>

#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/renderer.h"
#include "framework/render/mesh_utils.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/limb.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"
#include "stage/testing/stage_harness.h"
#include "stage/touch/character_cloth.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using Skitmaster::testing::StageHarness;

// A photograph of a character: the picture's size, transparent black at the
// corners, and the figure covering a good part of it around the middle.
void ExpectCharacterPhoto(const engine::render::Texture2D& picture, engine::Vector2Int size) {
  ASSERT_EQ(picture.width(), size.x);
  ASSERT_EQ(picture.height(), size.y);
  long sumX = 0, count = 0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      if (picture.GetPixel32(x, y).a > 128) {
        sumX += x;
        ++count;
      }
    }
  }
  EXPECT_EQ(picture.GetPixel32(0, 0), engine::Color32(0, 0, 0, 0));
  EXPECT_EQ(picture.GetPixel32(size.x - 1, size.y - 1), engine::Color32(0, 0, 0, 0));
  ASSERT_GT(count, size.x * size.y / 10);
  EXPECT_NEAR(static_cast<double>(sumX) / count, size.x / 2.0, size.x * 0.06);
}

// Every object of the character, inactive ones included, each before its
// children: the order in which a take numbers a stock character's pieces.
std::vector<std::string> HierarchyNames(SceneObject* root) {
  std::vector<std::string> names;
  std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
    names.push_back(o == root ? std::string("root") : o->name());
    for (const auto& child : o->children()) visit(child.get());
  };
  visit(root);
  return names;
}

std::string FlowList(const std::vector<std::string>& names) {
  std::ostringstream o;
  for (std::size_t i = 0; i < names.size(); ++i) o << (i ? ", " : "[") << names[i];
  o << "]";
  return o.str();
}

class StockCharacters : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<StageHarness>(SKIT_CONTENT_DIR);
    ASSERT_TRUE(harness_->MergeCatalog());
  }
  std::vector<Cartoons::Character> Rows() {
    return Cartoons::testing::StockCharacters();
  }
  SceneObject* Load(const Cartoons::Character& row) {
    SceneObject* got = nullptr;
    EXPECT_TRUE(harness_->Run(CharacterMethods::LoadSceneObject(row, harness_->Content(), nullptr, [&](SceneObject* o) { got = o; })));
    return got;
  }
  std::unique_ptr<StageHarness> harness_;
};

TEST_F(StockCharacters, EveryOneKeepsTheTemplateContract) {
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 16u);
  // Takes name the objects of a stock character by their place; a shipped
  // character keeps the order, and may only gain objects at its end.
  const YAML::Node shipped = YAML::LoadFile(SKIT_SOURCE_DIR "/content/characters/recorded_objects.yaml");
  int withCloth = 0;
  std::set<std::string> playsets;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.BundleName.value_or(""));
    SceneObject* o = Load(row);
    ASSERT_NE(o, nullptr);
    const std::string id = row.BundleName->substr(row.BundleName->rfind('/') + 1);
    const auto names = HierarchyNames(o);
    if (!shipped[id]) {
      ADD_FAILURE() << "recorded_objects.yaml lists no objects of " << id << "; once it ships, add\n  " << id << ": "
                    << FlowList(names);
    } else {
      const auto frozen = shipped[id].as<std::vector<std::string>>();
      ASSERT_GE(names.size(), frozen.size()) << "objects of a shipped character are gone: " << FlowList(names);
      EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(frozen.size())), frozen)
          << "the objects of a shipped character moved; takes recorded with it would play back wrongly: " << FlowList(names);
    }
    auto* ch = o->GetComponent<Character>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->CharacterId(), row.Id);
    playsets.insert(ch->PlaysetName);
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
    // A tap finds a colour region through a mesh collider of the part that
    // holds it: on the "Character" layer, of the part's own mesh, hit
    // triangle by triangle, and off until the customise screen wants it.
    for (const auto& region : ch->Mapper()->Regions()) {
      for (SceneObject* part : region.GetSceneObjects()) {
        SCOPED_TRACE(region.MaterialName() + " on " + part->name());
        auto* collider = part->GetComponent<engine::MeshCollider>();
        auto* filter = part->GetComponent<engine::render::MeshFilter>();
        ASSERT_TRUE(collider && filter);
        EXPECT_EQ(part->layer(), engine::render::LayerMask::NameToLayer("Character"));
        EXPECT_TRUE(collider->sharedMesh() == filter->sharedMesh() ||
                    Vorlo::Core::MeshUtils::MeshUtils::IsClonedMesh(collider->sharedMesh().get(), filter->sharedMesh().get()));
        EXPECT_FALSE(collider->convex());
        EXPECT_FALSE(collider->enabled());
      }
    }
    const auto limbs = o->GetComponentsInChildren<Limb>();
    EXPECT_GE(limbs.size(), 4u);
    for (auto* limb : limbs) {
      EXPECT_NE(limb->GetComponent<engine::Collider>(), nullptr) << limb->sceneObject()->name();
      EXPECT_TRUE(limb->sceneObject()->CompareTag("Limb")) << limb->sceneObject()->name();
    }
    // A finger on the body drags the whole character.
    int torsos = 0;
    for (auto* collider : o->GetComponentsInChildren<engine::Collider>()) torsos += collider->sceneObject()->CompareTag("Torso");
    EXPECT_GE(torsos, 1);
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
    // The build photographed it for character select and its medallion.
    for (bool medallion : {false, true}) {
      std::shared_ptr<engine::render::Sprite> sprite;
      auto cb = [&](std::shared_ptr<engine::render::Sprite> got) { sprite = std::move(got); };
      ASSERT_TRUE(harness_->Run(medallion ? CharacterMethods::LoadMedallionSprite(harness_->Content(), row, cb) : CharacterMethods::LoadThumbnailSprite(harness_->Content(), row, cb)));
      ASSERT_TRUE(sprite && sprite->texture()) << (medallion ? "medallion" : "thumbnail");
      ExpectCharacterPhoto(*sprite->texture(), medallion ? Character::MEDALLION_SIZE : Character::THUMBNAIL_SIZE);
    }
  }
  EXPECT_GE(withCloth, 2);
  EXPECT_GE(playsets.size(), 4u);
}

TEST_F(StockCharacters, ThumbnailsShowTheCharacterCentredOnADarkGround) {
  if (!harness_->HasGl()) GTEST_SKIP() << "no headless GL here";
  const auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  SceneObject* o = Load(rows[0]);
  ASSERT_NE(o, nullptr);
  auto* ch = o->GetComponent<Character>();
  // A stage light that is on stays on afterwards; one that is off stays off.
  auto* on = SceneObject::Create("lamp")->AddComponent<engine::render::Light>();
  auto* off = SceneObject::Create("spare lamp")->AddComponent<engine::render::Light>();
  off->SetEnabled(false);
  harness_->RunFrames(2);
  for (bool medallion : {false, true}) {
    int calls = 0;
    std::shared_ptr<engine::render::Texture2D> picture;
    auto cb = [&](std::shared_ptr<engine::render::Texture2D> t) {
      ++calls;
      picture = std::move(t);
    };
    ASSERT_TRUE(harness_->Run(medallion ? Thumbnailer::TakeMedallion(ch, cb) : Thumbnailer::TakeThumbnail(ch, cb)));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(picture);
    ExpectCharacterPhoto(*picture, medallion ? Character::MEDALLION_SIZE : Character::THUMBNAIL_SIZE);
    EXPECT_TRUE(on->enabled());
    EXPECT_FALSE(off->enabled());
  }
}

}  // namespace
}  // namespace Skitmaster
