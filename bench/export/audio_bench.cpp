// Audio costs: the export's voice compressor over a minute of voice, and the
// mixer with four playing sources.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/testing/test_files.h"
#include "export/compressor.h"
#include "framework/sound/wav.h"

namespace {

constexpr int kRate = 44100;

// Something voice-like: a wobbling tone under a syllable envelope, loud
// enough to reach the compressor's threshold now and then.
std::vector<float> Voice(int seconds) {
  std::vector<float> v(static_cast<std::size_t>(seconds) * kRate);
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double syllable = 0.5 + 0.5 * std::sin(2 * M_PI * 3.1 * t);
    v[i] = static_cast<float>(0.98 * syllable * std::sin(2 * M_PI * (180 + 40 * std::sin(2 * M_PI * 0.7 * t)) * t));
  }
  return v;
}

void BM_CompressSixtySecondsInMemory(benchmark::State& state) {
  const std::vector<float> voice = Voice(60);
  std::vector<float> work(1024);
  for (auto _ : state) {
    Skitmaster::Compressor c(static_cast<float>(kRate));
    Skitmaster::CompressorSettings().Apply(c);
    for (std::size_t at = 0; at < voice.size(); at += work.size()) {
      std::size_t n = std::min(work.size(), voice.size() - at);
      std::copy_n(voice.data() + at, n, work.data());
      c.ProcessBuffer(work.data(), static_cast<int>(n), 1);
    }
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_CompressSixtySecondsInMemory)->Unit(benchmark::kMillisecond);

void BM_CompressWavSixtySeconds(benchmark::State& state) {
  namespace fs = std::filesystem;
  engine::testing::TempDir dir;
  std::string src = dir.File("voice.wav");
  std::string dst = dir.File("voice-out.wav");
  {
    Skitmaster::WavWriter writer(src, 1, kRate);
    writer.Write(60 * kRate, Voice(60));
  }
  for (auto _ : state) {
    fs::remove(dst);
    Skitmaster::CompressedVideoMerge::CompressWav(src, dst);
  }
}
BENCHMARK(BM_CompressWavSixtySeconds)->Unit(benchmark::kMillisecond);

// One device buffer (1024 frames, 23.2 ms of sound at 44.1 kHz) of four
// sources: two at the output rate, two resampled from 22.05 kHz.
void BM_MixerFourSources(benchmark::State& state) {
  engine::Engine engine;
  auto voice = engine::AudioClip::Create("voice", Voice(10), 1, kRate);
  std::vector<float> half = Voice(10);
  half.resize(half.size() / 2);
  auto music = engine::AudioClip::Create("music", half, 1, kRate / 2);
  for (int i = 0; i < 4; ++i) {
    auto* source = engine::SceneObject::Create("speaker")->AddComponent<engine::AudioSource>();
    source->SetClip(i < 2 ? voice : music);
    source->SetLoop(true);
    source->SetVolume(0.5f);
    source->Play();
  }
  constexpr int kFrames = 1024;
  std::vector<float> out(2 * kFrames);
  engine::AudioMixer& mixer = engine::AudioMixer::Get();
  for (auto _ : state) {
    mixer.Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixerFourSources);

}  // namespace
