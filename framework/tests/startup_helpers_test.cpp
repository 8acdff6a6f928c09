/*
 * Tests three start-up helpers: the component that carries objects across scene loads, the choice
 * of the low-end quality level, and the screen reader check. The scene tests run real loads, step
 * frames to let them finish, and then ask references that turn false once their object is gone.
 * The other two run tables of cases against process-wide settings, which are cleared afterwards so
 * that later tests do not inherit them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/device/device_services.h"
#include "framework/keep_alive/keep_alive.h"
#include "framework/quality/quality_settings_adjuster.h"

namespace Skitmaster {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;

class KeepAliveTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The scenes are empty, so whatever remains after a load was carried over from before it.
    for (const char* name : {"A", "B", "C"}) engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
    engine::SceneManager::LoadScene("A");
  }
  // The load is asynchronous; the two frames carry it through, so the checks that follow see its
  // effect.
  void Load(const char* name) {
    engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
    RunFrames(2);
  }
};

TEST_F(KeepAliveTest, AnArmedObjectSurvivesExactlyOneLoad) {
  auto* holder = engine::SceneObject::Create("Holder");
  auto* object = engine::SceneObject::Create("Kept", holder);
  auto* child = engine::SceneObject::Create("Child", object);
  auto* keep = object->AddComponent<KeepAlive>();
  auto* childKeep = child->AddComponent<KeepAlive>();
  RunFrames(1);
  EXPECT_FALSE(keep->IsInitializing());

  keep->PersistOverNextSceneChange();
  EXPECT_EQ(object->parent(), nullptr) << "it leaves its parent";
  EXPECT_TRUE(childKeep->IsKeptAlive()) << "every KeepAlive below it is armed too";
  // Tells whether the object still exists; the raw pointers to it and its components may be used
  // only while this holds.
  engine::Ref<engine::SceneObject> kept(object);
  Load("B");
  ASSERT_TRUE(kept);
  EXPECT_FALSE(keep->IsKeptAlive()) << "each load disarms it";
  Load("C");
  EXPECT_FALSE(kept) << "unarmed, the next load takes it";
}

TEST_F(KeepAliveTest, ALoadBeforeItsFirstFrameDoesNotCount) {
  engine::Ref<engine::SceneObject> kept;
  engine::SceneManager::RegisterScene("WithKeeper", [&](engine::Scene& s) {
    auto* o = engine::SceneObject::Create("Keeper", &s);
    o->AddComponent<KeepAlive>();
    // Takes the object out of the engine's own clean-up, so its removal in the load of B has to
    // come from KeepAlive.
    engine::SceneManager::DontDestroyOnLoad(o);
    kept = o;
  });
  engine::SceneManager::LoadSceneAsync("WithKeeper", engine::LoadSceneMode::Single);
  RunFrames(1);
  ASSERT_TRUE(kept) << "the load that brought it in leaves it alone";
  Load("B");
  EXPECT_FALSE(kept);
}

TEST_F(KeepAliveTest, AnObjectHeldByAParentStaysAsLongAsTheParent) {
  // A stage that survives the screens' loads, holding a setting.
  auto* stage = engine::SceneObject::Create("Stage");
  engine::SceneManager::DontDestroyOnLoad(stage);
  auto* setting = engine::SceneObject::Create("Setting", stage);
  setting->AddComponent<KeepAlive>();
  RunFrames(1);
  engine::Ref<engine::SceneObject> held(setting);
  Load("B");
  // An additive load is tried as well as a single one, since neither may take the object from its
  // parent.
  engine::SceneManager::LoadSceneAsync("C", engine::LoadSceneMode::Additive);
  RunFrames(2);
  EXPECT_TRUE(held) << "loads do not take an object its parent holds";
  setting->SetParent(nullptr);
  Load("A");
  EXPECT_FALSE(held) << "let go, the next load takes it";
}

class QualitySettingsAdjusterTest : public ::testing::Test {
 protected:
  // Done in the destructor, so the global levels are reset even when an assertion ends a test
  // early.
  ~QualitySettingsAdjusterTest() override { engine::QualitySettings::ResetForTesting(); }
};

TEST_F(QualitySettingsAdjusterTest, PicksTheLowEndLevel) {
  struct Case {
    std::vector<std::string> levels;
    int current;
    int expected;
    const char* logged;
  };
  // The third row finds the name in another letter case, at index 1. The last row lacks the name,
  // so the level stays at 0.
  const Case cases[] = {
      {{"ID_Default", "ID_LowEndDevice"}, 0, 1, "Changing quality level from 0 to 1."},
      {{"ID_Default", "ID_LowEndDevice"}, 1, 1, "Not changing quality level."},
      {{"Fast", "id_lowenddevice", "Fancy"}, 2, 1, "Changing quality level from 2 to 1."},
      {{"ID_Default"}, 0, 0, "Quality level not found: ID_LowEndDevice"},
  };
  for (const Case& c : cases) {
    engine::QualitySettings::SetNamesForTesting(c.levels);
    engine::QualitySettings::SetQualityLevel(c.current);
    // A new capture for each row keeps messages from earlier rows from satisfying the checks.
    LogCapture log;
    QualitySettingsAdjuster::ApplySettings();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.expected) << c.logged;
    EXPECT_TRUE(log.Contains(engine::LogType::Info, c.logged) || log.Contains(engine::LogType::Warning, c.logged))
        << c.logged;
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "graphicsDeviceName = "));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Quality Level is now " + std::to_string(c.expected) + " ("));
  }
}

TEST(AccessibilityTest, ScreenReaderIsOnOnlyWhenTheSettingSaysSo) {
  struct Case {
    const char* value;  // null: unset
    bool on;
  };
  const Case cases[] = {{nullptr, false}, {"1", true}, {"ON", true}, {"yes", true}, {"0", false}, {"maybe", false}};
  // With no probe installed, the environment variable decides the answer.
  Accessibility::SetProbeForTesting({});
  for (const Case& c : cases) {
    if (c.value) {
      ::setenv(Accessibility::SCREEN_READER_SETTING, c.value, 1);
    } else {
      ::unsetenv(Accessibility::SCREEN_READER_SETTING);
    }
    LogCapture log;
    EXPECT_EQ(Accessibility::ScreenReaderIsOn(), c.on) << (c.value ? c.value : "unset");
    EXPECT_TRUE(log.Contains(engine::LogType::Info, c.on ? "accessibilityEnabled = True" : "accessibilityEnabled = False"));
  }
  ::unsetenv(Accessibility::SCREEN_READER_SETTING);

  // A failing probe counts as no screen reader.
  Accessibility::SetProbeForTesting([]() -> bool { throw std::runtime_error("no accessibility service"); });
  LogCapture log;
  EXPECT_FALSE(Accessibility::ScreenReaderIsOn());
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Caught exception in ScreenReaderIsOn(): no accessibility service"));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "accessibilityEnabled = False"));
  // The probe outlives this test unless removed, and would go on throwing in later ones.
  Accessibility::SetProbeForTesting({});
}

}  // namespace
}  // namespace Skitmaster
