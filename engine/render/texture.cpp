/*
 * Keeps texture pixels in memory and brings them to OpenGL only when needed. Edits to a Texture2D
 * set dirty flags, and the next Bind uploads either one region or all mip levels. A RenderTexture
 * has no pixels in memory: its GPU buffers are made on first use, and multisampled drawing is
 * resolved into its plain texture before reading or sampling. Both remember the context that made
 * their GL names, as names mean nothing in another one. ReadPixels joins the two by copying the
 * active render target, or the screen surface, into a Texture2D.
 */
#include "engine/render/texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl_surface.h"
#include "engine/render/gl_context.h"

namespace engine::render {

namespace {

// The render target that ReadPixels takes its pixels from. Empty means the current surface's
// screen framebuffer.
Ref<RenderTexture> g_active;

// Asks the driver once and keeps the answer for the rest of the process, so the first call needs a
// current context. The result is at least 1, which callers read as no multisampling.
GLint MaxSamples() {
  static GLint samples = 0;
  if (samples == 0) {
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    if (samples < 1) samples = 1;
  }
  return samples;
}

}  // namespace

// ---- Texture ----

Texture::Texture(const Texture& other)
    : Object(other),
      width_(other.width_),
      height_(other.height_),
      filterMode_(other.filterMode_),
      wrapMode_(other.wrapMode_) {}

Texture::~Texture() { ReleaseGl(); }

// Setting the same value again costs nothing. A real change only raises a flag, and the parameter
// reaches OpenGL at the next Bind, so this setter makes no GL call of its own.
void Texture::SetFilterMode(FilterMode mode) {
  if (mode != filterMode_) {
    samplerDirty_ = true;
    ContentChanged();
  }
  filterMode_ = mode;
}

void Texture::SetWrapMode(TextureWrapMode mode) {
  if (mode != wrapMode_) {
    samplerDirty_ = true;
    ContentChanged();
  }
  wrapMode_ = mode;
}

// Works on whatever is bound to GL_TEXTURE_2D, so the caller must bind this texture first.
// Magnifying has no mipmap variants. For shrinking, Bilinear takes the nearest level, while the
// remaining smooth mode also blends between two levels.
void Texture::ApplySampler(bool hasMips) {
  GLint mag = filterMode_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint min = mag;
  if (hasMips) {
    min = filterMode_ == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
          : filterMode_ == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                : GL_LINEAR_MIPMAP_LINEAR;
  }
  GLint wrap = wrapMode_ == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  samplerDirty_ = false;
}

// Deletes the GL texture only while the context that made it is current. In another context the
// same number could belong to an unrelated texture, so the name is just forgotten. Zeroing it
// makes repeated calls harmless and tells Bind to make a new one.
void Texture::ReleaseGl() {
  if (texture_ && context_ && context_ == GlContext::Current()) glDeleteTextures(1, &texture_);
  texture_ = 0;
}

void Texture::DestroyNow() {
  ReleaseGl();
  Object::DestroyNow();
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name)
    : Texture(std::move(name)), format_(format) {
  // Checked before any memory is taken. At the upper limit one RGBA32 level already needs 16384 *
  // 16384 * 4 bytes, which is 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    throw ArgumentException("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
  }
  width_ = width;
  height_ = height;
  Allocate(mipChain);
}

// Copies the pixels but not the GL name, so two textures never share or delete the same one. The
// copy gets its own GPU texture at its first Bind.
Texture2D::Texture2D(const Texture2D& other) : Texture(other), format_(other.format_), mips_(other.mips_) {}

// Makes every level anew, filled with zeros, and drops the old pixels. The level count follows the
// longer side: 5x3 goes 5, 2, 1 and has three levels. Size and format must be set before the call,
// as the level sizes come from them.
void Texture2D::Allocate(bool mipChain) {
  int levels = 1;
  if (mipChain) {
    int side = std::max(width_, height_);
    while (side > 1) {
      side >>= 1;
      ++levels;
    }
  }
  mips_.assign(levels, {});
  for (int i = 0; i < levels; ++i) {
    mips_[i].assign(static_cast<std::size_t>(LevelWidth(i)) * LevelHeight(i) * bytesPerPixel(), 0);
  }
  MarkAllDirty();
}

