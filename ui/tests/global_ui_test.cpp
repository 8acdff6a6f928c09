/*
 * Checks the stack of back-key handlers and the back and forward buttons that GlobalUI keeps on
 * screen. The handler pushed last answers the key, and the token returned by a push removes that
 * entry wherever it stands. A button has a callback and a slide: removing the button drops the
 * callback at once, while the slide off goes on over later frames. The tests therefore check
 * callbacks and flags right after a call, and the active state once enough frames have run for the
 * 0.5 s slide.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "framework/flow/screens_base.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

using testing::ToolkitTest;
using EDir = UIUtils::EDirection;

class GlobalUITest : public ToolkitTest {};

// The press counts in the frame the key goes down, so three frames of a held key give b one call,
// and a gets none while b lies above it. Removing with a spent token returns false and leaves a in
// place to answer the next press.
TEST_F(GlobalUITest, BackKeyRunsOnlyTheTopHandlerInTheFrameItGoesDown) {
  int a = 0, b = 0;
  globalUI->PushHardwareBackButtonHandler([&] { ++a; });
  const auto tb = globalUI->PushHardwareBackButtonHandler([&] { ++b; });
  Frame({engine::InputEvent::KeyDown(engine::KeyCode::Escape)});
  Frame();  // held, not pressed again
  Frame();
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a, 0);
  Frame({engine::InputEvent::KeyUp(engine::KeyCode::Escape)});
  EXPECT_TRUE(globalUI->RemoveHardwareBackButtonHandler(tb));
  EXPECT_FALSE(globalUI->RemoveHardwareBackButtonHandler(tb));
  BackKey();
  EXPECT_EQ(a, 1);
}

TEST_F(GlobalUITest, RemovingByTokenTakesOutThatEntryWhereverItStands) {
  std::vector<char> ran;
  const auto alert = globalUI->PushHardwareBackButtonHandler([&] { ran.push_back('a'); });
  globalUI->PushHardwareBackButtonHandler([&] { ran.push_back('m'); });
  globalUI->RemoveHardwareBackButtonHandler(alert);  // the alert closes under the menu's handler
  BackKey();
  EXPECT_EQ(ran, std::vector<char>{'m'});
  // This takes off the menu's handler, the last one pushed here. The next pop takes an entry that
  // stood there before the test began, so it is the third pop that throws.
  globalUI->PopHardwareBackButtonHandler();
  globalUI->PopHardwareBackButtonHandler();  // the bottom entry
  EXPECT_THROW(globalUI->PopHardwareBackButtonHandler(), engine::InvalidOperationException);
  // With the stack empty, passing means that the key press throws nothing.
  BackKey();  // nothing to run
}

TEST_F(GlobalUITest, BackButtonSlidesOnOnceAndItsCallbackGoesWithIt) {
  int backs = 0;
  auto set = [&] {
    globalUI->SetBackButtonCallback([&] { ++backs; }, EDir::Right, GlobalUI::EButtonTypes::BackArrow,
                                    UIStyles::EButtonStyles::GlobalNavLight, "");
  };
  set();
  Frame();
  set();  // restyles, no second slide
  // This pointer serves the whole test: removing the button deactivates its object but does not
  // destroy it, so the last check can still read it.
  auto* group = globalUI->BackButtonData()._button->CanvasGroup();
  ASSERT_NE(group, nullptr);
  engine::testing::RunFrames(40);  // the 0.5 s slide has ended
  EXPECT_TRUE(UIUtils::IsAnimatedOn(group));
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_EQ(static_cast<engine::ui::RectTransform*>(group->transform())->anchoredPosition(), engine::Vector2(0.0f));
  BackKey();
  EXPECT_EQ(backs, 1);

  globalUI->SetBackButtonCallback(nullptr, EDir::Right, GlobalUI::EButtonTypes::BackArrow,
                                  UIStyles::EButtonStyles::GlobalNavLight, "");
  EXPECT_TRUE(globalUI->BackButtonData()._isAdded);  // stays on screen, with no action
  // A null callback takes away the action and not the button, so this press must leave the count
  // at 1.
  globalUI->PressBackButton();
  EXPECT_EQ(backs, 1);

  set();
  globalUI->RemoveBackButton(EDir::Left);
  // No frame runs between the removal and this press: the callback must be gone as soon as the
  // button starts to leave, and the deactivation alone waits for the end of the slide.
  globalUI->PressBackButton();
  EXPECT_EQ(backs, 1);
  engine::testing::RunFrames(40);
  EXPECT_FALSE(group->sceneObject()->activeSelf());
}

TEST_F(GlobalUITest, BreadCrumbShowsOnlyBesideAShownForwardButton) {
  auto* crumb = globalUI->ForwardButtonData()._breadCrumb.Get();
  ASSERT_NE(crumb, nullptr);
  // Both calls in this test pass true last, but this one has no callback, so there is no forward
  // button for the crumb to stand beside.
  globalUI->SetForwardButtonCallback(nullptr, EDir::Left, GlobalUI::EButtonTypes::ForwardArrow,
                                     UIStyles::EButtonStyles::GlobalNavHighlight, "", std::nullopt, true);
  EXPECT_FALSE(crumb->activeSelf());
  int forwards = 0;
  globalUI->SetForwardButtonCallback([&] { ++forwards; }, EDir::Left, GlobalUI::EButtonTypes::ForwardArrow,
                                     UIStyles::EButtonStyles::GlobalNavHighlight, "NEXT", std::nullopt, true);
  EXPECT_TRUE(crumb->activeSelf());
  globalUI->PressForwardButton();
  EXPECT_EQ(forwards, 1);
  globalUI->RemoveForwardButton(EDir::Right);
  // No frame has run since the removal, so the crumb vanishes at once and does not wait for the
  // button's slide.
  EXPECT_FALSE(crumb->activeSelf());
}

TEST_F(GlobalUITest, AScreenThatLeavesTakesBothButtonsWithIt) {
  int backs = 0, forwards = 0;
  globalUI->SetBackButtonCallback([&] { ++backs; }, EDir::Right, GlobalUI::EButtonTypes::Home,
                                  UIStyles::EButtonStyles::GlobalNavLight, "");
  globalUI->SetForwardButtonCallback([&] { ++forwards; }, EDir::Left, GlobalUI::EButtonTypes::ForwardArrow,
                                     UIStyles::EButtonStyles::GlobalNavHighlight, "NEXT", std::nullopt, true);
  // The slides on must be over before the positions are noted, or the comparisons below would
  // measure the rest of the way in.
  engine::testing::RunFrames(40);
  auto* back = globalUI->BackButtonData()._button->CanvasGroup();
  auto* forward = globalUI->ForwardButtonData()._button->CanvasGroup();
  const float backX = back->transform()->position().x, forwardX = forward->transform()->position().x;

  // The test calls neither RemoveBackButton nor RemoveForwardButton: announcing the exit has to be
  // enough to drop both.
  ScreensManagerBase::PreScreenExit(nullptr);
  EXPECT_FALSE(globalUI->BackButtonData()._isAdded);
  EXPECT_FALSE(globalUI->ForwardButtonData()._isAdded);
  EXPECT_FALSE(globalUI->ForwardButtonData()._breadCrumb->activeSelf());
  EXPECT_FALSE(UIUtils::IsAnimatedOn(back)) << "no taps while it slides away";
  globalUI->PressBackButton();
  globalUI->PressForwardButton();
  // Both counters can only rise, so a sum of 0 proves that neither callback ran.
  EXPECT_EQ(backs + forwards, 0);
  engine::testing::RunFrames(10);
  EXPECT_LT(back->transform()->position().x, backX) << "the back button slides off to the left";
  EXPECT_GT(forward->transform()->position().x, forwardX) << "the forward button slides off to the right";
  engine::testing::RunFrames(40);
  EXPECT_FALSE(back->sceneObject()->activeSelf());
  EXPECT_FALSE(forward->sceneObject()->activeSelf());
}

}  // namespace
}  // namespace Skitmaster
