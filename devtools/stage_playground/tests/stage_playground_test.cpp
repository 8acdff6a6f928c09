// The stage playground's gesture script, played headless through the
// playground's own set-up (the park, Pip, Bolt and Nell) and the record
// screen's stage step: each gesture does to the character it was written for
// what the script says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devtools/stage_playground/stage_playground.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "stage/characters/character.h"
#include "stage/characters/limb.h"
#include "stage/medallions/medallion.h"
#include "stage/testing/stage_harness.h"
#include "stage/touch/walk_screen.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using engine::Vector3;
using Skitmaster::DevTools::StagePlayground;
using Skitmaster::testing::StageHarness;

// The setting and the cast load on worker threads: a slow machine needs more
// frames than the harness's default.
constexpr int kLoadFrames = 8000;

float PoseDegrees(const Limb& limb) {
  const float d = std::abs(glm::dot(limb.OverrideRotation(), limb.DefaultRotation()));
  return glm::degrees(2.0f * std::acos(std::min(1.0f, d))) * limb.OverrideAmount();
}

// The most bent limb of a character, in degrees of its pose.
float MostBent(const Character* c) {
  float most = 0.0f;
  for (const Limb* limb : c->sceneObject()->GetComponentsInChildren<Limb>()) most = std::max(most, PoseDegrees(*limb));
  return most;
}

class PlaygroundScript : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
    ASSERT_TRUE(h.Run(StagePlayground::SetOutStage(h.Controller(), h.Content().AssetProvider, h.Runner(), {"pip", "bolt", "nell"},
                                                   [&](SkitCanvas* s, testing::StageTouchDriver* d) {
                                                     stage = s;
                                                     driver = d;
                                                   }),
                      kLoadFrames));
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(driver, nullptr);
    // The setting faded in as well as the cast set out: the script's first
    // finger lands on the stage as the child sees it.
    ASSERT_TRUE(h.RunUntil([&] { return h.Controller()->IsShown() && h.Controller()->DoesMatchVisualTarget(StageHarness::SceneLook()); }, kLoadFrames));
    for (const auto& child : stage->Characters()->children()) cast.push_back(child->GetComponent<Character>());
    ASSERT_EQ(cast.size(), 3u);
    script = engine::ScriptedInputSource::FromFile(SKIT_GESTURE_SCRIPT);
    engine::Input::SetSource(script);
    start = engine::Time::realtimeSinceStartup();
  }
  // Runs frames until `seconds` into the script.
  void RunTo(double seconds) {
    while (engine::Time::realtimeSinceStartup() - start < seconds - 1e-6) h.RunFrames(1);
  }
  template <class T>
  T* Running(const Character* c) const {
    for (const auto& a : driver->Actions()) {
      if (auto* t = dynamic_cast<T*>(a.get()); t && t->Character() == c->sceneObject()) return t;
    }
    return nullptr;
  }
  bool HasMedallion(const Character* c) const {
    for (const Medallion* m : driver->Medallions()) {
      if (m->Character() == c && !m->IsDying()) return true;
    }
    return false;
  }

  StageHarness h{SKIT_CONTENT_DIR, 1280, 800};
  SkitCanvas* stage = nullptr;
  testing::StageTouchDriver* driver = nullptr;
  std::vector<Character*> cast;
  std::shared_ptr<engine::ScriptedInputSource> script;
  double start = 0.0;
};

TEST_F(PlaygroundScript, EveryGestureMovesTheCharacterItWasWrittenFor) {
  Character* pip = cast[0];
  Character* bolt = cast[1];
  Character* nell = cast[2];
  ASSERT_EQ(pip->sceneObject()->name().rfind("Pip", 0), 0u);
  ASSERT_EQ(bolt->sceneObject()->name().rfind("Bolt", 0), 0u);
  ASSERT_EQ(nell->sceneObject()->name().rfind("Nell", 0), 0u);
  const Vector3 pipAt = pip->transform()->position();

  // A finger on Nell's left arm raises it: Nell's arm is posed, and nobody else's.
  RunTo(1.2);
  EXPECT_GT(MostBent(nell), 20.0f);
  EXPECT_LT(MostBent(pip), 0.5f);
  EXPECT_LT(MostBent(bolt), 0.5f);

  // Pip, carried by the belly down to the left, stays where the finger let go.
  RunTo(2.5);
  const Vector3 carried = stage->ScreenToWorldPoint(Vector2(261, 127)) - stage->ScreenToWorldPoint(Vector2(471, 187));
  EXPECT_NEAR(pip->transform()->position().x - pipAt.x, carried.x, 0.05f);
  EXPECT_NEAR(pip->transform()->position().y - pipAt.y, carried.y, 0.05f);

  // Nell, carried to the right edge and let go, walks off into a medallion.
  RunTo(4.25);
  ASSERT_EQ(driver->WalkedOff().size(), 1u);
  EXPECT_EQ(driver->WalkedOff()[0], nell);
  EXPECT_TRUE(HasMedallion(nell));
  EXPECT_FALSE(HasMedallion(pip));

  // A finger on her medallion pulls her back in; she follows it and is on the stage again.
  RunTo(4.4);
  EXPECT_NE(Running<WalkOnScreen>(nell), nullptr) << "the press on the medallion started her walk on";
  RunTo(5.4);
  EXPECT_TRUE(stage->IsCharacterOnScreen(nell));
  EXPECT_FALSE(stage->DoesCharacterNeedMedallion(nell));
  EXPECT_FALSE(HasMedallion(nell));
  const Vector2 nellOnScreen = stage->WorldToScreenPoint(nell->transform()->position());
  EXPECT_GT(nellOnScreen.x, 900.0f) << "she came in from the right edge";
  EXPECT_LT(nellOnScreen.x, 1280.0f);

  // Two fingers on Bolt's body spread: he grows, and turns with the fingers.
  const float boltScale = bolt->transform()->localScale().x;
  RunTo(6.4);
  EXPECT_GT(bolt->transform()->localScale().x, boltScale * 1.3f);

  // A finger on the sky pans the camera to the right, then two spread on it bring it closer.
  const Vector3 camera = stage->CameraPosition();
  RunTo(7.5);
  EXPECT_GT(stage->CameraPosition().x, camera.x + 1.0f);
  const Vector3 panned = stage->CameraPosition();
  RunTo(8.8);
  EXPECT_GT(stage->CameraPosition().z, panned.z + 0.5f);
  RunTo(9.2);
  EXPECT_TRUE(script->finished());
  EXPECT_TRUE(driver->Actions().empty() || Running<WalkOffScreen>(nell) || Running<WalkOffScreen>(pip) ||
              Running<WalkOffScreen>(bolt))
      << "every finger let go";
}

}  // namespace
}  // namespace Skitmaster
