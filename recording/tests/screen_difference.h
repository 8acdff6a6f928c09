#pragma once
// How far two screens of the same size differ.
#include <algorithm>
#include <cstdlib>

#include "engine/render/png.h"

namespace Skitmaster::testing {

// The mean over all channels of |a - b| / 255, and the share of pixels
// with a channel more than 8 levels apart; both 1 for pictures of
// different sizes.
struct ScreenDifference {
  double mean = 1;
  double changed = 1;
};

inline ScreenDifference Compare(const engine::render::Image& a, const engine::render::Image& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return {};
  double sum = 0;
  std::size_t changed = 0;
  const auto channels = static_cast<std::size_t>(a.channels);
  for (std::size_t i = 0; i < a.pixels.size(); i += channels) {
    int worst = 0;
    for (std::size_t c = 0; c < channels; ++c) {
      const int d = std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
      sum += d;
      worst = std::max(worst, d);
    }
    changed += worst > 8 ? 1 : 0;
  }
  return {sum / 255.0 / static_cast<double>(a.pixels.size()),
          static_cast<double>(changed) / static_cast<double>(a.pixels.size() / channels)};
}

}  // namespace Skitmaster::testing
