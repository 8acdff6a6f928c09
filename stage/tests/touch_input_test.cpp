/*
 * Checks how raw touches and the mouse turn into finger ids, ups, downs and held fingers, one
 * engine frame at a time. The tests push events through Frame and then query Touches or
 * TouchInputWrapper, mostly with Collect. Whether a frame is queried matters as much as its
 * events: touches are remembered from the frames in which something asks, so leaving out a query
 * is how a test makes a finger vanish unseen.
 */
#include <gtest/gtest.h>

#include "stage/fingers/touch_input_wrapper.h"
#include "stage/fingers/touches.h"
#include "stage/tests/scripted_fingers.h"

namespace Skitmaster {
namespace {

using engine::LogType;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using engine::testing::LogCapture;

class TouchInputTest : public testing::ScriptedFingersTest {
 protected:
  struct UpDowns {
    std::vector<Touches::MyTouch> downs, ups;
  };
  // Starts from empty vectors, so a result holds one frame only. The default predicates are empty
  // and refuse nothing; a test passes one to filter fingers or to turn away a mouse press.
  UpDowns Collect(const Touches::FingerPredicate& fingers = {}, const Touches::MousePredicate& mouse = {}) {
    UpDowns frame;
    Touches::CalcFrameTouchUpDowns(frame.downs, frame.ups, fingers, mouse);
    return frame;
  }
};

TEST_F(TouchInputTest, DownsUpsAndActiveFingersOfAFrame) {
  Frame({Event::TouchDown(500, {10, 20}), Event::TouchDown(501, {30, 40}), Event::TouchDown(502, {50, 60})});
  // Raw ids 500 to 502 become fingers 0 to 2 in order of arrival; refusing finger 1 leaves downs
  // for 0 and 2.
  UpDowns f = Collect([](int finger) { return finger != 1; });
  ASSERT_EQ(f.downs.size(), 2u);
  EXPECT_EQ(f.downs[0].fingerId, 0);
  EXPECT_EQ(f.downs[1].fingerId, 2);
  EXPECT_EQ(f.downs[1].position, Vector2(50, 60));
  EXPECT_TRUE(f.ups.empty());

  Frame({Event::TouchMove(500, {11, 21}), Event::TouchUp(501, {33, 44})});
  f = Collect();
  EXPECT_TRUE(f.downs.empty());
  ASSERT_EQ(f.ups.size(), 1u);
  EXPECT_EQ(f.ups[0].fingerId, 1);
  EXPECT_EQ(f.ups[0].position, Vector2(33, 44));  // a lifted finger still reads in its up frame
  EXPECT_EQ(Touches::GetInputPosition(1), Vector3(33, 44, 0));
  // Fingers 0 and 2 remain active; the lifted finger 1 can still be read but no longer counts
  // here.
  EXPECT_EQ(Touches::CalcActiveTouches().ToList().size(), 2u);
  EXPECT_EQ(Touches::GetInputPosition(0), Vector3(11, 21, 0));

  // A sequence is lazy: walked in a later frame, it reads that frame.
  const Touches::TouchSequence active = Touches::CalcActiveTouches();
  Frame({Event::TouchUp(500, {11, 21}), Event::TouchUp(502, {50, 60})});
  EXPECT_TRUE(active.ToList().empty());
  Frame();
  EXPECT_EQ(TouchInputWrapper::touchCount(), 0);
}

TEST_F(TouchInputTest, AFingerThatVanishesUnseenIsReportedOnceAsCancelledWhereItWasLastSeen) {
  Frame({Event::TouchDown(7, {100, 100}), Event::TouchDown(8, {300, 300})});
  // This query is more than a check: it makes both fingers seen at their down positions, which are
  // the ones reported later.
  EXPECT_EQ(TouchInputWrapper::touchCount(), 2);
  // Finger 0 moves and lifts in frames nobody asks in; finger 1 lifts in a frame that is asked.
  Frame({Event::TouchMove(7, {150, 150})});
  Frame({Event::TouchUp(7, {160, 160}), Event::TouchUp(8, {300, 300})});
  Frame();
  LogCapture log;
  UpDowns f = Collect();
  // Finger 1's up frame went unseen too, so both were last seen held, in the first frame.
  ASSERT_EQ(f.ups.size(), 2u);
  EXPECT_EQ(f.ups[0].fingerId, 0);
  EXPECT_EQ(f.ups[0].position, Vector2(100, 100));
  EXPECT_EQ(TouchInputWrapper::GetTouch(0)._phase, TouchPhase::Canceled);
  EXPECT_TRUE(log.Contains(LogType::Error, "Missing touch event for fingerId = 0"));
  EXPECT_TRUE(log.Contains(LogType::Error, "oldTouch.phase = Began oldTouch._myTouch.fingerId = 0"));
  // Two lines are logged for each of the two lost fingers.
  EXPECT_EQ(log.Count(LogType::Error), 4);
  Frame();
  // The cancelled touches last for one frame.
  EXPECT_EQ(TouchInputWrapper::touchCount(), 0);

  // A finger whose up was seen is not reported again.
  Frame({Event::TouchDown(9, {5, 5})});
  Collect();
  Frame({Event::TouchUp(9, {6, 6})});
  EXPECT_EQ(Collect().ups.size(), 1u);
  Frame();
  EXPECT_TRUE(Collect().ups.empty());
  // Still the four errors from before: a lift seen in its own frame logs nothing.
  EXPECT_EQ(log.Count(LogType::Error), 4);
}

TEST_F(TouchInputTest, TheMouseIsFingerMinusOneOnlyWithoutTouchSupport) {
  script_->SetTouchSupported(false);
  Frame({Event::MouseDown(0, {200, 100})});
  UpDowns f = Collect();
  ASSERT_EQ(f.downs.size(), 1u);
  EXPECT_EQ(f.downs[0].fingerId, Touches::MOUSE_FINGER_ID);
  EXPECT_EQ(f.downs[0].position, Vector2(200, 100));
  Frame({Event::MouseMove({230, 90})});
  EXPECT_EQ(Touches::GetInputPosition(Touches::MOUSE_FINGER_ID), Vector3(230, 90, 0));
  std::vector<Touches::MyTouch> held;
  Touches::CalcHeldTouches(held);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].fingerId, Touches::MOUSE_FINGER_ID);
  Frame({Event::MouseUp(0, {240, 80})});
  f = Collect();
  ASSERT_EQ(f.ups.size(), 1u);
  EXPECT_EQ(f.ups[0].fingerId, Touches::MOUSE_FINGER_ID);
  EXPECT_EQ(f.ups[0].position, Vector2(240, 80));

