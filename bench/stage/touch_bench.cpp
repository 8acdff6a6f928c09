// Per-frame costs of the touch layer: the scheduler with 3 fingers moving
// and 7 running actions (3 that follow a finger, 4 without one, as walking
// characters are), fed through the scripted source, Input and the touch
// cache as the screens feed it. The frame benchmark includes the engine's
// empty frame, measured on its own for reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "stage/touch_action_manager_tool.h"
#include "stage/touches.h"

namespace {

using namespace Skitmaster;

class FollowAction : public DrawSystem::ITouchAction {
 public:
  explicit FollowAction(int finger, DrawSystem::Priority priority) : finger_(finger), priority_(priority) {}
  ::DrawSystem::Priority Priority() const override { return priority_; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == finger_; }
  bool IsInvalidatedBy(const ITouchAction&) const override { return false; }
  void Stop() override {}
  void Update() {
    if (finger_ >= 0 || finger_ == Touches::MOUSE_FINGER_ID) {
      const engine::Vector3 p = Touches::GetInputPosition(finger_);
      velocity_ = p - position_;
      position_ = p;
    } else {
      position_ += velocity_;
    }
  }

 private:
  int finger_;
  DrawSystem::Priority priority_;
  engine::Vector3 position_{0.0f};
  engine::Vector3 velocity_{1.0f, 0.0f, 0.0f};
};

constexpr int kNoFinger = -100;

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine e;
  for (auto _ : state) e.Tick();
}
BENCHMARK(BM_EmptyFrame);

void BM_TouchFrame3Fingers7Actions(benchmark::State& state) {
  engine::Engine e;
  auto script = std::make_shared<engine::ScriptedInputSource>();
  engine::Input::SetSource(script);
  using Ptr = std::shared_ptr<FollowAction>;
  std::vector<Ptr> actions;
  for (int i = 0; i < 3; ++i) script->Push(engine::InputEvent::TouchDown(i, {100.0f * i, 100.0f}));
  e.Tick();
  std::vector<Touches::MyTouch> downs, ups;
  auto route = [&] {
    downs.clear();
    ups.clear();
    Touches::CalcFrameTouchUpDowns(downs, ups);
    DrawSystem::TouchActionManagerTool::Update(
        actions, downs, ups, [](const Ptr&, const Touches::MyTouch&) { return Ptr(); },
        [](const Touches::MyTouch& t) { return std::make_shared<FollowAction>(t.fingerId, DrawSystem::Priority::LOW); },
        [](const Ptr& a) {
          a->Update();
          return a;
        });
  };
  route();
  for (int i = 0; i < 4; ++i) actions.push_back(std::make_shared<FollowAction>(kNoFinger, DrawSystem::Priority::MEDIUM));
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    for (int i = 0; i < 3; ++i) script->Push(engine::InputEvent::TouchMove(i, {100.0f * i + x, 100.0f}));
    e.Tick();
    route();
  }
  state.counters["actions"] = static_cast<double>(actions.size());
}
BENCHMARK(BM_TouchFrame3Fingers7Actions);

}  // namespace
