#include "engine/render/graphics.h"

#include "engine/render/camera_hooks.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/animated_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pictures.h"
#include "engine/render/gl_context.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

struct Registry {
  std::vector<Renderer*> renderers;
  std::vector<Camera*> cameras;  // in enabling order
  std::vector<Light*> lights;
  std::uint64_t nextOrder = 1;
  Event<> beforeFrame;
  Event<> afterCameras;
  Event<Camera*> afterCameraContent;
  RenderStats stats;
  // The render phase's counts so far, and the last whole phase's.
  RenderStats frameStats, lastFrameStats;
  std::uint64_t cameraStamp = 0;
  // Whether the screen holds the picture of the current state.
  bool inFrame = false;
  bool redrawRequested = true;
  bool frameDrawn = false;
  const GlSurface* drawnSurface = nullptr;
  int drawnWidth = 0, drawnHeight = 0;
  std::uint64_t drawnTextures = 0;
  // Within the frame's drawing after the cameras: the screen holds nothing
  // but the frame's sky-blue clear.
  bool screenPlain = false;
  // The look of each drawing camera as last drawn, and of each target
  // texture's drawing: which cameras drew it, and its stamp after them.
  std::vector<CameraPicture> drawnPictures;
  struct TargetDrawing {
    const RenderTexture* target = nullptr;
    std::uint64_t cameras = 0;
    std::uint64_t stamp = 0;
    std::uint64_t frame = 0;
  };
  std::vector<TargetDrawing> drawnTargets;
  std::uint64_t drawnScreenCameras = 0;
  // This frame's textures that draw again only in part: the boxes (in
  // target pixels) that their cameras draw again, one after the other, and
  // the box being drawn.
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long long area() const { return static_cast<long long>(x1 - x0) * (y1 - y0); }
    // The smallest box holding this one and `o`.
    PixelBox Union(const PixelBox& o) const {
      return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
  };
  struct PartialDrawing {
    const RenderTexture* target = nullptr;
    std::vector<PixelBox> boxes;
  };
  std::vector<PartialDrawing> partialTargets;
  std::optional<PixelBox> drawingBox;
  // The pace of moves at rest (see SetRestingPace).
  float slowMotionStep = 0.0f;
  int framesPerMove = 1;
  std::uint64_t frame = 0;
  std::uint64_t screenDrawnFrame = 0;
  // Something moved a little and is not drawn yet.
  bool behind = false;
  int picturesDrawn = 0;
  std::function<std::uint64_t(Camera&)> contentStamp;
};

Registry& R() {
  static Registry registry;
  return registry;
}

GLenum GlCompare(CompareFunction f) {
  switch (f) {
    case CompareFunction::Never: return GL_NEVER;
    case CompareFunction::Less: return GL_LESS;
    case CompareFunction::Equal: return GL_EQUAL;
    case CompareFunction::LessEqual: return GL_LEQUAL;
    case CompareFunction::Greater: return GL_GREATER;
    case CompareFunction::NotEqual: return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual: return GL_GEQUAL;
    case CompareFunction::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLenum GlStencilOp(StencilOp op) {
  switch (op) {
    case StencilOp::Keep: return GL_KEEP;
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    case StencilOp::IncrementSaturate: return GL_INCR;
    case StencilOp::DecrementSaturate: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::IncrementWrap: return GL_INCR_WRAP;
    case StencilOp::DecrementWrap: return GL_DECR_WRAP;
  }
  return GL_KEEP;
}

// 1x1 textures for texture properties that nothing was assigned to.
Texture2D& DefaultTexture(const std::string& name) {
  static std::shared_ptr<Texture2D> white, black, grey, clear, bump;
  auto make = [](std::shared_ptr<Texture2D>& t, Color32 c) -> Texture2D& {
    if (!t) {
      t = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false, "default");
      t->SetPixel(0, 0, c);
      t->Apply(false);
    }
    return *t;
  };
  if (name == "black") return make(black, {0, 0, 0, 255});
  if (name == "grey" || name == "gray") return make(grey, {128, 128, 128, 255});
  if (name == "clear") return make(clear, {0, 0, 0, 0});
  if (name == "bump") return make(bump, {128, 128, 255, 255});
  return make(white, {255, 255, 255, 255});
}

// What the GL is known to be set to, so that draws change only what differs.
struct StateCache {
  bool valid = false;
  RenderState state;
  int stencilRef = 0;
  bool flipped = false;
  unsigned program = 0;
  // The material whose values the program holds, at this version, apart
  // from the properties that the last draw's block set (blockIds).
  const Material* material = nullptr;
  std::uint64_t materialVersion = 0;
  std::vector<int> blockIds;
  void Invalidate() {
    valid = false;
    program = 0;
    material = nullptr;
    blockIds.clear();
  }
};

StateCache g_cache;

void ApplyBlend(BlendMode b) {
  if (b == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  switch (b) {
    case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
    default: break;
  }
}

void ApplyState(const RenderState& s, int stencilRef, bool flipped, RenderStats& stats) {
  bool all = !g_cache.valid;
  const RenderState& c = g_cache.state;
  bool changed = false;
  if (all || s.blend != c.blend) ApplyBlend(s.blend), changed = true;
  if (all || s.zWrite != c.zWrite) glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE), changed = true;
  if (all || s.zTest != c.zTest) {
    // Always without writes needs no depth test; with writes it must stay on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(s.zTest));
    changed = true;
  }
  if (all || s.cull != c.cull) {
    if (s.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    changed = true;
  }
  if (all || flipped != g_cache.flipped) {
    // Clockwise triangles face the viewer; a mirroring transform turns them over.
    glFrontFace(flipped ? GL_CCW : GL_CW);
    changed = true;
  }
  if (all || !(s.stencil == c.stencil) || stencilRef != g_cache.stencilRef) {
    const StencilState& st = s.stencil;
    if (st.enabled) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GlCompare(st.compare), std::clamp(stencilRef, 0, 255), static_cast<GLuint>(st.readMask));
      glStencilOp(GlStencilOp(st.fail), GlStencilOp(st.zFail), GlStencilOp(st.pass));
      glStencilMask(static_cast<GLuint>(st.writeMask));
    } else {
      glDisable(GL_STENCIL_TEST);
    }
    changed = true;
  }
  if (changed) ++stats.stateChanges;
  g_cache.state = s;
  g_cache.stencilRef = stencilRef;
  g_cache.flipped = flipped;
  g_cache.valid = true;
}

