#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/camera_hooks.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/ui/camera_canvas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_changes.h"

namespace engine::ui {

namespace {

// How many batches a graphic looks back through for one it can join.
constexpr std::size_t kMaxLookBack = 64;

struct Batch {
  // What it draws with. No material: the default UI material, whose pixels
  // lie inside the graphics' rectangles (so it may take graphics from later
  // in the draw order that overlap nothing in between).
  render::Material* material = nullptr;
  std::shared_ptr<render::Material> materialHold;
  std::shared_ptr<render::Texture> texture;
  Rect clip;
  bool clipped = false;
  // The screen boxes of its graphics, and the box round them all.
  std::vector<Rect> boxes;
  Rect bounds;
  // Screen-space vertices, built afresh after a change.
  std::vector<Vector3> positions;
  std::vector<Vector2> uvs;
  std::vector<Color32> colors;
  std::vector<std::uint32_t> indices;
  // The GPU copy, refreshed only when the vertices differ.
  std::shared_ptr<render::Mesh> mesh;
  // The custom material as last drawn.
  std::uint64_t drawnMaterialVersion = 0;
  render::RenderState drawnMaterialState;
};

struct DrawState {
  Engine* engine = nullptr;
  Connection prepareConnection = 0;
  Connection drawConnection = 0;
  Connection cameraConnection = 0;
  std::shared_ptr<render::Material> defaultMaterial;
  std::shared_ptr<render::Material> untexturedMaterial;
  std::vector<Batch> batches;
  std::size_t used = 0;
  // The draws of the batches, sent together, and the textures they sample.
  std::vector<render::RenderSystem::ImmediateDraw> draws;
  std::vector<render::MaterialPropertyBlock> blocks;
  std::vector<Canvas::DrawItem> items;
  // One graphic's vertices, before it is placed in a batch.
  std::vector<Vector3> positions;
  std::vector<Color32> colors;
  // The UI change count the batches were built at, and the screen size last drawn at.
  std::uint64_t builtChanges = 0;
  bool built = false;
  int drawnWidth = -1, drawnHeight = -1;
  UiDraw::Stats stats;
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

// Touching counts, and so does anything not a number.
bool Overlaps(const Rect& a, const Rect& b) {
  return !(a.xMax() < b.xMin() || b.xMax() < a.xMin() || a.yMax() < b.yMin() || b.yMax() < a.yMin());
}

Rect Union(const Rect& a, const Rect& b) {
  float x0 = std::min(a.xMin(), b.xMin()), y0 = std::min(a.yMin(), b.yMin());
  float x1 = std::max(a.xMax(), b.xMax()), y1 = std::max(a.yMax(), b.yMax());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool SameKey(const Batch& b, const render::Material* material, const std::shared_ptr<render::Texture>& texture,
             bool clipped, const Rect& clip) {
  return b.material == material && b.texture == texture && b.clipped == clipped && (!clipped || b.clip == clip);
}

bool OverlapsAny(const Batch& b, const Rect& box) {
  if (!Overlaps(b.bounds, box)) return false;
  for (const Rect& r : b.boxes) {
    if (Overlaps(r, box)) return true;
  }
  return false;
}

// The batch the graphic joins: the last one if it matches, else an earlier
// match that nothing drawn in between overlaps; null for a new batch.
Batch* FindBatch(DrawState& s, const render::Material* material, const std::shared_ptr<render::Texture>& texture,
                 bool clipped, const Rect& clip, const Rect& box) {
  for (std::size_t n = 0; n < s.used && n <= kMaxLookBack; ++n) {
    Batch& b = s.batches[s.used - 1 - n];
    if (SameKey(b, material, texture, clipped, clip)) return &b;
    // A custom material may draw outside its graphics' boxes: it moves past
    // nothing, and nothing moves past it.
    if (material || b.material) return nullptr;
    if (OverlapsAny(b, box)) return nullptr;
  }
  return nullptr;
}

// Builds every batch of the root canvases that `draws` picks again; returns
// whether any differs from what was drawn.
template <typename Pick>
bool Rebuild(DrawState& s, Pick draws) {
  // Counted before: a graphic that marks itself again while it is built
  // (its font's atlas started over) is built again next time.
  std::uint64_t changes = UiChanges::graphicsCount();
  std::size_t previous = s.used;
  bool changed = false;
  s.used = 0;
  for (Canvas* canvas : Canvas::allCanvases()) {
    if (!canvas->isRootCanvas() || !draws(*canvas)) continue;
    s.items.clear();
    canvas->CollectGraphics(s.items);
    for (auto& item : s.items) {
      Graphic* g = item.graphic;
      if (item.alpha <= 0.0f) continue;
      const VertexHelper& vh = g->GetMesh();
      if (vh.currentIndexCount() == 0) continue;
      render::Material* mat = g->material().get();
      auto tex = g->mainTexture();
      const Matrix4x4& m = g->transform()->localToWorldMatrix();
      Color mult = g->tint();
      mult.a *= item.alpha;
      s.positions.clear();
      s.colors.clear();
      bool visible = false;
      Vector2 mn(0.0f), mx(0.0f);
      for (const auto& v : vh.vertices()) {
        Vector3 p(m * Vector4(v.position, 1.0f));
        Color32 c = Multiply(v.color, mult);
        visible = visible || c.a > 0;
        if (s.positions.empty()) {
          mn = mx = Vector2(p);
        } else {
          mn = glm::min(mn, Vector2(p));
          mx = glm::max(mx, Vector2(p));
        }
        s.positions.push_back(p);
        s.colors.push_back(c);
      }
      // Wholly transparent in the default material's alpha blending: leaves every pixel as it is.
      if (!visible && !mat) continue;
      Rect box(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y);
      Batch* b = FindBatch(s, mat, tex, item.clipped, item.clip, box);
      if (!b) {
        if (s.used == s.batches.size()) s.batches.emplace_back();
        b = &s.batches[s.used++];
        if (s.used > previous || !SameKey(*b, mat, tex, item.clipped, item.clip)) changed = true;
        b->material = mat;
        b->materialHold = g->material();
        b->texture = tex;
        b->clip = item.clip;
        b->clipped = item.clipped;
        b->boxes.clear();
        b->bounds = box;
        b->positions.clear();
        b->uvs.clear();
        b->colors.clear();
        b->indices.clear();
      }
      b->boxes.push_back(box);
      b->bounds = Union(b->bounds, box);
      auto base = static_cast<std::uint32_t>(b->positions.size());
      b->positions.insert(b->positions.end(), s.positions.begin(), s.positions.end());
      b->colors.insert(b->colors.end(), s.colors.begin(), s.colors.end());
      for (const auto& v : vh.vertices()) b->uvs.push_back(v.uv);
      for (auto i : vh.indices()) b->indices.push_back(base + i);
    }
  }
  if (s.used != previous) changed = true;
  for (std::size_t i = s.used; i < s.batches.size(); ++i) {
    // Unused batches let go of what they drew with.
    s.batches[i].materialHold.reset();
    s.batches[i].texture.reset();
    s.batches[i].material = nullptr;
  }
  for (std::size_t i = 0; i < s.used; ++i) {
    Batch& b = s.batches[i];
    if (!b.mesh) {
      b.mesh = render::Mesh::Create("UI batch");
      b.mesh->MarkDynamic();
    }
    render::Mesh& mesh = *b.mesh;
    if (mesh.vertices() == b.positions && mesh.uv() == b.uvs && mesh.colors32() == b.colors &&
        mesh.GetIndices(0) == b.indices) {
      continue;
    }
    mesh.Clear();
    mesh.SetVertices(std::move(b.positions));
    mesh.SetUVs(std::move(b.uvs));
    mesh.SetColors32(std::move(b.colors));
    mesh.SetTriangles(std::move(b.indices), 0, false);
    b.positions.clear();
    b.uvs.clear();
    b.colors.clear();
    b.indices.clear();
    ++s.stats.uploads;
    changed = true;
  }
  s.built = true;
  s.builtChanges = changes;
  s.stats.rebuilt = true;
  return changed;
}

bool IsOverlay(const Canvas& c) { return CameraCanvas::Of(c) == nullptr; }

// Whether `camera` draws `c`.
bool DrawnBy(const Canvas& c, const render::Camera* camera) {
  const CameraCanvas* cc = CameraCanvas::Of(c);
  return cc && cc->worldCamera() == camera;
}

// The batches of the canvases a camera draws, one set a camera.
struct CameraDraw {
  Ref<render::Camera> camera;
  DrawState state;
};
std::vector<std::unique_ptr<CameraDraw>>& CameraDraws() {
  static std::vector<std::unique_ptr<CameraDraw>> draws;
  return draws;
}

void DrawBatches(DrawState& s, float w, float h, const Matrix4x4& view);

// Draws the canvases of `camera` into its bound target.
void DrawCameraCanvases(render::Camera* camera) {
  bool any = false;
  for (Canvas* c : Canvas::allCanvases()) {
    if (c->isRootCanvas() && DrawnBy(*c, camera)) any = true;
  }
  auto& draws = CameraDraws();
  // Cameras that are gone let go of their batches.
  draws.erase(std::remove_if(draws.begin(), draws.end(), [](const auto& d) { return !d->camera; }), draws.end());
  auto it = std::find_if(draws.begin(), draws.end(), [&](const auto& d) { return d->camera.Get() == camera; });
  if (!any) {
    if (it != draws.end()) draws.erase(it);
    return;
  }
  if (it == draws.end()) {
    draws.push_back(std::make_unique<CameraDraw>());
    draws.back()->camera = camera;
    it = std::prev(draws.end());
  }
  DrawState& s = (*it)->state;
  Canvas::UpdateCanvases();
  Rebuild(s, [camera](const Canvas& c) { return DrawnBy(c, camera); });
  // The canvas may hang under other objects: its own space is the picture's pixels.
  Matrix4x4 view(1.0f);
  for (Canvas* c : Canvas::allCanvases()) {
    if (c->isRootCanvas() && DrawnBy(*c, camera)) {
      if (SceneObject* parent = c->sceneObject()->parent()) view = glm::inverse(parent->transform()->localToWorldMatrix());
      break;
    }
  }
  DrawBatches(s, static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()), view);
}

// What the canvases of `camera` would draw, as a number that changes with
// it: 0 without canvases.
std::uint64_t CameraCanvasesStamp(render::Camera& camera) {
  std::uint64_t stamp = 0;
  for (Canvas* c : Canvas::allCanvases()) {
    if (!c->isRootCanvas() || !DrawnBy(*c, &camera)) continue;
    stamp = stamp * 1099511628211ull + UiChanges::graphicsCount() + 1;
    if (SceneObject* parent = c->sceneObject()->parent()) {
      const Matrix4x4& m = parent->transform()->localToWorldMatrix();
      for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
          std::uint32_t bits = 0;
          const float f = m[col][row];
          std::memcpy(&bits, &f, sizeof bits);
          stamp = stamp * 31 + bits;
        }
      }
    }
  }
  return stamp;
}

// Lays out and rebuilds what changed; asks for the frame to be drawn when
// the batches or their materials differ from what is on the screen.
void Prepare() {
  DrawState& s = S();
  if (Canvas::UpdateCanvases()) s.stats.laidOut = true;
  bool changed = Screen::width() != s.drawnWidth || Screen::height() != s.drawnHeight;
  if (!s.built || s.builtChanges != UiChanges::graphicsCount()) changed = Rebuild(s, IsOverlay) || changed;
  for (std::size_t i = 0; i < s.used && !changed; ++i) {
    const Batch& b = s.batches[i];
    changed = b.material && (b.material->version() != b.drawnMaterialVersion ||
                             !(b.material->renderState() == b.drawnMaterialState));
  }
  if (changed) render::RenderSystem::RequestRedraw();
}

}  // namespace