const std::vector<std::uint8_t>& Texture2D::Level(int mip) const {
  if (mip < 0 || mip >= static_cast<int>(mips_.size())) {
    throw ArgumentException("mip level " + std::to_string(mip) + " out of range");
  }
  return mips_[mip];
}

// The way to writable pixels, so that a write can't go without the texture being marked dirty. The
// const_cast only removes the const that Level adds, as this object itself isn't const here.
std::vector<std::uint8_t>& Texture2D::LevelMut(int mip) {
  MarkDirty();
  return const_cast<std::vector<std::uint8_t>&>(Level(mip));
}

// Coordinates outside the level clamp to its edge, which GetPixelBilinear depends on, but a wrong
// mip level throws. The byte offset is (y * w + x) * bytes per pixel: (4, 2) in a 5 wide RGB24
// level starts at byte 42.
Color32 Texture2D::GetPixel32(int x, int y, int mip) const {
  const auto& data = Level(mip);
  int w = LevelWidth(mip), h = LevelHeight(mip);
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  const std::uint8_t* p = data.data() + (static_cast<std::size_t>(y) * w + x) * bytesPerPixel();
  switch (format_) {
    case TextureFormat::RGBA32: return {p[0], p[1], p[2], p[3]};
    case TextureFormat::RGB24: return {p[0], p[1], p[2], 255};
    case TextureFormat::Alpha8: return {255, 255, 255, p[0]};
  }
  return {};
}

void Texture2D::SetPixel(int x, int y, const Color32& c, int mip) {
  auto& data = LevelMut(mip);
  int w = LevelWidth(mip), h = LevelHeight(mip);
  // Unlike reads, writes outside the level are dropped, since clamping them would paint over edge
  // pixels.
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  std::uint8_t* p = data.data() + (static_cast<std::size_t>(y) * w + x) * bytesPerPixel();
  switch (format_) {
    case TextureFormat::RGBA32: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; break;
    case TextureFormat::RGB24: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
    case TextureFormat::Alpha8: p[0] = c.a; break;
  }
}

std::vector<Color32> Texture2D::GetPixels32(int mip) const {
  std::vector<Color32> out;
  GetPixels32(out, mip);
  return out;
}

