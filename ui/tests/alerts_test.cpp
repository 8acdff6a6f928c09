/*
 * Presents alerts and system dialogs on the toolkit fixture, steps frames, and checks what is
 * shown and which callbacks run. One test measures the laid-out words against the card and its
 * buttons. The others end an alert by back key, button, timer or Dismiss and count callbacks, to
 * show that each end is reported once and that the screen's own back handling is left alone
 * meanwhile. Frames matter throughout: an ended alert reads as dismissed at once, but its prefab
 * is gone only after the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/text.h"
#include "ui/alerts/alert.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

using platform::dialogs::NativeDialogs;
using testing::ToolkitTest;

class AlertsTest : public ToolkitTest {
 protected:
  // The global back button, set as a screen would.
  void SetScreenBack() {
    globalUI->SetBackButtonCallback([this] { ++screenBacks; }, UIUtils::EDirection::Right,
                                    GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  // Counts the back presses that got past the alert or dialog to the screen.
  int screenBacks = 0;
};

// The top and bottom of a text's laid-out lines, in world units (the lines
// are centred on their rectangle, and may run past it).
std::pair<float, float> LinesSpan(engine::ui::Text& text) {
  // Corners 0 and 1 are the bottom and top of the left edge. A rectangle from 100 to 200 whose
  // lines need 140 gives a middle of 150 and a span of 220 to 80, beyond the rectangle on both
  // sides.
  const auto c = text.rectTransform()->GetWorldCorners();
  const float middle = (c[0].y + c[1].y) / 2.0f, half = text.preferredHeight() / 2.0f;
  return {middle + half, middle - half};
}

TEST_F(AlertsTest, EveryAlertOfTheAppShowsItsWholeTitleAndMessageInsideTheCard) {
  struct Case {
    const char* templateName;
    const char* title;
    const char* message;
  };
  // An empty title stands for an alert with a message only; its message then has all the room
  // below the stripe.
  const Case cases[] = {
      {"StandardAlert", "That's a wrap!", "Exported to your photo library"},
      {"DeleteOrCancelAlert", "Delete this cartoon?", "My Very Long Cartoon About A Dragon And A Robot"},
      {"TimedMessageAlert", "", "A story needs at least one scene!"},
      {"DeleteOrCancelAlert", "Delete this scene?", "You can't undo this"},
      {"TimedMessageAlert", "Frankly, my dear", "Too many scenes"},
      {"DeleteOrCancelAlert", "Start over?", "You'll lose your work"},
      {"StandardAlert", "Unable to Access Microphone",
       "We are unable to record because we don't have permission to access the microphone.  Please update your "
       "permissions settings."},
      {"TimedMessageAlert", "", "Outta time!"},
      {"StandardAlert", "Unable to Record Cartoon", "We were unable to run the cartoon video recorder."},
      {"DeleteOrCancelAlert", "Delete your setting?", "You can't undo this"},
      {"DeleteOrCancelAlert", "Delete your character?", "You can't undo this"},
      {"TimedMessageAlert", "Hold up, Cinemorn", "You\u2019ve got a full cast"},
      {"StandardAlert", "Unable to Access Camera",
       "We are unable to take photos because we don't have permission to access the camera. Please update your "
       "permissions settings."},
      {"DeleteOrCancelAlert", "Stop customizing the character?", "You'll lose your work"},
  };
  for (const Case& c : cases) {
    // Names the case in any failure, since all cases share the checks below.
    SCOPED_TRACE(std::string(c.templateName) + ": " + c.title + " / " + c.message);
    Alert alert = Alert::Present(c.templateName, c.title, c.message);
    Frame();
    engine::SceneObject* root = alert.Prefab()->sceneObject();
    engine::SceneObject* card = nullptr;
    for (auto& child : root->children()) {
      if (child->name() == "Card") card = child.get();
    }
    ASSERT_NE(card, nullptr);
    const auto cardCorners = static_cast<engine::ui::RectTransform*>(card->transform())->GetWorldCorners();
    float floor = cardCorners[0].y;  // the tops of the buttons under the words, or the card's bottom
    // Starts inside out, at the card's right and left edges, so that the first part found sets
    // both ends and the second can only widen them.
    float wordsLeft = cardCorners[2].x, wordsRight = cardCorners[0].x;
    for (const char* part : {"Title", "Message"}) {
      for (auto& child : card->children()) {
        if (child->name() != part) continue;
        const auto c = static_cast<engine::ui::RectTransform*>(child->transform())->GetWorldCorners();
        wordsLeft = std::min(wordsLeft, c[0].x);
        wordsRight = std::max(wordsRight, c[2].x);
      }
    }
    for (auto* b : card->GetComponentsInChildren<ButtonPrefabber>()) {
      const auto c = static_cast<engine::ui::RectTransform*>(b->transform())->GetWorldCorners();
      // Corners 0 and 2 hold the left and right edges. With words from 100 to 500, a button from
      // 500 to 600 is passed over, while one from 450 to 600 raises the floor to its top.
      if (c[2].x <= wordsLeft || c[0].x >= wordsRight) continue;  // beside the words
      floor = std::max(floor, c[1].y);
    }
    float ceiling = cardCorners[1].y - 16.0f;  // below the stripe
    // Title must come before Message, because the ceiling moves down from one to the next.
    for (const char* part : {"Title", "Message"}) {
      engine::ui::Text* text = nullptr;
      for (auto& child : card->children()) {
        if (child->name() == part) text = child->GetComponent<engine::ui::Text>();
      }
      ASSERT_NE(text, nullptr);
      int characters = 0;
      for (unsigned char ch : text->text()) characters += (ch & 0xC0) != 0x80 ? 1 : 0;
      // Equal counts mean that no character was cut from the text.
      EXPECT_EQ(text->visibleCharacterCount(), characters) << part;
      // An empty part takes no room, so the ceiling stays where it was for the next one.
      if (text->text().empty()) continue;
      const auto [top, bottom] = LinesSpan(*text);
      // The half unit on this check and the next allows for rounding in the layout.
      EXPECT_LE(top, ceiling + 0.5f) << part << " runs over what lies above it";
      EXPECT_GE(bottom, floor - 0.5f) << part << " runs into what lies below it";
      // The message must begin below the title's last line, not merely inside the card.
      ceiling = bottom;
    }
    alert.Dismiss();
    // Lets the ended alert go before the next case is presented.
    Frame();
  }
}

TEST_F(AlertsTest, BackKeyEndsTheAlertOnceAndNotTheScreen) {
  SetScreenBack();
  Frame();
  int done = 0, confirmed = 0;
  Alert alert = Alert::Present("DeleteOrCancelAlert", "Delete this scene?", "You can't undo this", "",
                               [&] { ++confirmed; }, "", {}, [&] { ++done; });
  ASSERT_FALSE(alert.IsDismissed());
  Frame();
  BackKey();
  EXPECT_TRUE(alert.IsDismissed());
  EXPECT_EQ(done, 1);
  // The back key dismisses without choosing: the end callback runs, the first button's action does
  // not.
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(screenBacks, 0);
  alert.Dismiss();  // ended already: nothing runs twice
  EXPECT_EQ(done, 1);
  BackKey();  // the key reaches the screen again
  EXPECT_EQ(screenBacks, 1);
}

TEST_F(AlertsTest, EverythingThatEndsAnAlertInOneFrameEndsItOnce) {
  int done = 0;
  Alert alert = Alert::Present("StandardAlert", "That's a wrap!", "Exported to your photo library", "", {}, "", {},
                               [&] { ++done; });
  Frame();
  // Taken while the alert is up, so it includes the alert's own back handler; the count must drop
  // by exactly one however many times the alert is ended.
  const auto handlers = globalUI->HardwareBackButtonHandlerCount();
  auto* prefab = dynamic_cast<AlertPrefabWithPrefabberButtons*>(alert.Prefab());
  ASSERT_NE(prefab, nullptr);
  auto* button = prefab->sceneObject()->GetComponentInChildren<ButtonPrefabber>();
  ASSERT_NE(button, nullptr);
  // No frame runs between these three calls, so the button still exists when it is pressed on an
  // alert that has already ended.
  alert.Dismiss();
  button->OnClick().Invoke();
  alert.Dismiss();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(globalUI->HardwareBackButtonHandlerCount(), handlers - 1);
  Frame();
  // The prefab is given up only after a frame has passed.
  EXPECT_EQ(alert.Prefab(), nullptr);
}

// A screen that is still entering takes no taps yet (its event system is off
// until it has come on), but an alert shown over it answers its buttons at
// once; once the screen is in, its taps go on as before.
TEST_F(AlertsTest, AnAlertTakesTapsWhileTheScreenUnderItIsStillEntering) {
  engine::ui::EventSystem* screenEvents = engine::ui::EventSystem::current();
  ASSERT_NE(screenEvents, nullptr);
  // Stands for the screen that is still entering; the alert has to take touches without this event
  // system.
  screenEvents->SetEnabled(false);
  int ok = 0;
  Alert alert = Alert::Present("StandardAlert", "Unable to Record Cartoon",
                               "We were unable to run the cartoon video recorder.", "OK", [&] { ++ok; });
  Frame();
  auto* button = alert.Prefab()->sceneObject()->GetComponentInChildren<ButtonPrefabber>();
  ASSERT_NE(button, nullptr);
  const auto c = static_cast<engine::ui::RectTransform*>(button->transform())->GetWorldCorners();
  // Corners 0 and 2 are opposite each other, so their average is the centre of the button.
  const engine::Vector2 middle((c[0].x + c[2].x) / 2.0f, (c[0].y + c[2].y) / 2.0f);
  // A tap is a press and a release of the same finger at the same point, sent in separate frames.
  Frame({engine::InputEvent::TouchDown(1, middle)});
  Frame({engine::InputEvent::TouchUp(1, middle)});
  Frame();
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(alert.IsDismissed());
  Frame();
  EXPECT_EQ(alert.Prefab(), nullptr);
  // The screen comes on and takes its taps again.
  screenEvents->SetEnabled(true);
  // With the alert gone, the screen's event system must be the current one again.
  EXPECT_EQ(engine::ui::EventSystem::current(), screenEvents);
}

TEST_F(AlertsTest, SlotsAreConfiguredOnlyWhereGiven) {
  int deleted = 0;
  // Only the second action is given. The empty labels leave the template's own DELETE and CANCEL
  // in place, as the list below shows.
  Alert alert = Alert::Present("DeleteOrCancelAlert", "Delete your character?", "You'll lose your work", "", {},
                               "", [&] { ++deleted; });
  Frame();
  auto* root = alert.Prefab()->sceneObject();
  auto labels = root->GetComponentsInChildren<UIFontStyle>();
  std::vector<std::string> shown;
  for (auto* l : labels) shown.push_back(l->TextString());
  // The order counts as well: title, message, then the buttons by slot.
  EXPECT_EQ(shown, (std::vector<std::string>{"Delete your character?", "You'll lose your work", "DELETE", "CANCEL"}));
  auto buttons = root->GetComponentsInChildren<ButtonPrefabber>();
  ASSERT_EQ(buttons.size(), 2u);
  buttons[1]->OnClick().Invoke();  // the second action landed in slot 1
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(alert.IsDismissed());
}

TEST_F(AlertsTest, TimedMessageClosesByItselfAndOutOfOrderEndsKeepOthersHandlers) {
  bool allowed = false;
  Alert timed = Alert::Present("TimedMessageAlert", "Frankly, my dear", "Too many scenes", "", {}, "", {},
                               [&] { allowed = true; });
  int menuHandler = 0;
  // Pushed after the alert's handler and so above it; when the timer ends the alert, a handler is
  // taken out from beneath this one.
  const auto token = globalUI->PushHardwareBackButtonHandler([&] { ++menuHandler; });
  engine::testing::RunUntil([&] { return timed.IsDismissed(); }, 400);
  EXPECT_TRUE(allowed);
  BackKey();  // the later handler is still on top and still there
  EXPECT_EQ(menuHandler, 1);
  // True only if the token is still registered, so the alert's end removed its own handler and not
  // the topmost.
  EXPECT_TRUE(globalUI->RemoveHardwareBackButtonHandler(token));
}

TEST_F(AlertsTest, UnknownTemplateReadsAsDismissed) {
  // Has to exist before Present, which logs the error.
  engine::testing::LogCapture log;
  int done = 0;
  Alert a = Alert::Present("NoSuchAlert", "t", "m", "", {}, "", {}, [&] { ++done; });
  EXPECT_TRUE(a.IsDismissed());
  a.Dismiss();
  // An alert that was never shown has no end to report, even when Dismiss is called on it.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "NoSuchAlert"));
}

TEST_F(AlertsTest, SystemAlertTellsButtonsApartBySlot) {
  int continued = 0, exited = 0, back = 0;
  // Both buttons carry the same label on purpose, so only the slot can tell which was pressed.
  SystemAlert::Present("Welcome!", "message", "OK", [&] { ++continued; }, std::string("OK"), [&] { ++exited; },
                       [&] { ++back; });
  // Stops the test here if nothing was shown, since the next lines read entry 0.
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].theme, 2);
  EXPECT_EQ(dialogs->shown[0].buttons, (std::vector<std::string>{"OK", "OK"}));
  dialogs->Click(1);
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(continued, 0);
  dialogs->Click(0);  // answered already: nothing more
  EXPECT_EQ(continued, 0);

  // The form without a second label shows a single button; cancelling it runs the back callback
  // and not the button's.
  SystemAlert::Present("Skitmaster didn\u2019t download correctly", "m", "QUIT", [&] { ++continued; }, [&] { ++back; });
  EXPECT_EQ(dialogs->shown.back().buttons, (std::vector<std::string>{"QUIT"}));
  dialogs->Cancel();
  EXPECT_EQ(back, 1);
  EXPECT_EQ(continued, 0);
}

TEST_F(AlertsTest, NativeDialogTakesTheBackKeyFromTheScreen) {
  platform::dialogs::NativeDialogs::SetBackend(nullptr);  // the drawn dialog
  SetScreenBack();
  int back = 0;
  SystemAlert::Present("Welcome!", "m", "Continue", {}, std::string("Exit"), {}, [&] { ++back; });
  ASSERT_TRUE(NativeDialogs::IsShowing());
  // The drawn dialog gets a frame before the key is sent.
  Frame();
  BackKey();
  EXPECT_EQ(back, 1);
  EXPECT_FALSE(NativeDialogs::IsShowing());
  // The dialog used up the key press, so the screen's callback did not run.
  EXPECT_EQ(screenBacks, 0);
}

}  // namespace
}  // namespace Skitmaster
