#pragma once
// Test helper: how loud a stretch of decoded sound is.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/audio_clip.h"

namespace engine::testing {

// Root mean square of the left (first) channel between two times, in
// seconds; 0 for an empty stretch.
inline double Rms(const engine::DecodedAudio& a, double from, double to) {
  if (a.channels <= 0 || a.frequency <= 0) return 0.0;
  const std::size_t channels = static_cast<std::size_t>(a.channels);
  std::size_t i0 = static_cast<std::size_t>(std::max(0.0, from) * a.frequency);
  std::size_t i1 = static_cast<std::size_t>(std::max(0.0, to) * a.frequency);
  i1 = std::min(i1, a.samples.size() / channels);
  double sum = 0;
  for (std::size_t i = i0; i < i1; ++i) sum += a.samples[i * channels] * a.samples[i * channels];
  return i1 > i0 ? std::sqrt(sum / static_cast<double>(i1 - i0)) : 0.0;
}

}  // namespace engine::testing
