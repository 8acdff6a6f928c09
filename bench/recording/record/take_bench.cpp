// Takes on the stage at 1280 x 720: the park with seven stock characters
// (Pip, Bolt and Nell loaded again and again), each with a recordable group
// over every transform, the camera rig and the setting's drifting clouds.
//
// BM_RecordingFrame: one frame of a take in which all seven characters move
// (each walks about, a limb posed), paced at 30 frames a second. Timed, on
// the main thread: every group's sampling and event writing, and the video
// capture's read-back hand-off of the stage texture. The frame's updates and
// the rasterisation are run before and not timed (glFinish). Counters:
// "sample_us" and "handoff_ms" split the time; "cpu_ms" is the main thread's
// processor time for the same work (the wall time also counts waiting for a
// processor on a busy machine); "encoder_waits" counts frames that waited
// for the encoder.
//
// BM_RealisticTake: a 60-second take through CartoonRecorder (the real
// frames, with the characters' own animation, no rendering): two of the
// seven are dragged at a time, taking turns, and now and then one of them
// has a limb posed for a second. "event_bytes" is the size of all event
// files of the take, "character_bytes" that of the seven characters' files.
// With the argument 1 nobody touches anything: what the characters' own
// idle animation and the drifting clouds write alone.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "platform/capture/async_capturing.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "recording/playback/cartoon_player.h"
#include "recording/record/cartoon_recorder.h"
#include "recording/testing/scripted_take.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/limb.h"
#include "stage/testing/stage_harness.h"