void UiDraw::Attach() {
  if (!Engine::Exists()) return;
  DrawState& s = S();
  Engine& engine = Engine::Get();
  if (s.engine == &engine) return;
  s = DrawState();
  s.engine = &engine;
  s.prepareConnection = render::RenderSystem::beforeFrame().Add([] {
    S().stats = Stats();
    Prepare();
  });
  s.drawConnection = render::RenderSystem::afterCameras().Add([] { UiDraw::DrawAll(); });
  s.cameraConnection = render::AfterCameraContent().Add(DrawCameraCanvases);
  render::CameraContentStamp() = CameraCanvasesStamp;
  render::RenderSystem::RequestRedraw();
  engine.AddShutdownHook([] {
    DrawState& st = S();
    render::RenderSystem::beforeFrame().Remove(st.prepareConnection);
    render::RenderSystem::afterCameras().Remove(st.drawConnection);
    render::AfterCameraContent().Remove(st.cameraConnection);
    render::CameraContentStamp() = nullptr;
    CameraDraws().clear();
    st = DrawState();
  });
}

std::size_t UiDraw::BuildBatches() {
  DrawState& s = S();
  Canvas::ForceUpdateCanvases();
  if (Rebuild(s, IsOverlay)) render::RenderSystem::RequestRedraw();
  return s.used;
}

