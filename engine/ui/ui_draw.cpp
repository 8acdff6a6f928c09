#include "engine/ui/ui_draw.h"

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {

struct Batch {
  render::Material* material = nullptr;
  std::shared_ptr<render::Material> materialHold;
  std::shared_ptr<render::Texture> texture;
  Rect clip;
  bool clipped = false;
  std::vector<Vector3> positions;
  std::vector<Vector2> uvs;
  std::vector<Color32> colors;
  std::vector<std::uint32_t> indices;
};

struct DrawState {
  Engine* engine = nullptr;
  Connection drawConnection = 0;
  std::shared_ptr<render::Material> defaultMaterial;
  std::vector<Batch> batches;
  std::size_t used = 0;
  std::vector<std::shared_ptr<render::Mesh>> meshes;
  std::vector<Canvas::DrawItem> items;
};

DrawState& S() {
  static DrawState s;
  return s;
}

Color32 Multiply(const Color32& c, const Color& m) {
  auto ch = [](std::uint8_t v, float f) {
    float x = static_cast<float>(v) * f;
    return static_cast<std::uint8_t>(x <= 0.0f ? 0 : x >= 255.0f ? 255 : x + 0.5f);
  };
  return Color32(ch(c.r, m.r), ch(c.g, m.g), ch(c.b, m.b), ch(c.a, m.a));
}

}  // namespace

void UiDraw::Attach() {
  if (!Engine::Exists()) return;
  DrawState& s = S();
  Engine& engine = Engine::Get();
  if (s.engine == &engine) return;
  s = DrawState();
  s.engine = &engine;
  s.drawConnection = render::RenderSystem::afterCameras().Add([] { UiDraw::DrawAll(); });
  engine.AddShutdownHook([] {
    DrawState& st = S();
    render::RenderSystem::afterCameras().Remove(st.drawConnection);
    st = DrawState();
  });
}

std::size_t UiDraw::BuildBatches() {
  DrawState& s = S();
  Canvas::UpdateCanvases();
  s.used = 0;
  for (Canvas* canvas : Canvas::allCanvases()) {
    if (!canvas->isRootCanvas()) continue;
    s.items.clear();
    canvas->CollectGraphics(s.items);
    Batch* current = nullptr;
    for (auto& item : s.items) {
      Graphic* g = item.graphic;
      if (item.alpha <= 0.0f) continue;
      const VertexHelper& vh = g->GetMesh();
      if (vh.currentIndexCount() == 0) continue;
      render::Material* mat = g->material().get();
      auto tex = g->mainTexture();
      if (!current || current->material != mat || current->texture != tex || current->clipped != item.clipped ||
          (item.clipped && !(current->clip == item.clip))) {
        if (s.used == s.batches.size()) s.batches.emplace_back();
        current = &s.batches[s.used++];
        current->material = mat;
        current->materialHold = g->material();
        current->texture = tex;
        current->clip = item.clip;
        current->clipped = item.clipped;
        current->positions.clear();
        current->uvs.clear();
        current->colors.clear();
        current->indices.clear();
      }
      const Matrix4x4& m = g->transform()->localToWorldMatrix();
      Color mult = g->tint();
      mult.a *= item.alpha;
      auto base = static_cast<std::uint32_t>(current->positions.size());
      for (const auto& v : vh.vertices()) {
        current->positions.push_back(Vector3(m * Vector4(v.position, 1.0f)));
        current->uvs.push_back(v.uv);
        current->colors.push_back(Multiply(v.color, mult));
      }
      for (auto i : vh.indices()) current->indices.push_back(base + i);
    }
  }
  return s.used;
}

void UiDraw::DrawAll() {
  DrawState& s = S();
  BuildBatches();
  if (s.used == 0) return;
  if (!s.defaultMaterial) s.defaultMaterial = render::Material::Create(render::shaders::kUI);
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  Matrix4x4 projection = glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f);
  Matrix4x4 view(1.0f);
  static const int mainTex = render::Shader::PropertyToID("_MainTex");
  while (s.meshes.size() < s.used) {
    auto mesh = render::Mesh::Create("UI batch");
    mesh->MarkDynamic();
    s.meshes.push_back(mesh);
  }
  for (std::size_t i = 0; i < s.used; ++i) {
    Batch& b = s.batches[i];
    auto& mesh = *s.meshes[i];
    mesh.Clear();
    mesh.SetVertices(b.positions);
    mesh.SetUVs(b.uvs);
    mesh.SetColors32(b.colors);
    mesh.SetTriangles(b.indices, 0, false);
    render::MaterialPropertyBlock block;
    if (b.texture) block.SetTexture(mainTex, b.texture);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      int x0 = static_cast<int>(std::floor(std::max(0.0f, b.clip.xMin())));
      int y0 = static_cast<int>(std::floor(std::max(0.0f, b.clip.yMin())));
      int x1 = static_cast<int>(std::ceil(std::min(w, b.clip.xMax())));
      int y1 = static_cast<int>(std::ceil(std::min(h, b.clip.yMax())));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    render::Material& mat = b.material ? *b.material : *s.defaultMaterial;
    render::RenderSystem::DrawMeshNow(mesh, Matrix4x4(1.0f), mat, 0, view, projection, b.texture ? &block : nullptr);
    if (b.clipped) glDisable(GL_SCISSOR_TEST);
    b.materialHold.reset();
    b.texture.reset();
  }
}

}  // namespace engine::ui
