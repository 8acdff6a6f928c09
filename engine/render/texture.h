#pragma once
// Textures: Texture2D (CPU pixels, bottom row first, uploaded on Apply) and
// RenderTexture (colour + optional depth/stencil, optional MSAA), both usable
// as material textures. RGBA8 targets are byte-exact: no sRGB conversion
// happens anywhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/png.h"

namespace engine::render {

enum class TextureFormat { RGBA32, RGB24, Alpha8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Clamp, Repeat };

class Texture : public Object {
 public:
  ~Texture() override;
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode);
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode);

  // The GL texture to sample, made or refreshed as needed (needs a context).
  virtual unsigned Bind() = 0;

  // Counts changes to any texture's pixels or sampling (new pixels, drawing
  // into a render texture): a picture of textures is current while it stays.
  static std::uint64_t contentChanges() { return contentChanges_; }
  // The count of contentChanges at this texture's last change.
  std::uint64_t contentStamp() const { return contentStamp_; }

 protected:
  void ContentChanged() { contentStamp_ = ++contentChanges_; }
  explicit Texture(std::string name) : Object(std::move(name)) {}
  Texture(const Texture& other);
  void ApplySampler(bool hasMips);
  void ReleaseGl();
  void DestroyNow() override;

  int width_ = 0;
  int height_ = 0;
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
  unsigned texture_ = 0;
  std::uintptr_t context_ = 0;
  bool samplerDirty_ = true;

 private:
  static inline std::uint64_t contentChanges_ = 0;
  std::uint64_t contentStamp_ = 0;
};

class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
            std::string name = "Texture2D");
  Texture2D(const Texture2D& other);
  static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                           bool mipChain = false) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
  }

  TextureFormat format() const { return format_; }
  int mipmapCount() const { return static_cast<int>(mips_.size()); }
  int bytesPerPixel() const { return BytesPerPixel(format_); }
  static int BytesPerPixel(TextureFormat f) { return f == TextureFormat::RGBA32 ? 4 : f == TextureFormat::RGB24 ? 3 : 1; }

  // Pixel access; (0, 0) is the bottom-left pixel. Coordinates are clamped.
  Color32 GetPixel32(int x, int y, int mipLevel = 0) const;
  Color GetPixel(int x, int y, int mipLevel = 0) const { return Color(GetPixel32(x, y, mipLevel)); }
  void SetPixel(int x, int y, const Color32& c, int mipLevel = 0);
  std::vector<Color32> GetPixels32(int mipLevel = 0) const;
  // The same into `pixels`, whose memory serves again when it holds as
  // many already (a buffer kept from an earlier copy).
  void GetPixels32(std::vector<Color32>& pixels, int mipLevel = 0) const;
  // Throws ArgumentException when the count does not match the level's size.
  void SetPixels32(const std::vector<Color32>& pixels, int mipLevel = 0);
  // Bilinear sample at normalised coordinates (clamped).
  Color GetPixelBilinear(float u, float v) const;
  // The raw bytes of a level, in the texture's format.
  const std::vector<std::uint8_t>& GetRawTextureData(int mipLevel = 0) const { return Level(mipLevel); }
  std::vector<std::uint8_t>& rawData(int mipLevel = 0) { return LevelMut(mipLevel); }

  // Replaces level 0 with raw bytes in the texture's format (for Alpha8 one
  // byte per pixel, row 0 at the bottom); throws ArgumentException when the
  // byte count is not the level's. Apply sends them.
  void LoadRawTextureData(const std::uint8_t* data, std::size_t size);
  void LoadRawTextureData(const std::vector<std::uint8_t>& data) { LoadRawTextureData(data.data(), data.size()); }

  // Sends the pixels to the GPU on next use; with updateMipmaps, first
  // recomputes every smaller level from level 0 (box filter).
  void Apply(bool updateMipmaps = true);
  // For pixels changed in place since the texture was last sent, all of
  // them inside [x, x + w) x [y, y + h) of level 0 (with the rectangles of
  // earlier calls): only that rectangle is sent on next use. The whole
  // texture goes instead when it was never sent, Apply was called since,
  // or it has a mip chain.
  void ApplyRegion(int x, int y, int w, int h);
  // Changes size (and format); the pixels become transparent black.
  void Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  void Reinitialize(int width, int height) { Reinitialize(width, height, format_, mips_.size() > 1); }

  // Reads from RenderTexture::active (the screen when none) the rectangle
  // `source` in pixels, y up, into this texture at (destX, destY). The part
  // outside either texture is skipped. Needs a context.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = false);

  // PNG: LoadImage replaces size and pixels (RGB24 without alpha, RGBA32
  // with); throws ImageFormatException and leaves the texture as it was.
  void LoadImage(const std::vector<std::uint8_t>& png);
  // The same from pixels already decoded (3 or 4 channels).
  void LoadImage(Image image);
  std::vector<std::uint8_t> EncodeToPNG() const;
  Image ToImage() const;

  unsigned Bind() override;

 private:
  const std::vector<std::uint8_t>& Level(int mip) const;
  std::vector<std::uint8_t>& LevelMut(int mip);
  void Allocate(bool mipChain);
  void RebuildMips();
  // The pixels changed: upload them on next use.
  void MarkDirty() {
    dirty_ = true;
    ContentChanged();
  }
  // All of them were replaced: upload the whole texture on next use, even
  // when a rectangle was asked for since the last upload.
  void MarkAllDirty() {
    wholePending_ = true;
    MarkDirty();
  }
  int LevelWidth(int mip) const { return std::max(1, width_ >> mip); }
  int LevelHeight(int mip) const { return std::max(1, height_ >> mip); }

  TextureFormat format_;
  std::vector<std::vector<std::uint8_t>> mips_;
  bool dirty_ = true;
  // The whole texture must go at the next upload: there is no GPU copy yet,
  // or Apply or a whole replacement came since the pixels were last sent.
  bool wholePending_ = true;
  // What ApplyRegion asked to send.
  struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
  } region_;
};

