/*
 * Turns PNG files into RGBA textures and sprites, writes textures back as PNG, and blends one
 * pixel array over another. Loading runs through ReadFile, ToRgba, MakeTexture and WholeSprite.
 * The direct loads do all of it in the call, while LoadCoroutine gives the first two steps to the
 * thread pool and makes the texture and sprite in the success callback.
 */
#include "data/images/image_files.h"

#include <algorithm>

#include "data/bundles/asset_providers.h"
#include "engine/core/log.h"
#include "engine/render/png.h"
#include "framework/async/async.h"

namespace Skitmaster {

namespace {

using engine::render::Image;
using engine::render::Texture2D;
using engine::render::TextureFormat;

// Every picture the app reads becomes RGBA, whatever the file holds.
Image ToRgba(Image image) {
  // Anything that does not have four channels is read below as three bytes per pixel.
  if (image.channels == 4) return image;
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  // Widened before multiplying, so a large picture does not overflow int.
  const std::size_t n = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  out.pixels.resize(n * 4);
  // Pixel 2, for example, is read from bytes 6 to 8 and written to 8 to 11, with 255 as its opaque
  // alpha.
  for (std::size_t i = 0; i < n; ++i) {
    out.pixels[i * 4 + 0] = image.pixels[i * 3 + 0];
    out.pixels[i * 4 + 1] = image.pixels[i * 3 + 1];
    out.pixels[i * 4 + 2] = image.pixels[i * 3 + 2];
    out.pixels[i * 4 + 3] = 255;
  }
  return out;
}

std::shared_ptr<Texture2D> MakeTexture(Image rgba, const std::string& name) {
  auto texture = std::make_shared<Texture2D>(rgba.width, rgba.height, TextureFormat::RGBA32, false, name);
  // Takes the buffer over without copying. It must hold width x height x 4 bytes to match RGBA32.
  texture->rawData() = std::move(rgba.pixels);
  texture->Apply(false);
  return texture;
}

std::shared_ptr<engine::render::Sprite> WholeSprite(std::shared_ptr<Texture2D> texture, const engine::Vector2& pivot,
                                                    float pixelsToUnits) {
  // Measured before the texture is moved away in the next statement.
  const engine::Rect rect(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  return engine::render::Sprite::Create(std::move(texture), rect, pivot, pixelsToUnits);
}

}  // namespace

void AlphaBlend(const std::vector<engine::Color32>& src, std::vector<engine::Color32>& dst) {
  const std::size_t n = std::min(src.size(), dst.size());
  // Clamped first, because converting a float outside the byte's range is undefined.
  auto toByte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Color32 s32 = src[i];
    if (s32.a == 0) continue;
    if (dst[i].a == 0) {
      dst[i] = s32;
      continue;
    }
    const engine::Color s(s32), d(dst[i]);
    // The destination's alpha is above 0 here, so o is too and the division below is defined.
    // White with alpha 102 over black with alpha 128 gives o of about 0.70 and channels of about
    // 0.57, stored as alpha 178 and grey 145.
    const float o = d.a + s.a * (1.0f - d.a);
    auto ch = [&](float sc, float dc) { return (sc * s.a + (1.0f - s.a) * dc * d.a) / o; };
    dst[i] = engine::Color32(toByte(ch(s.r, d.r)), toByte(ch(s.g, d.g)), toByte(ch(s.b, d.b)), toByte(o));
  }
}

void TexturePNG::SavePNG(const Texture2D& texture, const std::string& path) {
  engine::render::png::WriteFile(path, texture.ToImage());
}

std::shared_ptr<Texture2D> TexturePNG::Load(const std::string& path) {
  return MakeTexture(ToRgba(engine::render::png::ReadFile(path)), path);
}

std::shared_ptr<engine::render::Sprite> SpritePNG::Load(const std::string& path, const engine::Vector2& pivot,
                                                        float pixelsToUnits) {
  return WholeSprite(TexturePNG::Load(path), pivot, pixelsToUnits);
}

engine::FrameTask SpritePNG::LoadCoroutine(std::string path, SpriteCallback callback, engine::Vector2 pivot,
                                           float pixelsToUnits) {
  // Called with null however the task ends, unless the sprite got through.
  auto done = std::make_shared<Cartoons::CallbackGuarantee<std::shared_ptr<engine::render::Sprite>>>(std::move(callback));
  std::function<Image()> decode = [path] { return ToRgba(engine::render::png::ReadFile(path)); };
  // The lambdas hold copies and share done, so they do not depend on the coroutine's own
  // variables.
  std::function<void(Image)> made = [done, path, pivot, pixelsToUnits](Image image) {
    done->Call(WholeSprite(MakeTexture(std::move(image), path), pivot, pixelsToUnits));
  };
  std::function<void(std::exception_ptr)> failed = [done, path](std::exception_ptr e) {
    engine::Log::Error("Unable to load the picture " + path + ": " + engine::DescribeException(e));
    done->Call(nullptr);
  };
  auto work = ThreadPoolAsync::Do<Image>(std::move(decode), std::move(made), std::move(failed));
  co_await std::move(work);
}

}  // namespace Skitmaster
