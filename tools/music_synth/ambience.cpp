// The settings' ambiences: quiet, seamless loops that make a place feel
// alive without getting in the way of the child's voice; and the audience's
// applause at the end of a cartoon.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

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
// Low-passed lower and swelling faster, the same makes waves on a shore.
void AddBreeze(std::vector<float>& out, int rate, float level, float cutoffHz = 380.0f, int swells = 2, float depth = 0.35f,
               std::uint32_t seed = 7) {
  const std::size_t n = out.size();
  const std::size_t fade = static_cast<std::size_t>(rate);  // one second
  std::vector<float> wind(n + fade);
  Noise noise(seed);
  float a = 0.0f, b = 0.0f;
  const float k = 1.0f - std::exp(-static_cast<float>(kTwoPi) * cutoffHz / static_cast<float>(rate));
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
    const double phase = kTwoPi * swells * static_cast<double>(i) / static_cast<double>(n);
    const float swell = 1.0f - depth + depth * static_cast<float>(std::sin(phase));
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

// A soft hum: sines whose pitch is nudged to a whole number of cycles per
// loop, breathing a whole number of times per loop.
void AddHum(std::vector<float>& out, int rate, float level, std::initializer_list<double> pitches, int breaths) {
  const double seconds = static_cast<double>(out.size()) / rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    int k = 0;
    for (double f : pitches) {
      const double whole = std::round(f * seconds) / seconds;
      v += std::sin(kTwoPi * whole * t) / (1.0 + k++);
    }
    const double breath = 0.75 + 0.25 * std::sin(kTwoPi * breaths * t / seconds);
    out[i] += level * static_cast<float>(v * breath);
  }
}

// Little notes at random moments, every one inside the loop: `f0`..`f1` is
// the range they start in, `sweep` how far each slides (1: not at all).
void AddNotes(std::vector<float>& out, int rate, float level, std::uint32_t seed, double f0, double f1, double sweep, double length,
              double gapMin, double gapMax, int perGroup = 1) {
  const double seconds = static_cast<double>(out.size()) / rate;
  Noise pick(seed);
  double t = 0.3 + gapMin * pick.Uniform();
  while (t < seconds - length * perGroup * 1.6 - 0.2) {
    double at = t;
    for (int k = 0; k < perGroup; ++k) {
      const double f = f0 + (f1 - f0) * pick.Uniform();
      AddChirp(out, rate, at, length, f, f * sweep, level * (0.6f + 0.4f * pick.Uniform()));
      at += length * (1.1 + 0.5 * pick.Uniform());
    }
    t = at + gapMin + (gapMax - gapMin) * pick.Uniform();
  }
}

// Clicks: short bursts of noise dying away (a fire's crackle, a clock).
void AddClicks(std::vector<float>& out, int rate, float level, std::uint32_t seed, double gapMin, double gapMax, double decay) {
  const double seconds = static_cast<double>(out.size()) / rate;
  Noise pick(seed), noise(seed + 1);
  for (double t = 0.1 + gapMin * pick.Uniform(); t < seconds - 0.1; t += gapMin + (gapMax - gapMin) * pick.Uniform()) {
    const std::size_t first = static_cast<std::size_t>(t * rate);
    const float loud = level * (0.4f + 0.6f * pick.Uniform());
    const std::size_t count = static_cast<std::size_t>(decay * 6.0 * rate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
      out[first + i] += loud * noise.Signed() * static_cast<float>(std::exp(-static_cast<double>(i) / (decay * rate)));
    }
  }
}

// A clock: a tick and a tock every second, on whole seconds of the loop.
void AddClock(std::vector<float>& out, int rate, float level) {
  const int seconds = static_cast<int>(static_cast<double>(out.size()) / rate);
  for (int s = 0; s < seconds; ++s) {
    const double f = s % 2 ? 1500.0 : 1900.0;
    const std::size_t first = static_cast<std::size_t>(s) * static_cast<std::size_t>(rate) + static_cast<std::size_t>(rate / 10);
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate / 25) && first + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      out[first + i] += level * static_cast<float>(std::sin(kTwoPi * f * t) * std::exp(-t * 180.0));
    }
  }
}

// One hand clap: a burst of noise through a band-pass around `centre` Hz,
// snapping open in a millisecond and dying away in about `decay` seconds.
void AddClap(std::vector<float>& left, std::vector<float>& right, int rate, double start, double centre,
             double decay, float level, float pan, Noise& noise) {
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t count = static_cast<std::size_t>(decay * 6.0 * rate);
  // A state-variable band-pass, Q about 1.2.
  const double f = 2.0 * std::sin(3.141592653589793 * centre / rate);
  const double q = 1.0 / 1.2;
  double low = 0.0, band = 0.0;
  const float gl = level * std::sqrt(0.5f * (1.0f - pan)), gr = level * std::sqrt(0.5f * (1.0f + pan));
  for (std::size_t i = 0; i < count && first + i < left.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::min(1.0, t / 0.001) * std::exp(-t / decay);
    const double high = noise.Signed() - low - q * band;
    band += f * high;
    low += f * band;
    const float v = static_cast<float>(band * env);
    left[first + i] += gl * v;
    right[first + i] += gr * v;
  }
}

}  // namespace

