// The stage at 1280 x 720 with the stock park on it.
//
// BM_StageFrame: one frame of the shown stage: the frame's updates, the
// stage camera's scene walk, culling and draw submission into the stage
// texture, and the display drawing it full screen, finished with glFinish.
// "ours_ms" is the main thread's processor time for the frame (our side and
// the driver's command building); "raster_ms" the rest of the frame's wall
// time, spent waiting for this machine's software rasteriser.
//
// BM_SettingLoad: from the request to show the park on an empty stage to the
// first frame that shows it, with the bundle file read before (the file
// cache warm, the setting's assets decoded anew as after an unload).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <memory>

#include "engine/render/graphics.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/testing/stage_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::testing::StageHarness;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using engine::testing::ThreadCpuMs;

void BM_StageFrame(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR, 1280, 720);
  if (!h.HasGl()) {
    state.SkipWithError("no headless GL");
    return;
  }
  const auto park = h.SettingRow("backgrounds/park/park");
  h.Run(h.Controller()->SetAndFadeInCoroutine(park, StageHarness::SceneLook(), [](Skitmaster::SkitCanvas*) {},
                                              StageHarness::HiddenLook()));
  if (!h.Controller()->IsShown()) {
    state.SkipWithError("the park did not show");
    return;
  }
  h.RunFrames(10);
  glFinish();
  double ours = 0, raster = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    engine::testing::RunFrames(1);
    glFinish();
    const double cpu = ThreadCpuMs() - c0;
    ours += cpu;
    raster += Ms(Clock::now() - t0) - cpu;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["raster_ms"] = raster / n;
  state.counters["draw_calls"] = engine::render::RenderSystem::lastCameraStats().drawCalls;
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SettingLoad(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR, 1280, 720);
  if (!h.HasGl()) {
    state.SkipWithError("no headless GL");
    return;
  }
  const auto park = h.SettingRow("backgrounds/park/park");
  auto* c = h.Controller();
  auto* quad = c->GetSkitCanvasUI()->BackgroundQuad();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine::TaskHandle show = h.Runner()->StartTask(c->SetAndFadeInCoroutine(
        park, StageHarness::SceneLook(), [](Skitmaster::SkitCanvas*) {}, StageHarness::HiddenLook()));
    // The first frame that draws the stage on the screen.
    int frames = 0;
    h.RunUntil([&] {
      ++frames;
      return quad->enabled() && c->SkitCanvas() && quad->texture() == c->SkitCanvas()->RenderTexture();
    });
    state.counters["frames"] = frames;
    engine::testing::RunFrames(1);
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    h.RunUntil([&] { return !show.IsRunning(); });
    h.Run(c->UnsetAndFadeOutCoroutine(StageHarness::HiddenLook()));
    h.RunFrames(2);
  }
}
BENCHMARK(BM_SettingLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

}  // namespace
