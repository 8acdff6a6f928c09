#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/camera_hooks.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_surface.h"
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
  const render::Material* drawnMaterial = nullptr;
  std::uint64_t drawnMaterialVersion = 0;
  render::RenderState drawnMaterialState;
};

// Whether the batch's custom material has changed since the batch was drawn
// with it.
bool MaterialMovedSinceDrawn(const Batch& b) {
  return b.material && (b.material->version() != b.drawnMaterialVersion ||
                        !(b.material->renderState() == b.drawnMaterialState));
}

// What a batch of the layer's picture depends on besides its vertices: for
// a batch drawn live, only that it is.
struct LayerEntry {
  bool live = false;
  const render::Material* material = nullptr;
  std::uint64_t version = 0;
  render::RenderState state;
  const render::Texture* texture = nullptr;
  std::uint64_t textureStamps = 0;
  bool operator==(const LayerEntry&) const = default;
};

LayerEntry LiveEntry() {
  LayerEntry e;
  e.live = true;
  return e;
}

// While the screen under the UI is a plain clear, the batches that do not
// change are drawn once into a picture of the screen, which each frame then
// copies before it draws the others: a preview playing among still buttons
// costs the preview's draws, not the whole UI's.
struct Layer {
  std::shared_ptr<render::RenderTexture> picture;
  std::uintptr_t context = 0;
  // Whether the picture holds the batches of `last`. It is drawn only once
  // they have held still for a frame, not in every frame of an animation;
  // a frame that changes them draws every batch and drops the picture.
  bool valid = false;
  std::uint64_t lastChanges = 0;
  std::vector<LayerEntry> last;
  std::vector<LayerEntry> now;
  // Custom materials seen changing between frames: drawn live from then on.
  std::vector<const render::Material*> changing;
  // Per batch: whether its pixels lie within its boxes; which batches a drawing takes.
  std::vector<char> bounded;
  std::vector<char> pick;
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
  Layer layer;
  bool layering = true;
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

// Draws the batches (those `pick` marks, when given) into the bound target.
void DrawBatches(DrawState& s, float w, float h, const Matrix4x4& view, const std::vector<char>* pick = nullptr);
bool DrawThroughLayer(DrawState& s, int w, int h);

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
    changed = MaterialMovedSinceDrawn(b);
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

void UiDraw::SetLayering(bool on) {
  S().layering = on;
  S().layer = Layer();
}

void UiDraw::DrawAll() {
  DrawState& s = S();
  Prepare();
  s.stats.batches = static_cast<int>(s.used);
  s.drawnWidth = Screen::width();
  s.drawnHeight = Screen::height();
  s.stats.layered = s.layering && DrawThroughLayer(s, Screen::width(), Screen::height());
  if (!s.stats.layered) {
    DrawBatches(s, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), Matrix4x4(1.0f));
  }
}

