/*
 * Checks a texture rectangle once, at construction, and derives the sprite's geometry from it on
 * request. GetQuad does the arithmetic, and vertices and bounds reuse its corners, so the three
 * agree.
 */
#include "engine/render/sprite.h"

namespace engine::render {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
  return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : Object(texture ? texture->name() : "Sprite"), texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {
  if (!texture_) throw ArgumentException("a sprite needs a texture");
  // Written as a negation so that NaN is refused too.
  if (!(pixelsPerUnit > 0.0f)) throw ArgumentException("a sprite needs a positive pixelsPerUnit");
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.xMax() > texture_->width() ||
      rect.yMax() > texture_->height()) {
    throw ArgumentException("the sprite rectangle lies outside its " + std::to_string(texture_->width()) + "x" +
                            std::to_string(texture_->height()) + " texture");
  }
}

void Sprite::GetQuad(Vector3 corners[4], Vector2 uvs[4]) const {
  // The pivot lands on the origin: a rectangle 4 pixels wide with pivot 0.5 at 0.5 pixels per unit
  // runs from -4 to 4.
  float x0 = -pivot_.x * rect_.width / pixelsPerUnit_;
  float y0 = -pivot_.y * rect_.height / pixelsPerUnit_;
  float x1 = x0 + rect_.width / pixelsPerUnit_;
  float y1 = y0 + rect_.height / pixelsPerUnit_;
  corners[0] = {x0, y0, 0.0f};
  corners[1] = {x0, y1, 0.0f};
  corners[2] = {x1, y1, 0.0f};
  corners[3] = {x1, y0, 0.0f};
  float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
  // Pixel edges over the texture size: x 8 and width 16 in a 64-pixel texture give u 0.125 to
  // 0.375.
  float u0 = rect_.x / tw, v0 = rect_.y / th, u1 = rect_.xMax() / tw, v1 = rect_.yMax() / th;
  uvs[0] = {u0, v0};
  uvs[1] = {u0, v1};
  uvs[2] = {u1, v1};
  uvs[3] = {u1, v0};
}

std::vector<Vector2> Sprite::vertices() const {
  Vector3 c[4];
  Vector2 uv[4];
  GetQuad(c, uv);
  return {Vector2(c[0]), Vector2(c[1]), Vector2(c[2]), Vector2(c[3])};
}

const std::vector<std::uint32_t>& Sprite::triangles() const {
  // Indices follow GetQuad's corner order; both triangles share the diagonal from bottom left to
  // top right.
  static const std::vector<std::uint32_t> quad{0, 1, 2, 0, 2, 3};
  return quad;
}

Bounds Sprite::bounds() const {
  Vector3 c[4];
  Vector2 uv[4];
  GetQuad(c, uv);
  Bounds b;
  // Corners 0 and 2 are the minimum and maximum because the constructor requires positive sizes
  // and pixelsPerUnit.
  b.SetMinMax(c[0], c[2]);
  return b;
}

}  // namespace engine::render
