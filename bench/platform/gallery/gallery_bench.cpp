// The stand-in gallery's costs on the main thread: putting up the overlay
// (it is up in the frame of the call, so it shows within the next frame of
// the tap), and the frames of a 1 MB download, whose copy runs on its own
// thread while the main thread reads the progress answers; and the memory
// that putting up a gallery of 5,000 items takes at its peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/message_dispatch.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/peak_memory.h"
#include "engine/testing/test_files.h"
#include "platform/gallery/stand_in_gallery.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::gallery;
using kids::mosaiq::adapter::AppAdapterCallback;

AppAdapterCallback Address(const std::string& key) {
  AppAdapterCallback cb;
  cb.set_object_name("RealTotNest");
  cb.set_method_name("ActionCallback");
  cb.set_result_key(key);
  return cb;
}

// A gallery folder of `items` items of `size` bytes, each with a 256 x 256 picture.
fs::path MakeFolder(const engine::testing::TempDir& temp, int items, std::size_t size) {
  const fs::path dir = temp.File("gallery");
  fs::create_directories(dir);
  std::ofstream index(dir / kIndexFileName);
  index << kIndexHeader << "\n";
  engine::render::Image picture{256, 256, 4, std::vector<std::uint8_t>(256 * 256 * 4, 180)};
  for (int i = 0; i < items; ++i) {
    const std::string name = "item-" + std::to_string(i);
    engine::testing::WriteBytes((dir / (name + ".zip")).string(), std::vector<std::uint8_t>(size, 7));
    engine::render::png::WriteFile((dir / (name + ".png")).string(), picture);
    index << name << "\tapplication/x-quorva-skitmaster-character-v1\t" << name << ".zip\t" << name << ".png\tItem "
          << i << "\n";
  }
  return dir;
}

// A gallery folder of `items` items that share one file and one 256 x 256
// picture: an index of 5,000 is well inside the index's size limit.
fs::path MakeBigFolder(const engine::testing::TempDir& temp, int items) {
  const fs::path dir = temp.File("big-gallery");
  fs::create_directories(dir);
  engine::testing::WriteBytes((dir / "item.zip").string(), std::vector<std::uint8_t>(16, 7));
  std::vector<std::uint8_t> pixels(256 * 256 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 10));
  engine::render::png::WriteFile((dir / "item.png").string(), engine::render::Image{256, 256, 4, std::move(pixels)});
  std::ofstream index(dir / kIndexFileName);
  index << kIndexHeader << "\n";
  for (int i = 0; i < items; ++i) {
    index << "item-" << i << "\tapplication/x-quorva-skitmaster-character-v1\titem.zip\titem.png\tItem " << i << "\n";
  }
  return dir;
}

struct Host {
  engine::Engine engine;
  std::unique_ptr<StandInGallery> gallery;
  int answers = 0;
  std::vector<std::string> keys;
  explicit Host(const fs::path& dir) : gallery(std::make_unique<StandInGallery>(dir)) {
    auto* receiver = engine::SceneObject::Create("RealTotNest");
    engine::MessageDispatch::Register(receiver, "ActionCallback", [this](const std::string& key) {
      const auto payload = gallery->getResult(key);
      if (key.starts_with("progress")) Parse<kids::mosaiq::adapter::DownloadContentProgressResponse>(payload);
      keys.push_back(key);
      ++answers;
    });
    gallery->initialize(Bytes{});
  }
};

void BM_OverlayOpens(benchmark::State& state) {
  engine::testing::TempDir temp;
  Host host(MakeFolder(temp, 8, 16));
  kids::mosaiq::adapter::ShowGalleryRequest r;
  *r.mutable_add_asset_callback() = Address("add");
  *r.mutable_exit_callback() = Address("exit");
  *r.mutable_analytics_callback() = Address("analytics");
  const Bytes request = Serialize(r);
  int framesToOpen = 0;
  for (auto _ : state) {
    host.gallery->showGallery(request);  // closes the one before
    int frames = 0;
    while (!StandInGallery::OverlayIsUp() && frames < 10) {
      host.engine.Tick();
      ++frames;
    }
    framesToOpen = std::max(framesToOpen, frames);
    state.PauseTiming();
    host.engine.Tick();
    state.ResumeTiming();
  }
  state.counters["frames_after_call"] = framesToOpen;
}
BENCHMARK(BM_OverlayOpens)->Unit(benchmark::kMillisecond);

