/*
 * Feeds scripted touch and mouse input to the UI event system and checks which pointer events
 * reach which objects, and in what order. A component on each of two boxes turns its callbacks
 * into short strings, and the tests compare these logs whole or by their last entry. Entries pile
 * up across the frames of a test, so an expected log repeats what earlier frames produced unless
 * the test clears it.
 */
#include <gtest/gtest.h>

#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

using testing::UiTest;

// Records every pointer event it receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // An entry holds the event name, the pointer id and x cut to an integer: "down 0 10" is pointer
  // 0 pressing at x 10. The y value is not recorded, so these logs cannot show a wrong y.
  std::vector<std::string> log;
  bool throwOnDown = false;
  void Note(const char* what, const PointerEventData& e) {
    log.push_back(std::string(what) + " " + std::to_string(e.pointerId) + " " + std::to_string(static_cast<int>(e.position.x)));
  }
  void OnPointerDown(PointerEventData& e) override {
    Note("down", e);
    if (throwOnDown) throw Exception("listener failure");
  }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override {
    Note("end", e);
    endsCanceled.push_back(e.canceled);
  }
  std::vector<bool> endsCanceled;
};

class EventSystemTest : public UiTest {
 protected:
  // The boxes span x 0 to 100 and x 200 to 300, so a pointer at x 400 is over neither.
  EventSystemTest() {
    left = Box("left", Rect(0, 0, 100, 100));
    right = Box("right", Rect(200, 0, 100, 100));
    leftRec = left->sceneObject()->AddComponent<Recorder>();
    rightRec = right->sceneObject()->AddComponent<Recorder>();
  }
  RectTransform* left;
  RectTransform* right;
  Recorder* leftRec;
  Recorder* rightRec;
  using Log = std::vector<std::string>;
};

TEST_F(EventSystemTest, TapClicksAndTwoFingersAreIndependent) {
  // Touch ids 50 and 51 become pointer ids 0 and 1; the logs and IsPointerOverGameObject use the
  // pointer id, not the touch id.
  Frame({InputEvent::TouchDown(50, {10, 10}), InputEvent::TouchDown(51, {210, 10})});
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "down 0 10"}));
  EXPECT_EQ(rightRec->log, (Log{"enter 1 210", "down 1 210"}));
  EXPECT_TRUE(events->IsPointerOverGameObject(0));
  EXPECT_TRUE(events->IsPointerOverGameObject(1));
  EXPECT_FALSE(events->IsPointerOverGameObject(2));
  // Finger 1 slides off before it lifts: no click for it; finger 0 taps.
  Frame({InputEvent::TouchMove(51, {400, 10}), InputEvent::TouchUp(50, {12, 10})});
  EXPECT_FALSE(events->IsPointerOverGameObject(1));
  // The up event still goes to the box that was pressed, although x 400 is over neither box.
  Frame({InputEvent::TouchUp(51, {400, 10})});
  // A lift over the pressed box gives up, click and exit in that order, all in one frame. The 2 px
  // between press and lift start no drag.
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "down 0 10", "up 0 12", "click 0 12", "exit 0 12"}));
  // Finger 1's slide began a drag on the object it pressed; it ends with the lift, with no click.
  EXPECT_EQ(rightRec->log, (Log{"enter 1 210", "down 1 210", "exit 1 400", "begin 1 400", "drag 1 400", "up 1 400",
                                "end 1 400"}));
}

TEST_F(EventSystemTest, DragStartsAtTheThresholdAndFollowsAReparentedObject) {
  events->SetPixelDragThreshold(20);
  Frame({InputEvent::TouchDown(7, {10, 10})});
  Frame({InputEvent::TouchMove(7, {25, 10})});  // 15 px: not yet a drag
  EXPECT_EQ(leftRec->log.back(), "down 0 10");
  // Reaching the threshold is enough: 30 - 10 = 20 starts the drag, and begin and the first drag
  // arrive in the same frame.
  Frame({InputEvent::TouchMove(7, {30, 10})});  // 20 px
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "down 0 10", "begin 0 30", "drag 0 30"}));
  // The dragged object moves under another parent; its drag goes on there.
  left->sceneObject()->SetParent(right->sceneObject(), true);
  Frame({InputEvent::TouchMove(7, {60, 10})});
  Frame({InputEvent::TouchUp(7, {60, 10})});
  // A drag does not suppress the click when the finger lifts over the object it pressed; the click
  // comes between up and end.
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "down 0 10", "begin 0 30", "drag 0 30", "drag 0 60", "up 0 60",
                               "click 0 60", "end 0 60", "exit 0 60"}));
}

TEST_F(EventSystemTest, ADragEndedByACancelSaysSo) {
  // Lifted: an ordinary end.
  Frame({InputEvent::TouchDown(1, {10, 10})});
  Frame({InputEvent::TouchMove(1, {40, 10})});
  Frame({InputEvent::TouchUp(1, {40, 10})});
  // Taken by the system, or gone with the event system: cancelled ends.
  Frame({InputEvent::TouchDown(2, {10, 10})});
  Frame({InputEvent::TouchMove(2, {40, 10})});
  Frame({InputEvent::TouchCancel(2)});
  Frame({InputEvent::TouchDown(3, {10, 10})});
  Frame({InputEvent::TouchMove(3, {40, 10})});
  events->SetEnabled(false);
  // Checked with no frame after SetEnabled(false), so the cancelled end has to be sent from within
  // that call.
  EXPECT_EQ(leftRec->endsCanceled, (std::vector<bool>{false, true, true}));
  // The next drag ends as usual.
  events->SetEnabled(true);
  // Disabling already ended finger 3's drag, so this late lift must add no flag; the fourth one
  // comes from finger 4.
  Frame({InputEvent::TouchUp(3, {40, 10})});
  Frame({InputEvent::TouchDown(4, {10, 10})});
  Frame({InputEvent::TouchMove(4, {40, 10})});
  Frame({InputEvent::TouchUp(4, {40, 10})});
  EXPECT_EQ(leftRec->endsCanceled, (std::vector<bool>{false, true, true, false}));
}