void Texture2D::GetPixels32(std::vector<Color32>& out, int mip) const {
  int w = LevelWidth(mip), h = LevelHeight(mip);
  // Called for its range check alone, before the resize, so a wrong level throws and leaves the
  // caller's buffer as it was.
  Level(mip);
  out.resize(static_cast<std::size_t>(w) * h);
  if (format_ == TextureFormat::RGBA32) {
    // A straight copy works because Color32 is four bytes in the order r, g, b, a, just as RGBA32
    // stores them. The other formats go pixel by pixel to fill in the channels they lack.
    std::memcpy(out.data(), Level(mip).data(), out.size() * 4);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = GetPixel32(x, y, mip);
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels, int mip) {
  int w = LevelWidth(mip), h = LevelHeight(mip);
  Level(mip);
  // The count must match the level exactly, and it is checked before the first write, so refused
  // input changes no pixel.
  if (pixels.size() != static_cast<std::size_t>(w) * h) {
    throw ArgumentException("SetPixels32 got " + std::to_string(pixels.size()) + " pixels for a " +
                            std::to_string(w) + "x" + std::to_string(h) + " level");
  }
  if (format_ == TextureFormat::RGBA32) {
    std::memcpy(LevelMut(mip).data(), pixels.data(), pixels.size() * 4);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(x, y, pixels[static_cast<std::size_t>(y) * w + x], mip);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Pixel centres lie at half positions, hence the shift by 0.5. In a texture 2 wide, u = 0.5
  // gives fx = 0.5, an equal mix of pixels 0 and 1.
  float fx = std::clamp(u, 0.0f, 1.0f) * width_ - 0.5f;
  float fy = std::clamp(v, 0.0f, 1.0f) * height_ - 0.5f;
  // floor is needed because fx can be negative: u = 0 gives -0.5 and x0 = -1, where a plain cast
  // would give 0 and a negative weight. Pixels -1 and 0 then both clamp to the edge pixel.
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(a, b, ty);
}

// Each level is made from the one before it, so they must be built in rising order. Level 0 is the
// source and is never written.
void Texture2D::RebuildMips() {
  int bpp = bytesPerPixel();
  for (std::size_t i = 1; i < mips_.size(); ++i) {
    int sw = LevelWidth(static_cast<int>(i) - 1), sh = LevelHeight(static_cast<int>(i) - 1);
    int dw = LevelWidth(static_cast<int>(i)), dh = LevelHeight(static_cast<int>(i));
    const auto& src = mips_[i - 1];
    auto& dst = mips_[i];
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        // A 2x2 box (clamped at odd edges) of the level above.
        int xs[2] = {std::min(2 * x, sw - 1), std::min(2 * x + 1, sw - 1)};
        int ys[2] = {std::min(2 * y, sh - 1), std::min(2 * y + 1, sh - 1)};
        for (int c = 0; c < bpp; ++c) {
          int sum = 0;
          for (int yy : ys)
            for (int xx : xs) sum += src[(static_cast<std::size_t>(yy) * sw + xx) * bpp + c];
          // Adding 2 before dividing by 4 rounds to the nearest value: a sum of 255 gives 64
          // instead of 63.
          dst[(static_cast<std::size_t>(y) * dw + x) * bpp + c] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
    }
  }
}

// With updateMipmaps off, the smaller levels keep their present contents, but the upload still
// covers all of them.
void Texture2D::Apply(bool updateMipmaps) {
  if (updateMipmaps && mips_.size() > 1) RebuildMips();
  MarkAllDirty();
}

// Announces that pixels in this rectangle were edited, so Bind can upload just that part. The
// rectangle is clipped to the texture, and one wholly outside marks nothing.
void Texture2D::ApplyRegion(int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (x1 <= x0 || y1 <= y0) return;
  // A change in level 0 also alters the smaller levels, so textures with mips take the full path.
  if (mips_.size() > 1) return Apply(true);
  if (region_.Empty()) {
    region_ = {x0, y0, x1, y1};
  } else {
    // Several edits before one Bind grow a single enclosing box: {0, 0, 2, 2} and {6, 6, 8, 8}
    // become {0, 0, 8, 8}, including the unchanged pixels between them.
    region_ = {std::min(region_.x0, x0), std::min(region_.y0, y0), std::max(region_.x1, x1), std::max(region_.y1, y1)};
  }
  MarkDirty();
}

// Validates first, so a refused size leaves the texture as it was. Old pixels are lost even when
// the size stays the same, and a texture id returned by an earlier Bind is no longer valid.
void Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    throw ArgumentException("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
  }
  width_ = width;
  height_ = height;
  format_ = format;
  ReleaseGl();
  Allocate(mipChain);
}

// Needs a current context. Brings the GPU copy up to date, leaves the texture bound to the active
// texture unit and returns its id. When nothing changed it only binds.
unsigned Texture2D::Bind() {
  GlContext::Require("Texture2D::Bind");
  if (texture_ && context_ != GlContext::Current()) texture_ = 0;  // made in a context that is gone
  if (!texture_) {
    glGenTextures(1, &texture_);
    context_ = GlContext::Current();
    // New GL textures have no storage yet, so a partial upload is ruled out and the sampler
    // parameters must be sent as well.
    dirty_ = samplerDirty_ = wholePending_ = true;  // no GPU copy yet
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  const GLenum fmt = format_ == TextureFormat::RGBA32 ? GL_RGBA : format_ == TextureFormat::RGB24 ? GL_RGB : GL_RED;
  // The partial path writes into existing level 0 storage, so it is open only after one whole
  // upload and with no further whole upload waiting.
  if (dirty_ && !wholePending_ && !region_.Empty()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Makes OpenGL step by full texture rows while reading only the region's width. The start is
    // the region's first pixel: (2, 1) in an 8 wide RGBA32 texture is (1 * 8 + 2) * 4 = byte 40.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    const std::uint8_t* first =
        mips_[0].data() + (static_cast<std::size_t>(region_.y0) * width_ + region_.x0) * bytesPerPixel();
    glTexSubImage2D(GL_TEXTURE_2D, 0, region_.x0, region_.y0, region_.x1 - region_.x0, region_.y1 - region_.y0, fmt,
                    GL_UNSIGNED_BYTE, first);
    // Unpack settings are shared by all uploads in the context. A leftover row length would skew
    // the next texture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    dirty_ = false;
    region_ = {};
  }
  if (dirty_) {
    GLint internal = format_ == TextureFormat::RGBA32 ? GL_RGBA8 : format_ == TextureFormat::RGB24 ? GL_RGB8 : GL_R8;
    // Rows are packed without padding. The default alignment of 4 would expect 12 bytes for a 3
    // pixel RGB24 row that has only 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < mips_.size(); ++i) {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internal, LevelWidth(static_cast<int>(i)),
                   LevelHeight(static_cast<int>(i)), 0, fmt, GL_UNSIGNED_BYTE, mips_[i].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits sampling to the levels that exist. With the default maximum, a mipmap filter would
    // find levels missing and treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mips_.size()) - 1);
    if (format_ == TextureFormat::Alpha8) {
      // The single stored channel sits in red. Reading it as alpha with white colour gives shaders
      // the same result as GetPixel32.
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    dirty_ = false;
    wholePending_ = false;
    region_ = {};
    // The number of levels may have changed, and with it the choice of the minifying filter.
    samplerDirty_ = true;
  }
  if (samplerDirty_) ApplySampler(mips_.size() > 1);
  return texture_;
}

// The size must equal level 0 exactly, without row padding. Only level 0 is written, so a texture
// with mips needs Apply afterwards to renew the smaller ones.
void Texture2D::LoadRawTextureData(const std::uint8_t* data, std::size_t size) {
  auto& level = LevelMut(0);
  if (size != level.size()) {
    throw ArgumentException("LoadRawTextureData: " + std::to_string(size) + " bytes for a level of " +
                            std::to_string(level.size()));
  }
  std::memcpy(level.data(), data, size);
  MarkAllDirty();
}

// Copies part of the active render texture, or of the screen when none is active, into level 0.
// Rows come bottom first from OpenGL and are stored in that order, so no flip is needed. The GPU
// copy of this texture follows at its next Bind.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps) {
  GlContext::Require("Texture2D::ReadPixels");
  RenderTexture* rt = RenderTexture::active();
  int srcW, srcH;
  GLuint fbo;
  if (rt) {
    // Multisampled drawing must be merged first, because glReadPixels can't read a multisampled
    // framebuffer.
    rt->Resolve();
    fbo = rt->readFramebuffer();
    srcW = rt->width();
    srcH = rt->height();
  } else {
    GlSurface* s = CurrentSurface();
    fbo = s->screenFramebuffer();
    srcW = s->width();
    srcH = s->height();
  }
  int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
  int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
  // Clip to the source target and to this texture.
  if (sx < 0) { destX -= sx; w += sx; sx = 0; }
  if (sy < 0) { destY -= sy; h += sy; sy = 0; }
  if (destX < 0) { sx -= destX; w += destX; destX = 0; }
  if (destY < 0) { sy -= destY; h += destY; destY = 0; }
  w = std::min({w, srcW - sx, width_ - destX});
  h = std::min({h, srcH - sy, height_ - destY});
  if (w <= 0 || h <= 0) {
    Log::Warning("ReadPixels: the rectangle lies outside the source or the texture; nothing read");
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Taken only after clipping, so a call that reads nothing doesn't mark the texture dirty.
  auto& data = LevelMut(0);
  int bpp = bytesPerPixel();
  if (format_ == TextureFormat::RGBA32) {
    // Straight into the pixels, row by row at this texture's stride.
    glPixelStorei(GL_PACK_ROW_LENGTH, width_);
    glReadPixels(sx, sy, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                 data.data() + (static_cast<std::size_t>(destY) * width_ + destX) * 4);
    // Pack state is shared too, and the temporary buffer used for other formats relies on tightly
    // packed rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (recalculateMipMaps && mips_.size() > 1) RebuildMips();
    return;
  }
  // RGB24 and Alpha8 are read as RGBA into a temporary buffer and reduced below. Alpha8 keeps the
  // source's alpha and ignores its colour.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  glReadPixels(sx, sy, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    std::uint8_t* dst = data.data() + (static_cast<std::size_t>(destY + y) * width_ + destX) * bpp;
    if (format_ == TextureFormat::RGBA32) {
      std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) {
        if (format_ == TextureFormat::RGB24) {
          dst[x * 3] = src[x * 4], dst[x * 3 + 1] = src[x * 4 + 1], dst[x * 3 + 2] = src[x * 4 + 2];
        } else {
          dst[x] = src[x * 4 + 3];
        }
      }
    }
  }
  if (recalculateMipMaps && mips_.size() > 1) RebuildMips();
}

// Exports level 0 only. An Image made from Alpha8 is widened to white RGBA, so the shape stays in
// alpha and one byte becomes four.
Image Texture2D::ToImage() const {
  Image img;
  img.width = width_;
  img.height = height_;
  const auto& data = mips_[0];
  if (format_ == TextureFormat::Alpha8) {
    img.channels = 4;
    img.pixels.resize(data.size() * 4);
    for (std::size_t i = 0; i < data.size(); ++i) {
      img.pixels[i * 4] = img.pixels[i * 4 + 1] = img.pixels[i * 4 + 2] = 255;
      img.pixels[i * 4 + 3] = data[i];
    }
  } else {
    img.channels = bytesPerPixel();
    img.pixels = data;
  }
  return img;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const { return png::Encode(ToImage()); }

// Decoding finishes before any member changes, so bytes that can't be decoded throw and leave this
// texture intact.
void Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes) { LoadImage(png::Decode(bytes)); }

void Texture2D::LoadImage(Image img) {
  if (img.channels != 3 && img.channels != 4) throw ImageFormatException("a texture takes 3 or 4 channels");
  // Has to be read before the levels are replaced, as it decides whether the loaded picture gets
  // mips again.
  bool hadMips = mips_.size() > 1;
  width_ = img.width;
  height_ = img.height;
  format_ = img.channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
  if (hadMips) {
    Allocate(true);
    mips_[0] = std::move(img.pixels);
    RebuildMips();
  } else {
    // The decoded pixels become the one level as they are.
    mips_.assign(1, std::move(img.pixels));
  }
  // The GL texture object is kept. A whole upload defines its storage again, which is what lets
  // the new picture differ in size and format.
  dirty_ = wholePending_ = true;
}

// ---- RenderTexture ----

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat, std::string name)
    : Texture(std::move(name)), depth_(depth) {
  // The constructor checks and stores values but makes no GL call, so a render texture can be
  // created without a context. The buffers come with the first bind, draw or read.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    throw ArgumentException("render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
  }
  if (depth != 0 && depth != 16 && depth != 24 && depth != 32) {
    throw ArgumentException("render texture depth must be 0, 16, 24 or 32 bits, not " + std::to_string(depth));
  }
  width_ = width;
  height_ = height;
}

