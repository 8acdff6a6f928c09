// Mesh fills of the drawn UI graphics, the per-frame cost of a dirty shape.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "ui/graphics/drawn_graphics.h"

namespace {

// The RectTransform is added and sized before T, so the graphic finds its final rectangle already
// in place when it is attached.
template <typename T>
T* Make(engine::Vector2 size) {
  auto* o = engine::SceneObject::Create("g");
  o->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(size);
  return o->AddComponent<T>();
}

void BM_UICirclePillFill(benchmark::State& state) {
  engine::Engine engine;
  auto* c = Make<Skitmaster::UICircle>({300, 96});
  c->SetPillWhenNonSquare(Skitmaster::UICircle::PillTypes::Horizontally);
  for (auto _ : state) {
    // Marking the vertices dirty in each pass asks for a new fill; without it, later passes could
    // time a mesh that is already built.
    c->SetVerticesDirty();
    benchmark::DoNotOptimize(c->GetMesh().vertices().data());
  }
}
BENCHMARK(BM_UICirclePillFill);

void BM_BezierRibbonFill(benchmark::State& state) {
  engine::Engine engine;
  auto* b = Make<Skitmaster::BezierCurve>({600, 200});
  b->SetA({-300, 0});
  b->SetB({-100, 150});
  b->SetC({100, -150});
  b->SetD({300, 0});
  b->SetWidth(16.0f);
  b->SetColorSegments({{0.0f, engine::Color(1, 0, 0, 1)}, {400.0f, engine::Color(0, 0, 1, 1)}});
  // The benchmark argument is the subdivision count, so the runs at 64 and 256 show how the cost
  // grows when the curve is cut four times as finely.
  b->SetSubdivisions(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b->SetVerticesDirty();
    benchmark::DoNotOptimize(b->GetMesh().vertices().data());
  }
}
BENCHMARK(BM_BezierRibbonFill)->Arg(64)->Arg(256);

}  // namespace
