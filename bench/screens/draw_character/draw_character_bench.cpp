// The draw-character screen and drawn characters on the booted app
// (headless and drawn, 1920 x 1080: a 3640 x 2048 drawing).
//
// BM_ForwardToSpinningFigure: a filled blob drawn, then from the moment the
// progress indicator is fully shown (the save's start) until the figure
// spins on the extrude screen: the save of the pictures and rows, the
// screen change, tracing, triangulation, extrusion and the figure's build.
// "wall_s" in wall time on this machine; "with_fade_s" from the tap on
// forward (0.5 s of it the indicator's fade).
// BM_CachedDrawnCharacterLoads: the stage's loader of a drawn character
// whose mesh file is cached (the rows, the drawing's PNG decoded, the file
// read and checked, the object built), until its callback.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "data/db/app_queries.h"
#include "data/db/db.h"
#include "drawing/character/drawn_character_builder.h"
#include "engine/testing/engine_fixture.h"
#include "screens/draw_character/draw_character_controller.h"
#include "screens/extrude/extrude_drawn_character_controller.h"
#include "ui/globalui/global_ui.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::DrawCharacterController;
using Skitmaster::EScreens;
using Skitmaster::ExtrudeDrawnCharacterController;
using Skitmaster::testing::ScreenOf;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class DrawBoot : public Skitmaster::testing::BootTest {
 public:
  DrawBoot() {
    drawn = true;  // the canvas rasterises what it shows
    screenWidth = 1920;
    screenHeight = 1080;
  }
  void TestBody() override {}
  static DrawCharacterController* Drawing() { return ScreenOf<DrawCharacterController>(EScreens::DrawCharacter); }
  static ExtrudeDrawnCharacterController* Extrude() {
    return ScreenOf<ExtrudeDrawnCharacterController>(EScreens::ExtrudeDrawnCharacter);
  }
  // The drawing screen with a filled blob on it.
  bool DrawABlob() {
    if (!RunUntilInScreen(EScreens::DrawCharacter, 3000)) return false;
    if (!engine::testing::RunUntil([] { return Skitmaster::GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900)) {
      return false;
    }
    engine::testing::RunFrames(40);
    const engine::Vector2 centre(960.0f, 560.0f);
    Skitmaster::testing::StrokeAlong(*this, Skitmaster::testing::RingPoints(centre, 300.0f));
    Tap(CentreOf(Skitmaster::testing::PartOf(Drawing()->sceneObject(), "Fill")));
    Tap(centre);
    engine::testing::RunFrames(3);
    return Drawing()->Canvas()->DrawingExists();
  }
};

void BM_ForwardToSpinningFigure(benchmark::State& state) {
  double wall = 0, withFade = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DrawBoot boot;
    boot.Boot("DrawCharacter");
    if (!boot.DrawABlob() || !Skitmaster::testing::TapForward(boot)) {
      state.SkipWithError("the drawing screen did not take the blob");
      return;
    }
    state.ResumeTiming();
    const auto tapped = Clock::now();
    // The save starts once the indicator is fully shown.
    engine::testing::RunUntil([] { return DrawBoot::Drawing() && DrawBoot::Drawing()->Canvas()->IsDone(); }, 600);
    const auto saving = Clock::now();
    const bool spinning = engine::testing::RunUntilWorkersDone(
        [] { return DrawBoot::Extrude() && DrawBoot::Extrude()->FinishedCharacter(); }, 3000);
    const auto done = Clock::now();
    if (!spinning) {
      state.SkipWithError("no figure came");
      return;
    }
    wall += Seconds(done - saving);
    withFade += Seconds(done - tapped);
    state.PauseTiming();
    boot.Shutdown();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_s"] = wall / n;
  state.counters["with_fade_s"] = withFade / n;
}
BENCHMARK(BM_ForwardToSpinningFigure)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CachedDrawnCharacterLoads(benchmark::State& state) {
  DrawBoot boot;
  boot.Boot("DrawCharacter");
  if (!boot.DrawABlob() || !Skitmaster::testing::TapForward(boot) ||
      !engine::testing::RunUntilWorkersDone([] { return DrawBoot::Extrude() && DrawBoot::Extrude()->FinishedCharacter(); },
                                            3000)) {
    state.SkipWithError("no drawn character was made");
    return;
  }
  const int id = DrawBoot::Extrude()->Record()->CharacterId;
  auto* runner = DrawBoot::Extrude();
  Skitmaster::DrawnCharacterBuilder builder;
  double wall = 0;
  for (auto _ : state) {
    engine::SceneObject* loaded = nullptr;
    bool called = false;
    const auto t0 = Clock::now();
    runner->StartTask(builder.LoadCustomCharacter(Cartoons::DB::Connection(), *Cartoons::AppDatabase().characters.Find(id),
                                                  [&](engine::SceneObject* o) {
                                                    loaded = o;
                                                    called = true;
                                                  }));
    while (!called) engine::testing::RunFrames(1);
    wall += Seconds(Clock::now() - t0);
    if (!loaded) {
      state.SkipWithError("the drawn character did not load");
      return;
    }
    state.PauseTiming();
    engine::Object::DestroyImmediate(loaded);
    state.ResumeTiming();
  }
  state.counters["wall_ms"] = 1000.0 * wall / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CachedDrawnCharacterLoads)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
