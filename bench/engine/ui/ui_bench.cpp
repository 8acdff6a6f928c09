// A screen of 200 UI elements (buttons with labels in rows) laid out and
// drawn each frame: as it stands, as a whole frame of the engine with
// nothing changing, and with one widget moving every frame; and the stage's
// finger picking: 50 ray casts against 7 characters of 20 colliders each.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"

namespace {

using namespace engine;
using namespace engine::ui;

// The RectTransform is added at once because callers cast the object's transform() to
// RectTransform, which holds only once that component is there.
SceneObject* UiObject(const std::string& name, SceneObject* parent) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>();
  return o;
}

// 10 rows of 10 buttons, each an image with a text: 200 graphics.
void BuildScreen() {
  auto* root = SceneObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  auto* column = UiObject("column", root);
  // Anchors at opposite corners with a zero size delta make the rectangle follow its parent's
  // size. The labels below fill their buttons in the same way.
  static_cast<RectTransform*>(column->transform())->SetAnchors(Vector2(0.0f), Vector2(1.0f));
  static_cast<RectTransform*>(column->transform())->SetSizeDelta(Vector2(0.0f));
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->SetSpacing(4);
  for (int r = 0; r < 10; ++r) {
    auto* row = UiObject("row", column);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->SetSpacing(6);
    h->SetPadding({8, 8, 4, 4});
    for (int c = 0; c < 10; ++c) {
      auto* b = UiObject("button", row);
      b->AddComponent<Image>()->SetColor(Color(0.9f, 0.5f + 0.05f * c, 0.2f, 1.0f));
      b->AddComponent<Button>();
      auto* label = UiObject("label", b);
      static_cast<RectTransform*>(label->transform())->SetAnchors(Vector2(0.0f), Vector2(1.0f));
      static_cast<RectTransform*>(label->transform())->SetSizeDelta(Vector2(0.0f));
      auto* t = label->AddComponent<Text>();
      t->SetFontSize(18);
      t->SetAlignment(TextAnchor::MiddleCenter);
      // Every label has its own text, "Item 0" to "Item 99", so no two buttons ask for the same
      // string.
      t->SetText("Item " + std::to_string(r * 10 + c));
    }
  }
}

// Runs `body` with a GL surface and an engine that renders.
template <typename F>
void WithRenderingEngine(benchmark::State& state, F&& body) {
  std::string error;
  auto surface = render::CreateHeadlessSurface(1280, 800, error);
  if (!surface) {
    state.SkipWithError(("no GL surface: " + error).c_str());
    return;
  }
  // The surface must be current before the engine exists, and the inner block ends the engine's
  // life before the surface is released. The body may therefore use GL freely, but must not keep
  // objects of the engine after it returns.
  render::SetCurrentSurface(surface.get());
  Screen::SetSize(1280, 800);
  {
    Engine engine;
    render::RenderSystem::Install(engine);
    BuildScreen();
    // Runs one frame up front, so the first layout and drawing of the new screen are not charged
    // to the body's loop.
    engine.Tick();
    body(engine);
  }
  render::SetCurrentSurface(nullptr);
}

void BM_UiScreenIdleFrame(benchmark::State& state) {
  WithRenderingEngine(state, [&](Engine& engine) {
    for (auto _ : state) engine.Tick();
  });
}
BENCHMARK(BM_UiScreenIdleFrame)->Unit(benchmark::kMicrosecond);

