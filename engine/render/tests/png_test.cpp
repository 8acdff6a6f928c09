/*
 * Checks the PNG encoder and decoder against each other, against libpng directly and against
 * damaged or oversized input. Generated images go through Encode and Decode and must return byte
 * for byte. Refusals are expected as ImageFormatException, for bytes in memory as well as for
 * files. The last test carries pixels from a Texture2D through a file into another texture.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "engine/render/png.h"
#include "engine/render/testing/png_declaring.h"
#include "engine/render/texture.h"
#include "engine/testing/test_files.h"

namespace engine::render {
namespace {

// Fills interleaved pixels row by row with values that differ between neighbours and channels, so
// swapped rows, columns or channels show up. Values wrap at 256: x = 7, y = 5, c = 0 gives 302,
// stored as 46.
Image Gradient(int w, int h, int channels) {
  Image img{w, h, channels, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) img.pixels.push_back(static_cast<std::uint8_t>(x * 31 + y * 17 + c * 71));
  return img;
}

TEST(PngTest, RoundTripKeepsEveryByteForRgbAndRgba) {
  for (int channels : {3, 4}) {
    Image img = Gradient(7, 5, channels);
    // Index 3 is the alpha of the first pixel, whose colour is (0, 71, 142). Premultiplying
    // anywhere on the way would turn that colour into zeros.
    if (channels == 4) img.pixels[3] = 0;  // colour under zero alpha survives: straight alpha
    Image back = png::Decode(png::Encode(img));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.channels, channels);
    EXPECT_EQ(back.pixels, img.pixels);
  }
}

// A fixed seed makes the noise the same on each run. The 301 * 97 * 4 = 116788 bytes grow when
// encoded, because headers and filter bytes come on top of data that can't shrink, so an output
// buffer of the raw size would be too small.
TEST(PngTest, NoiseThatDoesNotCompressStillEncodesInOnePass) {
  Image noise{301, 97, 4, {}};
  std::uint32_t x = 12345;
  noise.pixels.resize(301u * 97u * 4u);
  for (auto& b : noise.pixels) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  std::vector<std::uint8_t> bytes = png::Encode(noise);
  EXPECT_GT(bytes.size(), noise.pixels.size());
  EXPECT_EQ(png::Decode(bytes).pixels, noise.pixels);
}

TEST(PngTest, FirstRowInMemoryIsTheBottomRowOfTheFile) {
  Image img{1, 2, 3, {255, 0, 0, /*top:*/ 0, 0, 255}};
  std::vector<std::uint8_t> bytes = png::Encode(img);
  // The file is read with libpng itself, since a row order mistake made in both Encode and Decode
  // would cancel out in a round trip.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGB;
  std::uint8_t topDown[6] = {};
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, topDown, 3, nullptr));
  // The buffer holds the top row first, (0, 0, 255), then the bottom row, (255, 0, 0), which makes
  // indices 2 and 3 the bytes that are set.
  EXPECT_EQ(topDown[2], 255);  // the file's first row is blue: the top
  EXPECT_EQ(topDown[3], 255);
}

TEST(PngTest, DamagedFilesGiveAClearError) {
  std::vector<std::uint8_t> good = png::Encode(Gradient(16, 16, 4));
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back({});                                                  // empty
  bad.push_back({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'});  // wrong signature
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 8));   // signature only
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 40));  // truncated header
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 20));    // truncated data
  auto crc = good;
  // Flipping all bits of a byte is certain to change it, whatever its value was.
  crc[good.size() / 2] ^= 0xFF;  // damaged compressed data
  bad.push_back(crc);
  auto huge = good;
  // The width is stored high byte first at offset 16, after the 8 byte signature and the chunk's
  // length and type. 16 becomes 0x7F000010, over two thousand million pixels per row.
  huge[16] = 0x7F;  // width 2^31 - ish: must be refused, not allocated
  bad.push_back(huge);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(png::Decode(bad[i]), ImageFormatException) << "case " << i;
  }
  Texture2D tex(3, 3);
  // The bytes are decoded before the texture is touched, so a failure can't leave it half changed.
  EXPECT_THROW(tex.LoadImage(crc), ImageFormatException);
  EXPECT_EQ(tex.width(), 3);  // left as it was
}

