/*
 * Draws the run's random numbers from one shared Mersenne Twister, whose results depend on the
 * order of calls, and makes separate generators from the run's seed and a hashed key, which leave
 * the shared one untouched.
 */
#include "engine/core/random.h"

namespace engine {

namespace {

struct State {
  std::uint64_t seed = Random::kHeadlessSeed;
  std::mt19937 shared{static_cast<std::mt19937::result_type>(Random::kHeadlessSeed)};
};

State& TheState() {
  static State state;
  return state;
}

std::seed_seq SeedOf(std::uint64_t seed, std::uint64_t salt) {
  // A seed_seq keeps 32 bits of each value, so both 64-bit numbers go in as halves. It can't be
  // copied or moved, so it has to be built in the return statement itself.
  return std::seed_seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                       static_cast<std::uint32_t>(salt), static_cast<std::uint32_t>(salt >> 32)};
}

}  // namespace

void Random::SetSeed(std::uint64_t seed) {
  State& s = TheState();
  s.seed = seed;
  std::seed_seq sequence = SeedOf(seed, 0);
  s.shared.seed(sequence);
}

std::uint64_t Random::Seed() { return TheState().seed; }

std::mt19937& Random::Shared() { return TheState().shared; }

float Random::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Shared()); }

int Random::Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Shared()); }

std::mt19937 Random::Stream(std::string_view key) {
  // FNV-1a: a stable hash of the key, the same on every machine and run.
  std::uint64_t h = 1469598103934665603ull;
  // Unsigned bytes keep a character above 127 from being sign-extended into the high bits of the
  // hash.
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // The run's seed is read now, so a later SetSeed does not change a generator already handed out.
  std::seed_seq sequence = SeedOf(TheState().seed, h);
  return std::mt19937(sequence);
}

}  // namespace engine
