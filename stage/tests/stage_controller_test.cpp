// The stage as the screens use it, with the settings the build made: shown,
// asked for again, replaced, hidden, taken down; a setting that cannot be
// loaded; a shown setting across a screen change; the setting's ambient
// sound around the stage's life.
#include <gtest/gtest.h>

#include "data/db/db.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/render/lighting.h"
#include "engine/testing/engine_fixture.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "stage/settings/override_ambient_lighting.h"
#include "stage/settings/sync_scripts.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

using engine::LogType;
using engine::testing::LogCapture;
using EStates = SkitCanvasStateEnum::EStates;
using testing::StageHarness;

constexpr const char* kPark = "backgrounds/park/park";

class StageController : public ::testing::Test {
 protected:
  // A small screen keeps the software rasteriser quick.
  StageController() : h(SKIT_CONTENT_DIR, 640, 360) {}

  // Asks for the setting and waits for the request; returns how often the
  // callback ran.
  int Show(const Cartoons::Background& row, const SkitCanvasVisualTarget& look = StageHarness::SceneLook()) {
    int calls = 0;
    EXPECT_TRUE(h.Run(h.Controller()->SetAndFadeInCoroutine(
        row, look, [&calls](SkitCanvas* stage) { calls += stage ? 1 : 100; }, StageHarness::HiddenLook())));
    return calls;
  }
  engine::SceneObject* SettingObject() const {
    auto* setting = h.Controller()->Background();
    return setting ? setting->sceneObject() : nullptr;
  }
  static bool StageSceneLoaded() {
    auto* scene = engine::SceneManager::GetSceneByName(SkitCanvasSceneController::SKIT_CANVAS_SCENE);
    return scene && scene->isLoaded();
  }

  StageHarness h;
};

TEST_F(StageController, ShowAskAgainReplaceAndTakeDown) {
  auto* c = h.Controller();
  ASSERT_TRUE(c->IsUnloaded());
  const Cartoons::Background park = h.SettingRow(kPark);

  // From nothing: the scene loads, the setting goes in, the callback runs
  // with the show look applied before the fade, and the wait ends shown.
  bool placedBeforeFade = false;
  ASSERT_TRUE(h.Run(c->SetAndFadeInCoroutine(
      park, StageHarness::SceneLook(),
      [&](SkitCanvas* stage) {
        placedBeforeFade = stage && stage->ClampCameraToBounds() && stage->IsCameraPositionInitialized() &&
                           !c->DoesMatchVisualTarget(StageHarness::SceneLook());
      },
      StageHarness::HiddenLook())));
  EXPECT_TRUE(placedBeforeFade);
  EXPECT_TRUE(c->IsShown());
  ASSERT_TRUE(c->Background());
  EXPECT_EQ(c->Background()->BundleName(), kPark);
  EXPECT_EQ(c->Background()->Id(), park.Id);
  EXPECT_NEAR(c->SkitCanvas()->CameraPosition().z, -17.0f, 1e-3f) << "the setting's first camera spot";
  engine::Ref<engine::SceneObject> first(SettingObject());

  if (h.HasGl()) {
    // The display shows the stage: sky at the top, lawn low in the middle
    // (rows count from the bottom).
    const auto screen = h.Screen();
    auto px = [&](int x, int y) { return &screen.pixels[(static_cast<std::size_t>(y) * screen.width + x) * 3]; };
    const auto* sky = px(210, 330);
    const auto* lawn = px(280, 60);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(lawn[1], lawn[2]);
    EXPECT_GT(lawn[1], lawn[0]);
  }

  // The same setting under the same look: nothing changes, the callback
  // still runs once, from the request itself.
  LogCapture log;
  EXPECT_EQ(Show(park), 1);
  EXPECT_TRUE(c->IsShown());
  EXPECT_EQ(SettingObject(), first.Get()) << "no reload";
  EXPECT_FALSE(log.Contains(LogType::Info, "Loading backgrounds"));

  // Another setting: down to hidden, unloaded, loaded anew, shown.
  const Cartoons::Background other = h.SettingRow(Cartoons::Background::TEMPLATE_BUNDLENAME);
  EXPECT_EQ(Show(other), 1);
  EXPECT_TRUE(c->IsShown());
  EXPECT_EQ(c->Background()->BundleName(), Cartoons::Background::TEMPLATE_BUNDLENAME);
  EXPECT_FALSE(first) << "the old setting went with its stage";

  // Taken down: the stage scene is gone and the display shows nothing.
  ASSERT_TRUE(h.Run(c->UnsetAndFadeOutCoroutine(StageHarness::HiddenLook())));
  EXPECT_TRUE(c->IsUnloaded());
  EXPECT_FALSE(StageSceneLoaded());
  EXPECT_FALSE(c->SkitCanvas());
  EXPECT_FALSE(c->GetSkitCanvasUI()->BackgroundQuad()->enabled());
}

