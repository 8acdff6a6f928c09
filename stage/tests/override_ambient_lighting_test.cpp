/*
 * Checks the conversion of ambient colours to and from bytes, their scaling by an intensity, and
 * the component at work in a running scene. There it writes its three scaled colours into the
 * render settings when it is created and again in each frame the test runs, so a change made
 * elsewhere lasts only until the next frame. Those settings are global, so the scene test resets
 * them before and after itself.
 */
#include "stage/settings/override_ambient_lighting.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/lighting.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using engine::Color;
using engine::Color32;
using engine::render::AmbientMode;
using engine::render::RenderSettings;

TEST(OverrideAmbientLightingColours, ReadingTruncatesWritingDividesBy255) {
  OverrideAmbientLighting lighting(Color(0.5f, 0.999f, 1.5f, -1.0f), Color::White(), Color::White());
  // 0.5 * 255 = 127.5 is cut to 127 and 254.745 to 254, while 1.5 and -1 are clamped to 255 and 0.
  EXPECT_EQ(lighting.Sky(), Color32(127, 254, 255, 0));
  lighting.SetSky({255, 128, 0, 255});
  // 128 is kept as 128 / 255, and must not lose a step to truncation on the way back.
  EXPECT_EQ(lighting.Sky(), Color32(255, 128, 0, 255));
}

TEST(OverrideAmbientLightingColours, IntensityScalesTheValue) {
  struct {
    Color in;
    float intensity;
    Color out;
  } cases[] = {
      {{1.0f, 0.5f, 0.0f}, 1.0f, {1.0f, 0.5f, 0.0f}},
      {{1.0f, 0.5f, 0.0f}, 0.5f, {0.5f, 0.25f, 0.0f}},
      {{0.2f, 0.4f, 0.8f}, 2.0f, {0.4f, 0.8f, 1.6f}},  // above 1 is kept
      {{0.5f, 0.5f, 0.5f, 0.3f}, 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (auto c : cases) {
    Color got = OverrideAmbientLighting::GetIntensifiedColor(c.in, c.intensity);
    EXPECT_NEAR(got.r, c.out.r, 1e-6f);
    EXPECT_NEAR(got.g, c.out.g, 1e-6f);
    EXPECT_NEAR(got.b, c.out.b, 1e-6f);
    // Alpha is not scaled but set: 0.3 at intensity 0 comes out as 1.
    EXPECT_EQ(got.a, 1.0f);
  }
}

class AmbientLightingTest : public engine::testing::EngineTest {};

TEST_F(AmbientLightingTest, KeepsTheRenderLit) {
  RenderSettings::Reset();
  auto* o = engine::SceneObject::Create("setting");
  auto* lighting = o->AddComponent<OverrideAmbientLighting>(Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), 0.5f);
  // Applied as soon as it is created.
  EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Trilight);
  // Red 1 at intensity 0.5.
  EXPECT_EQ(RenderSettings::ambientSkyColor(), Color(0.5f, 0, 0));

  // Something else changes the ambient light: the next frame restores it.
  RenderSettings::SetAmbientEquatorColor(Color::White());
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSettings::ambientEquatorColor(), Color(0, 0.5f, 0));

  // A replayed change shows in the frame it is made.
  lighting->SetIntensity(1.0f);
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSettings::ambientGroundColor(), Color(0, 0, 1));
  RenderSettings::Reset();
}

}  // namespace
}  // namespace Skitmaster
