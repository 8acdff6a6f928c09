/*
 * Plays scripted touches frame by frame and compares the exact list of calls the gestures make.
 * Each frame pushes its events into the scripted source, runs the engine once, works out which
 * fingers went down or up, and passes these to the manager. The manager keeps the running gestures
 * in a list and reports to the Recorder, which turns every call into a short text. Order therefore
 * matters in the expected lists, not just content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/canvas/touch_actions.h"
#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "stage/fingers/touches.h"

namespace DrawSystem {
namespace {

using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;
using Tool = DrawingTouchActionManager::Tool;

// Writes down every call of the gestures, in order.
class Recorder : public IDrawingTouchActionDelegate {
 public:
  float LineDist() const override { return 0.1f; }
  // 100 pixels make one world unit, so a line distance of 0.1 is 10 pixels.
  Vector3 ScreenToWorldPoint(const Vector2& p) override { return Vector3(p.x / 100.0f, p.y / 100.0f, 0); }
  void OnAddPosition(const Vector3& p) override { calls.push_back("add " + Xy(p)); }
  void OnFinishShape(FinishShapeCondition c) override {
    calls.push_back(c == FinishShapeCondition::STOP ? "finish STOP" : "finish TRANSITION");
  }
  void OnNavigateCanvas(const Vector2& pan, float scale) override {
    calls.push_back("navigate " + Xy(Vector3(pan, 0)));
    // Kept apart from the texts, so there's one scale per navigate call, at the same place in
    // order.
    scales.push_back(scale);
  }
  void OnStartNavigate() override { calls.push_back("start navigate"); }
  void OnFloodFill(const Vector3& p) override { calls.push_back("fill " + Xy(p)); }
  void OnPickColor(const Vector3& p) override { calls.push_back("pick " + Xy(p)); }
  static std::string Xy(const Vector3& p) {
    char b[64];
    std::snprintf(b, sizeof b, "%g,%g", p.x, p.y);
    return b;
  }
  std::vector<std::string> calls;
  std::vector<float> scales;
};

class TouchActionsTest : public engine::testing::EngineTest {
 protected:
  TouchActionsTest() {
    engine::Input::SetSource(script);
    // The pinch measures finger distance in inches, so the density must be fixed for its scales to
    // be predictable.
    engine::Screen::SetDpi(100.0f);
  }
  // Detaches the scripted source so that later tests don't read this one's touches.
  ~TouchActionsTest() override { engine::Input::SetSource(nullptr); }

  // One frame: the events, then the manager as the canvas runs it.
  void Frame(std::initializer_list<InputEvent> events = {}) {
    for (const auto& e : events) script->Push(e);
    // The pushed events take effect in this frame, so the downs and ups can be worked out only
    // after it.
    engine::testing::RunFrames(1);
    const auto downs = Skitmaster::Touches::CalcTouchDowns().ToList();
    const auto ups = Skitmaster::Touches::CalcTouchUps().ToList();
    DrawingTouchActionManager::Update(tool, actions, &rec, ups, downs);
  }

  std::shared_ptr<engine::ScriptedInputSource> script = std::make_shared<engine::ScriptedInputSource>();
  Recorder rec;
  DrawingTouchActions actions;
  Tool tool = Tool::PAINT;
};

TEST_F(TouchActionsTest, AStrokeRecordsPositionsFartherThanTheLineDistanceAndFinishesOnLift) {
  Frame({InputEvent::TouchDown(1, {100, 100})});
  Frame({InputEvent::TouchMove(1, {105, 100})});  // 0.05 from the last: skipped
  Frame({InputEvent::TouchMove(1, {150, 100})});
  Frame({InputEvent::TouchUp(1, {150, 100})});
  // The lift adds no point, because the finger is still at the last recorded position.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"add 1,1", "add 1.5,1", "finish STOP"}));
  EXPECT_TRUE(actions.empty());
}

TEST_F(TouchActionsTest, ASecondFingerTurnsAStrokeIntoAPinchAndAThirdChangesNothing) {
  Frame({InputEvent::TouchDown(1, {100, 100})});
  Frame({InputEvent::TouchDown(2, {300, 100})});
  Frame({InputEvent::TouchDown(3, {500, 500})});
  Frame({InputEvent::TouchMove(2, {400, 100})});  // the fingers move apart by 100 pixels: one inch
  Frame({InputEvent::TouchUp(2, {400, 100})});
  Frame({InputEvent::TouchMove(1, {200, 200})});  // the finger left over draws nothing
  // The pinch is updated in the frame it starts and in the frame a finger
  // lifts (before it stops); the stroke saw TRANSITION, then STOP.
  const std::vector<std::string> want = {"add 1,1",      "finish TRANSITION", "start navigate", "finish STOP",
                                         "navigate 0,0", "navigate 0,0",      "navigate 50,0",  "navigate 0,0"};
  EXPECT_EQ(rec.calls, want);
  // Scales are relative to the frame before, so the value is 1 again once the fingers rest. One
  // inch farther apart gives 1.4, that is 0.4 per inch.
  EXPECT_EQ(rec.scales, (std::vector<float>{1.0f, 1.0f, 1.4f, 1.0f}));
  EXPECT_TRUE(actions.empty());
}

TEST_F(TouchActionsTest, AFillFillsOnceOnReleaseAndAFillReplacedBeforeItsFirstUpdateFillsNothing) {
  tool = Tool::FILL;
  Frame({InputEvent::TouchDown(1, {100, 100})});
  Frame({InputEvent::TouchMove(1, {120, 130})});
  Frame({InputEvent::TouchUp(1, {120, 130})});
  // The point is where the finger lifted, not where it went down. It arrives in screen pixels,
  // while strokes and the eye dropper report world positions.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"fill 120,130"}));

  rec.calls.clear();
  // Both fingers land in the same frame, so the pinch replaces the fill before it was ever
  // updated, and the lifts later on don't fill.
  Frame({InputEvent::TouchDown(1, {100, 100}), InputEvent::TouchDown(2, {200, 100})});
  Frame({InputEvent::TouchUp(1, {100, 100}), InputEvent::TouchUp(2, {200, 100})});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"start navigate", "navigate 0,0", "navigate 0,0"}));
}

TEST_F(TouchActionsTest, TheEyeDropperPicksEveryFrameAndAnUnknownToolThrows) {
  tool = Tool::EYEDROPPER;
  Frame({InputEvent::TouchDown(1, {100, 100})});
  Frame({InputEvent::TouchMove(1, {200, 100})});
  Frame({InputEvent::TouchUp(1, {200, 100})});
  // The release frame picks once more at the unchanged position, so three frames give three picks.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"pick 1,1", "pick 2,1", "pick 2,1"}));
  // 9 is no tool of the enum. The throw comes when a finger goes down and a gesture has to be
  // chosen.
  tool = static_cast<Tool>(9);
  EXPECT_THROW(Frame({InputEvent::TouchDown(1, {100, 100})}), engine::ArgumentException);
}

}  // namespace
}  // namespace DrawSystem
