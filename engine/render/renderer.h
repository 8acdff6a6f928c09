#pragma once
// Renderers: what cameras draw. An enabled renderer on an active object is
// registered with the render system, so that cameras never scan the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

namespace engine::render {

class Renderer : public Component {
 public:
  ~Renderer() override;

  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  // This renderer's own copy of its first material, made on first use.
  std::shared_ptr<Material> material();
  // Own copies of every material.
  const std::vector<std::shared_ptr<Material>>& materials();

  int sortingLayerID() const { return sortingLayerId_; }
  void SetSortingLayerID(int id) { sortingLayerId_ = id; }
  std::string sortingLayerName() const;
  // An unknown name falls back to "Default", with a warning.
  void SetSortingLayerName(const std::string& name);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

  // Bounds in world space (the local bounds through the world matrix).
  Bounds bounds() const;
  virtual Bounds localBounds() const = 0;

  // For the render system: the mesh to draw (nullptr: nothing), and the
  // values drawn over the materials.
  virtual Mesh* drawMesh() = 0;
  virtual const PropertyValues* drawValues() const { return block_.isEmpty() ? nullptr : &block_.values(); }
  std::uint64_t registrationOrder() const { return order_; }

 protected:
  Renderer() = default;
  Renderer(const Renderer& other);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  MaterialPropertyBlock block_;

 private:
  friend class RenderSystem;
  friend class RendererPropertyTarget;  // animated values go into block_
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> ownMaterial_;
  int sortingLayerId_ = 0;
  int sortingOrder_ = 0;
  int slot_ = -1;
  std::uint64_t order_ = 0;
};

class MeshFilter : public Component {
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_) {}
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    own_ = false;
  }
  // This object's own copy of its mesh, made on first use.
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    own_ = true;
  }

 private:
  std::shared_ptr<Mesh> mesh_;
  bool own_ = false;
};

// Draws the mesh of the MeshFilter beside it, sub-mesh i with material i
// (the last material repeats for further sub-meshes).
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other) : Renderer(other) {}
  Bounds localBounds() const override;
  Mesh* drawMesh() override;

 private:
  MeshFilter* filter() const;
};

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();
  SpriteRenderer(const SpriteRenderer& other);

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s);
  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  bool flipX() const { return flipX_; }
  void SetFlipX(bool f);
  bool flipY() const { return flipY_; }
  void SetFlipY(bool f);

  Bounds localBounds() const override;
  Mesh* drawMesh() override;
  const PropertyValues* drawValues() const override;

 private:
  void Rebuild();
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flipX_ = false, flipY_ = false;
  std::shared_ptr<Mesh> quad_;
  bool quadDirty_ = true;
  mutable PropertyValues values_;
};

}  // namespace engine::render