RenderTexture::~RenderTexture() { Release(); }

void RenderTexture::SetAntiAliasing(int samples) {
  if (samples != 1 && samples != 2 && samples != 4 && samples != 8) {
    throw ArgumentException("anti-aliasing takes 1, 2, 4 or 8 samples, not " + std::to_string(samples));
  }
  // The sample count is read only while the buffers are made, so a later change would silently
  // have no effect. Setting the current value again is allowed.
  if (IsCreated() && samples != antiAliasing_) {
    throw InvalidOperationException("cannot change the anti-aliasing of a render texture that is created");
  }
  antiAliasing_ = samples;
}

// Called on each use and returns at once when the buffers exist in the current context. Otherwise
// it makes a colour texture with its framebuffer and, for anti-aliasing, a second multisampled
// framebuffer that is drawn to instead.
void RenderTexture::CreateBuffers() {
  GlContext::Require("RenderTexture::Create");
  if (IsCreated() && context_ == GlContext::Current()) return;
  // Names from another context are dropped without deleting them, since here they could belong to
  // other objects.
  fbo_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = texture_ = 0;
  context_ = GlContext::Current();
  GLint prevFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevFbo);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  ApplySampler(false);
  // 16 bits means depth without stencil. 24 and 32 both get 24 bit depth with 8 bit stencil, so
  // stencil effects need one of those.
  GLenum depthFormat = depth_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
  GLenum depthAttach = depth_ == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;

  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  // A request beyond the driver's limit is lowered quietly: 8 samples on hardware that manages 4
  // gives 4.
  int samples = std::min<int>(antiAliasing_, MaxSamples());
  // With multisampling, depth testing happens in the other framebuffer and only colour is resolved
  // into this one, so a depth buffer here would go unused.
  if (depth_ > 0 && samples <= 1) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttach, GL_RENDERBUFFER, depthRb_);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && samples > 1) {
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glGenRenderbuffers(1, &msColorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
    if (depth_ > 0) {
      glGenRenderbuffers(1, &msDepthRb_);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttach, GL_RENDERBUFFER, msDepthRb_);
    }
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
  if (!ok) {
    // Frees whatever was already made, so a failure leaves no half-built target and a later use
    // starts afresh. The caller's framebuffer has been bound again by then.
    Release();
    throw InvalidOperationException("the render texture '" + name() + "' could not be made on this GPU");
  }
  // New buffers start transparent black rather than undefined.
  GLuint fbos[2] = {fbo_, msFbo_};
  for (GLuint f : fbos) {
    if (!f) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    // glClear obeys the scissor box and the write masks, so leftovers from earlier drawing could
    // keep parts from being cleared. These settings stay as set here after the call.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
}

// GL objects are deleted only in their own context, otherwise just forgotten. ReleaseGl must run
// before context_ is zeroed because it compares that value. Calling this twice does no harm, and
// the next use makes the buffers again.
void RenderTexture::Release() {
  if (context_ && context_ == GlContext::Current()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    GLuint rbs[3] = {depthRb_, msColorRb_, msDepthRb_};
    for (GLuint rb : rbs) {
      if (rb) glDeleteRenderbuffers(1, &rb);
    }
  }
  ReleaseGl();
  fbo_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = 0;
  context_ = 0;
  needsResolve_ = false;
}

void RenderTexture::DestroyNow() {
  // Clears the active target first, so ReadPixels goes back to the screen instead of using a
  // destroyed texture.
  if (g_active.Get() == this) g_active.Reset();
  Release();
  Object::DestroyNow();
}

// To be called for each round of drawing, not just to look up the id: it stamps the draw, reports
// changed content unless readBackOnly_ is set, and notes that the multisampled picture must be
// resolved again.
unsigned RenderTexture::drawFramebuffer() {
  CreateBuffers();
  drawStamp_ = ++lastDrawStamp_;
  if (!readBackOnly_) ContentChanged();
  if (msFbo_) {
    needsResolve_ = true;
    return msFbo_;
  }
  return fbo_;
}

// Returns the single-sample framebuffer with the latest drawing already resolved into it. Drawing
// there directly would be overwritten by the next resolve when anti-aliasing is on.
unsigned RenderTexture::readFramebuffer() {
  CreateBuffers();
  Resolve();
  return fbo_;
}

// Merges the samples into the plain texture, and does nothing without multisampling, without new
// drawing or in another context. Read and draw bindings are saved and restored separately, so it
// can run in the middle of other drawing.
void RenderTexture::Resolve() {
  if (!msFbo_ || !needsResolve_ || context_ != GlContext::Current()) return;
  GLint prevDraw = 0, prevRead = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  // A blit is clipped by the scissor box, which would leave stale pixels outside it.
  glDisable(GL_SCISSOR_TEST);
  // Colour only: depth and stencil stay in the multisampled buffers. Resolving needs source and
  // destination rectangles of the same size.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
  needsResolve_ = false;
}

// Resolves before binding, so shaders sample the finished picture. A render texture never drawn to
// is created here and samples as transparent black.
unsigned RenderTexture::Bind() {
  CreateBuffers();
  Resolve();
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (samplerDirty_) ApplySampler(false);
  return texture_;
}

RenderTexture* RenderTexture::active() { return g_active.Get(); }
// Only records the target for ReadPixels and binds no framebuffer. Passing null selects the screen
// again.
void RenderTexture::SetActive(RenderTexture* texture) { g_active = Ref<RenderTexture>(texture); }

}  // namespace engine::render
