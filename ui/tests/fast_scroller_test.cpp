/*
 * Drives a carousel's fast scroller with simulated touches and checks where its marker ends up.
 * AddFastScroller hangs the controller on the carousel that MakeCarousel built, so MakeCarousel
 * has to come first. Touches on the strip move the carousel and scrolling moves the marker; the
 * tests read both results, through carousel->Offset() and Marker(). Where no gesture is wanted,
 * they call the indicator's OnPointerUp or OnScroll directly.
 */
#include <gtest/gtest.h>

#include "ui/carousel/fast_scroller.h"
#include "ui/motion/ui_utils.h"
#include "ui/tests/carousel_fixture.h"

namespace Skitmaster {
namespace {

using engine::InputEvent;
using engine::SceneObject;
using engine::Vector2;
using ScrollingMachine::FastScrollerController;
using ScrollingMachine::FastScrollerIndicator;
using ScrollingMachine::FastScrollStrip;

using WrapState = FastScrollerIndicator::AnimateScreenWrap::States;

class FastScrollerTest : public testing::CarouselTest {
 protected:
  static constexpr float kStripY = 100.0f;

  // A track 1000 wide near the top with the marker, a strip along the bottom.
  void AddFastScroller() {
    auto* track = SceneObject::Create("Track", canvas->sceneObject());
    auto* trackRect = track->AddComponent<engine::ui::RectTransform>();
    trackRect->PlaceAt(Vector2(0.5f), Vector2(0.0f, 330.0f), Vector2(1000.0f, 20.0f));
    auto* marker = SceneObject::Create("Marker", track);
    auto* markerRect = marker->AddComponent<engine::ui::RectTransform>();
    markerRect->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(40.0f, 40.0f));
    group = marker->AddComponent<engine::ui::CanvasGroup>();
    // Starts hidden: the strip test needs IsVisible() to be false before its first touch, and the
    // scene-change test expects this alpha of 0 to stay.
    group->SetAlpha(0.0f);
    marker->AddComponent<ActivationFadeIn>();
    indicator = marker->AddComponent<FastScrollerIndicator>();
    // The local variable hides the member of the same name, so it takes this-> to reach the field
    // that Marker() reads.
    this->markerRect = markerRect;

    controller = carousel->sceneObject()->AddComponent<FastScrollerController>();
    controller->SetParts(indicator, nullptr);
    auto* strip = SceneObject::Create("Strip", canvas->sceneObject());
    auto* stripRect = strip->AddComponent<engine::ui::RectTransform>();
    // The anchor is the middle of a 1280 x 800 screen, so screen height 100 becomes 100 - 400 =
    // -300 here.
    stripRect->PlaceAt(Vector2(0.5f), Vector2(0.0f, kStripY - 400.0f), Vector2(1280.0f, 80.0f));
    strip->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
    strip->AddComponent<FastScrollStrip>()->SetController(controller);
  }
  float Marker() const { return markerRect->anchoredPosition().x; }

  FastScrollerIndicator* indicator = nullptr;
  FastScrollerController* controller = nullptr;
  engine::ui::RectTransform* markerRect = nullptr;
  engine::ui::CanvasGroup* group = nullptr;
};

TEST_F(FastScrollerTest, TheMarkerShowsThePlaceInTheList) {
  MakeCarousel(11);
  AddFastScroller();
  indicator->OnPointerUp();  // no finger: the marker jumps
  const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.25f, 237.5f}, {0.5f, -475.0f}, {0.75f, -237.5f},
                                           {1.25f, 237.5f}, {-0.25f, -237.5f}};
  for (auto [p, x] : cases) {
    indicator->OnScroll(p);
    EXPECT_FLOAT_EQ(Marker(), x) << p;
  }
}

