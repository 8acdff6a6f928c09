// The canvas's costs on headless GL, with the machine as it is: a frame
// with a live stroke at 1920 x 1080 (target 16.7 ms), a flood-fill tap
// until the fill shows at 1920 x 1080 (150 ms), a stroke end that takes a
// snapshot (main thread, 50 ms), an undo at 3640 x 2048 (100 ms), and
// done until the saved setting's id at 1920 x 1080 (500 ms); beside them
// a plain memory copy of a 3640 x 2048 canvas.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>
#include <filesystem>

#include "data/db/db.h"
#include "data/db/drawn_settings.h"
#include "data/testing/data_fixture.h"
#include "drawing/canvas/canvas_scene.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace {

using DrawSystem::DrawingController;
using engine::Vector3;

engine::render::GlSurface* Surface() {
  static std::unique_ptr<engine::render::GlSurface> surface = [] {
    std::string error;
    auto s = engine::render::CreateHeadlessSurface(1920, 1080, error);
    if (s) engine::render::SetCurrentSurface(s.get());
    return s;
  }();
  return surface.get();
}

// A canvas of W x H on the booted engine, in its own data folder.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    engine::Screen::SetSize(1920, 1080);
    engine::render::RenderSystem::Install(engine);
    auto* ui = engine::SceneObject::Create("UI");
    ui->AddComponent<engine::ui::RectTransform>();
    ui->AddComponent<engine::ui::Canvas>();
    engine::SceneObject::Create("EventSystem", ui)->AddComponent<engine::ui::EventSystem>();
    controller = DrawSystem::BuildCanvasScene(*ui->scene(), ui, false).controller;
    engine::testing::RunFrames(1);
    auto done = std::make_shared<DrawingController::CallbackCustomization>(
        [this](std::shared_ptr<engine::render::Texture2D> t, DrawSystem::TrashTexture*) {
          id = Cartoons::DrawnSettings::SaveNewBackground(Cartoons::DB::Connection(), *t);
        });
    DrawSystem::DrawingRequiredData record(done, w, h);
    controller->Setup(&record);
  }
  ~Canvas() { engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30)); }
  Vector3 World(float nx, float ny) const {
    const float a = static_cast<float>(width) / static_cast<float>(height);
    return Vector3((nx * 2 - 1) * 10.0f * a, (ny * 2 - 1) * 10.0f, 0);
  }
  void Stroke(float ny, int points = 30) {
    for (int i = 0; i < points; ++i) controller->OnAddPosition(World(0.2f + 0.6f * i / points, ny));
    controller->OnFinishShape(DrawSystem::FinishShapeCondition::STOP);
  }
  Cartoons::testing::TempDataFolder folder;
  engine::Engine engine;
  int width, height;
  DrawingController* controller = nullptr;
  int id = 0;
};

// The yardstick for the figures below: one plain copy in memory of a
// 3640 x 2048 canvas's pixels.
void BM_MemoryCopyOfTheCanvas3640(benchmark::State& state) {
  std::vector<std::uint8_t> from(3640u * 2048u * 4u, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoryCopyOfTheCanvas3640)->Unit(benchmark::kMillisecond);

void BM_FrameWithALiveStroke1920(benchmark::State& state) {
  if (!Surface()) return state.SkipWithError("no headless GL");
  Canvas c(1920, 1080);
  int i = 0;
  for (auto _ : state) {
    c.controller->OnAddPosition(c.World(0.1f + 0.0008f * static_cast<float>(i % 1000), 0.5f + 0.2f * std::sin(i * 0.05f)));
    ++i;
    engine::testing::RunFrames(1);
    glFinish();
    if (i % 400 == 0) {
      state.PauseTiming();
      c.controller->OnFinishShape(DrawSystem::FinishShapeCondition::STOP);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FrameWithALiveStroke1920)->Unit(benchmark::kMillisecond);

void BM_FillTapUntilShown1920(benchmark::State& state) {
  if (!Surface()) return state.SkipWithError("no headless GL");
  Canvas c(1920, 1080);
  c.Stroke(0.3f);
  c.Stroke(0.7f);
  const auto corners = c.controller->_image->rectTransform()->GetWorldCorners();
  const Vector3 tap((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f, 0);
  for (auto _ : state) {
    c.controller->OnFloodFill(tap);
    engine::testing::RunFrames(1);
    glFinish();
  }
}
BENCHMARK(BM_FillTapUntilShown1920)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_StrokeEndTakingASnapshot3640(benchmark::State& state) {
  if (!Surface()) return state.SkipWithError("no headless GL");
  Canvas c(3640, 2048);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 4; ++i) c.Stroke(0.1f + 0.1f * i, 10);
    for (int i = 0; i < 10; ++i) c.controller->OnAddPosition(c.World(0.2f + 0.05f * i, 0.9f));
    state.ResumeTiming();
    c.controller->OnFinishShape(DrawSystem::FinishShapeCondition::STOP);  // the fifth: a snapshot
  }
}
BENCHMARK(BM_StrokeEndTakingASnapshot3640)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Undo3640(benchmark::State& state) {
  if (!Surface()) return state.SkipWithError("no headless GL");
  Canvas c(3640, 2048);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 9; ++i) c.Stroke(0.1f + 0.08f * i, 12);  // snapshot at the fifth, four after it
    engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30));  // its file is written
    state.ResumeTiming();
    c.controller->Undo();
    engine::testing::RunFrames(1);
    glFinish();
  }
}
BENCHMARK(BM_Undo3640)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DoneToSavedSetting1920(benchmark::State& state) {
  if (!Surface()) return state.SkipWithError("no headless GL");
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Canvas>(1920, 1080);
    for (int i = 0; i < 6; ++i) c->Stroke(0.1f + 0.12f * i);
    Cartoons::DB::Connection();
    state.ResumeTiming();
    c->controller->OnDone();
    benchmark::DoNotOptimize(c->id);
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DoneToSavedSetting1920)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