struct CameraUniforms {
  Matrix4x4 view{1.0f};
  Matrix4x4 projection{1.0f};
  Matrix4x4 viewProjection{1.0f};
  Vector3 sky{1.0f}, equator{1.0f}, ground{1.0f};
  int lightCount = 0;
  Vector3 lightDir[4];
  Vector3 lightColor[4];
  std::uint64_t stamp = 0;
};

CameraUniforms MakeCameraUniforms(const Matrix4x4& view, const Matrix4x4& projection) {
  CameraUniforms u;
  u.view = view;
  u.projection = projection;
  u.viewProjection = projection * view;
  float k = RenderSettings::ambientIntensity();
  auto rgb = [k](const Color& c) { return Vector3(c.r * k, c.g * k, c.b * k); };
  u.sky = rgb(RenderSettings::ambientSkyColor());
  if (RenderSettings::ambientMode() == AmbientMode::Trilight) {
    u.equator = rgb(RenderSettings::ambientEquatorColor());
    u.ground = rgb(RenderSettings::ambientGroundColor());
  } else {
    u.equator = u.ground = u.sky;
  }
  for (Light* l : R().lights) {
    if (u.lightCount >= 4) break;
    if (!l->isActiveAndEnabled()) continue;
    u.lightDir[u.lightCount] = l->transform()->forward();
    const Color& c = l->color();
    u.lightColor[u.lightCount] = Vector3(c.r, c.g, c.b) * l->intensity();
    ++u.lightCount;
  }
  u.stamp = ++R().cameraStamp;
  return u;
}

// Sends the values of the shader's properties (only those of `only` when
// given): the block's where it has one, else the material's.
void SetMaterialUniforms(Shader& shader, const Material& material, const PropertyValues* block,
                         const std::vector<int>* only, RenderStats& stats) {
  const auto& props = shader.properties();
  for (std::size_t i = 0; i < props.size(); ++i) {
    int loc = shader.PropertyLocation(static_cast<int>(i));
    if (loc < 0) continue;
    int id = shader.propertyId(static_cast<int>(i));
    if (only && std::find(only->begin(), only->end(), id) == only->end()) continue;
    const PropertyValues::Entry* e = block ? block->Find(id) : nullptr;
    if (!e) e = material.values().Find(id);
    const ShaderProperty& p = props[i];
    if (p.type == ShaderPropertyType::Texture) {
      Texture* tex = e && e->texture ? e->texture.get() : nullptr;
      glActiveTexture(GL_TEXTURE0 + shader.TextureUnit(static_cast<int>(i)));
      if (tex) {
        tex->Bind();
      } else {
        DefaultTexture(p.defaultTexture).Bind();
      }
      ++stats.textureBinds;
      continue;
    }
    Vector4 v = e ? e->value : p.defaultValue;
    if (p.type == ShaderPropertyType::Color || p.type == ShaderPropertyType::Vector) {
      glUniform4f(loc, v.x, v.y, v.z, v.w);
    } else {
      glUniform1f(loc, v.x);
    }
    ++stats.uniformUploads;
  }
  glActiveTexture(GL_TEXTURE0);
}

void SetCameraUniforms(Shader& shader, const CameraUniforms& u, RenderStats& stats) {
  const auto& b = shader.builtins();
  auto sent = [&stats](int location) { return location >= 0 && (++stats.uniformUploads, true); };
  if (sent(b.view)) glUniformMatrix4fv(b.view, 1, GL_FALSE, &u.view[0][0]);
  if (sent(b.projection)) glUniformMatrix4fv(b.projection, 1, GL_FALSE, &u.projection[0][0]);
  if (sent(b.ambientSky)) glUniform3fv(b.ambientSky, 1, &u.sky[0]);
  if (sent(b.ambientEquator)) glUniform3fv(b.ambientEquator, 1, &u.equator[0]);
  if (sent(b.ambientGround)) glUniform3fv(b.ambientGround, 1, &u.ground[0]);
  if (sent(b.lightCount)) glUniform1i(b.lightCount, u.lightCount);
  if (u.lightCount > 0 && sent(b.lightDir)) glUniform3fv(b.lightDir, u.lightCount, &u.lightDir[0][0]);
  if (u.lightCount > 0 && sent(b.lightColor)) glUniform3fv(b.lightColor, u.lightCount, &u.lightColor[0][0]);
  shader.cameraStamp = u.stamp;
}

