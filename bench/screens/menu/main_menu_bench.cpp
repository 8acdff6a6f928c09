// The main menu on the booted app (headless, 1280 x 800).
//
// BM_MainMenuFlickFrame: one frame while a finger flicks the carousel of
// seven cartoons to and fro (cells recycled, thumbnails, the studio
// camera's animator and interpolator): "main_ms" is the main thread's
// processor time up to drawing; "with_draw_ms" adds the draw calls.
// BM_MainMenuEnter200: the main menu's own work when it is entered with 200
// saved cartoons: "main_ms" is the main thread's processor time summed over
// the frames from the request until the menu has entered, less the same
// sum for an empty frame as often (the frames the entry waits through).
// BM_MainMenuCellSetup: one set-up of a recycled card for another cartoon.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/media/wav_file.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/render/testing/frame_meter.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "screens/menu/main_menu_controller.h"

namespace {

namespace C = Cartoons;
using Skitmaster::EScreens;
using Skitmaster::MainMenuController;

using engine::testing::ThreadCpuMs;

class MenuBoot : public Skitmaster::testing::BootTest {
 public:
  void TestBody() override {}
  // `count` recorded cartoons of one scene each, sharing one picture.
  void Seed(int count) {
    auto& db = C::DB::Connection();
    const C::Genre genre = C::GenreMethods::Genres().front();
    const C::SceneType type = C::GenreMethods::GetSceneTypes(genre).front();
    engine::render::Image picture;
    picture.width = 853, picture.height = 480, picture.channels = 3;
    picture.pixels.assign(static_cast<std::size_t>(853) * 480 * 3, 180);
    const std::vector<std::uint8_t> png = engine::render::png::Encode(picture);
    db.RunInTransaction([&] {
      for (int i = 0; i < count; ++i) {
        C::Cartoon cartoon = C::CartoonTool::MakeNewCartoon(genre);
        cartoon.Title = "Cartoon " + std::to_string(i);
        Cartoons::testing::Add(cartoon, db);
        C::CartoonScene scene = C::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
        scene.AudioRecordingPath = C::NewRelPath("audio-recordings", ".wav");
        std::filesystem::create_directories((data() / *scene.AudioRecordingPath).parent_path());
        engine::media::WriteWavFile((data() / *scene.AudioRecordingPath).string(), std::vector<std::int16_t>(160, 0), 1, 16000);
        Cartoons::testing::Add(scene, db);
        C::Thumbnail t{0, scene.Id, 0, C::NewRelPath("thumbnails", ".png")};
        const std::filesystem::path file = data() / *t.Path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        Cartoons::testing::Add(t, db);
      }
    });
  }
  // Boots on `count` cartoons to an entered menu.
  MainMenuController* Open(int count, bool draw) {
    drawn = false;
    Boot();
    if (!RunUntilInScreen(EScreens::MainMenu, 900)) return nullptr;
    Seed(count);
    Shutdown();
    drawn = draw;
    return BootToEnteredMainMenu();
  }
};

void BM_MainMenuFlickFrame(benchmark::State& state) {
  MenuBoot boot;
  MainMenuController* menu = boot.Open(7, true);
  if (!menu) {
    state.SkipWithError("the main menu did not open");
    return;
  }
  engine::testing::RunFrames(60);
  const engine::Vector2 from(900.0f, 440.0f);
  engine::testing::FrameMeter meter;
  int frame = 0;
  for (auto _ : state) {
    // A fast stroke to the left over 6 frames, then one back to the right.
    const int phase = frame % 14;
    if (phase == 0 || phase == 7) boot.input->Push(engine::InputEvent::TouchDown(4, from));
    const float step = phase < 7 ? -110.0f * static_cast<float>(phase) : -660.0f + 110.0f * static_cast<float>(phase - 7);
    const engine::Vector2 at = from + engine::Vector2(phase < 7 ? step : step + 0.0f, 0.0f);
    if (phase == 6 || phase == 13) boot.input->Push(engine::InputEvent::TouchUp(4, at));
    else if (phase != 0 && phase != 7) boot.input->Push(engine::InputEvent::TouchMove(4, at));
    meter.RunFrame();
    ++frame;
  }
  state.counters["main_ms"] = meter.LogicMs();
  state.counters["with_draw_ms"] = meter.WholeMs();
}
BENCHMARK(BM_MainMenuFlickFrame)->Unit(benchmark::kMillisecond)->Iterations(280);

void BM_MainMenuEnter200(benchmark::State& state) {
  MenuBoot boot;
  if (!boot.Open(200, false)) {
    state.SkipWithError("the main menu did not open");
    return;
  }
  // An idle frame's cost, to take the waited frames out.
  const double idleStart = ThreadCpuMs();
  engine::testing::RunFrames(120);
  const double idleFrame = (ThreadCpuMs() - idleStart) / 120.0;
  double total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    Skitmaster::AppScreensManager::ProceedToScreen(EScreens::GenreSelect);
    boot.RunUntilInScreen(EScreens::GenreSelect, 900);
    engine::testing::RunFrames(30);
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
    int n = 0;
    while (n < 900 && !(Skitmaster::testing::BootTest::MainMenu() &&
                        Skitmaster::testing::BootTest::MainMenu()->IsScreenEnterCompleted())) {
      engine::testing::RunFrames(1);
      ++n;
    }
    total += ThreadCpuMs() - start - idleFrame * n;
  }
  state.counters["main_ms"] = total / static_cast<double>(state.iterations());
  state.counters["cartoons"] = static_cast<double>(Skitmaster::testing::BootTest::MainMenu()->Cartoons().size() - 1);
}
BENCHMARK(BM_MainMenuEnter200)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MainMenuCellSetup(benchmark::State& state) {
  MenuBoot boot;
  MainMenuController* menu = boot.Open(7, false);
  if (!menu) {
    state.SkipWithError("the main menu did not open");
    return;
  }
  engine::SceneObject* cell = menu->GetLayout().CartoonScroller->FindCell(1);
  int index = 1;
  for (auto _ : state) {
    menu->SetupCell(cell, index);
    index = index % 7 + 1;
  }
}
BENCHMARK(BM_MainMenuCellSetup)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

