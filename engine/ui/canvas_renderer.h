#pragma once
// A UI graphic drawn from a vertex list that its owner hands over whole:
// every four consecutive vertices are one quad, corners in order round it
// (a triangle is a quad whose first corner is doubled). Positions are in the
// object's local space. Without a material it draws nothing.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// One vertex as a mesh builder writes it; the canvas draws its position,
// colour and first texture coordinate.
struct CanvasVertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f};
  Color32 color;
  Vector2 uv0{0.0f};
  Vector2 uv1{0.0f};
  Vector4 tangent{0.0f};
};

class CanvasRenderer : public Graphic {
 public:
  // Strokes and marks drawn this way take no touches.
  CanvasRenderer() { SetRaycastTarget(false); }

  // The first `count` vertices of `vertices` (all of them when there are
  // fewer); a count that is not a multiple of 4 leaves out the last
  // incomplete quad.
  void SetVertices(const std::vector<CanvasVertex>& vertices, int count);
  void Clear();
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<CanvasVertex>& vertices() const { return vertices_; }

  // The material and the texture it draws with (none: nothing is drawn).
  void SetMaterial(std::shared_ptr<render::Material> material, std::shared_ptr<render::Texture> texture = nullptr);
  std::shared_ptr<render::Texture> mainTexture() const override { return texture_; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::vector<CanvasVertex> vertices_;
  std::shared_ptr<render::Texture> texture_;
};

}  // namespace engine::ui