// Called before anything is written into the bound target.
void WritingBound() {
  Registry& r = R();
  if (!r.screenPlain) return;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  if (static_cast<unsigned>(bound) == CurrentSurface()->screenFramebuffer()) r.screenPlain = false;
}

// One draw: sets what differs from the last one, then submits.
void Draw(Mesh& mesh, int subMesh, const Matrix4x4& model, Material& material, const PropertyValues* block,
          const CameraUniforms& cam, RenderStats& stats) {
  Shader& shader = *material.shader();
  unsigned program = shader.Program();
  if (program != g_cache.program) {
    glUseProgram(program);
    g_cache.program = program;
    g_cache.material = nullptr;
    ++stats.programChanges;
  }
  if (shader.cameraStamp != cam.stamp) SetCameraUniforms(shader, cam, stats);
  const bool sameMaterial = g_cache.material == &material && g_cache.materialVersion == material.version();
  if (!sameMaterial || block || !g_cache.blockIds.empty()) {
    // With the material's values in place, only what this block sets and
    // what the last one set are sent.
    std::vector<int> ids;
    if (sameMaterial) {
      ids = g_cache.blockIds;
      if (block) {
        for (const auto& e : block->entries()) ids.push_back(e.id);
      }
    }
    SetMaterialUniforms(shader, material, block, sameMaterial ? &ids : nullptr, stats);
    g_cache.material = &material;
    g_cache.materialVersion = material.version();
    g_cache.blockIds.clear();
    if (block) {
      for (const auto& e : block->entries()) g_cache.blockIds.push_back(e.id);
    }
    ++stats.materialChanges;
  }
  const Matrix4x4 m3(model);
  float det = glm::determinant(glm::mat3(m3));
  ApplyState(material.renderState(), material.StencilReference(block), det < 0.0f, stats);
  const auto& b = shader.builtins();
  // A matrix the program already holds is not sent again (the UI's batches
  // all draw at the identity).
  auto send = [&stats](int location, std::optional<Matrix4x4>& held, const Matrix4x4& m) {
    if (location < 0 || held == m) return;
    glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
    held = m;
    ++stats.uniformUploads;
  };
  send(b.model, shader.heldModel, model);
  if (b.mvp >= 0) send(b.mvp, shader.heldMvp, cam.viewProjection * model);
  if (mesh.BindForDraw()) ++stats.meshUploads;
  WritingBound();
  mesh.DrawSubMesh(subMesh);
  ++stats.drawCalls;
}

struct DrawItem {
  Renderer* renderer;
  Mesh* mesh;
  int subMesh;
  Material* material;
  const PropertyValues* values;
  int queue;
  int sortingLayer;
  int sortingOrder;
  float distance;
  std::uint64_t order;
  Matrix4x4 model;
};

std::vector<DrawItem> g_items;

bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
  if (a.distance != b.distance) {
    // Opaque front to back (fewer overdrawn pixels), transparent back to front.
    return a.queue <= RenderQueue::GeometryLast ? a.distance < b.distance : a.distance > b.distance;
  }
  if (a.material != b.material) return a.material < b.material;
  if (a.order != b.order) return a.order < b.order;
  return a.subMesh < b.subMesh;
}

Mesh& BlitQuad() {
  static std::shared_ptr<Mesh> quad = [] {
    auto m = Mesh::Create("Blit quad");
    m->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    m->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
  }();
  return *quad;
}

void BindTarget(RenderTexture* target, int& width, int& height) {
  if (target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
    width = target->width();
    height = target->height();
  } else {
    GlSurface* s = CurrentSurface();
    glBindFramebuffer(GL_FRAMEBUFFER, s->screenFramebuffer());
    width = s->width();
    height = s->height();
  }
}

void ClearBound(bool depth, bool color, const Color& c) {
  WritingBound();
  GLbitfield bits = 0;
  if (color) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(1.0);
    glClearStencil(0);
    bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  }
  if (bits) glClear(bits);
  g_cache.Invalidate();
}

