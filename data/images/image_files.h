#pragma once
// The app's own pictures as PNG files: a texture written as PNG, a PNG read
// into a texture or into a sprite, at once or in a frame task that decodes
// on the thread pool so that the frame does not stall.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

class TexturePNG {
 public:
  // Writes the texture's PNG encoding to `path`, replacing any file there
  // (through a temporary file, so a failed write leaves the old one).
  // Throws engine::Exception when the file cannot be written.
  static void SavePNG(const engine::render::Texture2D& texture, const std::string& path);
  // A new 32-bit RGBA texture without a mip chain, decoded from the file.
  // Throws engine::render::ImageFormatException for a file that cannot be
  // read or is not a PNG.
  static std::shared_ptr<engine::render::Texture2D> Load(const std::string& path);
};

// Pixels of one picture blended over another's, pixel by pixel: a
// transparent source pixel keeps the destination, a transparent destination
// takes the source, otherwise straight-alpha "over" (truncated to bytes).
void AlphaBlend(const std::vector<engine::Color32>& src, std::vector<engine::Color32>& dst);

class SpritePNG {
 public:
  using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;

  // A sprite over the whole of the texture that TexturePNG::Load reads, with
  // `pivot` (a fraction of its size) and `pixelsToUnits` pixels per world
  // unit. Throws as TexturePNG::Load does.
  static std::shared_ptr<engine::render::Sprite> Load(const std::string& path, const engine::Vector2& pivot,
                                                      float pixelsToUnits);
  // The same sprite, read and decoded on the thread pool. `callback` runs
  // exactly once as the task ends: with the sprite, or with null when the
  // file cannot be read or decoded (logged) or the task is stopped first.
  static engine::FrameTask LoadCoroutine(std::string path, SpriteCallback callback, engine::Vector2 pivot,
                                         float pixelsToUnits);
};

}  // namespace Skitmaster
