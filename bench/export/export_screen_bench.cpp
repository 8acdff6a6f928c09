// The export screen on the booted app (drawn headless at 1280 x 800), with
// frames paced as a window gives them (60 a second).
//
// BM_FrameWhileJoining: the main thread's frames while the joiner works on
// its own thread (a cartoon of three 20 s scenes): "mean_ms", "p99_ms" and
// "max_ms" of the frames' wall time, and "over_16ms", the frames that took
// longer than a 60 fps frame may; "calm_mean_ms", the mean frame before and
// after the join (no clip filmed), for comparison.
//
// BM_ExportThreeMinuteCartoon: a cartoon of three 60 s scenes (each with a
// voice, the first with its mood's music), from the export screen's opening
// to its completion, with the seconds of each step: "title_s" and
// "credits_s" (filmed in real time), "compress_s", "join_s" and "copy_s"
// (the copy into the photo library and the exit's 1 s wait), "before_title_s"
// (from the opening to the title clip), "film_frame_ms", the mean frame
// while a clip is filmed, and "film_screen_drawn", the share of those frames
// in which the screen was drawn (the clip's camera draws apart from it).
// Headless, a clip takes one frame per 60th of a second of clip, so a
// filming frame slower than that stretches the clip steps beyond their
// length.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/testing/export_fixture.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/testing/engine_fixture.h"
#include "screens/export/export_video_controller.h"
#include "screens/menu/main_menu_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::ExportVideoController;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class ExportBoot : public Skitmaster::testing::ExportTest {
 public:
  void TestBody() override {}
  using ExportTest::AddScene;
  using ExportTest::BootToMenu;
  using ExportTest::FilesUnder;

  Cartoons::Cartoon MakeLongCartoon(double seconds) {
    auto& c = Cartoons::DB::Connection();
    const auto genre = c.Table<Cartoons::Genre>().FirstOrDefault().value_or(Cartoons::Genre{});
    auto cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    cartoon.Title = "Three Long Scenes";
    c.Insert(cartoon);
    for (int i = 0; i < 3; ++i) AddScene(cartoon, i, seconds, i == 0);
    return cartoon;
  }

  // Opens the export screen; `completed` is set by its completion.
  bool Open(const Cartoons::Cartoon& cartoon, bool& completed, bool& didExport) {
    if (!ExportVideoController::ProceedToScreen(cartoon, [&](bool ok) {
          completed = true;
          didExport = ok;
          Skitmaster::MainMenuController::ProceedToScreen(ok, std::nullopt, nullptr);
        })) {
      return false;
    }
    return RunUntilInScreen(Skitmaster::EScreens::ExportVideo);
  }

  static bool Joining() {
    for (const std::string& name : FilesUnder(ExportVideoController::ExportDir())) {
      if (name.ends_with(".joining")) return true;
    }
    return false;
  }
  static bool Loaded(const char* scene) {
    engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
    return s && s->isLoaded();
  }
};

// One frame, then a wait to the next 60th of a second; the frame's own time.
double PacedFrame(Clock::time_point& next) {
  const auto start = Clock::now();
  engine::testing::RunFrames(1);
  glFinish();
  const double took = Seconds(Clock::now() - start);
  next += std::chrono::microseconds(16667);
  if (Clock::now() < next) {
    std::this_thread::sleep_until(next);
  } else {
    next = Clock::now();
  }
  return took;
}

