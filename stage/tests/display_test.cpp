// The stage display and its looks: every fade is one tween from what the
// display shows now, looks compare by value, and the studio looks come as
// fresh copies.
#include "stage/canvas/skit_canvas_ui.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/anim/generic_tweener.h"

namespace Skitmaster {
namespace {

using engine::Color;
using engine::SceneObject;

// Only the colour and the fade time vary, so looks made from equal arguments are equal, and a fade
// between two of them moves nothing but the pre-multiplied colour.
SkitCanvasVisualTarget PreMultiplied(const Color& c, float seconds) {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, c, std::nullopt, std::nullopt, 0, 0, 0, 1.75f,
                                std::nullopt, seconds, std::nullopt, std::nullopt, false, SkitCanvasUI::SIMPLE);
}

class Display : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The fades run as tweens, and this manager is what advances them from frame to frame.
    SceneObject::Create("Tweeners")->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();
    auto* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    quad = SceneObject::Create("Quad", canvas)->AddComponent<engine::ui::RawImage>();
    ui = canvas->AddComponent<SkitCanvasUI>();
    ui->SetBackgroundQuad(quad);
    ui->AddStandardMaterials();
    texture = std::make_shared<engine::render::RenderTexture>(16, 9, 0);
  }
  // Starts a fade and returns its task.
  engine::TaskHandle Fade(const SkitCanvasVisualTarget& look) { return ui->StartTask(ui->FadeInCoroutine(texture, look)); }
  // Reads whichever material the quad has now, so it stays right after a fade has swapped the
  // material.
  Color PreMultiplyShown() const { return quad->material()->GetColor(SkitCanvasUI::COLOR_PRE_MULTIPLY_PARAM); }

  engine::ui::RawImage* quad = nullptr;
  SkitCanvasUI* ui = nullptr;
  std::shared_ptr<engine::render::RenderTexture> texture;
};

TEST_F(Display, AFadeFromTheDefaultMaterialStartsFromTheDefaults) {
  engine::TaskHandle fade = Fade(PreMultiplied(Color::White(), 0.5f));
  // No frame has run yet: starting the task already carries the coroutine up to its first wait, by
  // which time the texture, the material and the starting colour are in place.
  EXPECT_TRUE(ui->HasRenderTexture(texture.get()));
  EXPECT_EQ(quad->material(), ui->GetMaterialForShaderFeatures(SkitCanvasUI::SIMPLE));
  EXPECT_EQ(PreMultiplyShown(), Color(0, 0, 0, 1)) << "up from black";
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !fade.IsRunning(); }, 120));
  EXPECT_EQ(PreMultiplyShown(), Color::White());
}

TEST_F(Display, AFadeStartedMidFadeContinuesFromWhatIsShown) {
  // Ending on white first gives the next fade a known start and a long way down to black.
  engine::TaskHandle first = Fade(PreMultiplied(Color::White(), 0.1f));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !first.IsRunning(); }, 60));
  // Halfway down to black...
  Fade(PreMultiplied(Color(0, 0, 0, 1), 1.0f));
  engine::testing::RunFrames(30);
  // Taken before the third fade starts, since that is the picture it must pick up. The bounds make
  // sure that the second fade is neither at its start nor at its end.
  const Color shown = PreMultiplyShown();
  ASSERT_GT(shown.r, 0.1f);
  ASSERT_LT(shown.r, 0.9f);
  // ...the new fade to red starts where the picture is, with no jump.
  engine::TaskHandle third = Fade(PreMultiplied(Color(1, 0, 0, 1), 1.0f));
  EXPECT_EQ(PreMultiplyShown(), shown);
  engine::testing::RunFrames(1);
  // The picture is grey here, so green lies between 0.1 and 0.9 like red. Restarting from black or
  // white would move it by at least 0.1, far beyond this tolerance.
  EXPECT_NEAR(PreMultiplyShown().g, shown.g, 0.02f);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !third.IsRunning(); }, 120));
  EXPECT_EQ(PreMultiplyShown(), Color(1, 0, 0, 1));
}

TEST_F(Display, ANewMaterialTakesOverWhatTheOldOneShowed) {
  engine::TaskHandle first = Fade(PreMultiplied(Color(0.5f, 0.5f, 0.5f, 1), 0.1f));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !first.IsRunning(); }, 60));
  // The fog look asks for the vignette feature, which lives on another material, so this fade has
  // to swap materials.
  SkitCanvasVisualTarget fog = ui->StudioFogVisualTarget();
  Fade(fog);
  auto vignette = ui->GetMaterialForShaderFeatures(SkitCanvasUI::VIGNETTE);
  ASSERT_EQ(quad->material(), vignette);
  // Values shown by the old material are copied to the new one before the tween starts; otherwise
  // the picture would jump to the new material's own colour. A feature the old one lacked starts
  // at 0 and so grows in from nothing.
  EXPECT_EQ(vignette->GetColor(SkitCanvasUI::COLOR_PRE_MULTIPLY_PARAM), Color(0.5f, 0.5f, 0.5f, 1)) << "carried over";
  EXPECT_EQ(vignette->GetFloat(SkitCanvasUI::VIGNETTE_AMOUNT_PARAM), 0.0f) << "the old material had no vignette";
  EXPECT_EQ(vignette->GetFloat(SkitCanvasUI::VIGNETTE_FALLOFF_PARAM), 1.75f);
}

