// The stock characters under scripted fingers on the first stock setting:
// what the screen shows before and after a drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/testing/stage_harness.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster {
namespace {

using engine::InputEvent;
using engine::Vector2;
using Skitmaster::testing::StageHarness;

// The mean difference of the RGB values of two pictures in a square around `c`.
float Difference(const engine::render::Image& a, const engine::render::Image& b, Vector2 c, int half) {
  double sum = 0.0;
  int n = 0;
  for (int y = static_cast<int>(c.y) - half; y < static_cast<int>(c.y) + half; ++y) {
    for (int x = static_cast<int>(c.x) - half; x < static_cast<int>(c.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * a.channels;
      for (int k = 0; k < 3; ++k) sum += std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k]));
      ++n;
    }
  }
  return n ? static_cast<float>(sum / (3.0 * n)) : 0.0f;
}

// The setting and the cast load on worker threads: a slow (sanitized, busy)
// machine needs more frames than the harness's default.
constexpr int kLoadFrames = 8000;

// The stock settings and characters of the merged catalog.
std::vector<Cartoons::Background> StockSettings() {
  return Cartoons::testing::VisibleSettings();
}
std::vector<Cartoons::Character> StockCharacters() {
  return Cartoons::testing::StockCharacters();
}

// The stage with `setting` shown, or null when it did not load.
SkitCanvas* Show(StageHarness& h, const Cartoons::Background& setting) {
  SkitCanvas* stage = nullptr;
  h.Run(h.Controller()->SetAndFadeInCoroutine(setting, StageHarness::SceneLook(), [&](SkitCanvas* s) { stage = s; },
                                              StageHarness::HiddenLook()),
        kLoadFrames);
  return stage;
}

TEST(StockPuppeteering, ScreenshotsBeforeAndAfterAScriptedDragShowTheCharacterMoved) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  ASSERT_TRUE(h.MergeCatalog());
  const auto settings = StockSettings();
  auto rows = StockCharacters();
  ASSERT_FALSE(settings.empty());
  ASSERT_GE(rows.size(), 3u);
  rows.resize(3);
  SkitCanvas* stage = nullptr;
  ASSERT_TRUE(h.Run(h.Controller()->SetAndFadeInCoroutine(settings.front(), StageHarness::SceneLook(),
                                                          [&](SkitCanvas* s) { stage = s; }, StageHarness::HiddenLook()),
                    kLoadFrames));
  ASSERT_NE(stage, nullptr);
  std::vector<Character*> cast;
  ASSERT_TRUE(h.Run(testing::StageTouchDriver::SetOutCastAsync(stage, rows, [&](std::vector<Character*> c) { cast = c; }),
                    kLoadFrames));
  ASSERT_EQ(cast.size(), 3u);
  auto* driver = h.Runner()->sceneObject()->AddComponent<testing::StageTouchDriver>();
  driver->Setup(stage, DefaultPicker::StageTouchMask());
  auto script = std::make_shared<engine::ScriptedInputSource>();
  engine::Input::SetSource(script);
  h.RunFrames(30);
  const engine::render::Image before = h.Screen();

  Character* pip = cast[0];
  // A child grabs a character by the head as often as by the body: the
  // finger goes on Pip's head.
  engine::Collider* torso = nullptr;
  for (auto* c : pip->sceneObject()->GetComponentsInChildren<engine::Collider>()) {
    if (c->sceneObject()->CompareTag("Torso") && c->sceneObject()->name() == "Head") torso = c;
  }
  ASSERT_NE(torso, nullptr) << "the stock characters' heads are tagged for dragging";
  const Vector2 from = stage->WorldToScreenPoint(torso->bounds().center);
  const Vector2 to = from + Vector2(-220.0f, -160.0f);
  const engine::Vector3 start = pip->transform()->position();
  const engine::Vector3 camera = stage->CameraPosition();
  script->Push(InputEvent::TouchDown(1, from));
  h.RunFrames(1);
  ASSERT_EQ(driver->Actions().size(), 1u);
  for (int i = 1; i <= 20; ++i) {
    script->Push(InputEvent::TouchMove(1, from + (to - from) * (static_cast<float>(i) / 20.0f)));
    h.RunFrames(1);
  }
  script->Push(InputEvent::TouchUp(1, to));
  h.RunFrames(40);
  const engine::render::Image after = h.Screen();
  engine::render::png::WriteFile("stock_puppeteering_before.png", before);
  engine::render::png::WriteFile("stock_puppeteering_after.png", after);

  const engine::Vector3 moved = pip->transform()->position() - start;
  const engine::Vector3 fingerMoved = stage->ScreenToWorldPoint(to) - stage->ScreenToWorldPoint(from);
  EXPECT_NEAR(moved.x, fingerMoved.x, 0.01f);
  EXPECT_NEAR(moved.y, fingerMoved.y, 0.01f);
  // Where Pip stood the park shows through; where the finger left it, Pip does.
  EXPECT_GT(Difference(before, after, from, 25), 20.0f);
  EXPECT_GT(Difference(before, after, to, 25), 20.0f);
  EXPECT_EQ(stage->CameraPosition(), camera) << "the character moved, not the scenery";
}