enum class RenderTextureFormat { ARGB32 };

class RenderTexture : public Texture {
 public:
  // depth: 0 (no depth buffer), 16 or 24 (24 bits with an 8-bit stencil);
  // antiAliasing: 1, 2, 4 or 8 samples.
  RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                std::string name = "RenderTexture");
  ~RenderTexture() override;
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24) {
    return std::make_shared<RenderTexture>(width, height, depth);
  }

  int depth() const { return depth_; }
  int antiAliasing() const { return antiAliasing_; }
  // Only before the GPU buffers are made; throws InvalidOperationException after.
  void SetAntiAliasing(int samples);
  bool IsCreated() const { return fbo_ != 0 && context_ != 0; }
  // Makes the GPU buffers (done on first use anyway).
  void CreateBuffers();
  void Release();

  // A picture that only code reads back (a capture's), never shown on the
  // screen: drawing into it leaves the screen's picture current, and a
  // camera that draws into it draws whether or not the screen is drawn.
  void SetReadBackOnly(bool readBackOnly) { readBackOnly_ = readBackOnly; }
  bool readBackOnly() const { return readBackOnly_; }

  // The framebuffer to draw into (the multisampled one with MSAA).
  unsigned drawFramebuffer();
  // Changes with every drawFramebuffer, unlike that of any other render
  // texture; 0 until the first.
  std::uint64_t drawStamp() const { return drawStamp_; }
  // The single-sampled framebuffer that holds the result.
  unsigned readFramebuffer();
  // Copies the multisampled drawing into the colour texture (no-op without MSAA).
  void Resolve();

  unsigned Bind() override;

  // The target that ReadPixels and ClearActive use; nullptr is the screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* texture);

 protected:
  void DestroyNow() override;

 private:
  int depth_;
  int antiAliasing_ = 1;
  unsigned fbo_ = 0, depthRb_ = 0;
  unsigned msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;
  bool needsResolve_ = false;
  bool readBackOnly_ = false;
  std::uint64_t drawStamp_ = 0;
  static inline std::uint64_t lastDrawStamp_ = 0;
};

}  // namespace engine::render
