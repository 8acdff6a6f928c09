/*
 * Supplies cameras with a mesh, values and world bounds for each renderer, and keeps renderers
 * registered with RenderSystem while enabled. Materials and meshes are shared until someone asks
 * for an own copy; a flag beside each records whether that copy exists. MeshRenderer takes its
 * mesh from the MeshFilter beside it, while SpriteRenderer builds a quad lazily when it is drawn.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"

namespace engine::render {

// ---- Renderer ----

Renderer::Renderer(const Renderer& other)
    : Component(other),
      block_(other.block_),
      materials_(other.materials_),
      ownMaterial_(other.materials_.size(), false),
      sortingLayerId_(other.sortingLayerId_),
      sortingOrder_(other.sortingOrder_) {}

// Also runs for renderers that were never enabled or are already unregistered, so Unregister has
// to accept those. The derived part is gone by now, so it must not call drawMesh or localBounds.
Renderer::~Renderer() { RenderSystem::Unregister(this); }

void Renderer::OnEnable() { RenderSystem::Register(this); }
void Renderer::OnDisable() { RenderSystem::Unregister(this); }
void Renderer::OnDestroy() { RenderSystem::Unregister(this); }

// Replaces slot 0 only and keeps further slots. materials_ and ownMaterial_ must stay the same
// length, since both are read with one index.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    ownMaterial_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    ownMaterial_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  ownMaterial_.assign(materials_.size(), false);
}

// The first call replaces the shared material in slot 0 with a copy, so edits stay off other
// renderers; later calls return that same copy, and so does sharedMaterial(). Setting a shared
// material clears the flag, and the next call copies again.
std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  if (!ownMaterial_[0]) {
    auto copy = std::make_shared<Material>(*materials_[0]);
    copy->SetName(materials_[0]->name() + " (Instance)");
    materials_[0] = std::move(copy);
    ownMaterial_[0] = true;
  }
  return materials_[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i] && !ownMaterial_[i]) {
      auto copy = std::make_shared<Material>(*materials_[i]);
      copy->SetName(materials_[i]->name() + " (Instance)");
      materials_[i] = std::move(copy);
      ownMaterial_[i] = true;
    }
  }
  return materials_;
}

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerId_); }

void Renderer::SetSortingLayerName(const std::string& name) {
  if (!SortingLayer::Exists(name)) {
    Log::Warning("there is no sorting layer named '" + name + "'; using \"Default\"");
  }
  sortingLayerId_ = SortingLayer::NameToID(name);
}

Bounds Renderer::bounds() const {
  Bounds local = localBounds();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Vector3 center = Vector3(m * Vector4(local.center, 1.0f));
  // Extents of the transformed box: |M| times the local extents.
  Vector3 e(0.0f);
  // Each matrix column is a local axis in world space, and absolute values stop rotated or
  // mirrored axes from cancelling. Extents (1, 2, 0.5) turned 90 degrees about z give (0, 1, 0) +
  // (2, 0, 0) + (0, 0, 0.5) = (2, 1, 0.5).
  for (int col = 0; col < 3; ++col) {
    Vector3 axis = Vector3(m[col]) * local.extents[col];
    e += glm::abs(axis);
  }
  Bounds b;
  b.center = center;
  b.extents = e;
  return b;
}

// ---- MeshFilter / MeshRenderer ----

std::shared_ptr<Mesh> MeshFilter::mesh() {
  // A mesh given through SetMesh already counts as own and is returned uncopied.
  if (mesh_ && !own_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    // A copy is named as the engine names clones, so that it can be told
    // from its mesh by name.
    copy->SetName(mesh_->name() + "(Clone)");
    mesh_ = std::move(copy);
    own_ = true;
  }
  return mesh_;
}

MeshFilter* MeshRenderer::filter() const { return GetComponent<MeshFilter>(); }

Bounds MeshRenderer::localBounds() const {
  MeshFilter* f = filter();
  return f && f->sharedMesh() ? f->sharedMesh()->bounds() : Bounds();
}

// The filter keeps ownership, so the pointer lasts only while it holds this mesh.
Mesh* MeshRenderer::drawMesh() {
  MeshFilter* f = filter();
  return f ? f->sharedMesh().get() : nullptr;
}

// ---- SpriteRenderer ----

namespace {
// One material serves all sprite renderers that keep the default, so an edit through
// sharedMaterial() shows on each of them.
std::shared_ptr<Material> DefaultSpriteMaterial() {
  static std::shared_ptr<Material> m = Material::Create(shaders::kSprite);
  return m;
}
}  // namespace

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(DefaultSpriteMaterial()); }

// The quad is left out on purpose: quadDirty_ starts true, so the copy builds its own on first
// draw and neither overwrites the other's vertices.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Renderer(other), sprite_(other.sprite_), color_(other.color_), flipX_(other.flipX_), flipY_(other.flipY_) {}

// Like the other setters, this only marks the quad; several changes before a draw cost one
// rebuild.
void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> s) {
  sprite_ = std::move(s);
  quadDirty_ = true;
}
void SpriteRenderer::SetColor(const Color& c) {
  color_ = c;
  quadDirty_ = true;
}
void SpriteRenderer::SetFlipX(bool f) {
  flipX_ = f;
  quadDirty_ = true;
}
void SpriteRenderer::SetFlipY(bool f) {
  flipY_ = f;
  quadDirty_ = true;
}

Bounds SpriteRenderer::localBounds() const {
  if (!sprite_) return Bounds();
  Bounds b = sprite_->bounds();
  // Flipping mirrors about the local origin, so a centre at x = 0.25 moves to -0.25 while the
  // extents stay.
  if (flipX_) b.center.x = -b.center.x;
  if (flipY_) b.center.y = -b.center.y;
  return b;
}

// Needs a sprite, which drawMesh checks first.
void SpriteRenderer::Rebuild() {
  if (!quad_) {
    quad_ = Mesh::Create("Sprite quad");
    quad_->MarkDynamic();
  }
  Vector3 c[4];
  Vector2 uv[4];
  sprite_->GetQuad(c, uv);
  for (auto& p : c) {
    if (flipX_) p.x = -p.x;
    if (flipY_) p.y = -p.y;
  }
  quad_->Clear();
  quad_->SetVertices({c[0], c[1], c[2], c[3]});
  quad_->SetUVs({uv[0], uv[1], uv[2], uv[3]});
  // The tint goes into the vertices, so differently coloured sprites can share one material.
  Color32 col(color_);
  quad_->SetColors32({col, col, col, col});
  // The sprite shader draws both faces, so a flipped quad still shows.
  quad_->SetTriangles(sprite_->triangles());
  quadDirty_ = false;
}

Mesh* SpriteRenderer::drawMesh() {
  if (!sprite_) return nullptr;
  if (quadDirty_) Rebuild();
  return quad_.get();
}

const PropertyValues* SpriteRenderer::drawValues() const {
  static const int mainTex = Shader::PropertyToID("_MainTex");
  // Starts afresh from the block on each call, so a _MainTex set there wins over the sprite's
  // texture. The result points to a member that the next call overwrites.
  values_ = block_.values();
  if (sprite_ && !values_.Find(mainTex)) values_.SetTexture(mainTex, sprite_->texture());
  return &values_;
}

}  // namespace engine::render