template <typename T>
void Remove(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Immediate drawing outside the frame leaves the screen unlike the frame's picture.
void DrawnOutsideFrame() {
  if (!R().inFrame) R().redrawRequested = true;
}

// A camera whose picture only code reads: it draws apart from the screen.
bool DrawsForReadBack(const Camera& c) { return c.targetTexture() && c.targetTexture()->readBackOnly(); }

// Whether the screen's picture may have changed since it was last drawn,
// leaving out the screen's own cameras.
bool ScreenNeedsDrawing() {
  Registry& r = R();
  if (r.redrawRequested) return true;
  const GlSurface* s = CurrentSurface();
  if (s != r.drawnSurface || s->width() != r.drawnWidth || s->height() != r.drawnHeight) return true;
  return Texture::contentChanges() != r.drawnTextures;
}

// The cameras whose pictures only code reads, in every frame they want:
// nothing on the screen shows them, so they neither need nor start a
// drawing of the screen.
void DrawReadBackCameras() {
  bool drew = false;
  for (Camera* c : RenderSystem::cameras()) {
    if (!DrawsForReadBack(*c) || !c->WantsToDraw()) continue;
    drew = true;
    try {
      RenderSystem::RenderCamera(*c);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  if (!drew) return;
  // The screen is the bound target between frames.
  int w = 0, h = 0;
  BindTarget(nullptr, w, h);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  g_cache.Invalidate();
}

// Whether the first camera that draws on the screen clears all of it with a colour.
bool FirstScreenCameraClearsAll(const std::vector<Camera*>& ordered, int w, int h) {
  for (Camera* c : ordered) {
    if (c->targetTexture()) continue;
    if (c->clearFlags() != CameraClearFlags::SolidColor) return false;
    Rect pr = c->pixelRect();
    return std::lround(pr.x) <= 0 && std::lround(pr.y) <= 0 && std::lround(pr.x + pr.width) >= w &&
           std::lround(pr.y + pr.height) >= h;
  }
  return false;
}

// The look of `camera` now, for comparing with its last drawing.
CameraPicture LookNow(Camera& camera) {
  Registry& r = R();
  const std::uint64_t extra = r.contentStamp ? r.contentStamp(camera) : 0;
  return LookOf(camera, r.renderers, extra);
}

const CameraPicture* DrawnPicture(const Camera& camera) {
  for (const CameraPicture& p : R().drawnPictures) {
    if (p.camera == camera.GetInstanceID()) return &p;
  }
  return nullptr;
}

// Whether `camera` must draw again, `framesSinceDrawn` after its last
// drawing: what it sees changed (by any move at all when `exact`; else by
// moves that the resting pace has come to), or code reads each of its
// pictures. A move left for later leaves the picture behind.
bool CameraNeedsDrawing(Camera& camera, const CameraPicture& now, bool exact, std::uint64_t framesSinceDrawn) {
  Registry& r = R();
  if (!camera.onPostRender.Empty()) return true;
  const CameraPicture* drawn = DrawnPicture(camera);
  if (!drawn) return true;
  const PictureChange change = Compare(*drawn, now);
  switch (change.kind) {
    case PictureChange::None: return false;
    case PictureChange::Changed: return true;
    case PictureChange::Moved:
      if (exact || (change.moved >= r.slowMotionStep &&
                    framesSinceDrawn >= static_cast<std::uint64_t>(r.framesPerMove))) {
        return true;
      }
      r.behind = true;
      return false;
  }
  return true;
}

// How the cameras of one texture draw again in part: the boxes round the
// renderers that came to their pace, and for each camera the picture that
// then stands in the texture (a renderer that moved less is kept where it
// was drawn).
struct PartialPlan {
  std::vector<Registry::PixelBox> boxes;
  std::vector<CameraPicture> pictures;
  bool behind = false;
};

// Whether two boxes touch or overlap.
bool Touch(const Registry::PixelBox& a, const Registry::PixelBox& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The partial drawing of a texture whose cameras saw only moves, or none
// when the texture draws whole: something else changed, a camera's picture
// is also drawn by code around it or by canvases, the first camera does not
// clear all of the texture, or the boxes cover much of it anyway.
std::optional<PartialPlan> PlanPartial(const RenderTexture& target, const std::vector<Camera*>& cameras,
                                       const std::vector<const CameraPicture*>& looks) {
  Registry& r = R();
  // A little wider than the corners' pixels: a pixel whose centre a
  // triangle's edge passes near.
  constexpr float kMargin = 2.0f;
  constexpr std::size_t kMaxBoxes = 4;
  const Camera& first = *cameras.front();
  const Rect firstRect = first.pixelRect();
  if (first.clearFlags() != CameraClearFlags::SolidColor || firstRect.x > 0.0f || firstRect.y > 0.0f ||
      firstRect.xMax() < static_cast<float>(target.width()) || firstRect.yMax() < static_cast<float>(target.height())) {
    return std::nullopt;
  }
  PartialPlan plan;
  for (std::size_t k = 0; k < cameras.size(); ++k) {
    Camera& c = *cameras[k];
    if (!c.onPreRender.Empty() || !c.onPostRender.Empty() || c.scissorRect()) return std::nullopt;
    if (r.contentStamp && r.contentStamp(c) != 0) return std::nullopt;
    const CameraPicture* drawn = DrawnPicture(c);
    if (!drawn) return std::nullopt;
    const std::optional<std::vector<SeenMove>> moves = MovesBetween(*drawn, *looks[k]);
    if (!moves) return std::nullopt;
    CameraPicture picture = *looks[k];
    const Rect pr = c.pixelRect();
    for (const SeenMove& m : *moves) {
      if (m.pixels < r.slowMotionStep) {
        picture.seen[m.index] = drawn->seen[m.index];
        plan.behind = true;
        continue;
      }
      Registry::PixelBox box;
      box.x0 = std::clamp(static_cast<int>(std::floor(pr.x + m.area.xMin() - kMargin)), 0, target.width());
      box.y0 = std::clamp(static_cast<int>(std::floor(pr.y + m.area.yMin() - kMargin)), 0, target.height());
      box.x1 = std::clamp(static_cast<int>(std::ceil(pr.x + m.area.xMax() + kMargin)), 0, target.width());
      box.y1 = std::clamp(static_cast<int>(std::ceil(pr.y + m.area.yMax() + kMargin)), 0, target.height());
      if (box.x1 > box.x0 && box.y1 > box.y0) plan.boxes.push_back(box);
    }
    plan.pictures.push_back(std::move(picture));
  }
  // Boxes that touch become one, until none does.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < plan.boxes.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < plan.boxes.size(); ++j) {
        if (!Touch(plan.boxes[i], plan.boxes[j])) continue;
        plan.boxes[i] = plan.boxes[i].Union(plan.boxes[j]);
        plan.boxes.erase(plan.boxes.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  if (plan.boxes.size() > kMaxBoxes) {
    Registry::PixelBox all = plan.boxes.front();
    for (const Registry::PixelBox& b : plan.boxes) all = all.Union(b);
    plan.boxes = {all};
  }
  long long area = 0;
  for (const Registry::PixelBox& b : plan.boxes) area += b.area();
  // Most of the texture: drawing it whole costs hardly more.
  if (area * 2 > static_cast<long long>(target.width()) * target.height()) return std::nullopt;
  return plan;
}

std::uint64_t CameraSet(const std::vector<Camera*>& cameras) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Camera* c : cameras) h = (h ^ static_cast<std::uint64_t>(c->GetInstanceID())) * 1099511628211ull;
  return h;
}

void RenderCameras(const std::vector<Camera*>& cameras) {
  Registry& r = R();
  for (std::size_t i = 0; i < cameras.size();) {
    const RenderTexture* target = cameras[i]->targetTexture().get();
    auto part = std::find_if(r.partialTargets.begin(), r.partialTargets.end(),
                             [target](const Registry::PartialDrawing& p) { return target && p.target == target; });
    // A texture drawn in part: its cameras (next to each other in the
    // order) draw in each box.
    std::size_t end = i + 1;
    if (part != r.partialTargets.end()) {
      while (end < cameras.size() && cameras[end]->targetTexture().get() == target) ++end;
    }
    const std::size_t passes = part != r.partialTargets.end() ? part->boxes.size() : 1;
    for (std::size_t pass = 0; pass < passes; ++pass) {
      if (part != r.partialTargets.end()) r.drawingBox = part->boxes[pass];
      for (std::size_t k = i; k < end; ++k) {
        try {
          RenderSystem::RenderCamera(*cameras[k]);
        } catch (const std::exception& e) {
          Log::Exception(e);
        }
      }
      r.drawingBox.reset();
    }
    r.picturesDrawn += static_cast<int>(end - i);
    i = end;
  }
}

// Which of the cameras that draw into textures draw this frame: a texture's
// cameras draw again together when any of them sees a change or the
// texture was drawn into by anything else since. The others leave
// `ordered`; `drawn` takes their pictures as they stand.
void ChooseTargets(std::vector<Camera*>& ordered, std::vector<CameraPicture>& looks, bool exact,
                   std::vector<CameraPicture>& drawn, std::vector<Registry::TargetDrawing>& targets) {
  Registry& r = R();
  std::vector<const RenderTexture*> done, skipped;
  for (Camera* first : ordered) {
    const RenderTexture* target = first->targetTexture().get();
    if (!target || std::find(done.begin(), done.end(), target) != done.end()) continue;
    done.push_back(target);
    std::vector<std::size_t> which;
    std::vector<Camera*> cameras;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (ordered[i]->targetTexture().get() == target) cameras.push_back(ordered[i]), which.push_back(i);
    }
    const std::uint64_t set = CameraSet(cameras);
    auto last = std::find_if(r.drawnTargets.begin(), r.drawnTargets.end(),
                             [target](const Registry::TargetDrawing& t) { return t.target == target; });
    const bool whole = last == r.drawnTargets.end() || last->cameras != set || last->stamp != target->drawStamp();
    bool needed = whole;
    const std::uint64_t since = needed ? 0 : r.frame - last->frame;
    for (std::size_t k = 0; k < cameras.size(); ++k) {
      // Every camera is asked, so that one left behind is known.
      if (CameraNeedsDrawing(*cameras[k], looks[which[k]], exact, since)) needed = true;
    }
    // Drawing in part draws the texture's cameras together, box by box.
    const bool together = which.back() - which.front() + 1 == which.size();
    std::optional<PartialPlan> plan;
    if (needed && !whole && !exact && together) {
      std::vector<const CameraPicture*> seen;
      for (std::size_t i : which) seen.push_back(&looks[i]);
      plan = PlanPartial(*target, cameras, seen);
    }
    if (plan) {
      for (CameraPicture& p : plan->pictures) drawn.push_back(std::move(p));
      r.partialTargets.push_back({target, std::move(plan->boxes)});
      r.behind = r.behind || plan->behind;
      targets.push_back({target, set, 0, r.frame});
    } else if (needed) {
      for (std::size_t i : which) drawn.push_back(looks[i]);
      targets.push_back({target, set, 0, r.frame});
    } else {
      for (Camera* c : cameras) drawn.push_back(*DrawnPicture(*c));
      targets.push_back(*last);
      skipped.push_back(target);
    }
  }
  std::vector<Camera*> kept;
  std::vector<CameraPicture> keptLooks;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const RenderTexture* target = ordered[i]->targetTexture().get();
    if (target && std::find(skipped.begin(), skipped.end(), target) != skipped.end()) continue;
    kept.push_back(ordered[i]);
    keptLooks.push_back(looks[i]);
  }
  ordered = std::move(kept);
  looks = std::move(keptLooks);
}

// One frame's drawing: the cameras into textures that need it, and the
// screen when its picture would change. `exact` draws any change at once,
// however slight.
void DrawFrame(bool exact) {
  Registry& r = R();
  int w = 0, h = 0;
  BindTarget(nullptr, w, h);
  const GlSurface* surface = CurrentSurface();
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(r.inFrame);
  r.behind = false;
  r.screenPlain = false;
  r.partialTargets.clear();
  std::vector<Camera*> ordered = RenderSystem::cameras();
  // Asked once: the clearing below depends on the cameras that draw.
  std::erase_if(ordered, [](Camera* c) { return DrawsForReadBack(*c) || !c->WantsToDraw(); });
  std::vector<CameraPicture> looks;
  looks.reserve(ordered.size());
  for (Camera* c : ordered) looks.push_back(LookNow(*c));
  std::vector<CameraPicture> drawn;
  std::vector<Registry::TargetDrawing> targets;
  ChooseTargets(ordered, looks, exact, drawn, targets);

  bool targetsDraw = false, screenNeeded = ScreenNeedsDrawing();
  std::vector<Camera*> screenCameras;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (ordered[i]->targetTexture()) {
      targetsDraw = true;
      continue;
    }
    screenCameras.push_back(ordered[i]);
    if (CameraNeedsDrawing(*ordered[i], looks[i], exact, r.frame - r.screenDrawnFrame)) screenNeeded = true;
  }
  const std::uint64_t screenSet = CameraSet(screenCameras);
  // A texture drawn anew is shown anew.
  screenNeeded = screenNeeded || targetsDraw || screenSet != r.drawnScreenCameras;
  if (!screenNeeded) {
    for (Camera* c : screenCameras) drawn.push_back(*DrawnPicture(*c));
  } else {
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (!ordered[i]->targetTexture()) drawn.push_back(looks[i]);
    }
    r.drawnScreenCameras = screenSet;
    r.screenDrawnFrame = r.frame;
    r.redrawRequested = false;
    r.drawnSurface = surface;
    r.drawnWidth = surface->width();
    r.drawnHeight = surface->height();
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    if (!FirstScreenCameraClearsAll(ordered, w, h)) ClearBound(true, true, RenderSystem::kSkyBlue);
  }
  r.drawnPictures = std::move(drawn);
  // The textures' cameras come first; what they draw is shown by this frame,
  // what is drawn into a texture from then on by the next.
  auto screenFirst = std::find_if(ordered.begin(), ordered.end(), [](Camera* c) { return !c->targetTexture(); });
  RenderCameras(std::vector<Camera*>(ordered.begin(), screenFirst));
  for (auto& t : targets) {
    if (t.stamp == 0 && t.target) t.stamp = t.target->drawStamp();
  }
  r.drawnTargets = std::move(targets);
  r.partialTargets.clear();
  if (screenNeeded) {
    r.drawnTextures = Texture::contentChanges();
    RenderCameras(std::vector<Camera*>(screenFirst, ordered.end()));
  }
  BindTarget(nullptr, w, h);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  g_cache.Invalidate();
  if (!screenNeeded) return;
  // No camera draws into the screen: it holds the clear alone.
  r.screenPlain = screenCameras.empty();
  r.afterCameras.Invoke();
  r.screenPlain = false;
  r.frameDrawn = true;
}

}  // namespace

