#pragma once
// Graphics of the UI canvas: the vertex builder that every UI mesh is made
// with, the Graphic base (colour, material, raycast target), Image and
// RawImage.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_changes.h"

namespace engine::render {
class Material;
class Sprite;
class Texture;
}  // namespace engine::render

namespace engine::ui {

class Canvas;

struct UIVertex {
  Vector3 position{0.0f};  // in the graphic's local space
  Color32 color;
  Vector2 uv{0.0f};
};

// Collects the vertices and triangles of one graphic.
class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  void AddVert(const Vector3& position, const Color32& color, const Vector2& uv) {
    vertices_.push_back({position, color, uv});
  }
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  // Throws ArgumentException for an index past the vertices.
  void AddTriangle(int a, int b, int c);
  // Four corners in order round the quad.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  void SetVertex(int i, const UIVertex& v) { vertices_.at(i) = v; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }

  // The material to draw with; none: the default UI material.
  const std::shared_ptr<render::Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<render::Material> m);
  // The texture drawn (none: white).
  virtual std::shared_ptr<render::Texture> mainTexture() const { return nullptr; }

  // A colour that multiplies `color` when drawn (the state colours of
  // buttons): set at once, or faded towards over `duration` seconds.
  const Color& tint() const { return tint_; }
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true);

  RectTransform* rectTransform() const;
  // The nearest canvas above, or null.
  Canvas* canvas() const;

  // The mesh must be rebuilt before it is next drawn.
  void SetVerticesDirty() {
    dirty_ = true;
    UiChanges::Graphics();
  }
  // The same, and the layout may depend on what changed (a text's size).
  void SetAllDirty() {
    dirty_ = true;
    UiChanges::Layout();
  }
  // The graphic's mesh, rebuilt when dirty or when its rectangle changed.
  const VertexHelper& GetMesh();

  // Whether a screen point inside the rectangle counts as a hit.
  virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const { return true; }

 protected:
  Graphic() = default;
  Graphic(const Graphic& other);
  void Update() override;
  // Subclasses that override these call them.
  void OnEnable() override;
  void OnDisable() override;

  // Called before the mesh is handed out: a chance to mark it dirty.
  virtual void PrepareMesh() {}
  // Fills `vh` with the graphic's mesh in local space. The default is one
  // quad over the rectangle in `color`.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  Color color_ = Color::White();
  Color tint_ = Color::White();
  Color fadeFrom_ = Color::White(), fadeTo_ = Color::White();
  float fadeTime_ = 0.0f, fadeDuration_ = 0.0f;
  bool fadeUnscaled_ = true;
  bool raycastTarget_ = true;
  std::shared_ptr<render::Material> material_;
  VertexHelper mesh_;
  Rect builtRect_{0, 0, -1, -1};
  bool dirty_ = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1.
  // Radial360: Bottom 0, Right 1, Top 2, Left 3.

  const std::shared_ptr<render::Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<render::Sprite> s);
  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; SetVerticesDirty(); }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; SetVerticesDirty(); }
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; SetVerticesDirty(); }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool c) { fillClockwise_ = c; SetVerticesDirty(); }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; SetVerticesDirty(); }

  std::shared_ptr<render::Texture> mainTexture() const override;
  // The sprite's size in UI units (0 without a sprite).
  Vector2 preferredSize() const;
  // Sets the rectangle's size to the sprite's.
  void SetNativeSize();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<render::Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

class RawImage : public Graphic {
 public:
  const std::shared_ptr<render::Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<render::Texture> t) { texture_ = std::move(t); SetVerticesDirty(); }
  // The part of the texture shown, in normalised coordinates.
  const Rect& uvRect() const { return uvRect_; }
  void SetUVRect(const Rect& r) { uvRect_ = r; SetVerticesDirty(); }
  std::shared_ptr<render::Texture> mainTexture() const override { return texture_; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<render::Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine::ui
