// PolygonCollider2DExtensions: a 2-D collider shaped like a sprite's mesh.
#include "engine/core/exception.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

void PolygonCollider2DExtensions::SetPath(engine::PolygonCollider2D* collider, const engine::render::Sprite* sprite) {
  if (!collider || collider->IsDestroyed()) throw engine::ArgumentException("SetPath needs a polygon collider");
  if (!sprite) throw engine::ArgumentException("SetPath needs a sprite");
  const std::vector<engine::Vector2> vertices = sprite->vertices();
  const std::vector<std::uint32_t>& triangles = sprite->triangles();
  // Integer division ignores one or two trailing indices that do not complete a triangle.
  const int paths = static_cast<int>(triangles.size() / 3);
  // The count is set before the loop so that each index k passed to SetPath is below it. Indices 0
  // 1 2 2 1 3 give two paths that share an edge.
  collider->SetPathCount(paths);
  for (int k = 0; k < paths; ++k) {
    // at() throws std::out_of_range for an index beyond the vertices.
    collider->SetPath(k, {vertices.at(triangles[3 * k]), vertices.at(triangles[3 * k + 1]),
                          vertices.at(triangles[3 * k + 2])});
  }
}

}  // namespace Skitmaster