void RenderSystem::Install(Engine& engine) {
  Registry& r = R();
  r.redrawRequested = true;
  r.drawnPictures.clear();
  r.drawnTargets.clear();
  r.drawnScreenCameras = 0;
  r.behind = false;
  engine.AddPhaseHook(FramePhase::Render, [] { RenderFrame(); });
  AnimationBindings::SetMaterialResolver(&ResolveAnimatedProperties);
  if (GlContext::Available()) {
    // Until the first frame, the screen shows the sky blue too.
    int w = 0, h = 0;
    BindTarget(nullptr, w, h);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    ClearBound(true, true, kSkyBlue);
  }
}

Event<>& RenderSystem::afterCameras() { return R().afterCameras; }
Event<Camera*>& AfterCameraContent() { return R().afterCameraContent; }

void RenderSystem::RenderFrame() {
  Registry& r = R();
  r.frameDrawn = false;
  r.frameStats = RenderStats();
  struct Keep {
    Registry& r;
    ~Keep() { r.lastFrameStats = r.frameStats; }
  } keep{r};
  if (!GlContext::Available()) return;
  r.beforeFrame.Invoke();
  DrawReadBackCameras();
  ++r.frame;
  DrawFrame(r.slowMotionStep <= 0.0f && r.framesPerMove <= 1);
}

