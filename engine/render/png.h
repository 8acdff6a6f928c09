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

// The largest picture the app reads: a drawing is at most 4096 pixels wide,
// and no stock picture is larger. A larger one is refused from its header,
// before anything is decoded or allocated.
constexpr int kMaxSide = 4096;
// The largest picture it writes (the contact sheets of the developer tools).
constexpr int kMaxEncodedSide = 16384;
// The largest PNG file it reads.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{128} << 20;

struct MaxSize {
  int width = kMaxSide;
  int height = kMaxSide;
};

// Decodes any PNG (grey, palette, 16-bit, with or without alpha) into RGB, or
// into RGBA when the file has alpha (or transparency). Throws
// ImageFormatException, also for a picture larger than `max`.
Image Decode(const std::uint8_t* data, std::size_t size, MaxSize max = {});
Image Decode(const std::vector<std::uint8_t>& bytes, MaxSize max = {});
// Throws ImageFormatException for a bad size or channel count.
std::vector<std::uint8_t> Encode(const Image& image);

Image ReadFile(const std::string& path, MaxSize max = {});
// Checks that the file is a PNG whose header libpng reads, no larger than
// `max`, without decoding its pixels; throws ImageFormatException as
// ReadFile would. The picture's width and height.
struct Size {
  int width = 0;
  int height = 0;
};
Size CheckFile(const std::string& path, MaxSize max = {});
// Writes through a temporary file and a rename, so a failed write leaves no half file.
void WriteFile(const std::string& path, const Image& image);

}  // namespace png
}  // namespace engine::render
