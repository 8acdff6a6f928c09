#pragma once
// Tests write the short videos they play: solid-colour frames at 30 frames a
// second, MPEG-4 part 2 in MP4.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::video::testing {

struct YuvColour {
  std::uint8_t y, u, v;
};

inline constexpr YuvColour kRed{81, 90, 240};
inline constexpr YuvColour kBlue{41, 240, 110};
inline constexpr YuvColour kGrey{128, 128, 128};

// Writes `seconds` of video of `width` x `height` (even sizes); frame i of
// `count` is filled with colourOf(i, count). Throws on failure.
void WriteTestVideo(const std::string& path, double seconds, int width, int height,
                    const std::function<YuvColour(int frame, int count)>& colourOf);

}  // namespace platform::video::testing
