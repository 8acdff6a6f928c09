#pragma once
// The intro video of the start screen: a few bright seconds in which five
// balloons bounce in, the title pops up between them and confetti falls,
// ending on the main menu's own sky so that the menu takes over without a
// seam. Drawn in software and encoded as H.264 in MP4 with the engine's MP4
// writer; the same input gives the same file.
#include <cstdint>
#include <string>
#include <vector>

namespace tools::intro {

class IntroVideo {
 public:
  static constexpr int WIDTH = 960;
  static constexpr int HEIGHT = 540;
  static constexpr int FPS = 30;
  static constexpr float SECONDS = 4.0f;

  // Frame `index` as RGB bytes, top row first.
  static std::vector<std::uint8_t> RenderFrame(int index, const std::string& fontPath);
  // Writes the whole video; throws std::runtime_error on failure.
  static void Write(const std::string& path, const std::string& fontPath);
};

}  // namespace tools::intro
