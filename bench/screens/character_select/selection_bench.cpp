// Setting select and character select on the booted app (headless,
// 1280 x 800).
//
// BM_SettingSelectLiveFrame (drawn): one frame of setting select while the
// centred card shows the live stage with its looping camera, finished with
// glFinish: "ours_ms" is the main thread's processor time for the frame
// (the screen, the cards, the stage's updates, the stage camera's and the
// UI's draw submission), "raster_ms" the rest of its wall time, spent
// waiting for this machine's software rasteriser, "logic_ms" the main
// thread's time up to drawing.
// BM_CentredToLive (drawn): a tap on the next card glides it to the middle;
// "app_s" is the app's time from the card being centred until its live view
// is fully visible (the highlight delay, the stage's load of the setting and
// the cross-fade), "loaded_s" until the stage holds the card's setting,
// "wall_s" the same as app_s in wall time on this machine.
// BM_CharacterSelectOpen (drawn): character select opened again (from
// the drawing screen's stand-in) on 17 stock characters whose thumbnails
// were loaded before: "main_ms" is the main thread's processor time summed
// over the frames from the request until the screen has entered and the
// visible cards show their thumbnails (its drawing's submission included),
// "frames" how many frames that took.
// BM_CarouselScrollFrame (not drawn): one frame of character select with a
// finger dragging the character carousel to and fro: "main_ms" is the main
// thread's processor time for the frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>

#include "app/testing/boot_fixture.h"
#include "app/testing/selection_driver.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "screens/character_select/character_select_cells.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "ui/globalui/global_ui.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::testing::SelectionDriver;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using engine::testing::ThreadCpuMs;

class SelectionBoot : public Skitmaster::testing::BootTest {
 public:
  void TestBody() override {}
  // Boots on the screen, drawn or not, and waits until it is ready: a live
  // centred card on setting select, resting carousels on character select.
  bool BootOn(Skitmaster::EScreens screen, bool draw, benchmark::State& state) {
    drawn = draw;
    Boot(std::string(Skitmaster::AppScreensEnum::Name(screen)));
    SelectionDriver drive(*this);
    const bool ready = RunUntilInScreen(screen, 3000) && (screen == Skitmaster::EScreens::BackgroundSelect
                                                               ? drive.WaitForLiveCard()
                                                               : drive.WaitForCharacterSelect());
    if (!ready) state.SkipWithError("the screen did not get ready");
    return ready;
  }
};

