#pragma once
// TextureMipMapper: a texture followed by copies of its smaller mip levels,
// made one at a time as the sequence is walked.
//
//   for (const auto& level : TextureMipMapper::CreateMipMaps(picture, 2)) ...
//
// The first element is the texture itself; element i is a new RGBA texture
// of (width / 2^i) × (height / 2^i) without mips of its own, holding the
// source's mip level i in memory (not uploaded). Each walk makes fresh
// copies. A level beyond the source's mip chain fails with the engine's
// ArgumentException when the walk reaches it.
#include <cstddef>
#include <iterator>
#include <memory>

#include "engine/render/texture.h"

namespace Vorlo::Core::TextureUtils {

class TextureMipMapper {
 public:
  class Sequence;
  // A maxMipLevel of 0 or less yields the texture alone. Throws
  // ArgumentException for a missing texture.
  static Sequence CreateMipMaps(std::shared_ptr<engine::render::Texture2D> texture, int maxMipLevel);
};

class TextureMipMapper::Sequence {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::shared_ptr<engine::render::Texture2D>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    iterator() = default;  // the end
    reference operator*() const { return current_; }
    pointer operator->() const { return &current_; }
    // Makes the next level's copy, or reaches the end.
    iterator& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.level_ == b.level_; }

   private:
    friend class Sequence;
    iterator(std::shared_ptr<engine::render::Texture2D> source, int maxLevel)
        : source_(source), maxLevel_(maxLevel), level_(0), current_(std::move(source)) {}

    std::shared_ptr<engine::render::Texture2D> source_;
    int maxLevel_ = 0;
    int level_ = -1;  // -1: the end
    value_type current_;
  };

  iterator begin() const { return iterator(texture_, maxMipLevel_); }
  iterator end() const { return {}; }

 private:
  friend class TextureMipMapper;
  Sequence(std::shared_ptr<engine::render::Texture2D> texture, int maxMipLevel)
      : texture_(std::move(texture)), maxMipLevel_(maxMipLevel) {}

  std::shared_ptr<engine::render::Texture2D> texture_;
  int maxMipLevel_;
};

}  // namespace Vorlo::Core::TextureUtils
