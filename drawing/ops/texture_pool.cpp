/*
 * Recycles textures of one size and format and destroys them at the end of their use. The pool
 * keeps a reference to each texture it makes, even while it is lent out, and the stack holds those
 * ready for reuse. Pop takes from the stack before creating, Push returns to it, and Dispose ends
 * both. The two small owners below destroy a single texture each.
 */
#include "drawing/ops/texture_pool.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace DrawSystem {

using engine::render::Texture2D;

TexturePool::TexturePool(Vector2<int> size, engine::render::TextureFormat format) : _size(size), _format(format) {
  if (size.x <= 0 || size.y <= 0) throw engine::ArgumentException("TexturePool: size " + size.ToString());
  _madeTextures.reserve(5);
  _stack.reserve(5);
}

TexturePool::~TexturePool() { Dispose(); }

std::shared_ptr<Texture2D> TexturePool::Pop() {
  if (_disposed) throw engine::InvalidOperationException("TexturePool: popped after it was disposed");
  // The texture pushed last is handed out first, with whatever pixels it still has.
  if (!_stack.empty()) {
    auto t = std::move(_stack.back());
    _stack.pop_back();
    return t;
  }
  auto t = std::make_shared<Texture2D>(_size.x, _size.y, _format, false, "DrawingPoolTexture");
  _madeTextures.push_back(t);
  return t;
}

bool TexturePool::Owns(const Texture2D* texture) const {
  return std::any_of(_madeTextures.begin(), _madeTextures.end(), [&](const auto& t) { return t.get() == texture; });
}

void TexturePool::Push(std::shared_ptr<Texture2D> texture) {
  if (!texture) return;
  // A disposed pool also refuses. Its ownership list is empty by then, so a late texture is logged
  // and released but not destroyed here.
  if (texture->width() != _size.x || texture->height() != _size.y || texture->format() != _format || _disposed) {
    engine::Log::Warning("TexturePool: refused a texture of " + std::to_string(texture->width()) + " x " +
                         std::to_string(texture->height()));
    if (Owns(texture.get())) {
      // The parameter still holds a reference, so the pointer stays valid for the destruction
      // after the pool drops its own.
      RemoveOwnership(texture.get());
      engine::Object::DestroyImmediate(texture.get());
    }
    return;
  }
  _stack.push_back(std::move(texture));
}

void TexturePool::RemoveOwnership(const Texture2D* texture) {
  std::erase_if(_madeTextures, [&](const auto& t) { return t.get() == texture; });
}

void TexturePool::Dispose() {
  while (!_stack.empty()) {
    auto t = std::move(_stack.back());
    _stack.pop_back();
    // A stacked texture the pool does not own, either pushed from elsewhere or released by
    // RemoveOwnership, only loses this reference.
    if (Owns(t.get())) {
      RemoveOwnership(t.get());
      engine::Object::DestroyImmediate(t.get());
    }
  }
  // What remains are textures still lent out; their holders may already have destroyed them.
  for (auto& t : _madeTextures) {
    if (!t->IsDestroyed()) engine::Object::DestroyImmediate(t.get());
  }
  _madeTextures.clear();
  _disposed = true;
}

void TrashTexture::Trash() {
  if (_texture) {
    if (!_texture->IsDestroyed()) engine::Object::DestroyImmediate(_texture.get());
    // Resetting makes a second Trash, such as the destructor's after Dispose, do nothing.
    _texture.reset();
  }
}

void TextureDestroyer::OnDestroy() {
  if (Texture && !Texture->IsDestroyed()) engine::Object::DestroyImmediate(Texture.get());
  Texture.reset();
}

}  // namespace DrawSystem
