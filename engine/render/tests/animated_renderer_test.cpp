// The animator driving a renderer's material properties once the render
// module is installed. No GL is needed: nothing is drawn.
#include "engine/render/animated_renderer.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"

namespace engine::render {
namespace {

class AnimatedRendererTest : public engine::testing::EngineTest {
 protected:
  AnimatedRendererTest() {
    ShaderSource s;
    s.name = "Test/Glow";
    s.properties = {{"_Glow", ShaderPropertyType::Range, Vector4(0.2f, 0, 0, 0), {}, {0.0f, 1.0f}},
                    {"_Color", ShaderPropertyType::Color, Vector4(0.1f, 0.2f, 0.3f, 0.4f), {}, {}}};
    Shader::Register(s);
    RenderSystem::Install(engine());
  }
  ~AnimatedRendererTest() override { AnimationBindings::SetMaterialResolver({}); }
};

TEST_F(AnimatedRendererTest, MaterialChannelsWriteTheRenderersPropertyBlock) {
  auto clip = std::make_shared<AnimationClip>("glow");
  clip->SetCurve("Body", "material._Glow", AnimationCurve::Linear(0, 0, 1, 1));
  clip->SetCurve("Body", "material._Color.r", AnimationCurve::Constant(1));
  AnimatorControllerBuilder b("glow");
  b.Layer("Base Layer").State("Glow").Motion(clip);

  SceneObject* root = SceneObject::Create("Character");
  auto* animator = root->AddComponent<Animator>(b.Build());
  animator->SetEnabled(false);  // stepped by hand below
  SceneObject* body = SceneObject::Create("Body", root);
  body->AddComponent<MeshFilter>();
  auto* renderer = body->AddComponent<MeshRenderer>();
  auto shared = Material::Create("Test/Glow");
  renderer->SetSharedMaterial(shared);

  animator->Evaluate(0.0f);
  animator->Evaluate(0.5f);
  MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  const int glow = Shader::PropertyToID("_Glow");
  const int color = Shader::PropertyToID("_Color");
  EXPECT_FLOAT_EQ(block.GetFloat(glow), 0.5f);
  // The unanimated channels of the colour keep the material's values.
  EXPECT_EQ(block.GetColor(color), Color(1.0f, 0.2f, 0.3f, 0.4f));
  // The shared material is not touched, and no private copy is made.
  EXPECT_FLOAT_EQ(shared->GetFloat(glow), 0.2f);
  EXPECT_EQ(renderer->sharedMaterial(), shared);

  // The adapter reads the block first, and types the properties by shader.
  RendererPropertyTarget target(renderer);
  EXPECT_FLOAT_EQ(target.GetFloat("_Glow"), 0.5f);
  EXPECT_TRUE(target.HasFloat("_Glow"));
  EXPECT_FALSE(target.HasColor("_Glow"));
  EXPECT_TRUE(target.HasColor("_Color"));
  EXPECT_FALSE(target.HasFloat("_Missing"));

  // Once the renderer is gone the animator stops writing, without a crash.
  Object::DestroyImmediate(renderer);
  EXPECT_FALSE(target.IsAlive());
  animator->Evaluate(0.1f);
}

}  // namespace
}  // namespace engine::render