void BM_FrameWhileJoining(benchmark::State& state) {
  ExportBoot boot;
  boot.BootToMenu();
  const auto cartoon = boot.MakeLongCartoon(20.0);
  for (auto _ : state) {
    bool completed = false, didExport = false;
    if (!boot.Open(cartoon, completed, didExport)) {
      state.SkipWithError("the export screen did not open");
      return;
    }
    std::vector<double> frames;
    double calm = 0;  // the frames of the compression and after the join, for comparison
    int calmFrames = 0;
    bool sawCredits = false;
    auto next = Clock::now();
    const auto end = Clock::now() + std::chrono::minutes(5);
    while (!completed && Clock::now() < end) {
      const bool joining = ExportBoot::Joining();
      const bool filming = ExportBoot::Loaded("ExportTitle") || ExportBoot::Loaded("ExportCredits");
      sawCredits = sawCredits || ExportBoot::Loaded("ExportCredits");
      const double took = PacedFrame(next);
      if (joining && ExportBoot::Joining()) {
        frames.push_back(took * 1e3);
      } else if (!joining && !filming && sawCredits) {
        calm += took * 1e3;
        ++calmFrames;
      }
    }
    if (!didExport || frames.empty()) {
      state.SkipWithError("the export did not finish with a join to measure");
      return;
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames) sum += f;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["mean_ms"] = sum / static_cast<double>(frames.size());
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["max_ms"] = frames.back();
    state.counters["calm_mean_ms"] = calmFrames ? calm / calmFrames : 0.0;
    state.counters["over_16ms"] =
        static_cast<double>(frames.end() - std::upper_bound(frames.begin(), frames.end(), 1000.0 / 60.0));
    boot.RunUntilInScreen(Skitmaster::EScreens::MainMenu);
  }
}
BENCHMARK(BM_FrameWhileJoining)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExportThreeMinuteCartoon(benchmark::State& state) {
  ExportBoot boot;
  boot.BootToMenu();
  const auto cartoon = boot.MakeLongCartoon(60.0);
  for (auto _ : state) {
    bool completed = false, didExport = false;
    const auto start = Clock::now();
    if (!boot.Open(cartoon, completed, didExport)) {
      state.SkipWithError("the export screen did not open");
      return;
    }
    // When each step was first seen: title, credits, compression (after the
    // credits), joining, and the end.
    Clock::time_point title{}, credits{}, compress{}, join{}, joined{};
    double filmMs = 0;
    int filmFrames = 0, filmScreenDrawn = 0;
    auto next = Clock::now();
    const auto end = Clock::now() + std::chrono::minutes(10);
    while (!completed && Clock::now() < end) {
      const auto now = Clock::now();
      if (title == Clock::time_point{} && ExportBoot::Loaded("ExportTitle")) title = now;
      if (credits == Clock::time_point{} && ExportBoot::Loaded("ExportCredits")) credits = now;
      if (credits != Clock::time_point{} && compress == Clock::time_point{} && !ExportBoot::Loaded("ExportCredits")) {
        compress = now;
      }
      if (join == Clock::time_point{} && ExportBoot::Joining()) join = now;
      if (join != Clock::time_point{} && joined == Clock::time_point{} && !ExportBoot::Joining()) joined = now;
      const bool filming = ExportBoot::Loaded("ExportTitle") || ExportBoot::Loaded("ExportCredits");
      const double took = PacedFrame(next);
      if (filming) {
        filmMs += took * 1e3;
        ++filmFrames;
        if (engine::render::RenderSystem::frameDrawn()) ++filmScreenDrawn;
      }
    }
    const auto done = Clock::now();
    if (!didExport) {
      state.SkipWithError("the export failed");
      return;
    }
    state.SetIterationTime(Seconds(done - start));
    state.counters["title_s"] = Seconds(credits - title);
    state.counters["credits_s"] = Seconds(compress - credits);
    state.counters["compress_s"] = Seconds(join - compress);
    state.counters["join_s"] = Seconds(joined - join);
    state.counters["copy_s"] = Seconds(done - joined);
    state.counters["before_title_s"] = Seconds(title - start);
    state.counters["film_frame_ms"] = filmFrames ? filmMs / filmFrames : 0.0;
    state.counters["film_screen_drawn"] = filmFrames ? static_cast<double>(filmScreenDrawn) / filmFrames : 0.0;
    boot.RunUntilInScreen(Skitmaster::EScreens::MainMenu);
  }
}
BENCHMARK(BM_ExportThreeMinuteCartoon)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
