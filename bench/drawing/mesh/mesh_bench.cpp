// The drawn character's mesh: tracing a 3640 x 2048 drawing of 45 blobs with
// about 50k edge pixels (target under 100 ms, on the main thread); triangulating and
// extruding outlines of about 5,000 points in all (target under 300 ms, on
// the thread pool), for many shapes and for one wobbly one; the main
// thread's mesh frame that makes, crops and combines the engine meshes
// (target under 30 ms); and reading a mesh file of 10k vertices (target
// under 5 ms); and the whole conversion, frames ticking.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "drawing/mesh/bobj.h"
#include "drawing/mesh/drawn_character_mesh.h"
#include "drawing/mesh/outliner.h"
#include "drawing/testing/drawings.h"
#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/test_files.h"

namespace {

using Skitmaster::DrawnCharacterMesh;
using Skitmaster::Outliner;
using engine::Vector2;

constexpr int W = 3640, H = 2048;

// Blobs of radius 140 px in a grid of 9 columns: 45 of them have about 50k
// edge pixels, 63 about 5,000 outline points.
Skitmaster::testing_drawings::Canvas Blobs(int count) {
  Skitmaster::testing_drawings::Canvas c(W, H);
  for (int i = 0; i < count; ++i) c.Disk(210 + (i % 9) * 402.0f, 170 + (i / 9) * 285.0f, 140);
  return c;
}
const Skitmaster::testing_drawings::Canvas& TracedBlobs() {
  static const auto canvas = Blobs(45);
  return canvas;
}
const Skitmaster::testing_drawings::Canvas& ManyBlobs() {
  static const auto canvas = Blobs(63);
  return canvas;
}

// One blob with a deeply waved rim: one outline of about 5,000 points.
const Skitmaster::testing_drawings::Canvas& WobblyBlob() {
  static const auto canvas = [] {
    Skitmaster::testing_drawings::Canvas c(W, H);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const float dx = x - W / 2.0f, dy = y - H / 2.0f;
        const float r = 700 + 250 * std::sin(45 * std::atan2(dy, dx));
        if (dx * dx + dy * dy <= r * r) c.Rect(x, y, 1, 1);
      }
    }
    return c;
  }();
  return canvas;
}

const Skitmaster::testing_drawings::Canvas& Drawing(int which) { return which == 0 ? ManyBlobs() : WobblyBlob(); }

std::shared_ptr<engine::render::Sprite> SpriteOf(const Skitmaster::testing_drawings::Canvas& c) {
  return engine::render::Sprite::Create(c.Texture(), engine::Rect(0, 0, W, H), Vector2(0.5f, 0.5f), 100.0f);
}

std::vector<std::vector<Vector2>> Outlines(const Skitmaster::testing_drawings::Canvas& c) {
  auto sprite = SpriteOf(c);
  std::vector<std::vector<Vector2>> outlines;
  for (const auto& o : Outliner::CalcOutlines(c.Texture(), DrawnCharacterMesh::OUTLINE_RESOLUTION)) {
    outlines.push_back(Outliner::ScaleToSprite(o, *sprite));
  }
  return DrawnCharacterMesh::DropNestedOutlines(std::move(outlines));
}

std::size_t Points(const std::vector<std::vector<Vector2>>& outlines) {
  std::size_t n = 0;
  for (const auto& o : outlines) n += o.size();
  return n;
}

