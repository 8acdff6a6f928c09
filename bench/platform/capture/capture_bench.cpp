// The capture of a take at 1280 x 720, 30 frames a second, 2 Mbit/s: what
// the main thread pays per frame (render-target read-back hand-off), whether
// the encoder keeps real time, and the worker's cost per frame next to the
// ffmpeg program encoding the same frames with the same settings.
//
// The frames are a panned, textured backdrop with a sun moving across it:
// 30 different pictures, uploaded once and drawn into the capture target.
// SKIT_CAPTURE_SECONDS sets the length of the real-time run (10 s unless set).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/engine.h"
#include "engine/media/av.h"
#include "engine/media/mp4_writer.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "platform/capture/async_capturing.h"
#include "platform/capture/frame_encoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::render::RenderTexture;
using engine::render::Texture2D;

constexpr int kW = 1280, kH = 720, kFps = 30, kBitRate = 2'000'000;
constexpr int kPictures = 30;
constexpr int kEncodeFrames = 300;

struct Gl {
  std::unique_ptr<engine::render::GlSurface> surface;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::shared_ptr<Texture2D>> pictures;
  std::vector<std::vector<std::uint8_t>> topFirst;  // the same pictures for ffmpeg
  std::shared_ptr<RenderTexture> target;
};

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16, x *= 0x7feb352dU, x ^= x >> 15, x *= 0x846ca68bU, x ^= x >> 16;
  return x;
}

Gl& World() {
  static Gl gl = [] {
    Gl g;
    std::string error;
    g.surface = engine::render::CreateHeadlessSurface(64, 64, error);
    if (!g.surface) return g;
    engine::render::SetCurrentSurface(g.surface.get());
    g.engine = std::make_unique<engine::Engine>();
    g.target = RenderTexture::Create(kW, kH);
    for (int i = 0; i < kPictures; ++i) {
      auto t = Texture2D::Create(kW, kH);
      std::vector<std::uint8_t>& px = t->rawData();  // bottom row first
      std::vector<std::uint8_t> top(px.size());
      const float sunX = 200.0f + 30.0f * i, sunY = 520.0f;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const int u = x + 4 * i;  // the camera pans
          const int grain = static_cast<int>(Hash(static_cast<std::uint32_t>(u * 7919 + y * 104729)) % 17) - 8;
          int r, gr, b;
          if (y < 200) {  // grass
            r = 90, gr = 180 + (u / 40 % 2) * 12, b = 70;
          } else {  // sky
            r = 110 + y / 8, gr = 180 + y / 16, b = 250;
          }
          const float dx = x - sunX, dy = y - sunY;
          if (dx * dx + dy * dy < 60.0f * 60.0f) r = 255, gr = 215, b = 60;
          std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
          p[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0, 255));
          p[1] = static_cast<std::uint8_t>(std::clamp(gr + grain, 0, 255));
          p[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0, 255));
          p[3] = 255;
          std::memcpy(&top[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4], p, 4);
        }
      }
      t->Apply(false);
      g.pictures.push_back(t);
      g.topFirst.push_back(std::move(top));
    }
    return g;
  }();
  return gl;
}

std::string Temp(const std::string& name) {
  return (fs::temp_directory_path() / ("bench_capture_" + std::to_string(::getpid()) + "_" + name)).string();
}

double ProcessCpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Mp4Frames(const std::string& path) {
  engine::media::InputFormat format;
  if (engine::media::OpenInput(path, format) < 0) return -1;
  int n = 0;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format.get(), packet) >= 0) n += packet->stream_index == 0, av_packet_unref(packet);
  av_packet_free(&packet);
  return n;
}

