/*
 * Checks how UIUtils slides and fades panels on and off the screen, and how ActivationFadeIn and
 * CrossFadeCanvasGroups fade theirs. Panel measures from the bottom-left corner of a 1280 x 800
 * screen, so expected positions and distances can be worked out by hand. An animation sets its
 * start state within the call and reaches its end state over later frames, so the tests look right
 * after the call, midway and after the end. At 60 frames a second the 0.5 s slides take 30 frames,
 * and the tests run 40.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "ui/motion/ui_utils.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

using EDir = UIUtils::EDirection;
using engine::Vector2;

class MotionTest : public testing::ToolkitTest {
 protected:
  MotionTest() : ToolkitTest(false) {}
  // A 200 x 100 panel whose pivot sits at its bottom-left corner, anchored at the screen's.
  engine::ui::CanvasGroup* Panel(Vector2 at) {
    auto* o = engine::SceneObject::Create("panel", canvas->sceneObject());
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
    rt->SetPivot(Vector2(0.0f));
    rt->SetSizeDelta(Vector2(200.0f, 100.0f));
    rt->SetAnchoredPosition(at);
    return o->AddComponent<engine::ui::CanvasGroup>();
  }
  static Vector2 Pos(engine::ui::CanvasGroup* g) {
    // The cast holds because Panel gives its objects a RectTransform; a group on a plain transform
    // must not be passed in.
    return static_cast<engine::ui::RectTransform*>(g->transform())->anchoredPosition();
  }
};

TEST_F(MotionTest, DistancesReachJustPastTheScreenEdge) {
  auto* panel = Panel(Vector2(300.0f, 0.0f));
  struct Case { EDir dir; float onscreen, offscreen; };
  // Entering in one direction covers the same way as leaving in the opposite one: Right on and
  // Left off are both 300 + 200 = 500, Left on and Right off both 200 + 980 = 1180. Without a
  // usable direction the distance is a fixed 128.
  const Case cases[] = {
      {EDir::Up, 0.0f + 100.0f, 100.0f + (800.0f - 0.0f)},     // rises from below / leaves upwards
      {EDir::Down, 100.0f + 800.0f, 0.0f + 100.0f},            // leaving downwards from y 0 travels 100
      {EDir::Right, 300.0f + 200.0f, 200.0f + (1280.0f - 300.0f)},
      {EDir::Left, 200.0f + (1280.0f - 300.0f), 300.0f + 200.0f},
      {EDir::None, 128.0f, 128.0f},
      {EDir::Invalid, 128.0f, 128.0f},
  };
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(UIUtils::GetDistanceToOnscreen(panel, c.dir, Vector2(300.0f, 0.0f)), c.onscreen) << int(c.dir);
    EXPECT_FLOAT_EQ(UIUtils::GetDistanceToOffscreen(panel, c.dir), c.offscreen) << int(c.dir);
  }
  // Measuring must not move the panel.
  EXPECT_EQ(Pos(panel), Vector2(300.0f, 0.0f));
  EXPECT_EQ(UIUtils::Invert(EDir::None), EDir::Invalid);
}

TEST_F(MotionTest, SlidesEndInTheirStates) {
  auto* panel = Panel(Vector2(0.0f));
  panel->SetAlpha(0.3f);
  (void)UIUtils::AnimateOn(panel, EDir::Up, Vector2(50.0f, 60.0f), 128.0f, false, 0.5f);
  // Sliding up, the panel starts a full distance below its target, at 60 - 128 = -68, before any
  // frame has run.
  EXPECT_EQ(Pos(panel), Vector2(50.0f, 60.0f - 128.0f));
  EXPECT_EQ(panel->alpha(), 1.0f);  // no fade: shown at once
  EXPECT_FALSE(UIUtils::IsAnimatedOn(panel));
  engine::testing::RunFrames(10);
  EXPECT_FALSE(UIUtils::IsAnimatedOn(panel));  // not on during the slide
  engine::testing::RunFrames(30);
  EXPECT_TRUE(UIUtils::IsAnimatedOn(panel));
  EXPECT_EQ(Pos(panel), Vector2(50.0f, 60.0f));

  (void)UIUtils::AnimateOff(panel, EDir::Left, 100.0f, false, 0.5f);
  engine::testing::RunFrames(10);
  EXPECT_EQ(panel->alpha(), 1.0f);  // an off-slide without fading keeps its alpha while moving
  engine::testing::RunFrames(30);
  // The slide starts from where the panel stood: 50 - 100 = -50. Alpha drops to 0 at the end,
  // having still been 1 after ten frames.
  EXPECT_EQ(Pos(panel), Vector2(-50.0f, 60.0f));
  EXPECT_EQ(panel->alpha(), 0.0f);
  EXPECT_FALSE(panel->blocksRaycasts());
  EXPECT_FALSE(panel->sceneObject()->activeSelf());
}

TEST_F(MotionTest, FadeInOnTheSpotAndANewSlideReplacesTheOld) {
  auto* panel = Panel(Vector2(10.0f));
  panel->SetAlpha(0.0f);
  (void)UIUtils::AnimateOn(panel, EDir::None, Vector2(10.0f), 128.0f, true, 0.5f);
  engine::testing::RunFrames(10);
  EXPECT_GT(panel->alpha(), 0.0f);
  EXPECT_LT(panel->alpha(), 1.0f);
  EXPECT_EQ(Pos(panel), Vector2(10.0f));
  (void)UIUtils::AnimateOff(panel, EDir::Down, 50.0f, true, 0.5f);  // the on-slide's end never runs
  // The first slide was due to end 20 frames into this run, so if it were still alive it would
  // disturb the state checked below. The panel goes down from y 10 by 50, to -40.
  engine::testing::RunFrames(40);
  EXPECT_FALSE(panel->sceneObject()->activeSelf());
  EXPECT_EQ(Pos(panel), Vector2(10.0f, -40.0f));
}

TEST_F(MotionTest, ActivationFadeInAndCrossFade) {
  auto* panel = Panel(Vector2(0.0f));
  panel->SetAlpha(0.0f);
  auto* fade = panel->sceneObject()->AddComponent<ActivationFadeIn>();
  fade->SetFadeTransitionTime(0.1f);
  fade->Activate(0.5f);
  fade->Deactivate();  // wins over the pending fade-in
  // 60 frames are 1 s, longer than the 0.5 s delay and the 0.1 s fade together, so a fade-in that
  // outlived Deactivate would show.
  engine::testing::RunFrames(60);
  EXPECT_EQ(panel->alpha(), 0.0f);
  EXPECT_FALSE(fade->IsVisible());
  fade->Activate(0.0f);
  fade->Activate(0.0f);
  engine::testing::RunFrames(12);
  EXPECT_EQ(panel->alpha(), 1.0f);
  // With the 12 frames before, this makes about 2.4 s, enough for the 2 s wait and the 0.1 s fade.
  engine::testing::RunFrames(130);  // the automatic fade-out after 2 s
  EXPECT_EQ(panel->alpha(), 0.0f);

  auto* a = Panel(Vector2(0.0f));
  auto* b = Panel(Vector2(0.0f));
  auto* xf = canvas->sceneObject()->AddComponent<CrossFadeCanvasGroups>();
  xf->SetGroups(a, b);
  // FrontBuffer changes with the call and not at the end of the fade, so two calls in a row lead
  // back to a. The alphas follow later; 10 frames outlast the 0.1 s fade.
  xf->CrossFade(0.1f);
  EXPECT_EQ(xf->FrontBuffer(), b);
  xf->CrossFade(0.1f);
  EXPECT_EQ(xf->FrontBuffer(), a);
  engine::testing::RunFrames(10);
  EXPECT_EQ(a->alpha(), 1.0f);
  EXPECT_EQ(b->alpha(), 0.0f);
}

}  // namespace
}  // namespace Skitmaster
