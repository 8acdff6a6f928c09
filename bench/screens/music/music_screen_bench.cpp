// The music screen and the clapboard on the booted app at 1280 x 800, after
// a take of the record screen's own cartoon (three characters on the park).
//
// BM_MusicFrame: one frame of the music screen with the take looping on its
// live preview. BM_PlayerFrame: one frame of the playback screen playing a
// take of the same cast on the same setting, for comparison. "ms" is each frame's wall time with glFinish,
// "cpu_ms" the main thread's processor time (the rest of the wall time is
// spent waiting for this machine's software rasteriser), "all_cpu_ms" that
// of every thread of the process over the frame (the rasteriser's threads
// with the main thread); "draws", "uniforms"
// and "uploads" what each frame asked of the driver (draw calls, uniform
// values sent, meshes sent).
// BM_MoodSwitch: a tap on another mood, or a slider step across a level,
// and the frame that switches the music; "max_ms" is the dearest frame
// ("max_cpu_ms" its main-thread processor time).
// BM_ClapboardDoneDb: the database work of the clapboard's done (the
// cartoon's texts, the analytics row and the creation count).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/music/music_select_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::EScreens;
using Vorlo::Core::Extensions::SceneObjectExtensions;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class MusicBoot : public Skitmaster::testing::BootTest {
 public:
  void TestBody() override {}
  template <class T>
  static T* ScreenOf(const char* name) {
    auto* scene = engine::SceneManager::GetSceneByName(name);
    return scene && scene->rootCount() ? scene->GetRootGameObjects()[0]->GetComponent<T>() : nullptr;
  }
  Skitmaster::MusicSelectController* Music() const { return ScreenOf<Skitmaster::MusicSelectController>("MusicSelect"); }
  // A take of `takeFrames` frames on the record screen, then the music
  // screen with its controls in.
  bool ToMusic(int takeFrames = 180) {
    drawn = true;
    Boot("Animation");
    if (!Skitmaster::testing::RecordShortTake(*this, takeFrames)) return false;
    if (!engine::testing::RunUntilWorkersDone([&] { return Music() && Music()->AreControlsShown(); }, 3000)) return false;
    engine::testing::RunFrames(60);
    return true;
  }
};

using engine::testing::ProcessCpuMs;
using engine::testing::ThreadCpuMs;

// The take the player plays: ten seconds, so that after the title card and
// the warm-up every timed frame still shows the scene, not the credits.
constexpr int kPlayerTakeFrames = 600;

// The main thread's processor time of the last timed frame, and every
// thread's.
double g_frameCpuMs = 0;
double g_frameAllCpuMs = 0;

double TimedFrame() {
  const auto t0 = Clock::now();
  const double c0 = ThreadCpuMs();
  const double a0 = ProcessCpuMs();
  engine::testing::RunFrames(1);
  glFinish();
  g_frameCpuMs = ThreadCpuMs() - c0;
  g_frameAllCpuMs = ProcessCpuMs() - a0;
  return Ms(Clock::now() - t0);
}

// Times every iteration's frame: "ms", "cpu_ms" and "all_cpu_ms" per frame.
void MeasureFrames(benchmark::State& state) {
  double total = 0, cpu = 0, all = 0;
  engine::render::RenderStats asked;
  for (auto _ : state) {
    total += TimedFrame();
    cpu += g_frameCpuMs;
    all += g_frameAllCpuMs;
    asked += engine::render::RenderSystem::lastFrameStats();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["draws"] = asked.drawCalls / n;
  state.counters["uniforms"] = asked.uniformUploads / n;
  state.counters["uploads"] = asked.meshUploads / n;
  state.counters["ms"] = total / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["all_cpu_ms"] = all / static_cast<double>(state.iterations());
}

void BM_MusicFrame(benchmark::State& state) {
  MusicBoot boot;
  if (!boot.ToMusic()) return state.SkipWithError("the music screen did not come up");
  MeasureFrames(state);
  state.counters["loops"] = boot.Music()->Loops();
}
BENCHMARK(BM_MusicFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PlayerFrame(benchmark::State& state) {
  MusicBoot boot;
  if (!boot.ToMusic(kPlayerTakeFrames)) return state.SkipWithError("the music screen did not come up");
  boot.Shutdown();
  boot.Boot("Player");
  if (!boot.RunUntilInScreen(EScreens::Player, 3000)) return state.SkipWithError("no playback screen");
  engine::testing::RunFrames(240);  // past the title card, into the scene
  MeasureFrames(state);
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_MoodSwitch(benchmark::State& state) {
  MusicBoot boot;
  if (!boot.ToMusic()) return state.SkipWithError("the music screen did not come up");
  Skitmaster::MusicSelectController* music = boot.Music();
  double worst = 0, total = 0, worstCpu = 0;
  int index = 1;
  auto frame = [&](double& ms) {
    ms = std::max(ms, TimedFrame());
    worstCpu = std::max(worstCpu, g_frameCpuMs);
  };
  for (auto _ : state) {
    // A tap on the next mood, then a slider step across a level.
    index = index % 4 + 1;
    music->Carousel()->CutToItem(static_cast<float>(index));
    engine::testing::RunFrames(2);
    Skitmaster::MusicCell* cell = music->FindVisibleCell(index);
    if (!cell) return state.SkipWithError("the mood is not on the screen");
    const auto at = boot.CentreOf(SceneObjectExtensions::FindChildSceneObjectByName(cell->sceneObject(), "Icon"));
    double ms = 0;
    boot.input->Push(engine::InputEvent::TouchDown(5, at));
    frame(ms);
    boot.input->Push(engine::InputEvent::TouchUp(5, at));
    frame(ms);
    const auto corners =
        dynamic_cast<const engine::ui::RectTransform*>(cell->Slider()->transform())->GetWorldCorners();
    const float y = (corners[0].y + corners[2].y) * 0.5f;
    const float v = music->SelectedCell()->Intensity < 0.5f ? 0.9f : 0.1f;
    boot.input->Push(engine::InputEvent::TouchDown(6, {corners[0].x + (corners[2].x - corners[0].x) * v, y}));
    frame(ms);
    boot.input->Push(engine::InputEvent::TouchUp(6, {corners[0].x + (corners[2].x - corners[0].x) * v, y}));
    frame(ms);
    worst = std::max(worst, ms);
    total += ms;
  }
  state.counters["max_ms"] = worst;
  state.counters["max_cpu_ms"] = worstCpu;
  state.counters["mean_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MoodSwitch)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ClapboardDoneDb(benchmark::State& state) {
  MusicBoot boot;
  boot.Boot("Global");
  if (!boot.RunUntilInScreen(EScreens::MainMenu, 3000)) return state.SkipWithError("no main menu");
  auto& db = Cartoons::DB::Connection();
  const Cartoons::Genre genre = Cartoons::GenreMethods::Genres().front();
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    Cartoons::testing::Add(cartoon, db);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    cartoon.Title = std::string("The Big Day");
    cartoon.Director = std::string("Ada");
    Skitmaster::ClapboardController::StoreTitled(cartoon);
    worst = std::max(worst, Ms(Clock::now() - t0));
  }
  state.counters["max_ms"] = worst;
}
BENCHMARK(BM_ClapboardDoneDb)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
