/*
 * Runs the tweens of UI components on objects built with a rectangle, a canvas group and an image.
 * A table gives each shortcut a way to start it and a way to read its value, and one loop checks
 * them all at half time and at the end. A second test covers what the table can't show: the colour
 * left alone by an alpha fade, and which component a tween belongs to.
 */
#include "platform/tween/ui_tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace platform::tween {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::testing::RunFrames;
using engine::ui::RectTransform;

class UiTweensTest : public engine::testing::EngineTest {
 protected:
  // A UI object with a rectangle, a canvas group and an image.
  SceneObject* Element() {
    auto* o = SceneObject::Create("element");
    o->AddComponent<RectTransform>();
    o->AddComponent<engine::ui::CanvasGroup>();
    o->AddComponent<engine::ui::Image>();
    return o;
  }
};

// Each shortcut goes halfway in half its time (linear) and ends on its value.
TEST_F(UiTweensTest, ShortcutsTweenTheirComponentsValue) {
  struct Case {
    std::string name;
    std::function<Tween(SceneObject*)> start;
    std::function<float(SceneObject*)> read;
    float half, end;
  };
  auto group = [](SceneObject* o) { return o->GetComponent<engine::ui::CanvasGroup>(); };
  auto image = [](SceneObject* o) { return o->GetComponent<engine::ui::Image>(); };
  // The cast holds only because Element() has added a RectTransform, which is then the object's
  // transform.
  auto rect = [](SceneObject* o) { return static_cast<RectTransform*>(o->transform()); };
  const Case cases[] = {
      {"group alpha", [&](SceneObject* o) { return FadeTo(group(o), 0.0f, 0.5f); },
       [&](SceneObject* o) { return group(o)->alpha(); }, 0.5f, 0.0f},
      {"image alpha", [&](SceneObject* o) { return FadeTo(image(o), 0.0f, 0.5f); },
       [&](SceneObject* o) { return image(o)->color().a; }, 0.5f, 0.0f},
      {"image colour", [&](SceneObject* o) { return ColorTo(image(o), Color(0, 0, 0, 1), 0.5f); },
       [&](SceneObject* o) { return image(o)->color().g; }, 0.5f, 0.0f},
      {"fill amount", [&](SceneObject* o) { return FillAmountTo(image(o), 0.0f, 0.5f); },
       [&](SceneObject* o) { return image(o)->fillAmount(); }, 0.5f, 0.0f},
      {"anchored position", [&](SceneObject* o) { return AnchorPosTo(rect(o), {100, -40}, 0.5f); },
       [&](SceneObject* o) { return rect(o)->anchoredPosition().x; }, 50.0f, 100.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Element();
    // The half values assume linear progress; the default ease would be at 0.75 after half the
    // time.
    Tween t = c.start(o).SetEase(Ease::Linear);
    RunFrames(15);
    EXPECT_NEAR(c.read(o), c.half, 1e-4f);
    // The end value is compared exactly, so the last step must land on the target.
    RunFrames(15);
    EXPECT_EQ(c.read(o), c.end);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(UiTweensTest, AlphaFadeKeepsTheColourAndTheComponentIsTheTarget) {
  SceneObject* o = Element();
  auto* image = o->GetComponent<engine::ui::Image>();
  image->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
  FadeTo(image, 0.0f, 0.1f);
  RunFrames(10);
  EXPECT_EQ(image->color(), Color(0.2f, 0.4f, 0.6f, 0.0f));

  Tween fade = FadeTo(image, 1.0f, 1.0f);
  Tween group = FadeTo(o->GetComponent<engine::ui::CanvasGroup>(), 0.0f, 1.0f);
  // Both fades run on the same object, so a count of 1 shows that tweens are found by component
  // and not by scene object.
  EXPECT_EQ(Tweens::Kill(image), 1);  // only the image's own tween
  EXPECT_FALSE(fade.IsActive());
  EXPECT_TRUE(group.IsActive());
  engine::Object::Destroy(o);
  RunFrames(2);
  EXPECT_FALSE(group.IsActive());  // dropped with its component
  // The cast picks the overload, as a bare nullptr would fit the image version equally well.
  EXPECT_THROW(FadeTo(static_cast<engine::ui::CanvasGroup*>(nullptr), 1.0f, 1.0f), engine::ArgumentException);
}

}  // namespace
}  // namespace platform::tween
