/*
 * Describes what a camera would draw as hashes and projected corners, so that two frames can be
 * compared without drawing. LookOf folds the camera's settings and the light into one hash, then
 * records for each visible renderer a hash of its state and the pixel places of its eight box
 * corners. Placement stays out of the state hash, so that motion can be measured in pixels instead
 * of merely noticed. Compare and MovesBetween pair the entries of two looks by index, which relies
 * on LookOf sorting them.
 */
#include "engine/render/camera_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

// Each value is mixed into the running result, so the order of the Add calls matters. Addresses go
// in too, so a hash means something only within the running process.
struct Hash {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  void Add(std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  void Add(float f) {
    std::uint32_t bits = 0;
    if (f == 0.0f) f = 0.0f;  // -0 draws as +0
    std::memcpy(&bits, &f, sizeof bits);
    Add(static_cast<std::uint64_t>(bits));
  }
  void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void Add(const Vector4& v) {
    for (int i = 0; i < 4; ++i) Add(v[i]);
  }
  void Add(const Color& c) { Add(Vector4(c.r, c.g, c.b, c.a)); }
};

void AddValues(Hash& h, const PropertyValues& values) {
  // The count goes in first, so that entries of one list can't pass for those of the next when
  // several are hashed in a row.
  h.Add(static_cast<std::uint64_t>(values.entries().size()));
  for (const PropertyValues::Entry& e : values.entries()) {
    h.Add(static_cast<std::uint64_t>(e.id));
    h.Add(static_cast<std::uint64_t>(e.type));
    h.Add(e.value);
    h.Add(e.texture.get());
    // The address alone would miss a texture whose contents change while the object stays the
    // same.
    if (e.texture) h.Add(e.texture->contentStamp());
  }
}

void AddState(Hash& h, const RenderState& s) {
  h.Add(static_cast<std::uint64_t>(s.blend));
  h.Add(static_cast<std::uint64_t>(s.zWrite));
  h.Add(static_cast<std::uint64_t>(s.zTest));
  h.Add(static_cast<std::uint64_t>(s.cull));
  const StencilState& st = s.stencil;
  h.Add(static_cast<std::uint64_t>(st.enabled));
  h.Add(static_cast<std::uint64_t>(st.reference));
  h.Add(static_cast<std::uint64_t>(std::hash<std::string>{}(st.referenceProperty)));
  h.Add(static_cast<std::uint64_t>(st.readMask));
  h.Add(static_cast<std::uint64_t>(st.writeMask));
  h.Add(static_cast<std::uint64_t>(st.compare));
  h.Add(static_cast<std::uint64_t>(st.pass));
  h.Add(static_cast<std::uint64_t>(st.fail));
  h.Add(static_cast<std::uint64_t>(st.zFail));
}

// The light the shaders see: ambient colours and the first four lights.
void AddLighting(Hash& h) {
  h.Add(static_cast<std::uint64_t>(RenderSettings::ambientMode()));
  h.Add(RenderSettings::ambientSkyColor());
  h.Add(RenderSettings::ambientEquatorColor());
  h.Add(RenderSettings::ambientGroundColor());
  h.Add(RenderSettings::ambientIntensity());
  int count = 0;
  for (Light* l : RenderSystem::lights()) {
    // Only active lights use up a place, so switching one off lets a later light into the hash.
    // Lights beyond the fourth active one don't affect it.
    if (count >= 4) break;
    if (!l->isActiveAndEnabled()) continue;
    const Vector3 f = l->transform()->forward();
    h.Add(f.x), h.Add(f.y), h.Add(f.z);
    h.Add(l->color());
    h.Add(l->intensity());
    ++count;
  }
}

// Everything of the renderer's drawing but where it stands.
std::uint64_t StateOf(Renderer& r, Mesh& mesh) {
  Hash h;
  h.Add(&mesh);
  // Catches a mesh edited in place, whose address stays the same.
  h.Add(mesh.version());
  for (const auto& m : r.sharedMaterials()) {
    // Added before the null test, so that an empty slot counts and filling or clearing it changes
    // the state.
    h.Add(m.get());
    if (!m) continue;
    h.Add(m->shader().get());
    h.Add(static_cast<std::uint64_t>(m->renderQueue()));
    AddState(h, m->renderState());
    AddValues(h, m->values());
  }
  if (const PropertyValues* values = r.drawValues()) AddValues(h, *values);
  h.Add(static_cast<std::uint64_t>(r.sortingLayerID()));
  h.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.sortingOrder())));
  return h.h;
}

}  // namespace