Event<>& RenderSystem::beforeFrame() { return R().beforeFrame; }
void RenderSystem::RequestRedraw() { R().redrawRequested = true; }
bool RenderSystem::frameDrawn() { return R().frameDrawn; }
void RenderSystem::SetRestingPace(float slowMotionPixels, int framesPerMove) {
  R().slowMotionStep = std::max(0.0f, slowMotionPixels);
  R().framesPerMove = std::max(1, framesPerMove);
}
int RenderSystem::picturesDrawn() { return R().picturesDrawn; }
std::function<std::uint64_t(Camera&)>& CameraContentStamp() { return R().contentStamp; }

std::vector<Camera*> RenderSystem::cameras() {
  std::vector<Camera*> out;
  for (Camera* c : R().cameras) {
    if (c->isActiveAndEnabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    bool at = a->targetTexture() != nullptr, bt = b->targetTexture() != nullptr;
    if (at != bt) return at;
    return a->depth() < b->depth();
  });
  return out;
}

const std::vector<Renderer*>& RenderSystem::renderers() { return R().renderers; }
const std::vector<Light*>& RenderSystem::lights() { return R().lights; }
const RenderStats& RenderSystem::lastCameraStats() { return R().stats; }
const RenderStats& RenderSystem::lastFrameStats() { return R().lastFrameStats; }