void BM_SettingSelectLiveFrame(benchmark::State& state) {
  SelectionBoot boot;
  if (!boot.BootOn(Skitmaster::EScreens::BackgroundSelect, true, state)) return;
  glFinish();
  double ours = 0, raster = 0, logic = 0, renderStart = 0;
  const engine::Connection hook = engine::render::RenderSystem::beforeFrame().Add([&] { renderStart = ThreadCpuMs(); });
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    renderStart = c0;
    engine::testing::RunFrames(1);
    glFinish();
    const double cpu = ThreadCpuMs() - c0;
    ours += cpu;
    logic += renderStart - c0;
    raster += Ms(Clock::now() - t0) - cpu;
  }
  engine::render::RenderSystem::beforeFrame().Remove(hook);
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["raster_ms"] = raster / n;
  state.counters["logic_ms"] = logic / n;
}
BENCHMARK(BM_SettingSelectLiveFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_CentredToLive(benchmark::State& state) {
  SelectionBoot boot;
  if (!boot.BootOn(Skitmaster::EScreens::BackgroundSelect, true, state)) return;
  double app = 0, wall = 0, loaded = 0;
  for (auto _ : state) {
    Skitmaster::BackgroundSelectController* select = SelectionDriver::SettingSelect();
    auto* carousel = select->GetLayout().ScrollerController.Get();
    const int next = (carousel->ActiveItem() + 1) % select->GetItemCount();
    boot.Tap(boot.CentreOf(carousel->FindCell(next)));
    engine::testing::RunUntil([&] { return carousel->ActiveItem() == next && select->HighlightedCell(); }, 300);
    const auto t0 = Clock::now();
    const double a0 = engine::Time::time();
    double loadedAt = -1.0;
    engine::testing::RunUntilWorkersDone(
        [&] {
          Skitmaster::BackgroundCell* card = select->HighlightedCell();
          auto* stage = Skitmaster::SkitCanvasSceneController::Instance()->SkitCanvas();
          if (loadedAt < 0.0 && card && stage && stage->Background() && stage->Background()->Id() == card->Background().Id) {
            loadedAt = engine::Time::time();
          }
          return card && card->IsLivePreviewVisible();
        },
        1200);
    app += engine::Time::time() - a0;
    loaded += loadedAt - a0;
    wall += Ms(Clock::now() - t0) / 1000.0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_s"] = app / n;
  state.counters["wall_s"] = wall / n;
  state.counters["loaded_s"] = loaded / n;
}
BENCHMARK(BM_CentredToLive)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_CharacterSelectOpen(benchmark::State& state) {
  SelectionBoot boot;
  if (!boot.BootOn(Skitmaster::EScreens::CharacterSelect, true, state)) return;
  const int characters = static_cast<int>(SelectionDriver::CharacterSelect()->CharacterScrollerData().size());
  double main = 0, frames = 0;
  for (auto _ : state) {
    // Out to the drawing screen's stand-in, whose back opens character select again.
    state.PauseTiming();
    if (!SelectionDriver::CharacterSelect()) {
      state.SkipWithError("character select did not come back");
      return;
    }
    boot.Tap(boot.CentreOf(SelectionDriver::CharacterSelect()->GetLayout().DrawCharacterButton->sceneObject()));
    boot.RunUntilInScreen(Skitmaster::EScreens::DrawCharacter, 600);
    engine::testing::RunUntil([] { return Skitmaster::GlobalUI::Instance()->BackButtonData()._isAdded; }, 600);
    engine::testing::RunFrames(40);
    state.ResumeTiming();
    Skitmaster::GlobalUI::Instance()->PressBackButton();
    int n = 0;
    double cpu = 0;
    auto shown = [&] {
      Skitmaster::CharacterSelectController* c = SelectionDriver::CharacterSelect();
      if (!c || !c->IsEntered()) return false;
      for (const auto& item : c->GetLayout().CharacterScrollerController->Items()) {
        auto* cell = item.cell ? item.cell->GetComponent<Skitmaster::TitledImageCell>() : nullptr;
        if (item.index >= 0 && cell && !cell->Thumbnail()->sprite()) return false;
      }
      return true;
    };
    while (!shown() && n < 1200) {
      const double c0 = ThreadCpuMs();
      engine::testing::RunFrames(1);
      cpu += ThreadCpuMs() - c0;
      ++n;
    }
    main += cpu;
    frames += n;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["main_ms"] = main / n;
  state.counters["frames"] = frames / n;
  state.counters["characters"] = characters;
}
BENCHMARK(BM_CharacterSelectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CarouselScrollFrame(benchmark::State& state) {
  SelectionBoot boot;
  if (!boot.BootOn(Skitmaster::EScreens::CharacterSelect, false, state)) return;
  const engine::Vector2 at(640.0f, 160.0f);
  boot.input->Push(engine::InputEvent::TouchDown(1, at));
  engine::testing::RunFrames(2);
  double main = 0;
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(++frame) / 30.0f;
    boot.input->Push(engine::InputEvent::TouchMove(1, at + engine::Vector2(std::sin(t) * 400.0f, 0.0f)));
    const double c0 = ThreadCpuMs();
    engine::testing::RunFrames(1);
    main += ThreadCpuMs() - c0;
  }
  boot.input->Push(engine::InputEvent::TouchUp(1, at));
  state.counters["main_ms"] = main / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CarouselScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