CameraPicture LookOf(Camera& camera, const std::vector<Renderer*>& renderers, std::uint64_t extraStamp) {
  CameraPicture picture;
  picture.camera = camera.GetInstanceID();
  const Rect pr = camera.pixelRect();
  Hash settings;
  // Position, rotation, field of view and orthographic size are not hashed here. They act through
  // the matrices and show up as moved corners, which Compare can report as Moved rather than
  // Changed.
  settings.Add(static_cast<std::uint64_t>(camera.orthographic()));
  settings.Add(pr.x), settings.Add(pr.y), settings.Add(pr.width), settings.Add(pr.height);
  settings.Add(static_cast<std::uint64_t>(camera.clearFlags()));
  settings.Add(camera.backgroundColor());
  settings.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(camera.cullingMask())));
  const Vector2Int size = camera.targetSize();
  settings.Add(camera.targetTexture().get());
  settings.Add(static_cast<std::uint64_t>(size.x)), settings.Add(static_cast<std::uint64_t>(size.y));
  settings.Add(extraStamp);
  AddLighting(settings);
  picture.settings = settings.h;

  const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const std::array<Plane, 6> planes = CalculateFrustumPlanes(viewProjection);
  const int mask = camera.cullingMask();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  picture.seen.reserve(renderers.size());
  for (Renderer* r : renderers) {
    // A renderer that fails one of these tests gets no entry. One that enters or leaves the view
    // therefore alters the list, and Compare answers Changed.
    if (!r->isActiveAndEnabled()) continue;
    if (!LayerMask::Contains(mask, r->sceneObject()->layer())) continue;
    Mesh* mesh = r->drawMesh();
    if (!mesh || r->sharedMaterials().empty()) continue;
    if (!TestPlanesAABB(planes, r->bounds())) continue;
    CameraPicture::Seen seen;
    seen.renderer = r->registrationOrder();
    // The determinant is negative for an odd number of mirrored axes: scale (-1, 1, 1) gives -1,
    // while (-1, -1, 1) gives 1. Flipping the lowest bit of the state makes a change of mirroring
    // count as Changed, not as a move.
    const Matrix4x4& model = r->transform()->localToWorldMatrix();
    // A mirrored object turns its faces the other way.
    seen.state = StateOf(*r, *mesh) ^ (glm::determinant(glm::mat3(model)) < 0.0f ? 1u : 0u);
    const Matrix4x4 toClip = viewProjection * model;
    const Bounds local = r->localBounds();
    const Vector3 lo = local.min(), hi = local.max();
    // The bits of i choose the corner: 5 is binary 101, so high x, low y, high z. An index means
    // the same corner in every look, which lets corners be compared one to one.
    for (int i = 0; i < 8; ++i) {
      const Vector4 p = toClip * Vector4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
      // Dividing by a w near zero or below would throw the point far off or mirror it, so NaN
      // marks it as having no place.
      if (p.w <= 1e-6f) {
        seen.corners[i] = Vector2(nan);
        continue;
      }
      // Maps -1..1 to pixels from the viewport's own corner: x 0.5 at width 800 gives 600.
      seen.corners[i] = Vector2((p.x / p.w * 0.5f + 0.5f) * pr.width, (p.y / p.w * 0.5f + 0.5f) * pr.height);
    }
    picture.seen.push_back(seen);
  }
  // Makes the look independent of the order of the incoming list.
  std::sort(picture.seen.begin(), picture.seen.end(),
            [](const CameraPicture::Seen& a, const CameraPicture::Seen& b) { return a.renderer < b.renderer; });
  return picture;
}

PictureChange Compare(const CameraPicture& drawn, const CameraPicture& now) {
  if (drawn.camera != now.camera || drawn.settings != now.settings || drawn.seen.size() != now.seen.size()) {
    return {PictureChange::Changed, 0.0f};
  }
  float moved = 0.0f;
  for (std::size_t i = 0; i < now.seen.size(); ++i) {
    const CameraPicture::Seen& a = drawn.seen[i];
    const CameraPicture::Seen& b = now.seen[i];
    // Also catches one renderer replacing another, which leaves the count unchanged.
    if (a.renderer != b.renderer || a.state != b.state) return {PictureChange::Changed, 0.0f};
    for (int c = 0; c < 8; ++c) {
      const Vector2 p = a.corners[c], q = b.corners[c];
      const bool pBehind = std::isnan(p.x), qBehind = std::isnan(q.x);
      // A corner that passes behind the camera, or comes back, has no measurable distance.
      if (pBehind != qBehind) return {PictureChange::Changed, 0.0f};
      if (pBehind) continue;
      // Takes the larger axis, not the diagonal: a shift of (3, 4) counts as 4.
      moved = std::max({moved, std::abs(p.x - q.x), std::abs(p.y - q.y)});
    }
  }
  // There is no tolerance here: the smallest shift is reported as Moved, and the caller judges by
  // the distance.
  if (moved == 0.0f) return {};
  return {PictureChange::Moved, moved};
}

std::optional<std::vector<SeenMove>> MovesBetween(const CameraPicture& drawn, const CameraPicture& now) {
  // Past this check both lists have the same length and the same renderers at each index. An empty
  // result then means that nothing moved, unlike nullopt.
  if (Compare(drawn, now).kind == PictureChange::Changed) return std::nullopt;
  std::vector<SeenMove> moves;
  for (std::size_t i = 0; i < now.seen.size(); ++i) {
    const auto& before = drawn.seen[i].corners;
    const auto& after = now.seen[i].corners;
    if (before == after) continue;
    SeenMove move;
    move.index = i;
    // If corner 0 is NaN, the loop returns on its first pass, before these are used.
    Vector2 lo = after[0], hi = after[0];
    for (int c = 0; c < 8; ++c) {
      const Vector2 p = before[c], q = after[c];
      // Without this corner the box can't be trusted to cover the renderer, so the whole answer is
      // given up.
      if (std::isnan(p.x) || std::isnan(q.x)) return std::nullopt;
      move.pixels = std::max({move.pixels, std::abs(p.x - q.x), std::abs(p.y - q.y)});
      lo = glm::min(lo, glm::min(p, q));
      hi = glm::max(hi, glm::max(p, q));
    }
    // Covers both places: x from 10 to 20 before and 14 to 24 after gives x 10, width 14.
    move.area = Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    moves.push_back(move);
  }
  return moves;
}

}  // namespace engine::render
