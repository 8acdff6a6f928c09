/*
 * Produces the mip sequence: CreateMipMaps checks the texture and stores it, and each increment of
 * the iterator copies one more level.
 */
#include "framework/render/texture_mip_mapper.h"

#include <string>

#include "engine/core/exception.h"

namespace Vorlo::Core::TextureUtils {

TextureMipMapper::Sequence TextureMipMapper::CreateMipMaps(std::shared_ptr<engine::render::Texture2D> texture,
                                                          int maxMipLevel) {
  if (!texture) throw engine::ArgumentException("CreateMipMaps needs a texture");
  return Sequence(std::move(texture), maxMipLevel);
}

TextureMipMapper::Sequence::iterator& TextureMipMapper::Sequence::iterator::operator++() {
  if (level_ < 0) return *this;
  if (level_ >= maxLevel_) {
    // Level -1 is what the comparison with end() looks for; dropping current_ releases the
    // iterator's hold on the last copy.
    level_ = -1;
    current_.reset();
    return *this;
  }
  const int level = level_ + 1;
  // Reading the level first makes a level past the chain fail with the
  // engine's own error.
  const auto pixels = source_->GetPixels32(level);
  // The shift halves and rounds down: 853 >> 2 is 213.
  auto copy = std::make_shared<engine::render::Texture2D>(source_->width() >> level, source_->height() >> level,
                                                          engine::render::TextureFormat::RGBA32, false,
                                                          source_->name() + " mip " + std::to_string(level));
  copy->SetPixels32(pixels);
  current_ = std::move(copy);
  // Updated last, so if reading the level throws, the iterator still stands on the previous
  // element.
  level_ = level;
  return *this;
}

}  // namespace Vorlo::Core::TextureUtils