RenderStats& RenderStats::operator+=(const RenderStats& o) {
  visibleRenderers += o.visibleRenderers;
  culledRenderers += o.culledRenderers;
  drawCalls += o.drawCalls;
  programChanges += o.programChanges;
  materialChanges += o.materialChanges;
  stateChanges += o.stateChanges;
  uniformUploads += o.uniformUploads;
  textureBinds += o.textureBinds;
  meshUploads += o.meshUploads;
  pixelsCovered += o.pixelsCovered;
  return *this;
}

void RenderSystem::Register(Renderer* r) {
  if (r->slot_ >= 0) return;
  auto& list = R().renderers;
  r->slot_ = static_cast<int>(list.size());
  r->order_ = R().nextOrder++;
  list.push_back(r);
}

void RenderSystem::Unregister(Renderer* r) {
  if (r->slot_ < 0) return;
  auto& list = R().renderers;
  // Swap with the last: draw order comes from the sort, not the list.
  Renderer* last = list.back();
  list[r->slot_] = last;
  last->slot_ = r->slot_;
  list.pop_back();
  r->slot_ = -1;
}

void RenderSystem::Register(Camera* c) {
  if (std::find(R().cameras.begin(), R().cameras.end(), c) == R().cameras.end()) R().cameras.push_back(c);
}
void RenderSystem::Unregister(Camera* c) { Remove(R().cameras, c); }
void RenderSystem::Register(Light* l) {
  if (std::find(R().lights.begin(), R().lights.end(), l) == R().lights.end()) R().lights.push_back(l);
}
void RenderSystem::Unregister(Light* l) { Remove(R().lights, l); }

