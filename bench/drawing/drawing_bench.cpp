// The drawing canvas's costs at the draw-character size (3640 x 2048): a
// flood fill of the whole empty canvas against one copy of its pixels in the
// same run (the fill should stay within 15 copies), the fill mask's
// run-length encoding, and a snapshot's file write and read-back.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "drawing/fill/fill_tool.h"
#include "drawing/ops/rle.h"
#include "drawing/ops/snapshot.h"

namespace {

constexpr int W = 3640, H = 2048;

const std::vector<engine::Color32>& EmptyCanvas() {
  static const std::vector<engine::Color32> pixels(static_cast<std::size_t>(W) * H, engine::Color32(0, 0, 0, 0));
  return pixels;
}

void BM_CopyCanvas(benchmark::State& state) {
  const auto& src = EmptyCanvas();
  std::vector<engine::Color32> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(engine::Color32));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyCanvas)->Unit(benchmark::kMillisecond);

void BM_FloodFillEmptyCanvas(benchmark::State& state) {
  const auto& px = EmptyCanvas();
  for (auto _ : state) {
    DrawSystem::Mask m = DrawSystem::FillTool::CalcFill({W, H}, px, px, {W / 2, H / 2});
    benchmark::DoNotOptimize(m.data());
  }
}
BENCHMARK(BM_FloodFillEmptyCanvas)->Unit(benchmark::kMillisecond);

void BM_EncodeFillMask(benchmark::State& state) {
  DrawSystem::Mask mask(static_cast<std::size_t>(W) * H, 0);
  for (int y = 500; y < 1500; ++y) std::memset(mask.data() + static_cast<std::size_t>(y) * W + 1000, 255, 1500);
  for (auto _ : state) benchmark::DoNotOptimize(DrawSystem::RLE::Encode(mask).Nodes().data());
}
BENCHMARK(BM_EncodeFillMask)->Unit(benchmark::kMillisecond);

void BM_SnapshotWriteAndRead(benchmark::State& state) {
  auto folder = std::filesystem::temp_directory_path() / ("skit-bench-snap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string path = (folder / "snap").string();
  DrawSystem::Pixels temp;
  for (auto _ : state) {
    DrawSystem::SnapShot::WriteTexture(path, EmptyCanvas());
    DrawSystem::SnapShot::ReadPixels(path, W, H, temp);
    benchmark::DoNotOptimize(temp.data());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SnapshotWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