// The overlay of 5,000 items, up and drawn in its first frame: the memory
// the process holds at its peak ("peak_rss_mb"), and above what it held
// before ("peak_above_start_mb"), with its pictures decoded, uploaded and
// drawn; and the time to put it up and draw it.
void BM_OverlayOfFiveThousandItemsPeakMemory(benchmark::State& state) {
  engine::testing::TempDir temp;
  std::string error;
  auto surface = engine::render::CreateHeadlessSurface(1280, 800, error);
  if (!surface) {
    state.SkipWithError(("no GL surface: " + error).c_str());
    return;
  }
  engine::render::SetCurrentSurface(surface.get());
  engine::Screen::SetSize(1280, 800);
  auto host = std::make_unique<Host>(MakeBigFolder(temp, 5000));
  engine::render::RenderSystem::Install(host->engine);
  kids::mosaiq::adapter::ShowGalleryRequest r;
  *r.mutable_add_asset_callback() = Address("add");
  *r.mutable_exit_callback() = Address("exit");
  *r.mutable_analytics_callback() = Address("analytics");
  const Bytes request = Serialize(r);
  host->engine.Tick();
  double peakAbove = 0.0, peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = engine::testing::ResidentMb();
    engine::testing::ResetPeakMemory();
    state.ResumeTiming();
    host->gallery->showGallery(request);
    host->engine.Tick();
    state.PauseTiming();
    peak = std::max(peak, engine::testing::PeakResidentMb());
    peakAbove = std::max(peakAbove, engine::testing::PeakResidentMb() - before);
    engine::Object::Destroy(StandInGallery::OverlayRoot());
    host->engine.Tick();
    state.ResumeTiming();
  }
  host.reset();
  engine::render::SetCurrentSurface(nullptr);
  state.counters["peak_rss_mb"] = peak;
  state.counters["peak_above_start_mb"] = peakAbove;
}
BENCHMARK(BM_OverlayOfFiveThousandItemsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DownloadOneMegabyte(benchmark::State& state) {
  engine::testing::TempDir temp;
  Host host(MakeFolder(temp, 1, 1024 * 1024));
  double worstFrameMs = 0.0, totalMs = 0.0;
  int frames = 0, n = 0;
  for (auto _ : state) {
    const std::string tag = std::to_string(n++);
    kids::mosaiq::adapter::DownloadContentRequest r;
    r.set_resource_name("item-0");
    r.set_file_path(temp.File("download-" + tag + ".zip"));
    *r.mutable_progress_callback() = Address("progress" + tag);
    *r.mutable_completion_callback() = Address("done" + tag);
    const double start = engine::testing::ThreadCpuMs();
    host.gallery->downloadContent(Serialize(r));
    double frameStart = start;
    bool done = false;
    while (!done) {
      host.engine.Tick();
      const double now = engine::testing::ThreadCpuMs();
      worstFrameMs = std::max(worstFrameMs, now - frameStart);
      frameStart = now;
      ++frames;
      done = std::find(host.keys.begin(), host.keys.end(), "done" + tag) != host.keys.end();
    }
    totalMs += engine::testing::ThreadCpuMs() - start;
    fs::remove(r.file_path());
  }
  state.counters["worst_frame_main_cpu_ms"] = worstFrameMs;
  state.counters["main_cpu_ms_per_frame"] = frames ? totalMs / frames : 0.0;
  state.counters["frames_per_download"] = n ? static_cast<double>(frames) / n : 0.0;
}
BENCHMARK(BM_DownloadOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
