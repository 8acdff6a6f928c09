// One stage frame: 7 characters of 20 meshes each into a 1280x720 render
// texture. "Submit" is our side (culling, sorting, state and uniform changes,
// draw submission); "Finish" adds the driver's rasterisation and read-back.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"

namespace {

using namespace engine;
using namespace engine::render;

// Members are destroyed in reverse order, so the render target and the engine go before the
// surface whose GL context they use. Keep the surface declared first.
struct Stage {
  std::unique_ptr<GlSurface> surface;
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;
  std::shared_ptr<RenderTexture> target;

  // Without a surface the constructor returns early and camera stays null; both benchmarks test
  // that pointer before they touch anything else.
  Stage() {
    std::string error;
    surface = CreateHeadlessSurface(64, 64, error);
    if (!surface) return;
    // The context has to be current before the render texture, shader and meshes below are made.
    SetCurrentSurface(surface.get());
    engine = std::make_unique<Engine>();
    target = RenderTexture::Create(1280, 720);
    SceneObject* camObject = SceneObject::Create("camera");
    camObject->transform()->SetPosition({0, 1, -10});
    camera = camObject->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    camera->SetFieldOfView(40);
    auto shader = Shader::Find(shaders::kCharacterVertexColor);
    // A small box mesh per piece (24 vertices, 12 triangles).
    auto box = Mesh::Create("box");
    std::vector<Vector3> v;
    std::vector<std::uint32_t> idx;
    for (int face = 0; face < 6; ++face) {
      for (int i = 0; i < 4; ++i) v.push_back(Vector3(face * 0.1f, i & 1 ? 0.2f : 0.0f, i & 2 ? 0.2f : 0.0f));
      // Each face has four vertices of its own, so its indices start at face * 4: face 2 uses 8 to
      // 11.
      std::uint32_t b = static_cast<std::uint32_t>(face * 4);
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    box->SetVertices(v);
    box->SetTriangles(idx);
    box->RecalculateNormals();
    for (int c = 0; c < 7; ++c) {
      SceneObject* root = SceneObject::Create("character");
      root->transform()->SetPosition({-3.0f + c, 0, 0});
      auto material = Material::Create(shader);
      // The stencil reference and the sorting layer count down together: character 0 gets 7 and
      // "Character7", the last gets 1 and "Character1". The 20 pieces of a character share one
      // material, while different characters never do.
      material->SetFloat("_StencilRefForStacking", static_cast<float>(7 - c));
      for (int p = 0; p < 20; ++p) {
        SceneObject* piece = SceneObject::Create("piece", root);
        piece->SetLayer(LayerMask::NameToLayer("Character"));
        piece->transform()->SetLocalPosition({0.0f, p * 0.1f, 0.0f});
        piece->AddComponent<MeshFilter>()->SetSharedMesh(box);
        auto* r = piece->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(material);
        r->SetSortingLayerName("Character" + std::to_string(7 - c));
      }
    }
    camera->SetEnabled(false);  // rendered by hand below
    // A first render, waited for with glFinish, moves first-use costs out of the timed loops.
    camera->Render();
    glFinish();
  }
};

// Built on the first call and shared by both benchmarks, so whichever runs first pays for the
// setup before its loop starts.
Stage& TheStage() {
  static Stage stage;
  return stage;
}

void BM_StageFrameSubmit(benchmark::State& state) {
  Stage& s = TheStage();
  if (!s.camera) {
    state.SkipWithError("no headless GL");
    return;
  }
  for (auto _ : state) {
    s.camera->Render();
    // Draining the queue with the clock stopped also means each submission starts with an idle
    // driver, not behind the previous frame's backlog.
    state.PauseTiming();
    glFinish();  // the driver's work stays outside the measured time
    state.ResumeTiming();
  }
  state.counters["draws"] = RenderSystem::lastCameraStats().drawCalls;
}
BENCHMARK(BM_StageFrameSubmit)->Unit(benchmark::kMicrosecond);

void BM_StageFrameFinishAndReadBack(benchmark::State& state) {
  Stage& s = TheStage();
  if (!s.camera) {
    state.SkipWithError("no headless GL");
    return;
  }
  Texture2D readBack(1280, 720);
  for (auto _ : state) {
    s.camera->Render();
    // ReadPixels takes its pixels from the active render texture, so the camera's target is made
    // active first and released afterwards. The read cannot return until the drawing is done,
    // which is what brings rasterisation into the measured time.
    RenderTexture::SetActive(s.target.get());
    readBack.ReadPixels(Rect(0, 0, 1280, 720), 0, 0);
    RenderTexture::SetActive(nullptr);
    benchmark::DoNotOptimize(readBack.GetRawTextureData().data());
  }
}
BENCHMARK(BM_StageFrameFinishAndReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
