// The story arc on the booted app (headless, 1280 x 800, drawn).
//
// BM_StoryArcEnter: from the main menu to the arc of a cartoon of seven
// recorded scenes (each with its two thumbnails): "main_ms" is the main
// thread's processor time, summed over the frames from the request until
// the arc's panel starts to slide in (the main menu's exit, the scene's
// load and start, the cards, curve and add panel, the stage's fade);
// "frames" how many frames that took.
// BM_StoryArcEditFrame: one frame of edit mode with seven wobbling cards,
// the curve and a finger dragging a card to and fro: "main_ms" is the main
// thread's processor time up to drawing (input, the event system, the
// cards' and the curve's work, tweens, tasks and the canvas's meshes);
// "with_draw_ms" adds the draw calls on the software GL driver.
// BM_StoryArcEditWrite: the database write of each edit: swapping two
// scenes, inserting one at the front of seven and deleting it again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/data_files.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/render/testing/frame_meter.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/story_arc/story_arc_controller.h"

namespace {

using Skitmaster::StoryArcController;
namespace C = Cartoons;

using engine::testing::ThreadCpuMs;

class ArcBoot : public Skitmaster::testing::BootTest {
 public:
  void TestBody() override {}
  static StoryArcController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("StoryArc");
    if (!scene) return nullptr;
    for (auto* root : scene->GetRootGameObjects()) {
      if (auto* c = root->GetComponent<StoryArcController>()) return c;
    }
    return nullptr;
  }
  // A cartoon of the first genre with seven recorded scenes.
  C::Cartoon MakeRecordedCartoon() {
    auto& db = C::DB::Connection();
    const C::Genre genre = C::GenreMethods::Genres().front();
    const std::vector<C::SceneType> types = C::GenreMethods::GetSceneTypes(genre);
    C::Cartoon cartoon = C::CartoonTool::MakeNewCartoon(genre);
    Cartoons::testing::Add(cartoon, db);
    engine::render::Image picture;
    for (int level = 0; level < 2; ++level) {
      picture.width = level == 0 ? 853 : 426;
      picture.height = level == 0 ? 480 : 240;
      picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 200);
      const std::vector<std::uint8_t> png = engine::render::png::Encode(picture);
      for (int i = 0; i < 7; ++i) {
        if (level == 0) {
          C::CartoonScene scene = C::CartoonTool::MakeNewScene(cartoon.Id, types[static_cast<std::size_t>(i) % types.size()], i);
          scene.AudioRecordingPath = C::NewRelPath("audio-recordings", ".wav");
          Cartoons::testing::Add(scene, db);
        }
      }
      for (const C::CartoonScene& scene : C::CartoonMethods::Scenes(cartoon)) {
        C::Thumbnail t{0, scene.Id, level, C::NewRelPath("thumbnails", ".png")};
        const std::filesystem::path file = data() / *t.Path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        Cartoons::testing::Add(t, db);
      }
    }
    return cartoon;
  }
  // Boots into the arc of a new cartoon (drawn: every frame drawn).
  bool Open(bool draw) {
    drawn = draw;
    Boot("StoryArc");
    return engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->IsEntered(); }, 3000);
  }
  bool Entered(const C::Cartoon& cartoon) const {
    StoryArcController* s = Screen();
    return s && s->CartoonScript().Id == cartoon.Id && s->IsEntered();
  }
};

void BM_StoryArcEnter(benchmark::State& state) {
  ArcBoot boot;
  if (!boot.Open(true)) {
    state.SkipWithError("the story arc did not open");
    return;
  }
  const C::Cartoon cartoon = boot.MakeRecordedCartoon();
  double total = 0.0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Skitmaster::MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
    if (!boot.RunUntilInScreen(Skitmaster::EScreens::MainMenu, 900)) {
      state.SkipWithError("the main menu did not open");
      return;
    }
    engine::testing::RunFrames(90);
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    StoryArcController::ProceedToScreen(cartoon);
    int n = 0;
    while (n < 900) {
      engine::testing::RunFrames(1);
      ++n;
      StoryArcController* s = ArcBoot::Screen();
      if (s && s->CartoonScript().Id == cartoon.Id && s->GetLayout().RootCanvasGroup->alpha() > 0.0f) break;
    }
    total += ThreadCpuMs() - start;
    frames += n;
    state.PauseTiming();
    engine::testing::RunUntilWorkersDone([&] { return boot.Entered(cartoon); }, 900);
    state.ResumeTiming();
  }
  state.counters["main_ms"] = total / static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoryArcEnter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StoryArcEditFrame(benchmark::State& state) {
  ArcBoot boot;
  if (!boot.Open(true)) {
    state.SkipWithError("the story arc did not open");
    return;
  }
  const C::Cartoon cartoon = boot.MakeRecordedCartoon();
  Skitmaster::MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
  boot.RunUntilInScreen(Skitmaster::EScreens::MainMenu, 900);
  engine::testing::RunFrames(60);
  StoryArcController::ProceedToScreen(cartoon);
  engine::testing::RunUntilWorkersDone([&] { return boot.Entered(cartoon); }, 900);
  engine::testing::RunFrames(60);
  StoryArcController* screen = ArcBoot::Screen();
  using Vorlo::Core::Extensions::SceneObjectExtensions;
  boot.Tap(boot.CentreOf(SceneObjectExtensions::FindChildSceneObjectByName(screen->sceneObject(), "EditButton")));
  engine::testing::RunFrames(60);
  if (screen->CurrentState() != StoryArcController::State::Edit || screen->StoryArcScenes().size() != 7) {
    state.SkipWithError("edit mode with seven cards did not come");
    return;
  }
  const engine::Vector2 from = boot.CentreOf(
      SceneObjectExtensions::FindChildSceneObjectByName(screen->StoryArcScenes()[2]->sceneObject(), "Frame"));
  boot.input->Push(engine::InputEvent::TouchDown(5, from));
  engine::testing::RunFrames(1);
  engine::testing::FrameMeter meter;
  int frame = 0;
  for (auto _ : state) {
    const float dx = 30.0f * static_cast<float>((frame % 20) < 10 ? frame % 10 : 10 - frame % 10);
    boot.input->Push(engine::InputEvent::TouchMove(5, from + engine::Vector2(dx, 0.0f)));
    meter.RunFrame();
    ++frame;
  }
  state.counters["main_ms"] = meter.LogicMs();
  state.counters["with_draw_ms"] = meter.WholeMs();
}
BENCHMARK(BM_StoryArcEditFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_StoryArcEditWrite(benchmark::State& state) {
  ArcBoot boot;
  boot.Open(false);
  const C::Cartoon cartoon = boot.MakeRecordedCartoon();
  std::vector<C::CartoonScene> scenes = C::CartoonMethods::Scenes(cartoon);
  const C::SceneType type = C::GenreMethods::GetSceneTypes(C::GenreMethods::Genres().front()).front();
  double swapMs = 0.0, insertMs = 0.0, deleteMs = 0.0;
  auto timed = [](double& sum, auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    sum += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    timed(swapMs, [&] { C::CartoonMethods::SwapScenes(scenes, 1, 2); });
    C::CartoonScene added = C::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    timed(insertMs, [&] { C::CartoonMethods::InsertScene(scenes, 0, added); });
    timed(deleteMs, [&] { C::CartoonMethods::DeleteScene(cartoon, scenes[0], &scenes); });
    scenes.erase(scenes.begin());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["swap_ms"] = swapMs / n;
  state.counters["insert_ms"] = insertMs / n;
  state.counters["delete_ms"] = deleteMs / n;
}
BENCHMARK(BM_StoryArcEditWrite)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
