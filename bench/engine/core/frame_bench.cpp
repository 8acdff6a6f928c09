// Frame-loop costs: updating many components, resuming many suspended frame
// tasks, and an empty headless frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

using namespace engine;

class Spinner : public Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += Time::deltaTime(); }
};

// Never finishes, so the number of running tasks stays constant while frames are measured. The
// counter is held by reference and must outlive every resume.
FrameTask Waiting(int& counter) {
  for (;;) {
    ++counter;
    co_await NextFrame();
  }
}

// Builds 100 roots with 100 Spinners each, plus one more Spinner on the first root that hosts the
// tasks: 10,001 in all.
void BM_UpdateComponentsAndResumeTasks(benchmark::State& state) {
  Engine e;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 100; ++i) {
    auto* root = SceneObject::Create("root");
    for (int j = 0; j < 100; ++j) SceneObject::Create("child", root)->AddComponent<Spinner>();
    objects.push_back(root);
  }
  int counter = 0;
  auto* host = objects[0]->AddComponent<Spinner>();
  for (int i = 0; i < 1000; ++i) host->StartTask(Waiting(counter));
  // One frame runs before timing starts, which keeps first-frame work out of the measured loop.
  e.Tick();
  for (auto _ : state) e.Tick();
  state.counters["components"] = static_cast<double>(e.liveComponentCount());
  state.counters["tasks"] = static_cast<double>(e.tasks().runningCount());
}
BENCHMARK(BM_UpdateComponentsAndResumeTasks)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  Engine e;
  for (auto _ : state) e.Tick();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
