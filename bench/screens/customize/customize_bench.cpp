// The customise screen on the booted app (headless, 1280 x 800).
//
// BM_RecolorTap: one tap on the character's body while recolouring (the ray
// cast, the region look-up and the vertex writes of every mapper that holds
// the region), alternating two colours: wall time per tap.
// BM_EditTapToTurnable (drawn): from the edit button of a medallion on
// character select until the character stands on the turntable with input
// on and the paint box has slid in: "app_s" in the app's time, "wall_s" in
// wall time on this machine; "drag_s" in the app's time until a drag turns
// the character (input on, the paint box still sliding in).
// BM_ConfirmToCallback (drawn): from the naming dialog's confirm until the
// caller hears of the new character: "app_s" (of which 1 s is the wait for
// the pose) and "wall_s".
// BM_CaptureFrame (drawn): one frame of the live photo face with a
// 1280 x 720 looping camera video: "main_ms" the main thread's processor
// time for the frame (the upload, the capture camera, the screen), and
// "camera_frames" how many new camera frames reached the feed meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "engine/core/time.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "platform/camera/web_cam.h"
#include "platform/video/testing/test_video.h"
#include "screens/character_select/selected_character.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/customize/customize_character_state_flow.h"
#include "stage/characters/character.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::CustomizeCharacterController;
using Skitmaster::testing::PartOf;
using Skitmaster::testing::SelectionDriver;
using EStates = Skitmaster::CustomizeCharacterStateFlowEnum::EStates;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

CustomizeCharacterController* Screen() {
  return Skitmaster::testing::ScreenOf<CustomizeCharacterController>(Skitmaster::EScreens::CustomizeCharacter);
}
bool InInner(EStates state) {
  auto* flow = Screen() ? Screen()->InnerFlow() : nullptr;
  return flow && flow->CurrentState() && !flow->IsTransitioning() &&
         flow->CurrentState()->StateName() == Skitmaster::CustomizeCharacterStateFlowEnum::Name(state);
}
bool Draggable() {
  auto* s = Screen();
  return s && s->Turntable() && s->LoadedCharacter() && s->Recolor()->IsActive() && InInner(EStates::Recolor) &&
         s->EventSystem() && s->EventSystem()->enabled();
}
bool Turnable() { return Draggable() && Skitmaster::UIUtils::IsAnimatedOn(Screen()->Recolor()->_canvasGroup.Get()); }
engine::Vector2 BodyPoint() {
  auto* body = PartOf(Screen()->LoadedCharacter()->sceneObject(), "Body");
  const engine::Vector3 p =
      Screen()->CharacterCamera()->WorldToScreenPoint(body->GetComponent<engine::render::Renderer>()->bounds().center);
  return {p.x, p.y};
}

class CustomizeBoot : public Skitmaster::testing::BootTest {
 public:
  CustomizeBoot() : drive(*this) {}
  void TestBody() override {}
  // Character select with one character in the cast.
  bool OnCharacterSelect(bool draw) {
    drawn = draw;
    Boot("CharacterSelect");
    if (!drive.WaitForCharacterSelect(3000)) return false;
    drive.TapCharacter(SelectionDriver::CharacterSelect()->GetLayout().CharacterScrollerController->ActiveItem());
    engine::testing::RunFrames(30);
    return SelectionDriver::CharacterSelect()->Selection().size() == 1;
  }
  void TapEdit() {
    Tap(CentreOf(PartOf(SelectionDriver::CharacterSelect()->Selection()[0]->sceneObject(), "EditButton")));
  }
  // `draggable`: the app's time from the tap until a drag turns the character.
  bool OpenCustomise(double* draggable = nullptr) {
    const double t0 = engine::Time::realtimeSinceStartup();
    TapEdit();
    if (!RunUntilInScreen(Skitmaster::EScreens::CustomizeCharacter, 900) ||
        !engine::testing::RunUntilWorkersDone([] { return Draggable(); }, 1200)) {
      return false;
    }
    if (draggable) *draggable = engine::Time::realtimeSinceStartup() - t0;
    return engine::testing::RunUntilWorkersDone([] { return Turnable(); }, 1200);
  }
  SelectionDriver drive;
};

