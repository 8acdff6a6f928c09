/*
 * The intro is drawn from the frame index alone, so single frames and the whole video come from
 * the same function and agree. The sky is painted first and stays at full strength; confetti,
 * balloons, title and twinkles are laid over it and share one fade factor that takes them away at
 * the end.
 */
#include "tools/intro/intro_video.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tools/intro/frame_canvas.h"

namespace tools::intro {

namespace {

// The main menu's sky: soft blue above, warm sand below.
constexpr RGB kSkyTop{0.56f, 0.83f, 1.0f};
constexpr RGB kSkyBottom{1.0f, 0.93f, 0.8f};
constexpr RGB kInk{0.18f, 0.165f, 0.31f};
// Confetti cycles through these with i % 5 and the balloon loop indexes them directly, so the
// count has to match both.
constexpr RGB kBalloons[] = {{1.0f, 0.54f, 0.24f}, {1.0f, 0.35f, 0.43f}, {0.42f, 0.3f, 0.88f},
                             {0.18f, 0.76f, 0.48f}, {1.0f, 0.82f, 0.2f}};

void Draw(Canvas& canvas, FT_Face face, int index) {
  const float t = static_cast<float>(index) / static_cast<float>(IntroVideo::FPS);
  const float w = static_cast<float>(IntroVideo::WIDTH), h = static_cast<float>(IntroVideo::HEIGHT);
  // Everything but the sky leaves in the last half second.
  const float show = 1.0f - Window(t, IntroVideo::SECONDS - 0.55f, 0.5f);
  // `show` reaches 0 at 3.95 s and the last frame, number 119, is at 3.967 s, so it holds nothing
  // but this gradient.
  canvas.Gradient(kSkyTop, kSkyBottom);

  // Confetti drifting down from the top.
  std::mt19937 rng(7);
  // Reseeded on each frame, so a piece keeps its column, speed, phase and size while t moves it.
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = 0; i < 70; ++i) {
    const float x = u(rng) * w, speed = 60.0f + u(rng) * 90.0f, phase = u(rng) * h, size = 3.0f + u(rng) * 5.0f;
    const RGB c = kBalloons[i % 5];
    // Wraps between -20 and h + 20, beyond the largest radius of 8. Phase 500 at speed 100 after 1
    // s gives 600, wrapped to 20, so y = 0.
    const float y = std::fmod(phase + t * speed, h + 40.0f) - 20.0f;
    canvas.Disc(x + std::sin(t * 3.0f + static_cast<float>(i)) * 10.0f, y, size, c, 0.8f * Window(t, 0.2f, 0.6f) * show);
  }

  // Five balloons bounce in, one after another, and then bob.
  for (int i = 0; i < 5; ++i) {
    // Starts run from 0.1 s to 0.66 s, so the last balloon lands at 1.56 s.
    const float start = 0.1f + 0.14f * static_cast<float>(i);
    const float drop = EaseOutBounce(Window(t, start, 0.9f));
    const float x = w * (0.16f + 0.17f * static_cast<float>(i));
    const float rest = h * (i % 2 == 0 ? 0.64f : 0.58f);
    // The window holds the bob at zero until the drop is over, then eases it in so that the
    // balloon does not jump.
    const float bob = std::sin((t - start) * 2.6f + static_cast<float>(i)) * 7.0f * Window(t, start + 0.9f, 0.4f);
    const float y = -80.0f + (rest + 80.0f) * drop + bob;
    canvas.Balloon(x, y, 52.0f, kBalloons[i], show);
  }

  // The title pops up over them.
  const float pop = EaseOutBack(Window(t, 0.9f, 0.6f));
  // Zero at first, when Glyphs draws nothing, then about 130 at the overshoot before settling at
  // 118.
  const int size = static_cast<int>(std::lround(118.0f * pop));
  const float titleY = h * 0.3f;
  canvas.Glyphs(face, "Skitmaster", w / 2.0f + 4.0f, titleY + 5.0f, size, kInk, 0.35f * show);
  canvas.Glyphs(face, "Skitmaster", w / 2.0f, titleY, size, kInk, show);
  // A twinkle above the title.
  const float twinkle = Window(t, 1.5f, 0.3f) * (0.6f + 0.4f * std::sin(t * 9.0f));
  // Once visible, the factor swings between 0.2 and 1, so this radius goes from 2 to 10 pixels.
  canvas.Disc(w * 0.77f, h * 0.16f, 10.0f * twinkle, RGB{1.0f, 1.0f, 1.0f}, show);
  canvas.Disc(w * 0.23f, h * 0.2f, 7.0f * twinkle, RGB{1.0f, 0.95f, 0.6f}, show);
}

}  // namespace

std::vector<std::uint8_t> IntroVideo::RenderFrame(int index, const std::string& fontPath) {
  Font font(fontPath);
  Canvas canvas(WIDTH, HEIGHT);
  Draw(canvas, font.face, index);
  return canvas.Bytes();
}

void IntroVideo::Write(const std::string& path, const std::string& fontPath) {
  Font font(fontPath);
  VideoFormat format;
  format.width = WIDTH;
  format.height = HEIGHT;
  format.fps = FPS;
  // 4 s at 30 frames a second makes 120 frames. The bit rate keeps VideoFormat's default.
  format.frames = static_cast<int>(SECONDS * FPS);
  WriteVideo(path, format, [&](Canvas& canvas, int index) { Draw(canvas, font.face, index); }, "the intro video");
}

}  // namespace tools::intro