TEST_F(Display, AFadeOutReplacedBeforeItsEndKeepsTheTexture) {
  Fade(PreMultiplied(Color::White(), 0.1f));
  engine::testing::RunFrames(10);
  // This fade-out takes a second and is replaced after ten frames, long before it could drop the
  // texture.
  ui->StartTask(ui->FadeOutCoroutine(PreMultiplied(Color(0, 0, 0, 0), 1.0f)));
  engine::testing::RunFrames(10);
  engine::TaskHandle back = Fade(PreMultiplied(Color::White(), 0.1f));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !back.IsRunning(); }, 120));
  // Waits past the time at which the abandoned fade-out would have ended, so a late ending would
  // be caught.
  engine::testing::RunFrames(80);
  EXPECT_TRUE(ui->HasRenderTexture(texture.get())) << "the fade-out's ending never ran";

  engine::TaskHandle out = ui->StartTask(ui->FadeOutCoroutine(PreMultiplied(Color(0, 0, 0, 0), 0.1f)));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !out.IsRunning(); }, 60));
  engine::testing::RunFrames(2);
  // Asking for nullptr checks that the display has no texture at all.
  EXPECT_TRUE(ui->HasRenderTexture(nullptr));
  EXPECT_FALSE(quad->enabled()) << "no texture: nothing is drawn";
}

TEST_F(Display, ALookThatClearsFirstDropsTheTextureBeforeItsTween) {
  SkitCanvasVisualTarget look = PreMultiplied(Color::White(), 0.5f);
  look.ClearQuadTextureBeforeFading = true;
  Fade(look);
  // Holds right after the start, with no frame in between, even though the fade was handed a
  // texture.
  EXPECT_TRUE(ui->HasRenderTexture(nullptr));
}

TEST(Looks, CompareByValueWithoutTypeOrClearFlag) {
  const SkitCanvasVisualTarget a = PreMultiplied(Color(0.2f, 0.4f, 0.6f, 1), 0.5f);
  SkitCanvasVisualTarget b = PreMultiplied(Color(0.2f, 0.4f, 0.6f, 1), 0.5f);
  // The two looks now differ in just the type and the clear flag, which Equals leaves out.
  b.Type = SkitCanvasVisualTarget::EType::Animation;
  b.ClearQuadTextureBeforeFading = true;
  EXPECT_TRUE(a.Equals(b));
  struct Case {
    const char* what;
    // Each change is applied to a fresh copy of the first look, so a case tests one field alone.
    // The same step of 1e-6 passes for a colour but not for the fade time, which has no tolerance.
    void (*change)(SkitCanvasVisualTarget&);
    bool equal;
  } cases[] = {
      {"a colour within the vector tolerance", [](SkitCanvasVisualTarget& t) { t.ColorPreMultiply.r += 1e-6f; }, true},
      {"a colour beyond it", [](SkitCanvasVisualTarget& t) { t.ColorPreMultiply.r += 1e-4f; }, false},
      {"the fade time, exactly", [](SkitCanvasVisualTarget& t) { t.EffectFadeTime += 1e-6f; }, false},
      {"the feature mask", [](SkitCanvasVisualTarget& t) { t.FeatureMask = SkitCanvasUI::VIGNETTE; }, false},
      {"the scale-offset", [](SkitCanvasVisualTarget& t) { t.VignetteScaleOffset.w = 0; }, false},
  };
  for (const auto& c : cases) {
    SkitCanvasVisualTarget t = a;
    c.change(t);
    EXPECT_EQ(a.Equals(t), c.equal) << c.what;
  }
  // Two absent looks count as the same; an absent one never matches a present one.
  EXPECT_TRUE(SameLook(std::nullopt, std::nullopt));
  EXPECT_FALSE(SameLook(a, std::nullopt));
}

TEST_F(Display, StudioLooksAreFreshCopies) {
  SkitCanvasVisualTarget first = ui->StudioFogVisualTarget();
  // Painting the first copy red must not reach the second, which still has to come out white.
  first.ColorPreMultiply = Color(1, 0, 0, 1);
  const SkitCanvasVisualTarget second = ui->StudioFogVisualTarget();
  EXPECT_EQ(second.ColorPreMultiply, Color::White());
  EXPECT_EQ(second.FeatureMask, SkitCanvasUI::VIGNETTE);
  EXPECT_FALSE(second.Equals(ui->FadedStudioFogVisualTarget()));
}

}  // namespace
}  // namespace Skitmaster
