#pragma once
// Pictures of the stage: Screenshot renders the camera on its object once at
// a given size and hands over the pixels (the record screen's scene
// thumbnails); Skitmaster::TextureMipMapper turns one picture into itself and
// its smaller copies, one per level, for the files of the full-size and
// half-size pictures.
#include <functional>
#include <iterator>
#include <memory>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "framework/render/texture_mip_mapper.h"

namespace Skitmaster {

class Screenshot : public engine::Component {
 public:
  struct CaptureOptions {
    int resWidth = 0;
    int resHeight = 0;
    bool doesMipMap = false;
    bool transparent = false;
  };
  using CaptureCallback = std::function<void(std::shared_ptr<engine::render::Texture2D>)>;

  // Renders the camera once into a resWidth x resHeight picture (RGBA when
  // transparent, where the camera draws nothing is then see-through; RGB
  // on opaque black otherwise; with its mip chain when asked) held on the
  // processor side, and calls `onCapture` with it. The camera's target, clear
  // mode and background come back as they were. Needs a GL context; throws
  // engine::MissingException without a camera on the object.
  void Capture(int resWidth, int resHeight, const CaptureCallback& onCapture, bool doesMipMap, bool transparent);
  const CaptureOptions& LastOptions() const { return _options; }

 private:
  CaptureOptions _options;
};

class TextureMipMapper {
 public:
  struct MipMap {
    std::shared_ptr<engine::render::Texture2D> texture;
    int mipLevel = 0;
  };
  class Sequence;
  // The picture itself (level 0), then for each level up to maxMipLevel a
  // new RGBA copy of the picture's mip level, of the integer-halved size,
  // sent to the graphics device. Made one at a time as the sequence is
  // walked; a walk past the picture's mip chain fails. Throws
  // engine::ArgumentException for a missing texture.
  static Sequence CreateMipMaps(std::shared_ptr<engine::render::Texture2D> texture, int maxMipLevel);
};

class TextureMipMapper::Sequence {
 public:
  using Levels = Vorlo::Core::TextureUtils::TextureMipMapper::Sequence;
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = MipMap;
    using difference_type = std::ptrdiff_t;
    using pointer = const MipMap*;
    using reference = const MipMap&;

    iterator() = default;
    reference operator*() const { return current_; }
    pointer operator->() const { return &current_; }
    iterator& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.inner_ == b.inner_; }

   private:
    friend class Sequence;
    explicit iterator(Levels::iterator inner);
    void Take();
    Levels::iterator inner_;
    int level_ = 0;
    MipMap current_;
  };

  iterator begin() const { return iterator(levels_.begin()); }
  iterator end() const { return iterator(levels_.end()); }

 private:
  friend class TextureMipMapper;
  explicit Sequence(Levels levels) : levels_(std::move(levels)) {}
  Levels levels_;
};

}  // namespace Skitmaster
