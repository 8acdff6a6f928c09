/*
 * Tests how TouchActionManagerTool makes, updates, replaces and stops touch actions as fingers
 * come and go. Scripted events go through Step, which runs an engine frame and then Route; Route
 * collects the ups and downs of that frame and hands them to the scheduler with the test's own
 * generator. Actions log their updates and stops to a journal in the fixture, so order can be
 * checked as well as counts. A second list keeps them alive after the scheduler drops them, for a
 * look at their final state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/fingers/touch_action_manager_tool.h"
#include "stage/fingers/touch_input_wrapper.h"
#include "stage/fingers/touches.h"
#include "stage/tests/scripted_fingers.h"

namespace Skitmaster {
namespace {

using DrawSystem::Priority;
using DrawSystem::TouchActionManagerTool;
using engine::Vector2;
using engine::Vector3;

// A touch action that holds fingers, follows the first one and records what
// the scheduler does with it. Its behaviour on a new finger and on update is
// set per test.
class TestAction : public DrawSystem::ITouchAction {
 public:
  using Ptr = std::shared_ptr<TestAction>;

  // The type is written with its full namespace because the Priority() method hides the plain name
  // inside this class. The journal is borrowed, not owned.
  TestAction(std::string name, ::DrawSystem::Priority priority, std::vector<int> fingers,
             std::vector<std::string>* journal)
      : name_(std::move(name)), priority_(priority), fingers_(std::move(fingers)), journal_(journal) {}

  ::DrawSystem::Priority Priority() const override { return priority_; }
  bool DoesIncorporateFinger(int fingerId) const override {
    return std::find(fingers_.begin(), fingers_.end(), fingerId) != fingers_.end();
  }
  // The cast holds because the lists in these tests contain only TestAction objects. With no
  // predicate set, nothing invalidates the action.
  bool IsInvalidatedBy(const ITouchAction& other) const override {
    return invalidatedBy && invalidatedBy(static_cast<const TestAction&>(other));
  }
  // Counts without guarding against a repeat, so a double stop shows up as stops == 2 in
  // ExpectAllStoppedOnce.
  void Stop() override {
    ++stops;
    journal_->push_back("stop " + name_);
  }

  // A null result means the action does not want the finger, which is left for another action or
  // the generator. The hooks receive self as an argument, so they need not capture their own
  // shared_ptr, which would form a cycle.
  Ptr AddTouch(const Ptr& self, const Touches::MyTouch& touch) { return onAddTouch ? onAddTouch(self, touch) : nullptr; }
  // Returning self keeps the action running; returning another one hands over to it. The count
  // rises before the hook runs, so a hook sees updates == 1 on its first call.
  Ptr Update(const Ptr& self) {
    ++updates;
    journal_->push_back("update " + name_);
    // Also read in the frame of the up, so position ends where the finger lifted. Without fingers
    // the old position stays.
    if (!fingers_.empty()) position = Touches::GetInputPosition(fingers_[0]);
    return onUpdate ? onUpdate(self) : self;
  }

  const std::string& name() const { return name_; }
  const std::vector<int>& fingers() const { return fingers_; }

  std::function<Ptr(const Ptr&, const Touches::MyTouch&)> onAddTouch;
  std::function<Ptr(const Ptr&)> onUpdate;
  std::function<bool(const TestAction&)> invalidatedBy;
  int stops = 0;
  int updates = 0;
  Vector3 position{0.0f};

 private:
  std::string name_;
  ::DrawSystem::Priority priority_;
  std::vector<int> fingers_;
  std::vector<std::string>* journal_;
};

// Runs the scheduler the way the screens do, once per frame, on the touches
// of the scripted source.
class TouchActionManagerToolTest : public testing::ScriptedFingersTest {
 protected:
  // Pushes the events, runs the engine's frame and then the scheduler.
  void Step(std::initializer_list<Event> events = {}) {
    Frame(events);
    Route();
  }
  void Route() {
    std::vector<Touches::MyTouch> downs, ups;
    Touches::CalcFrameTouchUpDowns(downs, ups);
    TouchActionManagerTool::Update(
        actions, downs, ups, [](const TestAction::Ptr& a, const Touches::MyTouch& t) { return a->AddTouch(a, t); },
        [this](const Touches::MyTouch& t) { return generator ? generator(t) : nullptr; },
        [](const TestAction::Ptr& a) { return a->Update(a); });
  }
  // Keeps a second reference in made, so the action can be examined after it has left the
  // scheduler's list. Successors are made here too and fall under the same stop count.
  TestAction::Ptr Make(const std::string& name, Priority priority, std::vector<int> fingers) {
    auto action = std::make_shared<TestAction>(name, priority, std::move(fingers), &journal);
    made.push_back(action);
    return action;
  }
  // Every action ever made stopped exactly once.
  void ExpectAllStoppedOnce() {
    for (const auto& a : made) EXPECT_EQ(a->stops, 1) << a->name();
  }

  std::vector<TestAction::Ptr> actions;
  std::vector<TestAction::Ptr> made;
  // Declared after the two lists and therefore destroyed before them, so an action must not write
  // to it from a destructor.
  std::vector<std::string> journal;
  std::function<TestAction::Ptr(const Touches::MyTouch&)> generator;
};

TEST_F(TouchActionManagerToolTest, AFingerMakesAnActionThatFollowsItAndEndsAfterOneLastUpdate) {
  generator = [&](const Touches::MyTouch& t) { return Make("drag" + std::to_string(t.fingerId), Priority::LOW, {t.fingerId}); };
  Step();
  EXPECT_TRUE(actions.empty());
  Step({Event::TouchDown(70, {100, 100})});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->updates, 1);  // updated in the frame it was made
  Step({Event::TouchMove(70, {140, 120})});
  EXPECT_EQ(made[0]->position, Vector3(140, 120, 0));
  Step({Event::TouchUp(70, {150, 125})});
  EXPECT_TRUE(actions.empty());
  // One update each for the down, move and up frames; the empty frame afterwards must not add a
  // fourth.
  EXPECT_EQ(made[0]->updates, 3);
  EXPECT_EQ(made[0]->position, Vector3(150, 125, 0));  // the last update reads the up position
  ExpectAllStoppedOnce();
  Step();
  EXPECT_EQ(made[0]->updates, 3);
}

TEST_F(TouchActionManagerToolTest, AnInputScriptDrivesTheActions) {
  generator = [&](const Touches::MyTouch& t) { return Make("drag" + std::to_string(t.fingerId), Priority::LOW, {t.fingerId}); };
  engine::Input::SetSource(engine::ScriptedInputSource::Parse(
      "0 down 7 100 100\n"
      "0.05 down 8 500 500\n"
      "0.1 move 7 200 150\n"
      "0.2 up 7 200 150\n"
      "0.3 cancel 8\n"));
  // Nine frames must end after the move at 0.1 and before the up at 0.2: finger 7 already stands
  // at (200, 150) while both actions still run. Changing the times or the frame length can break
  // that window.
  for (int frame = 0; frame < 9; ++frame) Step();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_EQ(made[0]->position, Vector3(200, 150, 0));
  EXPECT_EQ(made[0]->stops, 0);
  for (int frame = 0; frame < 20; ++frame) Step();
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(made[1]->position, Vector3(500, 500, 0));
  ExpectAllStoppedOnce();
}

TEST_F(TouchActionManagerToolTest, ASecondFingerTurnsAnActionIntoAPinchInTheSameFrameAndBothFingersEndItOnce) {
  generator = [&](const Touches::MyTouch& t) {
    auto drag = Make("drag", Priority::LOW, {t.fingerId});
    // The id is copied into first because t refers to the generator's argument, which need not
    // outlive that call.
    drag->onAddTouch = [&, first = t.fingerId](const TestAction::Ptr&, const Touches::MyTouch& second) {
      return Make("pinch", Priority::MEDIUM, {first, second.fingerId});
    };
    return drag;
  };
  Step({Event::TouchDown(1, {100, 100}), Event::TouchDown(2, {200, 100})});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->name(), "pinch");
  EXPECT_EQ(made.size(), 2u);  // the second finger made no action of its own
  // The drag is replaced before an update reaches it, so only its stop is logged, while the pinch
  // is updated in the frame of the touches.
  EXPECT_EQ(journal, (std::vector<std::string>{"stop drag", "update pinch"}));

  Step({Event::TouchUp(1, {100, 100}), Event::TouchUp(2, {200, 100})});
  EXPECT_TRUE(actions.empty());
  ExpectAllStoppedOnce();
}

TEST_F(TouchActionManagerToolTest, ASuccessorHandedAFingerThatLiftsInThatFrameEndsToo) {
  // A walk-on that turns into a drag of its finger on its second update.
  generator = [&](const Touches::MyTouch& t) {
    auto walk = Make("walk-on", Priority::LOW, {t.fingerId});
    walk->onUpdate = [&, finger = t.fingerId](const TestAction::Ptr& self) -> TestAction::Ptr {
      // Update has already raised the count: the down frame arrives with 1 and keeps the walk-on,
      // the next frame arrives with 2 and swaps in the drag.
      if (self->updates < 2) return self;
      return Make("drag", Priority::LOW, {finger});
    };
    return walk;
  };
  Step({Event::TouchDown(5, {300, 300})});
  Step({Event::TouchUp(5, {320, 300})});
  EXPECT_TRUE(actions.empty());
  ASSERT_EQ(made.size(), 2u);
  // The walk-on's last update creates this drag for a finger that has just lifted, so it is
  // stopped without running.
  EXPECT_EQ(made[1]->updates, 0);
  ExpectAllStoppedOnce();

  // A successor whose finger stays down keeps running from the next frame.
  journal.clear();
  Step({Event::TouchDown(6, {300, 300})});
  Step();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->name(), "drag");
  EXPECT_EQ(actions[0]->updates, 0);
  Step({Event::TouchMove(6, {310, 300})});
  EXPECT_EQ(actions[0]->updates, 1);
  EXPECT_EQ(actions[0]->position, Vector3(310, 300, 0));
}

TEST_F(TouchActionManagerToolTest, HigherPrioritiesRunFirstAndEqualOnesKeepTheirOrder) {
  // Enough actions that an unstable sort would reorder equals.
  constexpr int kFingers = 24;
  const Priority pattern[] = {Priority::MEDIUM, Priority::HIGH, Priority::MEDIUM, Priority::LOW, Priority::MEDIUM};
  // The pattern gives HIGH to fingers 1, 6, 11 and so on, LOW to 3, 8, 13 and so on, and MEDIUM to
  // the rest, so equal priorities are scattered through the list.
  auto priorityOf = [&](int finger) { return pattern[finger % 5]; };
  generator = [&](const Touches::MyTouch& t) {
    return Make("a" + std::to_string(t.fingerId), priorityOf(t.fingerId), {t.fingerId});
  };
  for (int i = 0; i < kFingers; ++i) script_->Push(Event::TouchDown(10 + i, {1.0f * i, 1.0f}));
  Step();
  std::vector<std::string> expected;
  // Builds the order a1, a6, a11, a16, a21 for HIGH, then a0, a2, a4, a5 and onwards for MEDIUM,
  // then a3, a8 and onwards for LOW.
  for (Priority p : {Priority::HIGH, Priority::MEDIUM, Priority::LOW}) {
    for (int i = 0; i < kFingers; ++i) {
      if (priorityOf(i) == p) expected.push_back("update a" + std::to_string(i));
    }
  }
  for (int frame = 0; frame < 3; ++frame) {
    journal.clear();
    Step();
    EXPECT_EQ(journal, expected);
  }
}

TEST_F(TouchActionManagerToolTest, AnActionInvalidatedByTwoOthersStopsOnce) {
  generator = [&](const Touches::MyTouch& t) {
    auto a = Make(t.fingerId == 0 ? "camera" : "drag" + std::to_string(t.fingerId), Priority::LOW, {t.fingerId});
    // Finger 0 gets an action that yields to others not named camera. Two drags arriving in one
    // frame both invalidate it, which must still lead to a single stop.
    if (t.fingerId == 0) a->invalidatedBy = [](const TestAction& other) { return other.name() != "camera"; };
    return a;
  };
  Step({Event::TouchDown(1, {1, 1})});
  Step({Event::TouchDown(2, {2, 2}), Event::TouchDown(3, {3, 3})});
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(made[0]->stops, 1);
  EXPECT_EQ(made[0]->updates, 2);  // it still ran in the frame it was invalidated
  Step();
  EXPECT_EQ(made[0]->updates, 2);
}

TEST_F(TouchActionManagerToolTest, TenFingersAtOnce) {
  generator = [&](const Touches::MyTouch& t) { return Make("f" + std::to_string(t.fingerId), Priority::LOW, {t.fingerId}); };
  for (int i = 0; i < 10; ++i) script_->Push(Event::TouchDown(1000 + i, {10.0f * i, 50.0f}));
  Step();
  ASSERT_EQ(actions.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(actions[i]->DoesIncorporateFinger(i));
    script_->Push(Event::TouchMove(1000 + i, {10.0f * i, 60.0f}));
  }
  Step();
  for (const auto& a : actions) EXPECT_EQ(a->position.y, 60.0f);
  // Fingers that nobody wants leave the list alone.
  generator = nullptr;
  for (int i = 0; i < 10; ++i) script_->Push(Event::TouchUp(1000 + i, {10.0f * i, 60.0f}));
  script_->Push(Event::TouchDown(2000, {500, 500}));
  Step();
  EXPECT_TRUE(actions.empty());
  ExpectAllStoppedOnce();
}

TEST_F(TouchActionManagerToolTest, AFingerThatNeverReportsItsEnd) {
  generator = [&](const Touches::MyTouch& t) { return Make("drag", Priority::LOW, {t.fingerId}); };
  // The screen missed the frame of the up: the finger ends, at its last seen position.
  Step({Event::TouchDown(1, {100, 100})});
  Step({Event::TouchMove(1, {130, 100})});
  // Frame runs without Route, so the scheduler does not ask while the up passes. Its position
  // (160, 100) is lost and (130, 100) stands.
  Frame({Event::TouchUp(1, {160, 100})});
  Frame();
  {
    engine::testing::LogCapture log;
    Step();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Missing touch event for fingerId = 0"));
  }
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(made[0]->position, Vector3(130, 100, 0));

  // The source goes away with the finger down: it ends as cancelled.
  Step({Event::TouchDown(2, {10, 10})});
  ASSERT_EQ(actions.size(), 1u);
  // The new source has no touches, so the held finger disappears without an up event.
  engine::Input::SetSource(std::make_shared<engine::ScriptedInputSource>());
  Step();
  EXPECT_TRUE(actions.empty());
  ExpectAllStoppedOnce();
}

TEST_F(TouchActionManagerToolTest, TheMouseDrivesAnActionOnlyWithoutTouchSupport) {
  generator = [&](const Touches::MyTouch& t) { return Make("mouse", Priority::LOW, {t.fingerId}); };
  script_->SetTouchSupported(false);
  Step({Event::MouseDown(0, {400, 300})});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(actions[0]->DoesIncorporateFinger(Touches::MOUSE_FINGER_ID));
  Step({Event::MouseMove({420, 310})});
  EXPECT_EQ(actions[0]->position, Vector3(420, 310, 0));
  Step({Event::MouseUp(0, {430, 320})});
  EXPECT_TRUE(actions.empty());
  ExpectAllStoppedOnce();

  script_->SetTouchSupported(true);
  Step({Event::MouseDown(0, {400, 300})});
  Step({Event::MouseUp(0, {400, 300})});
  EXPECT_EQ(made.size(), 1u);
}

}  // namespace
}  // namespace Skitmaster
