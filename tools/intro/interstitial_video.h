#pragma once
// The short video that introduces a scene type on the way from the story
// arc into a scene: the scene type's picture bounces in on a medallion in
// the genre's colours, its title pops up under it, sparkles in the scene's
// curve colour drift by, and it all fades to white for the next screen.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/intro/frame_canvas.h"

namespace tools::intro {

class InterstitialVideo {
 public:
  static constexpr int WIDTH = 960;
  static constexpr int HEIGHT = 540;
  static constexpr int FPS = 30;
  static constexpr float SECONDS = 4.5f;
  // About 0.7 MB for the whole video.
  static constexpr int BIT_RATE = 1'200'000;

  struct Scene {
    std::string title;
    RGB backgroundLight, backgroundDark, card, accent, button;
    // The scene type's picture: pictureSize x pictureSize RGBA, top row first.
    std::vector<std::uint8_t> picture;
    int pictureSize = 0;
  };

  static std::vector<std::uint8_t> RenderFrame(int index, const Scene& scene, const std::string& fontPath);
  // Throws std::runtime_error on failure.
  static void Write(const std::string& path, const Scene& scene, const std::string& fontPath);
};

}  // namespace tools::intro