// A picture larger than the app uses is refused from its header, whatever
// its file size: a small file can declare gigabytes of pixels.
TEST(PngTest, PicturesLargerThanAllowedAreRefusedFromTheirHeader) {
  // An empty max stands for the default of 4096x4096. The last two cases exceed their limit by a
  // single pixel on one side, so width and height must each be checked alone.
  struct Case {
    std::vector<std::uint8_t> bytes;
    png::MaxSize max;
    const char* message;
  } cases[] = {
      {testing::PngDeclaring(16384, 16384), {}, "the picture is 16384x16384, larger than the 4096x4096 allowed here"},
      {testing::PngDeclaring(8192, 8192), {}, "8192x8192, larger than the 4096x4096"},
      {png::Encode(Gradient(4097, 2, 3)), {}, "4097x2, larger than the 4096x4096"},
      {png::Encode(Gradient(512, 513, 4)), {512, 512}, "512x513, larger than the 512x512"},
  };
  for (const auto& c : cases) {
    try {
      png::Decode(c.bytes, c.max);
      ADD_FAILURE() << c.message << ": decoded";
    } catch (const ImageFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Sizes exactly on the limit pass, which makes the maximum inclusive.
  EXPECT_EQ(png::Decode(png::Encode(Gradient(512, 512, 4)), {512, 512}).height, 512);
  EXPECT_EQ(png::Decode(png::Encode(Gradient(4096, 1, 3))).width, 4096);

  // The same check on a file, without decoding it.
  engine::testing::TempDir dir;
  // CheckFile must refuse the same inputs with the same messages as Decode. Each round overwrites
  // the one file in the temporary directory.
  for (const auto& c : cases) {
    engine::testing::WriteBytes(dir.File("big.png"), c.bytes);
    try {
      png::CheckFile(dir.File("big.png"), c.max);
      ADD_FAILURE() << c.message << ": passed";
    } catch (const ImageFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  engine::testing::WriteBytes(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'});
  EXPECT_THROW(png::CheckFile(dir.File("text.png")), ImageFormatException);
  engine::testing::WriteBytes(dir.File("ok.png"), png::Encode(Gradient(30, 20, 4)));
  // For an accepted file the check also reports the size from the header.
  EXPECT_EQ(png::CheckFile(dir.File("ok.png")).height, 20);
}

TEST(PngTest, FilesAndTextures) {
  namespace fs = std::filesystem;
  engine::testing::TempDir temp;
  fs::path dir = temp.File("");
  // A width of 3 in RGB24 makes rows of 9 bytes, which would expose any padding of rows to 4
  // bytes.
  Texture2D tex(3, 2, TextureFormat::RGB24);
  tex.SetPixel(0, 0, Color32(1, 2, 3));
  tex.SetPixel(2, 1, Color32(250, 251, 252));
  std::string path = (dir / "t.png").string();
  png::WriteFile(path, tex.ToImage());
  Texture2D loaded(1, 1);
  std::ifstream in(path, std::ios::binary);
  loaded.LoadImage(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  // The target began as a 1x1 texture, and loading gave it the size and format of the file.
  EXPECT_EQ(loaded.format(), TextureFormat::RGB24);
  EXPECT_EQ(loaded.GetPixel32(0, 0), Color32(1, 2, 3));
  EXPECT_EQ(loaded.GetPixel32(2, 1), Color32(250, 251, 252));

  EXPECT_THROW(png::ReadFile((dir / "missing.png").string()), ImageFormatException);
  // Writing doesn't create missing directories, and the failed attempt leaves none behind.
  EXPECT_THROW(png::WriteFile((dir / "no" / "such" / "x.png").string(), tex.ToImage()), ImageFormatException);
  EXPECT_FALSE(fs::exists(dir / "no"));
  // A 2x2 image with 4 channels needs 16 bytes. With only 3 the encoder has to refuse before
  // reading past the end.
  EXPECT_THROW(png::Encode(Image{2, 2, 4, {1, 2, 3}}), ImageFormatException);
}

}  // namespace
}  // namespace engine::render