  // A press over the UI is refused, but its release is still reported.
  Frame({Event::MouseDown(0, {10, 10})});
  EXPECT_TRUE(Collect({}, [] { return false; }).downs.empty());
  // The predicate gates presses alone, so a caller can get an up for a press it was not given.
  Frame({Event::MouseUp(0, {10, 10})});
  EXPECT_EQ(Collect({}, [] { return false; }).ups.size(), 1u);

  // While a real finger is down, the mouse adds nothing.
  Frame({Event::TouchDown(3, {50, 50}), Event::MouseDown(0, {60, 60})});
  f = Collect();
  ASSERT_EQ(f.downs.size(), 1u);
  EXPECT_EQ(f.downs[0].fingerId, 0);
  held.clear();
  Touches::CalcHeldTouches(held);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].fingerId, 0);

  // With touch support, the mouse is never a finger.
  script_->SetTouchSupported(true);
  Frame({Event::TouchUp(3, {50, 50}), Event::MouseUp(0, {60, 60})});
  f = Collect();
  // The finger and the mouse button are both released in this frame, but with touch support on
  // just the finger's up counts.
  ASSERT_EQ(f.ups.size(), 1u);
  EXPECT_EQ(f.ups[0].fingerId, 0);
  Frame({Event::MouseDown(0, {70, 70})});
  f = Collect();
  EXPECT_TRUE(f.downs.empty());
  Frame({Event::MouseUp(0, {70, 70})});
  EXPECT_TRUE(Collect().ups.empty());
}

TEST_F(TouchInputTest, LookUpsOfFingersAndPoints) {
  Frame({Event::TouchDown(40, {100.0f, 200.0f}), Event::TouchDown(41, {300.0f, 400.0f})});
  EXPECT_EQ(Touches::FindTouch(1), 1);
  EXPECT_EQ(Touches::FindTouch(5), -1);
  // A point matches within a small tolerance: 0.005 off still finds finger 1, while 0.02 off finds
  // none.
  EXPECT_EQ(Touches::GetFingerIndex({300.005f, 400.0f}), 1);
  EXPECT_EQ(Touches::GetFingerIndex({300.02f, 400.0f}), -1);

  LogCapture log;
  EXPECT_EQ(Touches::GetInputPosition(7), Vector3(0.0f));
  EXPECT_TRUE(log.Contains(LogType::Error, "GetInputPosition on invalid fingerId: 7"));
  const TouchInputWrapper::MyTouchEvent past = TouchInputWrapper::GetTouch(2);
  EXPECT_TRUE(log.Contains(LogType::Error, "Invalid touchIndex: 2"));
  EXPECT_EQ(past._phase, TouchPhase::Canceled);
  // Zero is also the id of a real finger, so the Canceled phase is what marks this result as
  // empty.
  EXPECT_EQ(past._myTouch.fingerId, 0);
  EXPECT_EQ(past._myTouch.position, Vector2(0.0f));
}

}  // namespace
}  // namespace Skitmaster
