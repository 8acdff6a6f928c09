#pragma once
// PNG encoding and decoding (libpng). Pixels are 8 bits per channel, straight
// (not premultiplied) alpha, rows bottom first, as textures hold them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/exception.h"

namespace engine::render {

// A PNG that cannot be read or written: damaged, truncated, too large.
class ImageFormatException : public Exception {
 public:
  using Exception::Exception;
};

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;  // 3: RGB, 4: RGBA
  std::vector<std::uint8_t> pixels;  // width * height * channels, bottom row first
};

namespace png {

// Largest side accepted when decoding; larger images are refused, not allocated.
constexpr int kMaxSide = 16384;

// Decodes any PNG (grey, palette, 16-bit, with or without alpha) into RGB, or
// into RGBA when the file has alpha (or transparency). Throws ImageFormatException.
Image Decode(const std::uint8_t* data, std::size_t size);
Image Decode(const std::vector<std::uint8_t>& bytes);
// Throws ImageFormatException for a bad size or channel count.
std::vector<std::uint8_t> Encode(const Image& image);

Image ReadFile(const std::string& path);
// Writes through a temporary file and a rename, so a failed write leaves no half file.
void WriteFile(const std::string& path, const Image& image);

}  // namespace png
}  // namespace engine::render
