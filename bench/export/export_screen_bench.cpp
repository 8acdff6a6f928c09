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
//
// BM_ExportBesideFfmpeg/N: the whole export of a cartoon of N scenes of 60 s
// (each with a voice, the first with its mood's music), from the export
// screen's opening to its completion ("export_s", the benchmark's time),
// beside the ffmpeg command line doing the same join and mix on the same
// clips (the title and credits clips the export filmed, each scene's take
// with its voice and music) in the same run: "ffmpeg_s", and "join_s", the
// export's own join; "join_ratio" = join_s / ffmpeg_s, "export_ratio" =
// export_s / ffmpeg_s, "cartoon_s", the film's length, and "realtime" =
// cartoon_s / export_s, how many times faster than the film plays it is
// made; "title_s", "credits_s" and "before_title_s" as above.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/testing/export_fixture.h"
#include "bench/platform/joiner/ffmpeg_join.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "export/cartoon_exporter.h"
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

  // `scenes` scenes of `seconds` each, the first with its mood's music.
  Cartoons::Cartoon MakeLongCartoon(double seconds, int scenes = 3) {
    auto& c = Cartoons::DB::Connection();
    const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
    auto cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    cartoon.Title = "Long Scenes";
    Cartoons::testing::Add(cartoon, c);
    for (int i = 0; i < scenes; ++i) AddScene(cartoon, i, seconds, i == 0);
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

namespace fs = std::filesystem;

// The clips an export has filmed, linked into `dir` while it joins (it
// removes them when it ends): the title first (the shorter, so the
// smaller file), then the credits.
std::vector<std::string> KeepClips(const engine::testing::TempDir& dir) {
  std::vector<fs::path> clips;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(ExportVideoController::ExportDir(), ec);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file() && it->path().extension() == ".mp4") clips.push_back(it->path());
  }
  std::sort(clips.begin(), clips.end(), [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) < fs::file_size(b);
  });
  std::vector<std::string> kept;
  for (const fs::path& clip : clips) {
    kept.push_back(dir.File("clip" + std::to_string(kept.size()) + ".mp4"));
    fs::create_hard_link(clip, kept.back(), ec);
    if (ec) fs::copy_file(clip, kept.back(), ec);
  }
  return kept;
}

void BM_ExportBesideFfmpeg(benchmark::State& state) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) return state.SkipWithError("no ffmpeg program");
  constexpr double kSceneSeconds = 60.0;
  const int scenes = static_cast<int>(state.range(0));
  ExportBoot boot;
  boot.BootToMenu();
  const auto cartoon = boot.MakeLongCartoon(kSceneSeconds, scenes);
  const double title = Skitmaster::CartoonExporter::TitleLength();
  const double creditsLength = Skitmaster::CartoonExporter::CalcCreditsLength(cartoon);
  const auto media = Skitmaster::CartoonExporter::CalcSceneMedia(cartoon);
  for (auto _ : state) {
    engine::testing::TempDir dir;
    bool completed = false, didExport = false;
    const auto start = Clock::now();
    if (!boot.Open(cartoon, completed, didExport)) return state.SkipWithError("the export screen did not open");
    Clock::time_point titleAt{}, creditsAt{}, creditsGone{}, join{}, joined{};
    std::vector<std::string> clips;
    auto next = Clock::now();
    const auto end = Clock::now() + std::chrono::minutes(10);
    while (!completed && Clock::now() < end) {
      const auto now = Clock::now();
      if (titleAt == Clock::time_point{} && ExportBoot::Loaded("ExportTitle")) titleAt = now;
      if (creditsAt == Clock::time_point{} && ExportBoot::Loaded("ExportCredits")) creditsAt = now;
      if (creditsAt != Clock::time_point{} && creditsGone == Clock::time_point{} && !ExportBoot::Loaded("ExportCredits")) {
        creditsGone = now;
      }
      if (join == Clock::time_point{} && ExportBoot::Joining()) {
        join = now;
        clips = KeepClips(dir);
      }
      if (join != Clock::time_point{} && joined == Clock::time_point{} && !ExportBoot::Joining()) joined = now;
      PacedFrame(next);
    }
    const auto done = Clock::now();
    if (!didExport) return state.SkipWithError("the export failed");
    if (clips.size() != 2) return state.SkipWithError("the title and credits clips were not seen");
    const double exportSeconds = Seconds(done - start);
    state.SetIterationTime(exportSeconds);

    // The same join and mix on the same clips.
    std::vector<platform::joiner::JoinInput> inputs = {{clips[0], "", ""}};
    std::vector<double> lengths = {title};
    for (const auto& m : media) {
      inputs.push_back({m.VideoPath, m.MicPath.value_or(""), m.MusicPath.value_or("")});
      lengths.push_back(kSceneSeconds);
    }
    inputs.push_back({clips[1], "", ""});
    lengths.push_back(creditsLength);
    const std::string command =
        bench::FfmpegJoinCommand(inputs, lengths, dir.File("clips.txt"), dir.File("ffmpeg.mp4"));
    const auto ffmpegStart = Clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    const double ffmpegSeconds = Seconds(Clock::now() - ffmpegStart);

    const double cartoonSeconds = title + scenes * kSceneSeconds + creditsLength;
    state.counters["export_s"] = exportSeconds;
    state.counters["ffmpeg_s"] = ffmpegSeconds;
    state.counters["join_s"] = Seconds(joined - join);
    state.counters["join_ratio"] = Seconds(joined - join) / ffmpegSeconds;
    state.counters["export_ratio"] = exportSeconds / ffmpegSeconds;
    state.counters["cartoon_s"] = cartoonSeconds;
    state.counters["realtime"] = cartoonSeconds / exportSeconds;
    state.counters["title_s"] = Seconds(creditsAt - titleAt);
    state.counters["credits_s"] = Seconds(creditsGone - creditsAt);
    state.counters["before_title_s"] = Seconds(titleAt - start);
    boot.RunUntilInScreen(Skitmaster::EScreens::MainMenu);
  }
}
BENCHMARK(BM_ExportBesideFfmpeg)->Arg(1)->Arg(3)->Arg(7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