TEST_F(FastScrollerTest, TheStripDragsRelativelyUntilTheMarkerShowsThenPicksThePlace) {
  MakeCarousel(11, true, /*wrap=*/true);
  AddFastScroller();
  ASSERT_FALSE(indicator->IsVisible());
  // Hidden marker: the strip drags the carousel by the finger's movement.
  Frame({InputEvent::TouchDown(1, {900.0f, kStripY})});
  Frame({InputEvent::TouchMove(1, {850.0f, kStripY})});
  EXPECT_NEAR(carousel->Offset(), -50.0f, 1e-3f);
  EXPECT_TRUE(indicator->IsVisible());  // scrolling brought the marker in
  Frame({InputEvent::TouchUp(1, {850.0f, kStripY})});
  // The carousel must be still before the second gesture, yet the marker must still be in view, or
  // the strip would go on dragging relatively.
  ASSERT_TRUE(RunUntilRest());

  // Shown marker: the finger's x selects the place in the whole list.
  const float list = 11.0f * kStep;
  Frame({InputEvent::TouchDown(1, {900.0f, kStripY})});
  Frame({InputEvent::TouchMove(1, {960.0f, kStripY})});
  // 960 / 1280 is 0.75; less 0.5 that leaves a quarter of the list, 2.75 steps. Where the finger
  // first went down does not enter into it.
  EXPECT_FLOAT_EQ(carousel->Offset(), (960.0f / 1280.0f - 0.5f) * list);
  Frame({InputEvent::TouchMove(1, {320.0f, kStripY})});
  EXPECT_FLOAT_EQ(carousel->Offset(), (320.0f / 1280.0f - 0.5f) * list);
  // No tap test on the strip: a quick release only settles.
  int clicks = 0;
  carousel->ItemClicked.Add([&](SceneObject*, int) { ++clicks; });
  Frame({InputEvent::TouchUp(1, {320.0f, kStripY})});
  ASSERT_TRUE(RunUntilRest());
  Frame({InputEvent::TouchDown(1, {640.0f, kStripY})});
  Frame({InputEvent::TouchUp(1, {640.0f, kStripY})});
  EXPECT_EQ(clicks, 0);
}

TEST_F(FastScrollerTest, PassingTheEndSlidesTheMarkerRoundWhileAFingerIsDown) {
  MakeCarousel(3, true, /*wrap=*/true);
  AddFastScroller();
  // Percentage 0.5 lies half a list along: offset -320 in a ring of three.
  Frame({InputEvent::TouchDown(1, {1000.0f, kCentreY})});
  float x = 1000.0f;
  bool beyondRight = false, beyondLeft = false;
  int frames = 0;
  // Twelve moves of 30 take the finger from 1000 to 640, a drag of -360, which is 40 beyond the
  // point where the marker changes ends. The marker is sampled in this loop too, since the slide
  // can begin before the last move.
  while (x > 640.0f) {
    x -= 30.0f;
    Frame({InputEvent::TouchMove(1, {x, kCentreY})});
    beyondRight |= Marker() > 475.0f;
  }
  EXPECT_TRUE(indicator->ScreenWrap().IsAnimating());
  // It slides out past the right end, comes in past the left end and lands.
  while (indicator->ScreenWrap().IsAnimating() && ++frames < 120) {
    Frame();
    beyondRight |= Marker() > 475.0f;
    beyondLeft |= Marker() < -475.0f;
  }
  EXPECT_TRUE(beyondRight);
  EXPECT_TRUE(beyondLeft);
  Frame();
  EXPECT_FLOAT_EQ(Marker(), indicator->TargetPosition());
  EXPECT_LT(Marker(), 0.0f);

  // With no finger down it jumps straight across.
  Frame({InputEvent::TouchUp(1, {x, kCentreY})});
  ASSERT_TRUE(RunUntilRest());
  EXPECT_EQ(indicator->ScreenWrap().State(), WrapState::Disabled);
  // The two places lie on either side of 0.5, so the marker goes from 427.5 to -427.5 with nothing
  // in between.
  indicator->OnScroll(0.45f);
  indicator->OnScroll(0.55f);
  EXPECT_FALSE(indicator->ScreenWrap().IsAnimating());
  EXPECT_FLOAT_EQ(Marker(), indicator->TargetPosition());
}

TEST_F(FastScrollerTest, AfterTheSceneChangeBeginsScrollingShowsNoMarker) {
  MakeCarousel(11);
  AddFastScroller();
  // Has to come before the swipe: without this call scrolling brings the marker in, as the strip
  // test shows. The 90 frames after rest give a late fade-in time to appear.
  controller->PrepareForPreSceneChange();
  Swipe({900.0f, kCentreY}, -200.0f, 0.0f, 4);
  ASSERT_TRUE(RunUntilRest());
  engine::testing::RunFrames(90);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
}

}  // namespace
}  // namespace Skitmaster
