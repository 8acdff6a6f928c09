#pragma once
// Owners of the canvas's textures: the pool that recycles canvas-sized
// textures, the handle that destroys a texture unless its receiver takes it,
// and the component that destroys a texture with its scene object.
#include <memory>
#include <vector>

#include "drawing/ops/vector2.h"
#include "engine/core/component.h"
#include "engine/render/texture.h"

namespace DrawSystem {

class TexturePool {
 public:
  TexturePool(Vector2<int> size, engine::render::TextureFormat format);
  ~TexturePool();
  TexturePool(const TexturePool&) = delete;
  TexturePool& operator=(const TexturePool&) = delete;

  Vector2<int> Size() const { return _size; }
  engine::render::TextureFormat TextureFormat() const { return _format; }

  // A texture of the pool's size and format: a recycled one, or a new one
  // (no mipmaps) that the pool owns. Throws engine::InvalidOperationException
  // once disposed.
  std::shared_ptr<engine::render::Texture2D> Pop();
  // Offers a texture for reuse. One of another size or format is refused
  // (logged, and destroyed when the pool owns it), so Pop never hands out a
  // wrong-sized texture.
  void Push(std::shared_ptr<engine::render::Texture2D> texture);
  // The pool no longer destroys `texture`.
  void RemoveOwnership(const engine::render::Texture2D* texture);
  // Destroys every texture the pool still owns, stacked or not. Twice is harmless.
  void Dispose();
  bool IsDisposed() const { return _disposed; }
  bool Owns(const engine::render::Texture2D* texture) const;

 private:
  std::vector<std::shared_ptr<engine::render::Texture2D>> _madeTextures;
  std::vector<std::shared_ptr<engine::render::Texture2D>> _stack;
  Vector2<int> _size;
  engine::render::TextureFormat _format;
  bool _disposed = false;
};

// Destroys its texture when disposed (or released), unless the receiver
// took the texture away first.
class TrashTexture {
 public:
  explicit TrashTexture(std::shared_ptr<engine::render::Texture2D> texture) : _texture(std::move(texture)) {}
  ~TrashTexture() { Trash(); }
  TrashTexture(const TrashTexture&) = delete;
  TrashTexture& operator=(const TrashTexture&) = delete;

  engine::render::Texture2D* Texture() const { return _texture.get(); }
  // Takes the texture: the handle forgets it and destroys nothing.
  std::shared_ptr<engine::render::Texture2D> Take() { return std::move(_texture); }
  void Trash();
  void Dispose() { Trash(); }

 private:
  std::shared_ptr<engine::render::Texture2D> _texture;
};

// On a scene object: destroys its texture with the object.
class TextureDestroyer : public engine::Component {
 public:
  std::shared_ptr<engine::render::Texture2D> Texture;
  void OnDestroy() override;
};

}  // namespace DrawSystem
