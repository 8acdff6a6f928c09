// The scene player with seven stock characters on the stock park, 1280 x 720.
//
// BM_ScenePlayerToFirstFrame: from PlayScene on the scene's rows (the cast
// loaded from its cached bundles, the voice read from its WAV) to the end
// of the first frame that plays the take.
//
// BM_PlaybackFrame: one frame of a playing take: the players applying the
// frame's events, the characters' and the stage's updates. The stage
// cameras are off ("ours_ms" is the main thread's processor time of the
// frame), so the software rasteriser is not counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/time.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"
#include "recording/playback/cartoon_player.h"
#include "recording/testing/scripted_take.h"

namespace {

using Clock = std::chrono::steady_clock;
using Skitmaster::CartoonPlayer;
using Skitmaster::testing::ScriptedTake;
using Skitmaster::testing::StageHarness;

using engine::testing::ThreadCpuMs;

const std::vector<int> kSeven = {0, 1, 2, 0, 1, 2, 0};

// Plays the scene; the start action once it is ready (null when it never was).
CartoonPlayer::PlayFunction Prepare(StageHarness& h, ScriptedTake& takes, const Cartoons::CartoonScene& scene,
                                    std::shared_ptr<Skitmaster::IPlayhead>& playhead) {
  bool ready = false;
  CartoonPlayer::PlayFunction play;
  CartoonPlayer::PlayScene(scene, takes.Stage(), Skitmaster::WWWAudioClipLoader::Make(h.Runner()),
                           std::make_shared<Skitmaster::BinaryEventFactory>(),
                           [&](CartoonPlayer::PlayFunction p, std::shared_ptr<Skitmaster::IPlayhead> ph) {
                             ready = true;
                             play = std::move(p);
                             playhead = std::move(ph);
                           });
  h.RunUntil([&] { return ready; });
  return play;
}

void Clear(StageHarness& h, ScriptedTake& takes) {
  CartoonPlayer::StopPlayback(takes.Stage());
  takes.Stage()->VoiceAudioSource()->Stop();
  takes.Stage()->DestroyAllCharacters();
  h.RunFrames(2);
}

void BM_ScenePlayerToFirstFrame(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR, 1280, 720);
  ScriptedTake takes(h);
  if (!h.HasGl() || !takes.Stage()) {
    state.SkipWithError("no stage here");
    return;
  }
  Cartoons::CartoonScene scene = takes.NewScene();
  takes.Record(scene, kSeven, 1.0f);
  scene = ScriptedTake::Reload(scene);
  std::shared_ptr<Skitmaster::IPlayhead> playhead;
  Prepare(h, takes, scene, playhead);  // the bundles are cached from here on
  Clear(h, takes);
  double ours = 0, frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    const auto f0 = engine::Time::frameCount();
    CartoonPlayer::PlayFunction play = Prepare(h, takes, scene, playhead);
    if (!play) {
      state.SkipWithError("the scene did not become ready");
      return;
    }
    play();
    engine::testing::RunFrames(1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ours += ThreadCpuMs() - c0;
    frames += static_cast<double>(engine::Time::frameCount() - f0);
    state.counters["cast"] = static_cast<double>(takes.Cast().size());
    Clear(h, takes);
  }
  state.counters["ours_ms"] = ours / static_cast<double>(state.iterations());
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScenePlayerToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_PlaybackFrame(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR, 1280, 720);
  ScriptedTake takes(h);
  if (!h.HasGl() || !takes.Stage()) {
    state.SkipWithError("no stage here");
    return;
  }
  takes.Stage()->SetRendering(false);
  Cartoons::CartoonScene scene = takes.NewScene();
  takes.Record(scene, kSeven, 8.0f);
  scene = ScriptedTake::Reload(scene);
  std::shared_ptr<Skitmaster::IPlayhead> playhead;
  CartoonPlayer::PlayFunction play = Prepare(h, takes, scene, playhead);
  if (!play) {
    state.SkipWithError("the scene did not become ready");
    return;
  }
  play();
  h.RunFrames(5);
  double ours = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuMs();
    engine::testing::RunFrames(1);
    ours += ThreadCpuMs() - c0;
  }
  state.counters["ours_ms"] = ours / static_cast<double>(state.iterations());
  state.counters["still_playing"] = playhead->IsPlaying() ? 1 : 0;
}
BENCHMARK(BM_PlaybackFrame)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace
