/*
 * A frame is computed from its index and the scene alone, with nothing carried over from the frame
 * before, so RenderFrame and Write share one drawing function and frames can be rendered in any
 * order. Layers are painted back to front: sky, sparkles, halo, medallion, ribbon and title, then
 * white over all of it. Time windows passed through the eases decide when a layer appears.
 */
#include "tools/intro/interstitial_video.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tools::intro {

namespace {

constexpr RGB kWhite{1.0f, 1.0f, 1.0f};
constexpr RGB kInk{0.18f, 0.165f, 0.31f};

void Draw(Canvas& canvas, FT_Face face, const InterstitialVideo::Scene& s, int index) {
  const float t = static_cast<float>(index) / static_cast<float>(InterstitialVideo::FPS);
  const float w = static_cast<float>(InterstitialVideo::WIDTH), h = static_cast<float>(InterstitialVideo::HEIGHT);
  canvas.Gradient(s.backgroundLight, s.backgroundDark);

  // Sparkles in the scene's colours rise from below.
  std::mt19937 rng(11);
  // The generator restarts from the same seed on each frame, so a sparkle keeps its column, speed,
  // phase and size, and time alone moves it. An extra draw in the loop would change all later
  // sparkles.
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const RGB sparkle[] = {s.accent, s.button, s.card, kWhite};
  for (int i = 0; i < 48; ++i) {
    const float x = u(rng) * w, speed = 40.0f + u(rng) * 80.0f, phase = u(rng) * h, size = 3.0f + u(rng) * 6.0f;
    // Runs from h + 20 up to -20 and wraps; sizes stay below 9, so the jump happens out of sight.
    const float y = h + 20.0f - std::fmod(phase + t * speed, h + 40.0f);
    const float twinkle = 0.55f + 0.45f * std::sin(t * 5.0f + static_cast<float>(i));
    canvas.Disc(x + std::sin(t * 2.0f + static_cast<float>(i)) * 12.0f, y, size, sparkle[i % 4],
                0.75f * twinkle * Window(t, 0.1f, 0.5f));
  }

  // A sunny halo grows behind the medallion.
  const float grow = EaseOutBack(Window(t, 0.15f, 0.6f));
  const float cx = w / 2.0f, restY = h * 0.4f;
  for (int ring = 0; ring < 3; ++ring) {
    // Radii 150, 178 and 206 overlap, so the halo is strongest in the middle and fades outwards.
    canvas.Disc(cx, restY, (150.0f + 28.0f * static_cast<float>(ring)) * grow, Mix(s.card, kWhite, 0.4f),
                0.25f - 0.07f * static_cast<float>(ring));
  }

  // The medallion with the scene type's picture drops in and bobs.
  const float drop = EaseOutBounce(Window(t, 0.3f, 1.0f));
  // The sine is zero at 1.3 s, just as the drop ends, and the window brings the movement in
  // gradually.
  const float bob = std::sin((t - 1.3f) * 2.4f) * 6.0f * Window(t, 1.3f, 0.5f);
  // At drop = 0 the centre is at -140, which hides the 128-pixel disc above the frame.
  const float y = -140.0f + (restY + 140.0f) * drop + bob;
  canvas.Disc(cx + 6.0f, y + 9.0f, 128.0f, kInk, 0.25f);
  canvas.Disc(cx, y, 128.0f, kWhite);
  canvas.Disc(cx, y, 119.0f, s.button);
  // A diameter of 224 leaves a 7-pixel ring of the button colour around the picture.
  canvas.Picture(s.picture, s.pictureSize, cx, y, 224.0f, true, 1.0f);

  // The title pops up under it, on a ribbon of the scene's colour.
  const float pop = EaseOutBack(Window(t, 1.1f, 0.6f));
  const float ribbonY = h * 0.8f;
  // Nine letters give 4, raised to 5: eleven discs. Twenty letters give 11: twenty-three discs.
  const int half = std::max(5, static_cast<int>(static_cast<float>(s.title.size()) * 0.55f));
  for (int i = -half; i <= half; ++i) {
    // Spacing and radius grow together, so the 84-pixel discs, 40 apart, overlap at any stage of
    // the pop.
    canvas.Disc(cx + static_cast<float>(i) * 40.0f * pop, ribbonY, 42.0f * pop, s.accent, 0.95f);
  }
  const int size = static_cast<int>(std::lround(64.0f * pop));
  canvas.Glyphs(face, s.title, cx + 3.0f, ribbonY + 4.0f, size, kInk, 0.35f);
  canvas.Glyphs(face, s.title, cx, ribbonY, size, kWhite, 1.0f);

  // White at the end, as the next screen begins.
  const float fade = Window(t, InterstitialVideo::SECONDS - 0.5f, 0.45f);
  // The fade begins at 4.0 s and is complete at 4.45 s, before the last frame, number 134, at
  // 4.467 s.
  if (fade > 0.0f) {
    for (int py = 0; py < canvas.height(); ++py) {
      for (int px = 0; px < canvas.width(); ++px) canvas.Blend(px, py, kWhite, fade);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> InterstitialVideo::RenderFrame(int index, const Scene& scene, const std::string& fontPath) {
  Font font(fontPath);
  Canvas canvas(WIDTH, HEIGHT);
  Draw(canvas, font.face, scene, index);
  return canvas.Bytes();
}

void InterstitialVideo::Write(const std::string& path, const Scene& scene, const std::string& fontPath) {
  Font font(fontPath);
  VideoFormat format;
  format.width = WIDTH;
  format.height = HEIGHT;
  format.fps = FPS;
  format.frames = static_cast<int>(SECONDS * FPS);
  format.bitRate = BIT_RATE;
  WriteVideo(path, format, [&](Canvas& canvas, int index) { Draw(canvas, font.face, scene, index); },
             "the interstitial video");
}

}  // namespace tools::intro
