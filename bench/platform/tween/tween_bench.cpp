// Frame cost of the tween library with many tweens running at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/tween/tween.h"

namespace {

using platform::tween::Ease;
using platform::tween::Tween;
using platform::tween::Tweens;

// 1,000 concurrent value tweens (default ease), one frame step per iteration.
void BM_ThousandTweensOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i) {
    float* v = &values[static_cast<std::size_t>(i)];
    Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f).SetLoops(-1);
  }
  Tweens::Update(0.0f, 0.0f);
  for (auto _ : state) {
    Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  Tweens::KillAll();
  Tweens::Update(0.0f, 0.0f);
}
BENCHMARK(BM_ThousandTweensOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Making, running to the end and recycling short tweens, 1,000 per frame.
void BM_ThousandShortTweensChurn(benchmark::State& state) {
  float value = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) Tweens::Float(0.0f, 1.0f, 0.0f, [&](float x) { value = x; });
    Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_ThousandShortTweensChurn)->Unit(benchmark::kMicrosecond);

// A looping sequence per target, 1,000 of them.
void BM_ThousandSequencesOneFrame(benchmark::State& state) {
  std::vector<float> values(1000, 0.0f);
  for (auto& v : values) {
    float* p = &v;
    Tweens::NewSequence()
        .Append(Tweens::Float(0, 1, 0.5f, [p](float x) { *p = x; }))
        .AppendInterval(0.25f)
        .Append(Tweens::Float(1, 0, 0.5f, [p](float x) { *p = x; }).SetEase(Ease::InOutSine))
        .SetLoops(-1);
  }
  Tweens::Update(0.0f, 0.0f);
  for (auto _ : state) {
    Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  Tweens::KillAll();
  Tweens::Update(0.0f, 0.0f);
}
BENCHMARK(BM_ThousandSequencesOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
