// The settings' ambiences: quiet, seamless loops that make a place feel
// alive without getting in the way of the child's voice.
#include <cmath>
#include <cstdint>

#include "tools/music_synth/music_synth.h"

namespace tools::music {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic generator (the same numbers on every run).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed) {}
  float Signed() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
  }
  float Uniform() { return (Signed() + 1.0f) * 0.5f; }

 private:
  std::uint32_t s_;
};

// A breeze: noise through two gentle low-passes, its level swelling slowly
// a whole number of times per loop. The end is cross-faded into the start.
void AddBreeze(std::vector<float>& out, int rate, float level) {
  const std::size_t n = out.size();
  const std::size_t fade = static_cast<std::size_t>(rate);  // one second
  std::vector<float> wind(n + fade);
  Noise noise(7);
  float a = 0.0f, b = 0.0f;
  const float k = 1.0f - std::exp(-static_cast<float>(kTwoPi) * 380.0f / static_cast<float>(rate));
  for (auto& w : wind) {
    a += k * (noise.Signed() - a);
    b += k * (a - b);
    w = b * 3.0f;
  }
  for (std::size_t i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    wind[i] = wind[i] * t + wind[n + i] * (1.0f - t);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double phase = kTwoPi * 2.0 * static_cast<double>(i) / static_cast<double>(n);
    const float swell = 0.65f + 0.35f * static_cast<float>(std::sin(phase));
    out[i] += level * swell * wind[i];
  }
}

// One chirp: a quick sweep from f0 to f1 under a soft bell-shaped envelope.
void AddChirp(std::vector<float>& out, int rate, double start, double length, double f0, double f1, float level) {
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t count = static_cast<std::size_t>(length * rate);
  double phase = 0.0;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(count);
    const double f = f0 + (f1 - f0) * t;
    phase += kTwoPi * f / rate;
    const double env = std::sin(3.141592653589793 * t);
    out[first + i] += level * static_cast<float>(env * env * (std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
  }
}

// Birdsong in short phrases, every note inside the loop.
void AddBirds(std::vector<float>& out, int rate, float level) {
  const double seconds = static_cast<double>(out.size()) / rate;
  Noise pick(11);
  double t = 0.6;
  int phrase = 0;
  while (t < seconds - 1.2) {
    const bool tweeter = phrase % 3 != 1;  // two kinds of bird take turns
    const int notes = 2 + static_cast<int>(pick.Uniform() * 4.0f);
    double at = t;
    for (int k = 0; k < notes; ++k) {
      if (tweeter) {
        const double base = 3000.0 + 600.0 * pick.Uniform();
        AddChirp(out, rate, at, 0.07, base, base * 1.35, level);
        at += 0.11 + 0.04 * pick.Uniform();
      } else {
        const double base = 1900.0 + 300.0 * pick.Uniform();
        AddChirp(out, rate, at, 0.16, base * 1.2, base, level * 0.8);
        at += 0.24;
      }
    }
    t = at + 0.9 + 1.4 * pick.Uniform();
    ++phrase;
  }
}

}  // namespace

std::vector<float> SynthesizeAmbience(const std::string& kind, float seconds, int sampleRate) {
  if (seconds <= 1.5f || sampleRate < 8000) throw MusicSynthError("an ambience needs more than 1.5 s at 8 kHz or more");
  std::vector<float> out(static_cast<std::size_t>(seconds * static_cast<float>(sampleRate)), 0.0f);
  if (kind == "meadow") {
    AddBreeze(out, sampleRate, 0.05f);
    AddBirds(out, sampleRate, 0.12f);
  } else {
    throw MusicSynthError("unknown ambience '" + kind + "'");
  }
  for (auto& v : out) v = std::tanh(v);
  return out;
}

}  // namespace tools::music
