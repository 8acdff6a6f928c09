// The record screen during a take, booted on its own at 1280 x 800 with seven
// characters on the park and two fingers dragging across the stage.
//
// BM_RecordFrame: one frame of the take: input, the screen's mode step (touch
// lists, stage step, mouse wheel), the timer, the stage's updates and
// animators, the stage camera's draw submission, the display and the UI,
// finished with glFinish. "ours_ms" is the main thread's processor time for
// the frame; "raster_ms" the rest of its wall time, spent waiting for this
// machine's software rasteriser; "logic_ms" the main thread's processor time
// up to the render phase (everything but drawing: input, the screen, the
// stage, animators, tweens and tasks). What the frame asks of the driver,
// per frame: "draws", "programs" (program switches), "materials" (material
// uniform sets), "states" (draws that change fixed-function state),
// "uniforms" (values sent), "binds" (textures bound) and "uploads" (meshes
// sent).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>

#include "app/testing/boot_fixture.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/record/animation_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using Mode = Skitmaster::AnimationController::ModeId;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using engine::testing::ThreadCpuMs;

class RecordBoot : public Skitmaster::testing::BootTest {
 public:
  void TestBody() override {}
  Skitmaster::AnimationController* Screen() const {
    auto* scene = engine::SceneManager::GetSceneByName("Animation");
    return scene && scene->rootCount() ? scene->GetRootGameObjects()[0]->GetComponent<Skitmaster::AnimationController>()
                                       : nullptr;
  }
  bool InMode(Mode id) const { return Screen() && Screen()->Mode() && Screen()->Mode()->Id() == id; }
};

void BM_RecordFrame(benchmark::State& state) {
  RecordBoot boot;
  boot.drawn = true;
  boot.BootTest::Boot("Animation");
  if (!engine::testing::RunUntilWorkersDone([&] { return boot.InMode(Mode::Setup); }, 3000)) {
    state.SkipWithError("the record screen did not reach Setup");
    return;
  }
  // Four more of the stock cast: seven on the stage.
  auto* screen = boot.Screen();
  std::vector<int> more(screen->CharactersToAdd().begin(), screen->CharactersToAdd().end());
  more.push_back(more.front());
  bool added = false;
  Skitmaster::AnimationController::AddCharacters(screen->GetSkitCanvas(), more, [&] { added = true; });
  engine::testing::RunUntilWorkersDone([&] { return added; }, 3000);
  engine::testing::RunFrames(150);  // grown in
  boot.Tap(boot.CentreOf(Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      screen->sceneObject(), "RecordButton")));
  if (!engine::testing::RunUntil([&] { return boot.InMode(Mode::Record); }, 600)) {
    state.SkipWithError("the take did not start");
    return;
  }
  // Two fingers down on the stage, drawing slow circles.
  const engine::Vector2 a(460.0f, 400.0f), b(820.0f, 400.0f);
  boot.input->Push(engine::InputEvent::TouchDown(1, a));
  boot.input->Push(engine::InputEvent::TouchDown(2, b));
  engine::testing::RunFrames(2);
  glFinish();
  double ours = 0, raster = 0, logic = 0, frameStart = 0, renderStart = 0;
  const engine::Connection hook =
      engine::render::RenderSystem::beforeFrame().Add([&] { renderStart = ThreadCpuMs(); });
  int frame = 0;
  engine::render::RenderStats asked;
  for (auto _ : state) {
    const float t = static_cast<float>(++frame) / 60.0f;
    const engine::Vector2 d(std::cos(t) * 80.0f, std::sin(t) * 60.0f);
    boot.input->Push(engine::InputEvent::TouchMove(1, a + d));
    boot.input->Push(engine::InputEvent::TouchMove(2, b - d));
    const auto t0 = Clock::now();
    const double c0 = frameStart = ThreadCpuMs();
    renderStart = c0;
    engine::testing::RunFrames(1);
    glFinish();
    const double cpu = ThreadCpuMs() - c0;
    asked += engine::render::RenderSystem::lastFrameStats();
    ours += cpu;
    logic += renderStart - frameStart;
    raster += Ms(Clock::now() - t0) - cpu;
  }
  engine::render::RenderSystem::beforeFrame().Remove(hook);
  if (!boot.InMode(Mode::Record)) state.SkipWithError("the take ended during the run");
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["raster_ms"] = raster / n;
  state.counters["logic_ms"] = logic / n;
  state.counters["draws"] = asked.drawCalls / n;
  state.counters["programs"] = asked.programChanges / n;
  state.counters["materials"] = asked.materialChanges / n;
  state.counters["states"] = asked.stateChanges / n;
  state.counters["uniforms"] = asked.uniformUploads / n;
  state.counters["binds"] = asked.textureBinds / n;
  state.counters["uploads"] = asked.meshUploads / n;
  state.counters["characters"] = static_cast<double>(screen->GetSkitCanvas()->Characters()->children().size());
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

