/*
 * Checks how a character's stacking level turns into sorting layers and stencil values on its
 * renderers. The fixture builds one character with a normal body and an inactive cape whose
 * material reverses the order; the tests set a level on the character and read the outcome from
 * those two renderers. Level 0 is the front and 6 the back: normal renderers take layer 7 - level,
 * reversed ones level + 1. The last test sets no level and leaves the choice to the first frame.
 */
#include "stage/characters/character.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using engine::render::Material;
using engine::render::Shader;
using engine::render::ShaderProperty;
using engine::render::ShaderSource;

// What marks a material as reversed is that its shader has the property at all; no value is ever
// set for it here.
std::shared_ptr<Material> CharacterMaterial(bool reverse) {
  ShaderSource src;
  src.name = reverse ? "Test/CharacterReverse" : "Test/Character";
  src.properties.push_back(ShaderProperty{.name = "_StencilRefForStacking", .defaultTexture = {}});
  if (reverse) src.properties.push_back(ShaderProperty{.name = "_ReverseCharacterRenderingOrder", .defaultTexture = {}});
  return Material::Create(std::make_shared<Shader>(src));
}

class CharacterStackingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    root_ = engine::SceneObject::Create("character");
    // The renderers are added after the character, and most tests run no frame, so SetSortingLayer
    // has to find them itself when it is called.
    character_ = root_->AddComponent<Character>();
    normal_ = engine::SceneObject::Create("body", root_)->AddComponent<engine::render::SpriteRenderer>();
    normal_->SetSharedMaterial(CharacterMaterial(false));
    auto* hidden = engine::SceneObject::Create("cape", root_);
    hidden->SetActive(false);  // inactive renderers take the level too
    reverse_ = hidden->AddComponent<engine::render::SpriteRenderer>();
    reverse_->SetSharedMaterial(CharacterMaterial(true));
  }
  engine::SceneObject* root_ = nullptr;
  Character* character_ = nullptr;
  engine::render::Renderer* normal_ = nullptr;
  engine::render::Renderer* reverse_ = nullptr;
};

// For level 2 the body goes to 7 - 2 = 5 and the cape to 2 + 1 = 3. The stencil value is 5 on
// both: it follows the normal layer, even for reversed materials.
TEST_F(CharacterStackingTest, LevelChoosesSortingLayersAndStencil) {
  struct {
    int level;
    const char* normal;
    const char* reverse;
    float stencil;
  } cases[] = {{0, "Character7", "Character1", 7}, {6, "Character1", "Character7", 1}, {2, "Character5", "Character3", 5}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    character_->SetSortingLayer(c.level);
    EXPECT_EQ(character_->SortingLayer(), c.level);
    EXPECT_EQ(normal_->sortingLayerName(), c.normal);
    EXPECT_EQ(reverse_->sortingLayerName(), c.reverse);
    EXPECT_EQ(normal_->sharedMaterial()->GetFloat("_StencilRefForStacking"), c.stencil);
    EXPECT_EQ(reverse_->sharedMaterial()->GetFloat("_StencilRefForStacking"), c.stencil);
  }
}

// Level 7 becomes 6 and -1 becomes 0. The clamped value is what SortingLayer returns afterwards,
// and each bad call logs one error.
TEST_F(CharacterStackingTest, LevelsOutsideTheStackAreClampedWithAnError) {
  engine::testing::LogCapture log;
  character_->SetSortingLayer(7);
  EXPECT_EQ(character_->SortingLayer(), 6);
  EXPECT_EQ(normal_->sortingLayerName(), "Character1");
  character_->SetSortingLayer(-1);
  EXPECT_EQ(character_->SortingLayer(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error), 2);
}

TEST_F(CharacterStackingTest, MixedRendererLogsAndDrawsAsReverse) {
  engine::testing::LogCapture log;
  reverse_->SetSharedMaterials({CharacterMaterial(true), CharacterMaterial(false)});
  // Level 1 tells the two orders apart: reversed gives layer 2, normal would give 6.
  character_->SetSortingLayer(1);
  EXPECT_EQ(reverse_->sortingLayerName(), "Character2");
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "A single renderer must not contain both _ReverseCharacterRenderingOrder and normal materials."));
}

TEST_F(CharacterStackingTest, UnassignedCharacterTakesTheFrontLevelBeforeItsFirstFrame) {
  EXPECT_FALSE(character_->HasSortingLayerBeenInitialized());
  // A character nobody has placed gets level 0 during its first frame, hence the front layer 7 for
  // the body. A level set earlier would already count as initialized.
  engine::testing::RunFrames(1);
  EXPECT_TRUE(character_->HasSortingLayerBeenInitialized());
  EXPECT_EQ(normal_->sortingLayerName(), "Character7");
}

}  // namespace
}  // namespace Skitmaster