// The UI's part of a frame on its own, drawn every time.
void BM_UiScreenLayoutAndDraw(benchmark::State& state) {
  WithRenderingEngine(state, [&](Engine&) {
    // Calls the drawing directly and bypasses Tick, so the rest of the engine's frame is not part
    // of this figure.
    for (auto _ : state) UiDraw::DrawAll();
    state.counters["batches"] = UiDraw::lastFrameStats().batches;
  });
}
BENCHMARK(BM_UiScreenLayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_UiScreenOneWidgetMovingEachFrame(benchmark::State& state) {
  WithRenderingEngine(state, [&](Engine& engine) {
    // A badge over the rows, outside the layout groups.
    auto* root = static_cast<RectTransform*>(Canvas::allCanvases().front()->transform());
    auto* badge = UiObject("badge", root->sceneObject());
    badge->AddComponent<Image>()->SetColor(Color(0.2f, 0.6f, 1.0f, 1.0f));
    auto* label = UiObject("label", badge)->AddComponent<Text>();
    label->SetText("New!");
    auto* rt = static_cast<RectTransform*>(badge->transform());
    engine.Tick();
    float x = 0.0f;
    for (auto _ : state) {
      // Runs x up in steps of 3 to 1002, then back to 0, so the badge moves between -500 and 502.
      // The wrap is a move as well, so no frame finds the badge where it was.
      x = x > 1000.0f ? 0.0f : x + 3.0f;
      rt->SetAnchoredPosition(Vector2(x - 500.0f, 0.0f));
      engine.Tick();
      // Inside the timed loop, so this figure includes the driver's drawing as well as the
      // engine's frame.
      glFinish();
    }
    state.counters["uploads"] = UiDraw::lastFrameStats().uploads;
  });
}
BENCHMARK(BM_UiScreenOneWidgetMovingEachFrame)->Unit(benchmark::kMicrosecond);

// Makes no surface and installs no render system: only the building of batches is timed, and it
// runs without GL.
void BM_UiScreenBuildBatchesOnly(benchmark::State& state) {
  Screen::SetSize(1280, 800);
  Engine engine;
  BuildScreen();
  engine.Tick();
  for (auto _ : state) benchmark::DoNotOptimize(UiDraw::BuildBatches());
}
BENCHMARK(BM_UiScreenBuildBatchesOnly)->Unit(benchmark::kMicrosecond);

void BM_RaycastsAgainstSevenCharacters(benchmark::State& state) {
  Engine engine;
  auto limb = render::Mesh::Create("limb");
  {
    // A closed tube of 12 sides: 48 triangles, like a low-poly limb.
    std::vector<Vector3> verts;
    std::vector<std::uint32_t> tris;
    for (int i = 0; i < 12; ++i) {
      float a = i * 6.2831853f / 12;
      verts.push_back({std::cos(a) * 0.1f, 0, std::sin(a) * 0.1f});
      verts.push_back({std::cos(a) * 0.1f, 0.5f, std::sin(a) * 0.1f});
    }
    for (std::uint32_t i = 0; i < 12; ++i) {
      // Vertices alternate bottom and top, so side i starts at 2 * i. The modulo joins the last
      // side to the first: for i = 11 the four corners are 22, 23, 0 and 1.
      std::uint32_t a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % 12), d = c + 1;
      tris.insert(tris.end(), {a, b, c, c, b, d});
    }
    limb->SetVertices(verts);
    limb->SetTriangles(tris);
  }
  for (int ch = 0; ch < 7; ++ch) {
    auto* root = SceneObject::Create("character");
    root->transform()->SetLocalPosition({ch * 1.5f - 4.5f, 0, 5});
    for (int k = 0; k < 20; ++k) {
      auto* part = SceneObject::Create("part", root);
      // Lays the parts out in 4 columns and 5 rows; k = 7 goes to column 3 of row 1, at x 0.35 and
      // y 0.35. The column also picks the collider type below, so each character has five of each
      // kind, and all the mesh colliders share one limb.
      part->transform()->SetLocalPosition({(k % 4) * 0.25f - 0.4f, (k / 4) * 0.35f, 0});
      part->transform()->SetLocalEulerAngles({0, 0, k * 17.0f});
      switch (k % 4) {
        case 0: part->AddComponent<BoxCollider>()->SetSize({0.2f, 0.3f, 0.2f}); break;
        case 1: part->AddComponent<SphereCollider>()->SetRadius(0.12f); break;
        case 2: part->AddComponent<CapsuleCollider>()->SetHeight(0.4f); break;
        default: part->AddComponent<MeshCollider>()->SetSharedMesh(limb); break;
      }
    }
  }
  // One frame passes before the rays, so whatever the new colliders do in their first frame is not
  // measured.
  engine.Tick();
  std::vector<Ray> rays;
  // A fan of 10 by 5 directions from one point. Ray 37 points along (0.2, 0.05, 1). At the
  // characters' depth, 10 units ahead, the fan covers x from -5 to 4 and y from 0 to 2, so it
  // sweeps across the whole row.
  for (int i = 0; i < 50; ++i) rays.emplace_back(Vector3(0, 1, -5), Vector3((i % 10) * 0.1f - 0.5f, (i / 10) * 0.05f - 0.1f, 1));
  for (auto _ : state) {
    int hits = 0;
    for (auto& r : rays) {
      RaycastHit hit;
      hits += Physics::Raycast(r, hit, 100.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_RaycastsAgainstSevenCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
