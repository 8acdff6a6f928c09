/*
 * Keeps a copy of the vertices handed over and turns them into quads when the graphic's mesh is
 * populated; changing the vertices, material or texture marks it dirty.
 */
#include "engine/ui/canvas_renderer.h"

#include <algorithm>

namespace engine::ui {

void CanvasRenderer::SetVertices(const std::vector<CanvasVertex>& vertices, int count) {
  // A negative count becomes 0, and one past the end becomes the vector's size.
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(vertices.size())));
  vertices_.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(n));
  SetVerticesDirty();
}

void CanvasRenderer::Clear() {
  vertices_.clear();
  SetVerticesDirty();
}

void CanvasRenderer::SetMaterial(std::shared_ptr<render::Material> material, std::shared_ptr<render::Texture> texture) {
  texture_ = std::move(texture);
  Graphic::SetMaterial(std::move(material));
  SetVerticesDirty();
}

void CanvasRenderer::OnPopulateMesh(VertexHelper& vh) {
  if (!material()) return;
  // Rounds down: 10 vertices make 2 quads, while vertexCount() still says 10.
  const std::size_t quads = vertices_.size() / 4;
  for (std::size_t q = 0; q < quads; ++q) {
    UIVertex corners[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const CanvasVertex& v = vertices_[4 * q + i];
      corners[i] = UIVertex{v.position, v.color, v.uv0};
    }
    vh.AddUIVertexQuad(corners);
  }
}

}  // namespace engine::ui
