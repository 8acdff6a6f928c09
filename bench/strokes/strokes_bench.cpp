// The stroke engine's costs: a point stroke at its limit of 16,250 quads
// rebuilt whole and uploaded to the GPU, a 1,000-segment ribbon line with
// round joins rebuilt whole, and a draw with nothing changed.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh.h"
#include "strokes/line.h"
#include "strokes/points.h"

namespace {

using engine::Vector3;

// A wavy stroke across the screen, as a finger leaves it.
std::vector<Vector3> Wave(int count) {
  std::vector<Vector3> p(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    p[static_cast<std::size_t>(i)] = Vector3(t, std::sin(t * 3.0f), 0.0f);
  }
  return p;
}

// The engine and a headless GL surface for one benchmark.
struct Host {
  Host() {
    std::string error;
    surface = engine::render::CreateHeadlessSurface(256, 256, error);
    if (surface) engine::render::SetCurrentSurface(surface.get());
  }
  ~Host() { engine::render::SetCurrentSurface(nullptr); }
  engine::Engine engine;
  std::unique_ptr<engine::render::GlSurface> surface;
};

void BM_PointsFullRebuildAndUpload(benchmark::State& state) {
  Host host;
  if (!host.surface) {
    state.SkipWithError("no headless GL");
    return;
  }
  std::unique_ptr<Brushworks::Points> points;
  Brushworks::Points::Create_Game(points, "Line Joins");
  const auto wave = Wave(16250);
  points->Change_Width(0, 0.05f);
  points->Change_Color(0, engine::Color(0.9f, 0.2f, 0.4f, 1.0f));
  for (auto _ : state) {
    // A new shape: every stream of every quad is written again.
    points->Positions(0, wave);
    points->Draw_Game();
    points->Get_Mesh_Game_Editor()->BindForDraw();
    glFinish();
  }
  state.counters["quads"] = 16250;
}
BENCHMARK(BM_PointsFullRebuildAndUpload)->Unit(benchmark::kMillisecond);

// The same without the upload: what the stroke engine itself costs.
void BM_PointsFullRebuild(benchmark::State& state) {
  engine::Engine engine;
  std::unique_ptr<Brushworks::Points> points;
  Brushworks::Points::Create_Game(points, "Line Joins");
  const auto wave = Wave(16250);
  points->Change_Width(0, 0.05f);
  for (auto _ : state) {
    points->Positions(0, wave);
    points->Draw_Game();
  }
}
BENCHMARK(BM_PointsFullRebuild)->Unit(benchmark::kMillisecond);

void BM_PointsUnchangedDraw(benchmark::State& state) {
  engine::Engine engine;
  std::unique_ptr<Brushworks::Points> points;
  Brushworks::Points::Create_Game(points, "Line Joins");
  points->Positions(0, Wave(16250));
  points->Draw_Game();
  for (auto _ : state) points->Draw_Game();
}
BENCHMARK(BM_PointsUnchangedDraw)->Unit(benchmark::kNanosecond);

// A zigzag of 1,000 segments, every joint a turn of a right angle, rounded
// in pieces of about 0.3 radians: every joint gets a fan.
void BM_LineRoundJoinsFullRebuild(benchmark::State& state) {
  engine::Engine engine;
  std::unique_ptr<Brushworks::Line> line;
  Brushworks::Line::Create_Game(line, "Ribbon");
  std::vector<Vector3> zigzag;
  for (int i = 0; i <= 1000; ++i) zigzag.emplace_back(static_cast<float>(i), i % 2 ? 1.0f : 0.0f, 0.0f);
  line->Change_Width(0, 0.2f);
  line->Change_Caps(0, Brushworks::Cap::Left, Brushworks::Cap::Right);
  Brushworks::BrushworksExtensions::Change_Joins(*line, 0, {false, 20000, true, false, 10.0f, 0.3f, 0.01f});
  for (auto _ : state) {
    line->Positions(0, zigzag);
    line->Draw_Game();
  }
  state.counters["fan vertices"] = static_cast<double>(line->Get_Mesh_Game_Editor()->vertexCount() - 4000);
}
BENCHMARK(BM_LineRoundJoinsFullRebuild)->Unit(benchmark::kMicrosecond);

void BM_LineUnchangedDraw(benchmark::State& state) {
  engine::Engine engine;
  std::unique_ptr<Brushworks::Line> line;
  Brushworks::Line::Create_Game(line, "Ribbon");
  line->Positions(0, Wave(1001));
  Brushworks::BrushworksExtensions::Change_Joins(*line, 0, {false, 20000, true, false, 10.0f, 0.3f, 0.01f});
  line->Draw_Game();
  for (auto _ : state) line->Draw_Game();
}
BENCHMARK(BM_LineUnchangedDraw)->Unit(benchmark::kNanosecond);

}  // namespace