namespace {

using namespace Skitmaster;
using Clock = std::chrono::steady_clock;
using Skitmaster::testing::ScriptedTake;
using Skitmaster::testing::StageHarness;
namespace fs = std::filesystem;

constexpr int kCharacters = 7;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Stage {
  std::unique_ptr<StageHarness> harness;
  std::unique_ptr<ScriptedTake> take;
  SkitCanvas* canvas = nullptr;
  std::vector<engine::SceneObject*> cast;
  std::vector<std::vector<Limb*>> limbs;
  std::string error;
};

// The park on the stage with seven characters standing in a row, all
// recordable.
std::unique_ptr<Stage> MakeStage() {
  auto s = std::make_unique<Stage>();
  auto fail = [&s](const char* why) {
    s->error = why;
    return std::move(s);
  };
  s->harness = std::make_unique<StageHarness>(SKIT_CONTENT_DIR);
  StageHarness& h = *s->harness;
  if (!h.HasGl()) return fail("no headless GL");
  s->take = std::make_unique<ScriptedTake>(h);
  s->canvas = s->take->Stage();
  if (!s->canvas) return fail("the park did not show");
  if (s->take->Stock().empty()) return fail("no stock characters");
  // The setting's drifting layers are recorded with it.
  AddRecordersIf(*s->take->Groups()[1],
                 [](engine::Transform* t) { return t->GetComponent<engine::Animator>() != nullptr; });
  for (int i = 0; i < kCharacters; ++i) {
    engine::SceneObject* character = nullptr;
    const int id = s->take->Stock()[static_cast<std::size_t>(i) % s->take->Stock().size()];
    h.Run(CartoonPlayer::AddCharacterDirect(s->canvas, id, i, [&](engine::SceneObject* o) { character = o; }));
    if (!character) return fail("a character did not load");
    character->transform()->SetLocalPosition({-4.5f + 1.5f * i, 0, 0});
    s->cast.push_back(character);
    s->limbs.push_back(character->GetComponentsInChildren<Limb>());
  }
  h.RunFrames(2);
  return s;
}

std::uintmax_t FileBytes(const std::optional<std::string>& rel) {
  auto full = Cartoons::DataFilePath(rel);
  return full ? fs::file_size(*full) : 0;
}

std::uintmax_t CharacterBytes(const Cartoons::CartoonScene& scene) {
  std::uintmax_t bytes = 0;
  for (const auto& s : Cartoons::testing::ScriptsOf(scene.Id)) {
    bytes += FileBytes(s.ScriptPath);
  }
  return bytes;
}

void BM_RecordingFrame(benchmark::State& state) {
  auto stage = MakeStage();
  if (!stage->error.empty()) return state.SkipWithError(stage->error.c_str());
  StageHarness& h = *stage->harness;
  // The groups sample when this loop says, not in the frame's render phase.
  const std::vector<RecordableGroup*> groups = RecordableGroup::StageGroups(stage->canvas);
  BinaryEventFactory factory;
  std::vector<std::string> paths;
  for (RecordableGroup* g : groups) {
    paths.push_back((h.Folder().data() / ("group" + std::to_string(paths.size()) + ".bin")).string());
    g->AddRecorders(factory.MakeWriter(paths.back()), engine::Time::realtimeSinceStartup());
    g->SetEnabled(false);
  }
  platform::capture::AsyncCapturing capturer;
  const auto& texture = stage->canvas->RenderTexture();
  capturer.init(texture->width(), texture->height(), 30, 2'000'000, 0);
  capturer.startCapturing((h.Folder().data() / "take.mp4").string());

  double sampleSeconds = 0, handoffSeconds = 0, cpuSeconds = 0;
  int frame = 0;
  auto next = Clock::now();
  for (auto _ : state) {
    const float t = static_cast<float>(frame) / 30.0f;
    for (int c = 0; c < kCharacters; ++c) {
      stage->cast[c]->transform()->SetLocalPosition({-4.5f + 1.5f * c + std::sin(t + c), 0.2f * std::sin(t * 2 + c), 0});
      if (!stage->limbs[c].empty() && frame == 0) stage->limbs[c][0]->StartOverriding(40.0f);
    }
    h.RunFrames(1);
    glFinish();  // the rasterisation is the render's cost
    const double cpu0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    for (RecordableGroup* g : groups) g->SampleFrame();
    const auto t1 = Clock::now();
    capturer.captureFrame(texture->Bind());
    const auto t2 = Clock::now();
    cpuSeconds += ThreadCpuSeconds() - cpu0;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    sampleSeconds += std::chrono::duration<double>(t1 - t0).count();
    handoffSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++frame;
    next += std::chrono::microseconds(1'000'000 / 30);
    std::this_thread::sleep_until(next);
  }
  capturer.stopCapturing();
  for (RecordableGroup* g : groups) g->RemoveRecorders();
  state.counters["sample_us"] = 1e6 * sampleSeconds / frame;
  state.counters["handoff_ms"] = 1e3 * handoffSeconds / frame;
  state.counters["cpu_ms"] = 1e3 * cpuSeconds / frame;
  state.counters["encoder_waits"] = capturer.encoderWaits();
  state.counters["groups"] = static_cast<double>(groups.size());
}

void BM_RealisticTake(benchmark::State& state) {
  auto stage = MakeStage();
  if (!stage->error.empty()) return state.SkipWithError(stage->error.c_str());
  StageHarness& h = *stage->harness;
  stage->canvas->SetRendering(false);
  auto& db = Cartoons::DB::Connection();
  BinaryEventFactory factory;
  const bool touched = state.range(0) == 0;
  std::uintmax_t bytes = 0, characterBytes = 0;
  for (auto _ : state) {
    Cartoons::CartoonScene scene = stage->take->NewScene();
    double start = 0;
    std::string video;
    auto clip = CartoonRecorder::StartRecording(db, *stage->canvas, scene, nullptr, factory, start, video);
    for (int frame = 0; frame < 60 * 60; ++frame) {
      const float t = static_cast<float>(frame) / 60.0f;
      // Two dragged at a time, a new pair every 5 s, each along a slow loop.
      const int turn = frame / 300;
      for (int k = 0; touched && k < 2; ++k) {
        const int c = (turn * 2 + k) % kCharacters;
        stage->cast[c]->transform()->SetLocalPosition(
            {-4.5f + 1.5f * c + 1.2f * std::sin(t * 1.3f + k), 0.3f * std::abs(std::sin(t * 2.1f)), 0});
        // A limb posed for one second in every four.
        auto& limbs = stage->limbs[c];
        if (!limbs.empty() && frame % 240 == 60 * k) limbs[frame % limbs.size()]->StartOverriding(30.0f + 20.0f * k);
        if (!limbs.empty() && frame % 240 == 60 * k + 60) {
          for (Limb* l : limbs) l->StopOverriding();
        }
      }
      h.RunFrames(1);
    }
    CartoonRecorder::StopRecording(db, stage->canvas, start, scene, nullptr, clip, video);
    characterBytes = CharacterBytes(scene);
    bytes = characterBytes + FileBytes(scene.CameraScriptPath) + FileBytes(scene.BackgroundScriptPath);
  }
  state.counters["event_bytes"] = static_cast<double>(bytes);
  state.counters["character_bytes"] = static_cast<double>(characterBytes);
}

BENCHMARK(BM_RecordingFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisticTake)->ArgName("untouched")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