// Every stock character, set out in a row on every stock setting, stands on
// the setting's ground: its pin holds it to the ground, and on the screen its
// feet are below the ground line, where the ground meets the backdrop.
TEST(StockPuppeteering, EveryStockCharacterStandsOnTheGroundInEverySetting) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  ASSERT_TRUE(h.MergeCatalog());
  const auto settings = StockSettings();
  const auto rows = StockCharacters();
  ASSERT_EQ(settings.size(), 8u);
  ASSERT_FALSE(rows.empty());
  const int ground = engine::render::LayerMask::NameToLayer("Ground");
  ASSERT_GE(ground, 0);
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.BundleName.value_or(""));
    SkitCanvas* stage = Show(h, setting);
    ASSERT_NE(stage, nullptr);
    // The ground's far edge, where it meets the backdrop.
    float farZ = -1e9f;
    for (auto* c : stage->Background()->sceneObject()->GetComponentsInChildren<engine::Collider>()) {
      if (c->sceneObject()->layer() == ground) farZ = std::max(farZ, c->bounds().max().z);
    }
    ASSERT_GT(farZ, 0.0f) << "the setting has no ground to stand on";
    std::vector<Character*> cast;
    ASSERT_TRUE(h.Run(testing::StageTouchDriver::SetOutCastAsync(stage, rows, [&](std::vector<Character*> c) { cast = c; }),
                      kLoadFrames));
    ASSERT_EQ(cast.size(), rows.size());
    h.RunFrames(2);
    for (Character* c : cast) {
      SCOPED_TRACE(c->CharacterName);
      ScreenSpacePinObject* pin = c->ScreenSpacePin();
      ASSERT_NE(pin, nullptr);
      ASSERT_TRUE(pin->IsPinned()) << "nothing under the feet";
      EXPECT_EQ(pin->AnchorObject()->parent()->layer(), ground);
      const engine::Vector3 feet = pin->PinPointPosition();
      const Vector2 feetOnScreen = stage->WorldToScreenPoint(feet);
      const Vector2 groundLine = stage->WorldToScreenPoint(engine::Vector3(feet.x, 0.0f, farZ));
      EXPECT_LT(feetOnScreen.y, groundLine.y) << "the feet float over the backdrop";
    }
    stage->DestroyAllCharacters();
    h.RunFrames(2);
  }
}

// The rectangle of the view (0..1 both ways) that the world box `b` covers.
engine::Rect ViewRectOf(const engine::render::Camera& camera, const engine::Bounds& b) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    const engine::Vector3 corner((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                 (i & 4) ? b.max().z : b.min().z);
    const engine::Vector3 v = camera.WorldToViewportPoint(corner);
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  }
  return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// A cast of one to seven, set out as the record screen sets it out, stands
// on open ground in front of the setting's props: in every stock setting no
// character's feet fall inside a prop's picture (a character drawn over a
// rover, a bench or a throne would seem to stand on it), and every
// character's feet are inside the view, between the letterbox bars.
TEST(StockPuppeteering, ACastOfOneToSevenStandsInFrontOfThePropsInEverySetting) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  ASSERT_TRUE(h.MergeCatalog());
  const auto settings = StockSettings();
  const auto rows = StockCharacters();
  ASSERT_EQ(settings.size(), 8u);
  ASSERT_GE(rows.size(), 7u);
  const auto prop = engine::render::Shader::Find("Skitmaster/EnvironmentTransparent");
  ASSERT_TRUE(prop);
  for (std::size_t s = 0; s < settings.size(); ++s) {
    const auto& setting = settings[s];
    SCOPED_TRACE(setting.BundleName.value_or(""));
    SkitCanvas* stage = Show(h, setting);
    ASSERT_NE(stage, nullptr);
    engine::render::Camera* camera = stage->RenderCamera();
    ASSERT_NE(camera, nullptr);
    // The props' pictures as the view shows them.
    std::vector<std::pair<std::string, engine::Rect>> props;
    for (auto* r : stage->Background()->sceneObject()->GetComponentsInChildren<engine::render::Renderer>()) {
      const auto material = r->sharedMaterial();
      if (material && material->shader() == prop) props.emplace_back(r->sceneObject()->name(), ViewRectOf(*camera, r->bounds()));
    }
    ASSERT_FALSE(props.empty());
    for (std::size_t n = 1; n <= 7; ++n) {
      SCOPED_TRACE(std::to_string(n) + " characters");
      // A different cast for each setting and size, short and tall.
      std::vector<Cartoons::Character> cast;
      for (std::size_t i = 0; i < n; ++i) cast.push_back(rows[(s * 7 + n + i) % rows.size()]);
      std::vector<Character*> onStage;
      ASSERT_TRUE(h.Run(testing::StageTouchDriver::SetOutCastAsync(stage, cast, [&](std::vector<Character*> c) { onStage = c; }),
                        kLoadFrames));
      ASSERT_EQ(onStage.size(), n);
      h.RunFrames(2);
      for (Character* c : onStage) {
        SCOPED_TRACE(c->CharacterName);
        ASSERT_NE(c->ScreenSpacePin(), nullptr);
        EXPECT_TRUE(c->ScreenSpacePin()->IsPinned());
        const engine::Vector3 feet = camera->WorldToViewportPoint(c->ScreenSpacePin()->PinPointPosition());
        EXPECT_TRUE(feet.x > 0.0f && feet.x < 1.0f && feet.y > 0.0f && feet.y < 1.0f)
            << "the feet at " << feet.x << ", " << feet.y << " are outside the view";
        for (const auto& [name, rect] : props) {
          EXPECT_FALSE(rect.Contains(engine::Vector2(feet.x, feet.y)))
              << "the feet at " << feet.x << ", " << feet.y << " are on the " << name;
        }
      }
      if (n == 7) {
        engine::render::png::WriteFile("stock_puppeteering_cast_" + std::to_string(s) + ".png", h.Screen());
      }
      stage->DestroyAllCharacters();
      h.RunFrames(2);
    }
  }
}

}  // namespace
}  // namespace Skitmaster