void BM_RecolorTap(benchmark::State& state) {
  CustomizeBoot boot;
  if (!boot.OnCharacterSelect(false) || !boot.OpenCustomise()) {
    state.SkipWithError("the customise screen did not open");
    return;
  }
  engine::ui::PointerEventData tap;
  tap.position = BodyPoint();
  Skitmaster::CustomizeCharacterRecolor* recolor = Screen()->Recolor();
  engine::SceneObject* character = Screen()->LoadedCharacter()->sceneObject();
  const engine::Color colours[2] = {engine::Color(0.9f, 0.2f, 0.3f, 1.0f), engine::Color(0.2f, 0.6f, 0.9f, 1.0f)};
  int i = 0, painted = 0;
  for (auto _ : state) {
    recolor->OnSelectColor(colours[i++ % 2]);
    recolor->HandleClick(tap, character, [&painted](bool) { ++painted; });
  }
  if (painted != static_cast<int>(state.iterations())) state.SkipWithError("a tap painted nothing");
}
BENCHMARK(BM_RecolorTap)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_EditTapToTurnable(benchmark::State& state) {
  CustomizeBoot boot;
  if (!boot.OnCharacterSelect(true)) {
    state.SkipWithError("character select did not open");
    return;
  }
  double app = 0, wall = 0, drag = 0;
  for (auto _ : state) {
    const double t0 = engine::Time::realtimeSinceStartup();
    const auto w0 = Clock::now();
    double draggable = 0;
    if (!boot.OpenCustomise(&draggable)) {
      state.SkipWithError("the customise screen did not open");
      return;
    }
    app += engine::Time::realtimeSinceStartup() - t0;
    drag += draggable;
    wall += Seconds(Clock::now() - w0);
    state.PauseTiming();
    // Back without changes: character select again.
    Skitmaster::GlobalUI::Instance()->PressBackButton();
    boot.RunUntilInScreen(Skitmaster::EScreens::CharacterSelect, 900);
    boot.drive.WaitForCharacterSelect(1200);
    engine::testing::RunFrames(30);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_s"] = app / n;
  state.counters["wall_s"] = wall / n;
  state.counters["drag_s"] = drag / n;
}
BENCHMARK(BM_EditTapToTurnable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConfirmToCallback(benchmark::State& state) {
  CustomizeBoot boot;
  if (!boot.OnCharacterSelect(true)) {
    state.SkipWithError("character select did not open");
    return;
  }
  double app = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!boot.OpenCustomise()) {
      state.SkipWithError("the customise screen did not open");
      return;
    }
    boot.Tap(BodyPoint());
    engine::testing::RunFrames(20);
    Skitmaster::testing::TapForward(boot);
    engine::testing::RunFrames(40);
    Skitmaster::testing::Type(boot, "Zed");
    engine::testing::RunUntil([] { return Skitmaster::GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900);
    engine::testing::RunFrames(40);
    auto* flow = Skitmaster::AppScreensManager::Instance()->StateFlowManager();
    state.ResumeTiming();
    const double t0 = engine::Time::realtimeSinceStartup();
    const auto w0 = Clock::now();
    boot.Tap(boot.CentreOf(Skitmaster::GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
    // The callback asks for character select at once.
    if (!engine::testing::RunUntil([flow] { return flow->IsTransitioning(); }, 1200)) {
      state.SkipWithError("the save did not call back");
      return;
    }
    app += engine::Time::realtimeSinceStartup() - t0;
    wall += Seconds(Clock::now() - w0);
    state.PauseTiming();
    boot.RunUntilInScreen(Skitmaster::EScreens::CharacterSelect, 900);
    boot.drive.WaitForCharacterSelect(1200);
    engine::testing::RunFrames(30);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_s"] = app / n;
  state.counters["wall_s"] = wall / n;
}
BENCHMARK(BM_ConfirmToCallback)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CaptureFrame(benchmark::State& state) {
  CustomizeBoot boot;
  const fs::path video = boot.root() / "camera.mp4";
  platform::video::testing::WriteTestVideo(video.string(), 2.0, 1280, 720, [](int i, int count) {
    return i < count / 2 ? platform::video::testing::kRed : platform::video::testing::kBlue;
  });
  platform::camera::WebCam::UseSource(video.string());
  if (!boot.OnCharacterSelect(true) || !boot.OpenCustomise()) {
    state.SkipWithError("the customise screen did not open");
    platform::camera::WebCam::UseSource({});
    return;
  }
  boot.Tap(boot.CentreOf(PartOf(Screen()->sceneObject(), "PhotoFaceButton")));
  if (!engine::testing::RunUntilWorkersDone([] { return InInner(EStates::CaptureFace); }, 900)) {
    state.SkipWithError("the camera did not start");
    platform::camera::WebCam::UseSource({});
    return;
  }
  engine::testing::RunFrames(30);
  auto* feed = Screen()->PhotoFace()->WebCamTexture();
  double main = 0;
  long arrivals = 0;
  int shown = feed->framesShown();
  for (auto _ : state) {
    const double c0 = engine::testing::ThreadCpuMs();
    engine::testing::RunFrames(1);
    main += engine::testing::ThreadCpuMs() - c0;
    if (feed->framesShown() != shown) {
      shown = feed->framesShown();
      ++arrivals;
    }
  }
  state.counters["main_ms"] = main / static_cast<double>(state.iterations());
  state.counters["camera_frames"] = static_cast<double>(arrivals);
  state.counters["feed_w"] = feed->width();
  platform::camera::WebCam::UseSource({});
}
BENCHMARK(BM_CaptureFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace
