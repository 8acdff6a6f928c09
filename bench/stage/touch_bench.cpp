// Per-frame costs of the touch layer: the scheduler with 3 fingers moving
// and 7 running actions (3 that follow a finger, 4 without one, as walking
// characters are), fed through the scripted source, Input and the touch
// cache as the screens feed it; and the medallion layout for 7 characters
// off the screen. The frame benchmark includes the engine's empty frame,
// measured on its own for reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "stage/medallion_util.h"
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

void BM_MedallionLayout7(benchmark::State& state) {
  const engine::Rect screen(0.0f, 0.0f, 1280.0f, 720.0f);
  const std::vector<EdgeWrap::DeadZoneInfo> deadZones = {EdgeWrap::DeadZoneInfo(1.5f * 1280.0f + 720.0f, 0.15f * 1280.0f)};
  // Off every edge, two pairs close enough to share a run, one in the dead zone.
  const engine::Vector3 markers[7] = {{-300, 360, 0}, {-280, 400, 0}, {1500, 200, 0}, {640, 900, 0},
                                      {300, 1000, 0}, {320, 950, 0},  {900, -200, 0}};
  std::vector<RectExtensions::PerimeterEdge> edges;
  for (auto _ : state) {
    edges.clear();
    for (const auto& m : markers) edges.push_back(MedallionUtil::CalcMedallionEdge(m, screen));
    MedallionUtil::SpreadOutMedallions(edges, deadZones, screen);
    benchmark::DoNotOptimize(edges.data());
  }
}
BENCHMARK(BM_MedallionLayout7);

}  // namespace