void BM_TraceOutlines(benchmark::State& state) {
  const auto& canvas = TracedBlobs();
  state.counters["edge_pixels"] = static_cast<double>(Outliner::CalcEdges(*canvas.Texture()).Points.Count());
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (const auto& o : Outliner::CalcOutlines(canvas.Texture(), DrawnCharacterMesh::OUTLINE_RESOLUTION)) {
      points += o.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK(BM_TraceOutlines)->Unit(benchmark::kMillisecond);

// What the thread pool does for a drawing: every outline triangulated, one
// after another, then every flat mesh extruded.
std::vector<DrawnCharacterMesh::OutlineMesh> TriangulateAndExtrude(const std::vector<std::vector<Vector2>>& outlines,
                                                                   std::vector<DrawnCharacterMesh::MeshInfo>* walled) {
  std::vector<DrawnCharacterMesh::OutlineMesh> flat;
  for (const auto& o : outlines) {
    flat.push_back({o, DrawnCharacterMesh::CreateSubdividedMesh(o, W, H, {W / 100.0f, H / 100.0f},
                                                                engine::Rect(0, 0, W, H), DrawnCharacterMesh::FRONT_Z)});
  }
  walled->clear();
  for (const auto& f : flat) walled->push_back(DrawnCharacterMesh::Extrude(f.Mesh, f.Outline, 1.0f));
  return flat;
}

void BM_TriangulateAndExtrude(benchmark::State& state) {
  const auto outlines = Outlines(Drawing(static_cast<int>(state.range(0))));
  std::vector<DrawnCharacterMesh::MeshInfo> walled;
  for (auto _ : state) benchmark::DoNotOptimize(TriangulateAndExtrude(outlines, &walled).size());
  std::size_t vertices = 0;
  for (const auto& w : walled) vertices += w.Vertices.size();
  state.counters["outlines"] = static_cast<double>(outlines.size());
  state.counters["points"] = static_cast<double>(Points(outlines));
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_TriangulateAndExtrude)->ArgName("wobbly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The main thread's frame after the walls: engine meshes, normals, rim UVs,
// one combined mesh.
void BM_MeshFrame(benchmark::State& state) {
  const auto outlines = Outlines(Drawing(static_cast<int>(state.range(0))));
  std::vector<DrawnCharacterMesh::MeshInfo> walled;
  const auto flat = TriangulateAndExtrude(outlines, &walled);
  int vertices = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<engine::render::Mesh>> parts;
    std::vector<const engine::render::Mesh*> combine;
    for (std::size_t i = 0; i < walled.size(); ++i) {
      auto part = DrawnCharacterMesh::ToMesh(walled[i]);
      part->RecalculateNormals();
      DrawnCharacterMesh::CropUVEdges(*part, static_cast<int>(flat[i].Outline.size()),
                                      static_cast<int>(flat[i].Mesh.Vertices.size()), DrawnCharacterMesh::UV_CROP_AMOUNT);
      combine.push_back(part.get());
      parts.push_back(std::move(part));
    }
    auto combined = engine::render::Mesh::Create();
    combined->CombineMeshes(combine);
    vertices = combined->vertexCount();
    benchmark::DoNotOptimize(combined.get());
  }
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_MeshFrame)->ArgName("wobbly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole conversion as a screen runs it, frames ticking while the pool
// works: trace, triangulate, extrude, build (a part of the draw-character
// screen's 1.5 s from forward to a spinning figure).
void BM_ConvertSpriteToMesh(benchmark::State& state) {
  engine::Engine engine;
  const auto sprite = SpriteOf(Drawing(static_cast<int>(state.range(0))));
  int frames = 0, vertices = 0;
  for (auto _ : state) {
    bool done = false;
    engine.tasks().Start(DrawnCharacterMesh::ConvertSpriteToMesh(sprite, [&](std::shared_ptr<engine::render::Mesh> m) {
      done = true;
      vertices = m ? m->vertexCount() : -1;
    }));
    frames = 0;
    while (!done) {
      engine.Tick();
      ++frames;
      // As a headless run's frames do: the pool's work ends with the frame.
      engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(10));
    }
  }
  state.counters["frames"] = frames;
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_ConvertSpriteToMesh)->ArgName("wobbly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadMeshFile(benchmark::State& state) {
  constexpr int kVertices = 10000;
  std::vector<engine::Vector3> v(kVertices), n(kVertices, {0, 0, -1});
  std::vector<Vector2> uv(kVertices);
  std::vector<std::uint32_t> t;
  for (int i = 0; i < kVertices; ++i) {
    v[i] = {static_cast<float>(i % 100), static_cast<float>(i / 100), -0.5f};
    uv[i] = {(i % 100) / 100.0f, (i / 100) / 100.0f};
  }
  for (int y = 0; y + 1 < 100; ++y) {
    for (int x = 0; x + 1 < 100; ++x) {
      const std::uint32_t a = y * 100 + x;
      for (std::uint32_t i : {a, a + 100, a + 1, a + 1, a + 100, a + 101}) t.push_back(i);
    }
  }
  auto mesh = engine::render::Mesh::Create();
  mesh->SetVertices(v);
  mesh->SetNormals(n);
  mesh->SetUVs(uv);
  mesh->SetTriangles(t);
  engine::testing::TempDir dir;
  const std::string path = dir.File("drawncharacter1.bobj");
  Skitmaster::Bobj::Write(*mesh, path);
  for (auto _ : state) benchmark::DoNotOptimize(Skitmaster::Bobj::Read(path)->vertexCount());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadMeshFile)->Unit(benchmark::kMillisecond);

}  // namespace
