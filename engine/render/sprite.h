#pragma once
// Sprite: a rectangle of a texture shown at pixelsPerUnit pixels per world
// unit, placed around its pivot (normalised within the rectangle, (0, 0) the
// bottom left).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine::render {

class Sprite : public Object {
 public:
  // Throws ArgumentException for a null texture, a rectangle outside it, or a
  // pixelsPerUnit that is not positive.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                        float pixelsPerUnit = 100.0f);
  Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // The pivot in pixels from the rectangle's bottom-left corner.
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  const Vector2& normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Local bounds in world units around the pivot (z extent 0).
  Bounds bounds() const;
  // The four corners (bottom-left, top-left, top-right, bottom-right) and their UVs.
  void GetQuad(Vector3 corners[4], Vector2 uvs[4]) const;
  // The sprite's mesh: the corners above in world units around the pivot,
  // and the triangles that SpriteRenderer draws them with.
  std::vector<Vector2> vertices() const;
  const std::vector<std::uint32_t>& triangles() const;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine::render