TEST_F(EventSystemTest, DisabledEventSystemDeliversNothingAndReleasesHeldPointers) {
  Frame({InputEvent::TouchDown(1, {10, 10})});
  Frame({InputEvent::TouchMove(1, {40, 10})});
  events->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
  // Disabling releases in the order up, end, exit. There is no click even though x 40 is still
  // over the box, unlike a real lift there.
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "down 0 10", "begin 0 40", "drag 0 40", "up 0 40", "end 0 40", "exit 0 40"}));
  leftRec->log.clear();
  Frame({InputEvent::TouchUp(1, {40, 10})});
  Frame({InputEvent::TouchDown(2, {10, 10})});
  EXPECT_TRUE(leftRec->log.empty());
  events->SetEnabled(true);
  Frame({InputEvent::TouchUp(2, {10, 10})});
  // A press it never saw begin is only a finger passing over: no down, no click.
  EXPECT_EQ(leftRec->log, (Log{"enter 0 10", "exit 0 10"}));
}

TEST_F(EventSystemTest, RaycastFindsEveryElementFrontFirstAndBubblesToHandlers) {
  auto* inner = Box("inner", Rect(10, 10, 20, 20), left->sceneObject());
  auto* blocker = Box("blocker", Rect(220, 0, 10, 10));
  blocker->GetComponent<Image>()->SetRaycastTarget(false);
  std::vector<RaycastResult> hits;
  events->RaycastAll({15, 15}, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, inner->sceneObject());
  EXPECT_EQ(hits[1].gameObject, left->sceneObject());
  // The same vector is passed again and its size drops from 2 to 1, so RaycastAll must replace old
  // results rather than append. The point lies in both blocker (x 220 to 230) and right.
  events->RaycastAll({225, 5}, hits);
  ASSERT_EQ(hits.size(), 1u);  // the blocker is not a raycast target
  // A group that does not block raycasts hides its subtree.
  left->sceneObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  events->RaycastAll({15, 15}, hits);
  EXPECT_TRUE(hits.empty());
  left->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);

  // The inner image has no handler: the press goes up to its parent.
  Frame({InputEvent::TouchDown(3, {15, 15})});
  EXPECT_EQ(leftRec->log.back(), "down 0 15");
}

TEST_F(EventSystemTest, ThrowingListenerIsLoggedAndOthersRun) {
  engine::testing::LogCapture logs;
  leftRec->throwOnDown = true;
  // Sits on the same object as the throwing recorder, whose exception must not cost this one its
  // down, nor the later up and click.
  auto* second = left->sceneObject()->AddComponent<Recorder>();
  Frame({InputEvent::TouchDown(1, {10, 10})});
  EXPECT_TRUE(logs.Contains(LogType::Exception, "listener failure"));
  EXPECT_EQ(second->log.back(), "down 0 10");
  Frame({InputEvent::TouchUp(1, {10, 10})});
  EXPECT_EQ(second->log, (std::vector<std::string>{"enter 0 10", "down 0 10", "up 0 10", "click 0 10", "exit 0 10"}));
}

TEST_F(EventSystemTest, MouseIsPointerMinusOneOnlyWithoutTouchSupport) {
  script->SetTouchSupported(false);
  Frame({InputEvent::MouseMove({210, 10})});
  EXPECT_EQ(rightRec->log, (Log{"enter -1 210"}));
  EXPECT_TRUE(events->IsPointerOverGameObject());
  Frame({InputEvent::MouseDown(0, {210, 10})});
  Frame({InputEvent::MouseUp(0, {210, 10})});
  // Releasing the button leaves the mouse hovering, so no exit follows the click, unlike a lifted
  // finger, which exits at once.
  EXPECT_EQ(rightRec->log, (Log{"enter -1 210", "down -1 210", "up -1 210", "click -1 210"}));
  script->SetTouchSupported(true);
  // With touch support on, the mouse press at x 10 is ignored; the exit carries the mouse's last
  // place, x 210.
  Frame({InputEvent::MouseDown(0, {10, 10})});
  EXPECT_TRUE(leftRec->log.empty());
  EXPECT_EQ(rightRec->log.back(), "exit -1 210");  // the mouse pointer went away
}

TEST_F(EventSystemTest, ButtonClicksAndShowsStateColours) {
  auto* button = left->sceneObject()->AddComponent<Button>();
  ColorBlock colors;
  // With no fade the tint changes at once, so it can be compared right after the frame.
  colors.fadeDuration = 0.0f;
  colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
  button->SetColors(colors);
  int clicks = 0;
  button->onClick().Add([&] { ++clicks; });
  auto* image = left->GetComponent<Image>();
  Frame({InputEvent::TouchDown(1, {10, 10})});
  EXPECT_EQ(image->tint(), colors.pressedColor);
  Frame({InputEvent::TouchUp(1, {10, 10})});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(image->tint(), colors.normalColor);
  button->onClick().Invoke();  // code can press it too
  EXPECT_EQ(clicks, 2);
  left->sceneObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
  // Gives the button a frame to take up the group's state before its state and tint are checked.
  engine::testing::RunFrames(1);
  EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
  EXPECT_EQ(image->tint(), colors.disabledColor);
  Frame({InputEvent::TouchDown(1, {10, 10})});
  Frame({InputEvent::TouchUp(1, {10, 10})});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::ui
