/*
 * Converts between PNG data and Image pixels through libpng's simplified, in-memory API, with the
 * file functions layered on top. Reading goes through BeginRead, which checks the header, and in
 * Decode on to the pixels; CheckFile stops after the header. Writing encodes the whole picture
 * before it touches the disk. File, limit and libpng failures surface as ImageFormatException.
 */
#include "engine/render/png.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/readable_file.h"

namespace engine::render::png {

namespace {

// Frees libpng's state on every way out, including exceptions thrown between the header and the
// pixels. Declare it after its image, so that it is destroyed first.
struct ImageGuard {
  png_image* image;
  ~ImageGuard() { png_image_free(image); }
};

}  // namespace

namespace {

// Reads the header into `image`: a PNG, with pixels, within `max`.
void BeginRead(png_image& image, const std::uint8_t* data, std::size_t size, MaxSize max) {
  // The size test has to precede png_sig_cmp, which reads 8 bytes: a 5-byte file is refused
  // without reading past its end.
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) throw ImageFormatException("not a PNG file");
  // libpng keeps a pointer into data, so the bytes must outlive the pixel read that follows.
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    throw ImageFormatException(std::string("damaged PNG: ") + image.message);
  }
  if (image.width == 0 || image.height == 0) throw ImageFormatException("damaged PNG: it has no pixels");
  if (image.width > static_cast<png_uint_32>(max.width) || image.height > static_cast<png_uint_32>(max.height)) {
    throw ImageFormatException("the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                               ", larger than the " + std::to_string(max.width) + "x" + std::to_string(max.height) +
                               " allowed here");
  }
}

// Callers run this outside their try blocks, so the path is prefixed to decoding errors only.
std::vector<std::uint8_t> ReadPngBytes(const std::string& path) {
  try {
    return ReadWholeFile(path, kMaxFileBytes);
  } catch (const IOException& e) {
    throw ImageFormatException(e.what());
  }
}

}  // namespace

Image Decode(const std::uint8_t* data, std::size_t size, MaxSize max) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{&image};
  BeginRead(image, data, size, max);
  // BeginRead left the file's own format here, so alpha is read before the field is overwritten.
  // Both replacements are 8-bit without a colour map, which makes libpng convert other kinds.
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.channels = alpha ? 4 : 3;
  // Rows have no padding: a 2x2 RGB picture has a stride of 6, so its top row lands at bytes 6 to
  // 11 and its bottom row at 0 to 5.
  std::size_t stride = static_cast<std::size_t>(out.width) * out.channels;
  out.pixels.resize(stride * out.height);
  // A negative stride stores the top row last: textures are bottom row first.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), -static_cast<png_int_32>(stride), nullptr)) {
    throw ImageFormatException(std::string("damaged PNG: ") + image.message);
  }
  return out;
}

Image Decode(const std::vector<std::uint8_t>& bytes, MaxSize max) { return Decode(bytes.data(), bytes.size(), max); }

std::vector<std::uint8_t> Encode(const Image& img) {
  // Negative sides must be refused before the std::size_t arithmetic below, where they would
  // become huge. The upper limit keeps the stride at 16384 * 4 = 65536 or less, within png_int_32.
  if (img.width <= 0 || img.height <= 0 || img.width > kMaxEncodedSide || img.height > kMaxEncodedSide) {
    throw ImageFormatException("cannot encode an image of size " + std::to_string(img.width) + "x" +
                               std::to_string(img.height));
  }
  if (img.channels != 3 && img.channels != 4) {
    throw ImageFormatException("cannot encode an image with " + std::to_string(img.channels) + " channels");
  }
  std::size_t stride = static_cast<std::size_t>(img.width) * img.channels;
  // libpng gets only a pointer and a stride, so it cannot notice a short buffer itself. A 2x3 RGBA
  // picture needs 8 * 3 = 24 bytes.
  if (img.pixels.size() != stride * img.height) throw ImageFormatException("image pixel buffer has the wrong size");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = img.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  ImageGuard guard{&image};
  png_int_32 rowStride = -static_cast<png_int_32>(stride);
  // One pass into a buffer of the largest size the picture can take (its
  // pixels plus the format's overhead), cut to what was written.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  // size goes in as the buffer's capacity and comes back as the number of bytes written.
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.pixels.data(), rowStride, nullptr)) {
    throw ImageFormatException(std::string("PNG encoding failed: ") + image.message);
  }
  out.resize(size);
  return out;
}

Image ReadFile(const std::string& path, MaxSize max) {
  const std::vector<std::uint8_t> bytes = ReadPngBytes(path);
  try {
    return Decode(bytes, max);
  } catch (const ImageFormatException& e) {
    throw ImageFormatException(path + ": " + e.what());
  }
}

Size CheckFile(const std::string& path, MaxSize max) {
  const std::vector<std::uint8_t> bytes = ReadPngBytes(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{&image};
  try {
    BeginRead(image, bytes.data(), bytes.size(), max);
  } catch (const ImageFormatException& e) {
    throw ImageFormatException(path + ": " + e.what());
  }
  return {static_cast<int>(image.width), static_cast<int>(image.height)};
}

void WriteFile(const std::string& path, const Image& image) {
  std::vector<std::uint8_t> bytes = Encode(image);
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk may show only here; the single test
    // afterwards covers opening, writing and closing.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw ImageFormatException("cannot write the PNG file '" + path + "'");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw ImageFormatException("cannot write the PNG file '" + path + "': " + ec.message());
  }
}

}  // namespace engine::render::png
