// Per-frame costs of the touch layer: the scheduler with 3 fingers moving
// and 7 running actions (3 that follow a finger, 4 without one, as walking
// characters are), fed through the scripted source, Input and the touch
// cache as the screens feed it; and the medallion layout for 7 characters
// off the screen. The frame benchmark includes the engine's empty frame,
// measured on its own for reference.
//
// Then the stage's own step on a stage with 7 characters: the touch router
// with 3 fingers dragging 3 of them (picking, the drags, the scheduler),
// and the medallions of 7 characters off the screen (placement, spreading,
// glides, the check for new ones), each timed without the engine's frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/testing/data_fixture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/fingers/touch_action_manager_tool.h"
#include "stage/fingers/touches.h"
#include "stage/medallions/medallion_util.h"
#include "stage/step/stage_step.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/testing/stage_touch_driver.h"
#include "stage/testing/test_character.h"
#include "stage/testing/test_setting.h"
#include "stage/touch/animation_touch_action_manager.h"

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

// A stage with the test setting, its camera at (0, 0.8, -12), and 7
// characters side by side, or all beyond the right edge of the view.
struct Stage {
  explicit Stage(bool offScreen) {
    engine::Screen::SetSize(1280, 720);
    engine::Screen::SetDpi(160.0f);
    stage = testing::LoadStageScene();
    testing::AddTestSetting(stage);
    stage->SetCameraPosition(engine::Vector3(0.0f, 0.8f, -12.0f));
    for (int i = 0; i < 7; ++i) {
      const engine::Vector3 at = offScreen ? engine::Vector3(4.0f + 0.3f * i, -1.0f + 0.6f * i, 0.0f)
                                           : engine::Vector3(-2.4f + 0.8f * i, 0.0f, 0.0f);
      cast.push_back(testing::MakeTestCharacter(stage->Characters(), "C" + std::to_string(i), at, i));
    }
  }
  Cartoons::testing::TempDataFolder folder;
  SkitCanvas* stage = nullptr;
  std::vector<testing::TestCharacter> cast;
};

void BM_StageRouting7Characters3Fingers(benchmark::State& state) {
  engine::Engine e;
  auto script = std::make_shared<engine::ScriptedInputSource>();
  engine::Input::SetSource(script);
  Stage s(false);
  e.Tick();
  // The screens' stage step without medallions: the touch router.
  StageStep step(s.stage, nullptr, engine::Physics::AllLayers, Drag3D::Scheme::Classic);
  StageStep::TouchList downs, ups;
  auto route = [&] {
    downs.clear();
    ups.clear();
    StageStep::CalcStageTouches(nullptr, downs, ups);
    step.Step(ups, downs, StageStep::SETUP_DEAD_ZONE);
  };
  engine::Vector2 at[3];
  for (int i = 0; i < 3; ++i) {
    at[i] = s.stage->WorldToScreenPoint(s.cast[2 * i + 1].body->transform()->position());
    script->Push(engine::InputEvent::TouchDown(i, at[i]));
  }
  e.Tick();
  route();
  float phase = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    phase += 0.1f;  // small circles, so that nobody walks off
    for (int i = 0; i < 3; ++i) {
      script->Push(engine::InputEvent::TouchMove(i, at[i] + 30.0f * engine::Vector2(std::cos(phase), std::sin(phase))));
    }
    e.Tick();
    state.ResumeTiming();
    route();
  }
  state.counters["actions"] = static_cast<double>(step.TouchActions().size());
}
BENCHMARK(BM_StageRouting7Characters3Fingers);

void BM_StageMedallions7OffScreen(benchmark::State& state) {
  // The characters made here have no rows to take medallion pictures from.
  auto quiet = engine::Log::SetHandler([](const engine::LogEntry&) {});
  engine::Engine e;
  engine::Input::SetSource(std::make_shared<engine::ScriptedInputSource>());
  Stage s(true);
  auto* driver = engine::SceneObject::Create("Driver")->AddComponent<testing::StageTouchDriver>();
  driver->Setup(s.stage, engine::Physics::AllLayers);
  for (int i = 0; i < 3; ++i) e.Tick();  // the medallions are made and pop in
  driver->SetEnabled(false);
  StageStep* step = driver->Step();
  const StageStep::TouchList none;
  for (auto _ : state) {
    state.PauseTiming();
    e.Tick();
    state.ResumeTiming();
    step->Step(none, none, StageStep::SETUP_DEAD_ZONE);
  }
  state.counters["medallions"] = static_cast<double>(driver->Medallions().size());
  engine::Log::SetHandler(quiet);
}
BENCHMARK(BM_StageMedallions7OffScreen);

}  // namespace