// Frames a second, and CPU and wall milliseconds per frame, of runs of
// kEncodeFrames frames that took `cpu` seconds of CPU in all.
void ReportPerFrame(benchmark::State& state, double cpu) {
  const double frames = static_cast<double>(state.iterations() * kEncodeFrames);
  state.SetItemsProcessed(state.iterations() * kEncodeFrames);
  state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / frames;
  state.counters["wall_ms_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Draw(Gl& g, int frame) { engine::render::RenderSystem::Blit(*g.pictures[frame % kPictures], g.target.get()); }

// One iteration is one frame of a real-time take: drawing and the capture
// hand-off are timed; the rest of the 1/30 s is slept.
void BM_CaptureRealTime(benchmark::State& state) {
  Gl& g = World();
  if (!g.surface) return state.SkipWithError("no headless GL");
  platform::capture::AsyncCapturing capturer;
  capturer.init(kW, kH, kFps, kBitRate, 0);
  const std::string path = Temp("realtime.mp4");
  capturer.startCapturing(path);
  int frame = 0;
  auto next = Clock::now();
  bool refused = false;
  double handoffCpu = 0;  // the main thread's processor time, apart from waiting for one
  for (auto _ : state) {
    Draw(g, frame);
    glFinish();  // the drawing is the render's cost, not the capture's
    const double cpu0 = ProcessCpuSeconds(RUSAGE_THREAD);
    auto t0 = Clock::now();
    refused |= !capturer.captureFrame(g.target->Bind());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    handoffCpu += ProcessCpuSeconds(RUSAGE_THREAD) - cpu0;
    ++frame;
    next += std::chrono::microseconds(1'000'000 / kFps);
    std::this_thread::sleep_until(next);
  }
  auto s0 = Clock::now();
  capturer.stopCapturing();
  state.counters["stop_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
  state.counters["frames"] = frame;
  state.counters["handoff_cpu_ms"] = 1e3 * handoffCpu / frame;
  state.counters["mp4_frames"] = Mp4Frames(path);
  state.counters["encoder_waits"] = capturer.encoderWaits();
  if (refused) state.SkipWithError("a frame was refused");
  fs::remove(path);
}

// The encoder flat out: kEncodeFrames frames handed over as fast as the
// encoder takes them, the MP4 finished. Per frame: wall time and the CPU
// time of all threads.
void BM_CaptureEncode(benchmark::State& state) {
  Gl& g = World();
  if (!g.surface) return state.SkipWithError("no headless GL");
  const std::string path = Temp("encode.mp4");
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds(RUSAGE_SELF);
    platform::capture::AsyncCapturing capturer;
    capturer.init(kW, kH, kFps, kBitRate, 0);
    capturer.startCapturing(path);
    for (int f = 0; f < kEncodeFrames; ++f) {
      Draw(g, f);
      capturer.captureFrame(g.target->Bind());
    }
    capturer.stopCapturing();
    cpu += ProcessCpuSeconds(RUSAGE_SELF) - c0;
  }
  ReportPerFrame(state, cpu);
  fs::remove(path);
}

// The worker's own work: the same frames, from memory, handed to the
// capture's frame encoder (conversion and encoding as a pipeline on its two
// threads, no GL), the MP4 finished.
void BM_CaptureWorker(benchmark::State& state) {
  Gl& g = World();
  if (!g.surface) return state.SkipWithError("no headless GL");
  const std::string path = Temp("worker.mp4");
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds(RUSAGE_SELF);
    engine::media::Mp4Writer::Options o;
    o.width = kW, o.height = kH, o.frameRate = kFps, o.bitRate = kBitRate;
    platform::capture::FrameEncoder encoder(path, o);
    for (int f = 0; f < kEncodeFrames; ++f) {
      const auto& pixels = g.topFirst[f % kPictures];
      auto frame = encoder.Buffer(pixels.size());
      std::memcpy(frame.data(), pixels.data(), pixels.size());
      encoder.Push(std::move(frame));
    }
    if (const std::string error = encoder.Finish(); !error.empty()) return state.SkipWithError(error.c_str());
    cpu += ProcessCpuSeconds(RUSAGE_SELF) - c0;
  }
  ReportPerFrame(state, cpu);
  fs::remove(path);
}

// The same frames converted and encoded in turn on one thread (the MP4
// writer alone): what the pipeline gains.
void BM_Mp4WriterInTurn(benchmark::State& state) {
  Gl& g = World();
  if (!g.surface) return state.SkipWithError("no headless GL");
  const std::string path = Temp("in_turn.mp4");
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds(RUSAGE_SELF);
    engine::media::Mp4Writer::Options o;
    o.width = kW, o.height = kH, o.frameRate = kFps, o.bitRate = kBitRate;
    engine::media::Mp4Writer writer(path, o);
    for (int f = 0; f < kEncodeFrames; ++f) writer.WriteFrame(g.topFirst[f % kPictures].data());
    writer.Close();
    cpu += ProcessCpuSeconds(RUSAGE_SELF) - c0;
  }
  ReportPerFrame(state, cpu);
  fs::remove(path);
}

// The ffmpeg program on the same frames, as raw RGBA, with the same encoder
// settings (libx264, veryfast, 2 Mbit/s, a key frame a second, 4:2:0).
void BM_FfmpegProgram(benchmark::State& state) {
  Gl& g = World();
  if (!g.surface) return state.SkipWithError("no headless GL");
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) return state.SkipWithError("no ffmpeg program");
  const std::string raw = Temp("frames.raw"), out = Temp("ffmpeg.mp4");
  {
    std::ofstream f(raw, std::ios::binary);
    for (int i = 0; i < kEncodeFrames; ++i) {
      const auto& px = g.topFirst[i % kPictures];
      f.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
    }
  }
  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 1280x720 -r 30 -i " + raw +
                              " -c:v libx264 -preset veryfast -b:v 2000000 -g 30 -pix_fmt yuv420p"
                              " -flags +bitexact " + out;
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    cpu += ProcessCpuSeconds(RUSAGE_CHILDREN) - c0;
  }
  ReportPerFrame(state, cpu);
  fs::remove(raw);
  fs::remove(out);
}

int RealTimeFrames() {
  const char* s = std::getenv("SKIT_CAPTURE_SECONDS");
  return (s ? std::max(1, std::atoi(s)) : 10) * kFps;
}

BENCHMARK(BM_CaptureRealTime)->Iterations(RealTimeFrames())->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureEncode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureWorker)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp4WriterInTurn)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegProgram)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
