#pragma once
// Tests write the short videos they play: solid-colour frames at 30 frames a
// second, H.264 in MP4 (the engine's MP4 writer).
#include <cstdint>
#include <functional>
#include <string>

namespace platform::video::testing {

struct Colour {
  std::uint8_t r, g, b;
};

inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kGrey{128, 128, 128};

// Writes `seconds` of video of `width` x `height` (even sizes); frame i of
// `count` is filled with colourOf(i, count). Throws on failure.
void WriteTestVideo(const std::string& path, double seconds, int width, int height,
                    const std::function<Colour(int frame, int count)>& colourOf);

}  // namespace platform::video::testing
