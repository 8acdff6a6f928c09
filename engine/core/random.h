#pragma once
// The run's random choices (an idle start, the next blink, a colour to begin
// with). A headless run seeds them with a fixed number, so that the same
// input script gives the same frames and the same files; a window run seeds
// them from the system's entropy. The engine seeds them when it is made.
// Main thread only.
#include <cstdint>
#include <random>
#include <string_view>

namespace engine {

class Random {
 public:
  static constexpr std::uint64_t kHeadlessSeed = 0x5EED5C17u;

  static void SetSeed(std::uint64_t seed);
  static std::uint64_t Seed();
  // A float in [0, 1) from the run's shared stream.
  static float Value();
  // An integer in [lo, hi] from the run's shared stream.
  static int Range(int lo, int hi);
  // A generator of its own for one user, named by a key that does not
  // depend on the order in which things load (a character's id and place
  // in the cast): the same seed and key give the same draws, whatever else
  // has drawn meanwhile.
  static std::mt19937 Stream(std::string_view key);
  // The shared stream itself, for a standard distribution.
  static std::mt19937& Shared();
};

}  // namespace engine