const UiDraw::Stats& UiDraw::lastFrameStats() { return S().stats; }

void UiDraw::DrawAll() {
  DrawState& s = S();
  Prepare();
  s.stats.batches = static_cast<int>(s.used);
  s.drawnWidth = Screen::width();
  s.drawnHeight = Screen::height();
  DrawBatches(s, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), Matrix4x4(1.0f));
}

namespace {

void DrawBatches(DrawState& s, float w, float h, const Matrix4x4& view) {
  if (s.used == 0) return;
  if (!s.defaultMaterial) s.defaultMaterial = render::Material::Create(render::shaders::kUI);
  if (!s.untexturedMaterial) s.untexturedMaterial = render::Material::Create(render::shaders::kUIUntextured);
  Matrix4x4 projection = glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f);
  static const int mainTex = render::Shader::PropertyToID("_MainTex");
  s.draws.assign(s.used, {});
  if (s.blocks.size() < s.used) s.blocks.resize(s.used);
  for (std::size_t i = 0; i < s.used; ++i) {
    Batch& b = s.batches[i];
    render::RenderSystem::ImmediateDraw& d = s.draws[i];
    d.mesh = b.mesh.get();
    d.material = b.material ? b.material : b.texture ? s.defaultMaterial.get() : s.untexturedMaterial.get();
    if (b.texture) {
      s.blocks[i].Clear();
      s.blocks[i].SetTexture(mainTex, b.texture);
      d.block = &s.blocks[i];
    }
    if (b.clipped) {
      const float x0 = std::floor(std::max(0.0f, b.clip.xMin())), y0 = std::floor(std::max(0.0f, b.clip.yMin()));
      const float x1 = std::ceil(std::min(w, b.clip.xMax())), y1 = std::ceil(std::min(h, b.clip.yMax()));
      d.scissor = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    if (b.material) {
      b.drawnMaterialVersion = b.material->version();
      b.drawnMaterialState = b.material->renderState();
    }
  }
  render::RenderSystem::DrawMeshesNow(s.draws, view, projection);
  // The blocks let go of the textures until the next drawing.
  for (std::size_t i = 0; i < s.used; ++i) s.blocks[i].Clear();
}

}  // namespace

}  // namespace engine::ui