TEST_F(StageController, ASettingThatCannotBeLoadedTakesTheStageBackDown) {
  auto* c = h.Controller();
  const Cartoons::Background missing = h.SettingRow("backgrounds/missing/missing");
  LogCapture log;
  EXPECT_EQ(Show(missing), 0) << "no callback: there is no setting to hand over";
  ASSERT_TRUE(h.RunUntil([&] { return c->IsUnloaded(); }, 600)) << "out of every change, back to Unloaded";
  EXPECT_FALSE(c->ShouldLoad()) << "the failed wish is dropped";
  EXPECT_FALSE(StageSceneLoaded());
  EXPECT_TRUE(log.Contains(LogType::Error, "backgrounds/missing/missing"));

  // The next request is served as usual.
  EXPECT_EQ(Show(h.SettingRow(kPark)), 1);
  EXPECT_TRUE(c->IsShown());
}

TEST_F(StageController, HiddenStageStaysLoadedAndShowsAgainWithoutReloading) {
  auto* c = h.Controller();
  Show(h.SettingRow(kPark));
  engine::Ref<engine::SceneObject> setting(SettingObject());
  // The setting's light and ambient light, switched on.
  auto lightingOn = [&setting] {
    int on = 0;
    for (auto* light : setting->GetComponentsInChildren<engine::render::Light>()) on += light->enabled();
    for (auto* ambient : setting->GetComponentsInChildren<OverrideAmbientLighting>()) on += ambient->enabled();
    return on;
  };
  EXPECT_TRUE(c->SkitCanvas()->IsRendering());
  ASSERT_EQ(lightingOn(), 2);
  ASSERT_TRUE(h.Run(c->FadeOutCoroutine(StageHarness::HiddenLook())));
  EXPECT_TRUE(c->IsHidden());
  EXPECT_TRUE(StageSceneLoaded());
  EXPECT_FALSE(c->SkitCanvas()->IsRendering()) << "nobody sees a hidden stage";
  EXPECT_EQ(lightingOn(), 0) << "nor is anything lit by it";
  ASSERT_TRUE(h.Run(c->FadeInCoroutine(StageHarness::SceneLook())));
  EXPECT_TRUE(c->IsShown());
  EXPECT_TRUE(c->SkitCanvas()->IsRendering());
  EXPECT_EQ(lightingOn(), 2);
  EXPECT_EQ(SettingObject(), setting.Get());
}

TEST_F(StageController, AShownSettingSurvivesScreenChanges) {
  // Screens load and unload their scenes beside the stage.
  engine::SceneManager::RegisterScene("SomeScreen", [](engine::Scene& s) { engine::SceneObject::Create("ScreenRoot", &s); });
  const Cartoons::Background park = h.SettingRow(kPark);
  Show(park);
  engine::Ref<engine::SceneObject> setting(SettingObject());
  for (int i = 0; i < 2; ++i) {
    engine::SceneManager::LoadSceneAsync("SomeScreen", engine::LoadSceneMode::Additive);
    h.RunFrames(3);
    engine::SceneManager::UnloadSceneAsync("SomeScreen");
    h.RunFrames(3);
  }
  ASSERT_TRUE(setting) << "the setting's keep-alive did not take it";
  LogCapture log;
  EXPECT_EQ(Show(park), 1);
  EXPECT_EQ(SettingObject(), setting.Get());
  EXPECT_FALSE(log.Contains(LogType::Info, "Loading backgrounds"));
}

TEST_F(StageController, DisablingTheControllerDropsTheWish) {
  auto* c = h.Controller();
  Show(h.SettingRow(kPark));
  c->SetEnabled(false);
  EXPECT_FALSE(c->ShouldLoad());
  c->SetEnabled(true);
  ASSERT_TRUE(h.RunUntil([&] { return c->IsUnloaded(); }, 600));
  EXPECT_FALSE(StageSceneLoaded());
}

TEST_F(StageController, AmbientSoundFadesInAfterTheLoadAndOutBeforeTheUnload) {
  auto* c = h.Controller();
  Show(h.SettingRow(kPark));
  auto* ambience = c->Background()->sceneObject()->GetComponent<SkitCanvasAmbientAudio>();
  ASSERT_TRUE(ambience && ambience->AudioSource());
  engine::Ref<engine::AudioSource> source(ambience->AudioSource());
  EXPECT_TRUE(source->isPlaying());
  ASSERT_TRUE(h.RunUntil([&] { return source->volume() >= 1.0f; }, 180)) << "up to full over a second";

  float lastVolume = 1.0f;
  engine::TaskHandle down = h.Runner()->StartTask(c->UnsetAndFadeOutCoroutine(StageHarness::HiddenLook()));
  ASSERT_TRUE(h.RunUntil([&] {
    if (source) lastVolume = source->volume();
    return !down.IsRunning();
  }));
  EXPECT_LT(lastVolume, 0.05f) << "silent before the stage went";
}

}  // namespace
}  // namespace Skitmaster
