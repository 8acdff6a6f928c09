// The memory the device camera takes at its peak when its file (--camera)
// declares pictures larger than the app takes: a 16000 x 16000 PNG and an
// 8192 x 8192 video, each started as the camera and waited on until it
// shows a frame or for 10 s (a refused file never shows one).
// "peak_above_start_mb" is the largest resident set above what the process
// held when the camera started.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/testing/peak_memory.h"
#include "engine/testing/test_files.h"
#include "platform/camera/web_cam.h"
#include "platform/video/testing/test_video.h"

namespace {

// A real grey PNG of `side` x `side`, written a row at a time.
void WritePlainPng(const std::string& path, int side) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(side), 128);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

void BM_HostileCameraFilePeakMemory(benchmark::State& state) {
  engine::testing::TempDir temp;
  std::string file;
  if (state.range(0) == 0) {
    file = temp.File("huge.png");
    WritePlainPng(file, 16000);
    state.SetLabel("16000x16000 PNG");
  } else {
    file = temp.File("huge.mp4");
    platform::video::testing::WriteTestVideo(file, 0.2, 8192, 8192, [](int, int) { return platform::video::testing::kGrey; });
    state.SetLabel("8192x8192 video");
  }
  engine::Engine engine;
  platform::camera::WebCam::UseSource(file);
  double peakAbove = 0.0;
  int shown = 0;
  for (auto _ : state) {
    const double before = engine::testing::ResidentMb();
    engine::testing::ResetPeakMemory();
    {
      platform::camera::WebCamTexture feed;
      feed.Play();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (feed.framesShown() == 0 && std::chrono::steady_clock::now() < until) {
        engine.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      shown = feed.framesShown();
    }
    peakAbove = std::max(peakAbove, engine::testing::PeakResidentMb() - before);
  }
  platform::camera::WebCam::UseSource({});
  state.counters["peak_above_start_mb"] = peakAbove;
  state.counters["frames_shown"] = shown;
}
BENCHMARK(BM_HostileCameraFilePeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