std::vector<float> SynthesizeApplause(float seconds, int sampleRate, int channels) {
  if (seconds < 2.0f || sampleRate < 16000 || (channels != 1 && channels != 2)) {
    throw MusicSynthError("applause needs 2 s or more, 16 kHz or more, and one or two channels");
  }
  const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(sampleRate));
  std::vector<float> left(n, 0.0f), right(n, 0.0f);
  Noise noise(2024), pick(31);
  // A crowd of clappers, each at a pace and pitch of its own, joining in
  // over the first moments and stopping one by one near the end.
  constexpr int kClappers = 36;
  const double total = seconds;
  for (int c = 0; c < kClappers; ++c) {
    const double pace = 3.2 + 2.6 * pick.Uniform();        // claps per second
    const double centre = 900.0 + 1700.0 * pick.Uniform();  // brightness of the hands
    const double decay = 0.006 + 0.006 * pick.Uniform();
    const float pan = 1.6f * pick.Uniform() - 0.8f;
    const float level = 0.5f + 0.5f * pick.Uniform();
    double t = 0.05 + 0.5 * pick.Uniform();
    const double stop = total - 0.4 - 1.4 * pick.Uniform();
    while (t < stop) {
      AddClap(left, right, sampleRate, t, centre * (0.92 + 0.16 * pick.Uniform()), decay, level, pan, noise);
      t += (1.0 / pace) * (0.85 + 0.3 * pick.Uniform());
    }
  }
  // A few happy whistles over the clapping.
  std::vector<float> whistle(n, 0.0f);
  for (const double at : {0.5, 1.7, 2.9}) {
    if (at + 0.6 < total - 1.0) AddChirp(whistle, sampleRate, at, 0.45, 1500.0 + 300.0 * pick.Uniform(), 2600.0, 0.12f);
  }
  // The whole crowd swells in and dies away; then the peak is set at -3 dBFS.
  float peak = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double swell = std::min(1.0, t / 0.4) * std::min(1.0, (total - t) / 1.2);
    left[i] = static_cast<float>(swell) * (left[i] + 0.6f * whistle[i]);
    right[i] = static_cast<float>(swell) * (right[i] + 0.4f * whistle[i]);
    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  const float gain = peak > 0.0f ? 0.7071f / peak : 0.0f;
  std::vector<float> out;
  out.reserve(n * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < n; ++i) {
    if (channels == 1) {
      out.push_back(0.5f * gain * (left[i] + right[i]));
    } else {
      out.push_back(gain * left[i]);
      out.push_back(gain * right[i]);
    }
  }
  return out;
}

std::vector<float> SynthesizeAmbience(const std::string& kind, float seconds, int sampleRate) {
  if (seconds <= 1.5f || sampleRate < 8000) throw MusicSynthError("an ambience needs more than 1.5 s at 8 kHz or more");
  std::vector<float> out(static_cast<std::size_t>(seconds * static_cast<float>(sampleRate)), 0.0f);
  if (kind == "meadow") {
    AddBreeze(out, sampleRate, 0.05f);
    AddBirds(out, sampleRate, 0.12f);
  } else if (kind == "moon") {  // a quiet base: a low hum and far-off twinkles
    AddHum(out, sampleRate, 0.035f, {55.0, 110.0, 165.0}, 3);
    AddNotes(out, sampleRate, 0.05f, 21, 1800.0, 2600.0, 1.0, 0.18, 0.8, 2.2, 3);
  } else if (kind == "starship") {  // engines humming and the computer chirping
    AddHum(out, sampleRate, 0.05f, {73.0, 146.0, 219.0, 292.0}, 4);
    AddBreeze(out, sampleRate, 0.02f, 900.0f, 4, 0.2f, 13);
    AddNotes(out, sampleRate, 0.06f, 23, 900.0, 1400.0, 1.0, 0.09, 1.2, 2.6, 4);
  } else if (kind == "reef") {  // the sea's wash and rising bubbles
    AddBreeze(out, sampleRate, 0.08f, 220.0f, 3, 0.45f, 17);
    AddNotes(out, sampleRate, 0.07f, 29, 400.0, 900.0, 2.2, 0.05, 0.15, 1.4, 5);
  } else if (kind == "ship") {  // waves, the creaking deck and gulls
    AddBreeze(out, sampleRate, 0.1f, 320.0f, 4, 0.55f, 19);
    AddNotes(out, sampleRate, 0.05f, 31, 180.0, 240.0, 1.25, 0.45, 2.0, 3.5);
    AddNotes(out, sampleRate, 0.07f, 37, 1300.0, 1600.0, 0.65, 0.28, 2.5, 4.5, 2);
  } else if (kind == "courtyard") {  // a breeze, birds and a trickling well
    AddBreeze(out, sampleRate, 0.04f);
    AddBirds(out, sampleRate, 0.09f);
    AddNotes(out, sampleRate, 0.025f, 41, 700.0, 1500.0, 1.6, 0.03, 0.02, 0.12);
  } else if (kind == "hall") {  // a crackling fire in a big warm room
    AddHum(out, sampleRate, 0.02f, {65.0, 98.0}, 2);
    AddBreeze(out, sampleRate, 0.03f, 500.0f, 3, 0.3f, 43);
    AddClicks(out, sampleRate, 0.12f, 47, 0.05, 0.4, 0.002);
  } else if (kind == "bedroom") {  // a ticking clock and birds outside the window
    AddClock(out, sampleRate, 0.14f);
    AddBreeze(out, sampleRate, 0.03f);
    AddBirds(out, sampleRate, 0.07f);
  } else {
    throw MusicSynthError("unknown ambience '" + kind + "'");
  }
  for (auto& v : out) v = std::tanh(v);
  return out;
}

}  // namespace tools::music
