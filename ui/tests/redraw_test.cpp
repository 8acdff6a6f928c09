// A widget slid by a tween is drawn at its new place on every frame, and the
// screen goes idle once it rests.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/graphics.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/ui/graphic.h"
#include "platform/tween/ui_tweens.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster::testing {
namespace {

using engine::render::RenderSystem;

class TweenRedrawTest : public ToolkitTest {
 protected:
  TweenRedrawTest() : ToolkitTest(false, 96, 64) {}
  void SetUp() override {
    if (!engine::render::testing::EnsureGl()) GTEST_SKIP() << "no headless GL here";
    RenderSystem::Install(engine());
  }
};

// The first column of row `y` that is red, or -1.
int FirstRedColumn(const engine::render::Image& img, int y) {
  for (int x = 0; x < img.width; ++x) {
    const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 3];
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return x;
  }
  return -1;
}

TEST_F(TweenRedrawTest, AWidgetSlidByATweenIsDrawnAtItsPlaceEveryFrame) {
  auto* o = engine::SceneObject::Create("slider", canvas->sceneObject());
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f));
  rt->SetPivot(engine::Vector2(0.0f));
  rt->SetSizeDelta(engine::Vector2(10.0f));
  rt->SetAnchoredPosition(engine::Vector2(0.0f, 20.0f));
  o->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1, 0, 0, 1));
  Frame();
  ASSERT_EQ(FirstRedColumn(RenderSystem::ReadScreen(), 25), 0);

  platform::tween::AnchorPosTo(rt, engine::Vector2(80.0f, 20.0f), 0.5f);
  int last = 0, frames = 0;
  while (platform::tween::Tweens::IsTweening(rt) && frames < 200) {
    Frame();
    ++frames;
    ASSERT_TRUE(RenderSystem::frameDrawn()) << "frame " << frames;
    // The first pixel whose centre lies right of the rectangle's left edge.
    int expected = static_cast<int>(std::ceil(rt->anchoredPosition().x - 0.5f));
    int seen = FirstRedColumn(RenderSystem::ReadScreen(), 25);
    ASSERT_EQ(seen, expected) << "frame " << frames;
    EXPECT_GE(seen, last);
    last = seen;
  }
  EXPECT_GT(frames, 5);
  EXPECT_EQ(last, 80);
  Frame();
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "nothing moves any more";
}

}  // namespace
}  // namespace Skitmaster::testing