namespace {

// Fewer batches than this are drawn as they are.
constexpr std::size_t kLeastLayered = 4;

// Whether the batch's pixels lie within its graphics' boxes: its material
// places the vertices as the default one does.
bool KeepsToBoxes(const Batch& b, const render::Material& uiDefault) {
  if (!b.material) return true;
  const render::Shader* own = b.material->shader().get();
  const render::Shader* ui = uiDefault.shader().get();
  return own && ui && (own == ui || own->vertexSource() == ui->vertexSource());
}

// Whether some pixel has its centre in both boxes, edges included: the
// pixels a graphic can change are those whose centres its box holds. Anything
// not a number shares.
bool SharePixel(const Rect& a, const Rect& b) {
  const float v[] = {a.xMin(), a.xMax(), a.yMin(), a.yMax(), b.xMin(), b.xMax(), b.yMin(), b.yMax()};
  for (float x : v) {
    if (std::isnan(x)) return true;
  }
  auto first = [](float lo) { return std::ceil(lo - 0.5f); };
  auto last = [](float hi) { return std::floor(hi - 0.5f); };
  return std::max(first(a.xMin()), first(b.xMin())) <= std::min(last(a.xMax()), last(b.xMax())) &&
         std::max(first(a.yMin()), first(b.yMin())) <= std::min(last(a.yMax()), last(b.yMax()));
}

bool SharePixel(const Batch& a, const Batch& b) {
  if (!SharePixel(a.bounds, b.bounds)) return false;
  for (const Rect& r : a.boxes) {
    for (const Rect& q : b.boxes) {
      if (SharePixel(r, q)) return true;
    }
  }
  return false;
}

// The content stamps of the textures a custom material samples.
std::uint64_t MaterialTextureStamps(const render::Material& m, bool& drawnInto) {
  std::uint64_t stamps = 0;
  for (const auto& e : m.values().entries()) {
    if (!e.texture) continue;
    if (dynamic_cast<const render::RenderTexture*>(e.texture.get())) drawnInto = true;
    stamps = stamps * 1099511628211ull + e.texture->contentStamp();
  }
  return stamps;
}

// Draws the screen's batches over the layer's picture when the screen under
// them is a plain clear and some of them hold still; false to draw them all
// as they are.
bool DrawThroughLayer(DrawState& s, int w, int h) {
  Layer& L = s.layer;
  // Off a screen that can use it, the picture is let go.
  auto drawDirectly = [&L] {
    L.picture.reset();
    L.valid = false;
    L.last.clear();
    return false;
  };
  // The picture stands for the screen's pixels one for one.
  const render::GlSurface* surface = render::CurrentSurface();
  if (s.used < kLeastLayered || !surface || surface->width() != w || surface->height() != h || w <= 0 || h <= 0 ||
      !render::RenderSystem::screenIsPlainClear()) {
    return drawDirectly();
  }
  if (!s.defaultMaterial) s.defaultMaterial = render::Material::Create(render::shaders::kUI);
  L.now.assign(s.used, {});
  L.bounded.assign(s.used, 0);
  // Custom materials that changed since they were drawn are drawn live.
  std::erase_if(L.changing, [&s](const render::Material* m) {
    for (std::size_t i = 0; i < s.used; ++i) {
      if (s.batches[i].material == m) return false;
    }
    return true;
  });
  bool anyLive = false;
  for (std::size_t i = 0; i < s.used; ++i) {
    const Batch& b = s.batches[i];
    LayerEntry& e = L.now[i];
    bool drawnInto = b.texture && dynamic_cast<const render::RenderTexture*>(b.texture.get());
    if (b.material) {
      // A stencil ties a batch to what earlier ones left in the screen's buffer.
      if (b.material->renderState().stencil.enabled) return drawDirectly();
      e.live = std::find(L.changing.begin(), L.changing.end(), b.material) != L.changing.end();
      if (!e.live && b.drawnMaterial == b.material && MaterialMovedSinceDrawn(b)) {
        L.changing.push_back(b.material);
        e.live = true;
      }
      e.material = b.material;
      e.version = b.material->version();
      e.state = b.material->renderState();
      e.textureStamps = MaterialTextureStamps(*b.material, drawnInto);
    }
    if (b.texture) {
      e.texture = b.texture.get();
      e.textureStamps = e.textureStamps * 1099511628211ull + b.texture->contentStamp();
    }
    // Live entries carry nothing else: a live batch's own changes leave the picture as it is.
    if (e.live || drawnInto) e = LiveEntry();
    anyLive = anyLive || e.live;
    L.bounded[i] = KeepsToBoxes(b, *s.defaultMaterial);
  }
  if (!anyLive) return drawDirectly();
  // A batch drawn into the picture comes before every live one: it may not
  // share a pixel with a live batch drawn before it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.used; ++i) {
    if (L.now[i].live) continue;
    for (std::size_t j = 0; j < i && !L.now[i].live; ++j) {
      if (!L.now[j].live) continue;
      if (!L.bounded[i] || !L.bounded[j] || SharePixel(s.batches[i], s.batches[j])) L.now[i] = LiveEntry();
    }
    if (!L.now[i].live) ++kept;
  }
  const bool still = L.now == L.last && s.builtChanges == L.lastChanges;
  L.last = L.now;
  L.lastChanges = s.builtChanges;
  if (!still || kept < 2) {
    L.valid = false;
    return false;
  }
  const std::uintptr_t context = render::GlContext::Current();
  if (!L.picture || L.picture->width() != w || L.picture->height() != h || L.context != context) {
    L.picture = render::RenderTexture::Create(w, h);
    L.picture->SetReadBackOnly(true);
    L.picture->SetFilterMode(render::FilterMode::Point);
    L.context = context;
    L.valid = false;
  }
  L.pick.assign(s.used, 0);
  if (!L.valid) {
    for (std::size_t i = 0; i < s.used; ++i) L.pick[i] = !L.now[i].live;
    render::RenderTexture* active = render::RenderTexture::active();
    render::RenderTexture::SetActive(L.picture.get());
    render::RenderSystem::ClearActive(true, true, render::RenderSystem::kSkyBlue);
    DrawBatches(s, static_cast<float>(w), static_cast<float>(h), Matrix4x4(1.0f), &L.pick);
    render::RenderTexture::SetActive(active);
    L.valid = true;
  }
  render::RenderSystem::Blit(*L.picture, nullptr);
  for (std::size_t i = 0; i < s.used; ++i) L.pick[i] = L.now[i].live;
  DrawBatches(s, static_cast<float>(w), static_cast<float>(h), Matrix4x4(1.0f), &L.pick);
  return true;
}

void DrawBatches(DrawState& s, float w, float h, const Matrix4x4& view, const std::vector<char>* pick) {
  if (s.used == 0) return;
  if (!s.defaultMaterial) s.defaultMaterial = render::Material::Create(render::shaders::kUI);
  if (!s.untexturedMaterial) s.untexturedMaterial = render::Material::Create(render::shaders::kUIUntextured);
  Matrix4x4 projection = glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f);
  static const int mainTex = render::Shader::PropertyToID("_MainTex");
  s.draws.assign(s.used, {});
  if (s.blocks.size() < s.used) s.blocks.resize(s.used);
  for (std::size_t i = 0; i < s.used; ++i) {
    if (pick && !(*pick)[i]) continue;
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
    b.drawnMaterial = b.material;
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