void RenderSystem::RenderCamera(Camera& camera) {
  GlContext::Require("Camera::Render");
  if (!camera.targetTexture()) DrawnOutsideFrame();
  RenderStats stats;
  RenderTexture* target = camera.targetTexture().get();
  int tw = 0, th = 0;
  BindTarget(target, tw, th);
  Rect pr = camera.pixelRect();
  int px = static_cast<int>(std::lround(pr.x)), py = static_cast<int>(std::lround(pr.y));
  int pw = static_cast<int>(std::lround(pr.width)), ph = static_cast<int>(std::lround(pr.height));
  // The viewport keeps its full size; the scissor clips it to the target.
  int sx0 = std::clamp(px, 0, tw), sy0 = std::clamp(py, 0, th);
  int sx1 = std::clamp(px + pw, 0, tw), sy1 = std::clamp(py + ph, 0, th);
  if (const auto& limit = camera.scissorRect()) {
    sx0 = std::max(sx0, static_cast<int>(std::lround(limit->x)));
    sy0 = std::max(sy0, static_cast<int>(std::lround(limit->y)));
    sx1 = std::min(sx1, static_cast<int>(std::lround(limit->x + limit->width)));
    sy1 = std::min(sy1, static_cast<int>(std::lround(limit->y + limit->height)));
  }
  // A texture drawn again only round what moved (RenderCameras).
  if (const auto& box = R().drawingBox; box && target) {
    sx0 = std::max(sx0, box->x0), sy0 = std::max(sy0, box->y0);
    sx1 = std::min(sx1, box->x1), sy1 = std::min(sy1, box->y1);
  }
  if (pw <= 0 || ph <= 0 || sx1 <= sx0 || sy1 <= sy0) {
    R().stats = stats;
    return;
  }
  struct Count {
    RenderStats& stats;
    ~Count() { R().frameStats += stats; }
  } count{stats};
  camera.onPreRender.Invoke(&camera);
  BindTarget(target, tw, th);  // a listener may have bound something else
  glViewport(px, py, pw, ph);
  glEnable(GL_SCISSOR_TEST);
  glScissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
  stats.pixelsCovered += static_cast<long long>(sx1 - sx0) * (sy1 - sy0);
  switch (camera.clearFlags()) {
    case CameraClearFlags::SolidColor: ClearBound(true, true, camera.backgroundColor()); break;
    case CameraClearFlags::Depth: ClearBound(true, false, {}); break;
    case CameraClearFlags::Nothing: g_cache.Invalidate(); break;
  }

  CameraUniforms cam = MakeCameraUniforms(camera.worldToCameraMatrix(), camera.projectionMatrix());
  std::array<Plane, 6> planes = CalculateFrustumPlanes(cam.viewProjection);
  Vector3 camPos = camera.transform()->position();
  Vector3 camFwd = camera.transform()->forward();
  int mask = camera.cullingMask();

  g_items.clear();
  for (Renderer* r : R().renderers) {
    if (!r->isActiveAndEnabled()) continue;
    if (!LayerMask::Contains(mask, r->sceneObject()->layer())) continue;
    Mesh* mesh = r->drawMesh();
    const auto& mats = r->sharedMaterials();
    if (!mesh || mats.empty()) continue;
    Bounds b = r->bounds();
    if (!TestPlanesAABB(planes, b)) {
      ++stats.culledRenderers;
      continue;
    }
    ++stats.visibleRenderers;
    const Matrix4x4& model = r->transform()->localToWorldMatrix();
    float distance = glm::dot(b.center - camPos, camFwd);
    int sortingLayer = SortingLayer::GetLayerValueFromID(r->sortingLayerID());
    const PropertyValues* values = r->drawValues();
    int subs = mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) {
      Material* m = mats[std::min<std::size_t>(s, mats.size() - 1)].get();
      if (!m) continue;
      g_items.push_back({r, mesh, s, m, values, m->renderQueue(), sortingLayer, r->sortingOrder(), distance,
                         r->registrationOrder(), model});
    }
  }
  std::sort(g_items.begin(), g_items.end(), DrawsBefore);
  for (const DrawItem& item : g_items) {
    try {
      Draw(*item.mesh, item.subMesh, item.model, *item.material, item.values, cam, stats);
    } catch (const std::exception& e) {
      // One broken shader must not take the frame with it.
      Log::Exception(e);
      g_cache.Invalidate();
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  R().stats = stats;
  R().afterCameraContent.Invoke(&camera);
  camera.onPostRender.Invoke(&camera);
}

void RenderSystem::DrawMeshNow(Mesh& mesh, const Matrix4x4& model, Material& material, int subMesh,
                               const Matrix4x4& view, const Matrix4x4& projection, const MaterialPropertyBlock* block) {
  ImmediateDraw draw;
  draw.mesh = &mesh;
  draw.subMesh = subMesh;
  draw.material = &material;
  draw.block = block;
  draw.model = model;
  DrawMeshesNow({draw}, view, projection);
}

void RenderSystem::DrawMeshesNow(const std::vector<ImmediateDraw>& draws, const Matrix4x4& view,
                                 const Matrix4x4& projection) {
  GlContext::Require("DrawMeshesNow");
  DrawnOutsideFrame();
  // Other code may have changed anything since the last drawing; and
  // whatever this leaves, the next drawing finds unknown too.
  g_cache.Invalidate();
  RenderStats stats;
  bool scissored = false;
  struct Done {
    RenderStats& stats;
    bool& scissored;
    ~Done() {
      if (scissored) glDisable(GL_SCISSOR_TEST);
      R().frameStats += stats;
      glBindVertexArray(0);
      g_cache.Invalidate();
    }
  } done{stats, scissored};
  const CameraUniforms cam = MakeCameraUniforms(view, projection);
  for (const ImmediateDraw& d : draws) {
    if (!d.mesh || !d.material) continue;
    if (d.scissor) {
      if (!scissored) glEnable(GL_SCISSOR_TEST);
      scissored = true;
      const Rect& r = *d.scissor;
      glScissor(static_cast<GLint>(std::lround(r.x)), static_cast<GLint>(std::lround(r.y)),
                static_cast<GLsizei>(std::max(0L, std::lround(r.width))),
                static_cast<GLsizei>(std::max(0L, std::lround(r.height))));
    } else if (scissored) {
      glDisable(GL_SCISSOR_TEST);
      scissored = false;
    }
    const PropertyValues* block = d.block && !d.block->isEmpty() ? &d.block->values() : nullptr;
    Draw(*d.mesh, d.subMesh, d.model, *d.material, block, cam, stats);
  }
}

void RenderSystem::DrawMeshInto(RenderTexture* target, Mesh& mesh, const Matrix4x4& model, Material& material,
                                const Matrix4x4& view, const Matrix4x4& projection, const MaterialPropertyBlock* block) {
  GlContext::Require("DrawMeshInto");
  int w = 0, h = 0;
  BindTarget(target, w, h);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  DrawMeshNow(mesh, model, material, 0, view, projection, block);
}

void RenderSystem::Blit(Texture& source, RenderTexture* target, Material* material) {
  GlContext::Require("Blit");
  static std::shared_ptr<Material> copy;
  if (!copy) copy = Material::Create(shaders::kBlit);
  Material& m = material ? *material : *copy;
  int w = 0, h = 0;
  BindTarget(target, w, h);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  MaterialPropertyBlock block;
  // The source is held only for this draw.
  block.SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, &source));
  DrawMeshNow(BlitQuad(), Matrix4x4(1.0f), m, 0, Matrix4x4(1.0f), Matrix4x4(1.0f), &block);
}

bool RenderSystem::screenIsPlainClear() { return R().inFrame && R().screenPlain; }

void RenderSystem::ClearActive(bool clearDepth, bool clearColor, const Color& color) {
  GlContext::Require("ClearActive");
  if (!RenderTexture::active()) DrawnOutsideFrame();
  int w = 0, h = 0;
  BindTarget(RenderTexture::active(), w, h);
  glDisable(GL_SCISSOR_TEST);
  ClearBound(clearDepth, clearColor, color);
}

Image RenderSystem::ReadScreen() {
  GlContext::Require("ReadScreen");
  GlSurface* s = CurrentSurface();
  // A window's back buffer is undefined after a swap: a frame left undrawn
  // draws now, and so does a picture left a little behind a slow move.
  Registry& r = R();
  if (!r.inFrame && r.drawnSurface && (r.behind || (!s->headless() && !r.frameDrawn))) {
    if (!s->headless()) r.redrawRequested = true;
    DrawFrame(true);
  }
  Image img;
  img.width = s->width();
  img.height = s->height();
  img.channels = 3;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s->screenFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, img.pixels.data());
  return img;
}

}  // namespace engine::render
