#include "tools/ui_sounds/ui_sounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/media/wav_file.h"

namespace tools::ui_sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFs = kSampleRate;
// Partials above this are left out: the sounds stay soft at the top.
constexpr double kTopPartialHz = 9000.0;

enum class Wave { Sine, Triangle };

double Osc(Wave wave, double phase) {
  const double p = phase - std::floor(phase);
  if (wave == Wave::Sine) return std::sin(2.0 * kPi * p);
  if (p < 0.25) return 4.0 * p;
  if (p < 0.75) return 2.0 - 4.0 * p;
  return 4.0 * p - 4.0;
}

// A raised-cosine ramp from 0 (x = 0) to 1 (x = 1).
double Ramp(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * x);
}

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kFs)); }

// One pitched voice. It starts and ends at silence unless `attack` and
// `release` are 0 (loops whose phases meet at their ends).
struct Tone {
  double start = 0.0;   // seconds into the sound
  double length = 0.2;  // seconds; the voice is silent from here on
  double f0 = 440.0;    // pitch at the start ...
  double f1 = 440.0;    // ... gliding to this (even steps of pitch) ...
  double glide = 0.0;   // ... over this many seconds, then held
  Wave wave = Wave::Sine;
  double gain = 1.0;
  double attack = 0.003;  // seconds
  double decay = 0.1;     // time constant of the fall after the attack; 0: held
  double release = 0.02;  // seconds of fade before the end
  double octave = 0.0;    // level of the partial an octave up
  double bell = 0.0;      // level of two inharmonic bell partials that die away faster
  double tremoloHz = 0.0;
  double tremoloDepth = 0.0;
};

void Add(std::vector<double>& out, const Tone& t) {
  const int begin = Samples(t.start);
  const int n = Samples(t.length);
  const double bellDecay = t.decay > 0.0 ? t.decay : 0.2;
  double phase = 0.0, phase2 = 0.0, phaseB1 = 0.0, phaseB2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(begin + i);
    if (at >= out.size()) break;
    const double time = i / kFs;
    const double f = t.glide > 0.0 && time < t.glide ? t.f0 * std::pow(t.f1 / t.f0, time / t.glide) : t.f1;
    double env = t.attack > 0.0 ? Ramp(time / t.attack) : 1.0;
    if (t.decay > 0.0) env *= std::exp(-std::max(0.0, time - t.attack) / t.decay);
    if (t.release > 0.0) env *= Ramp(((n - 1 - i) / kFs) / t.release);
    if (t.tremoloDepth > 0.0) env *= 1.0 - t.tremoloDepth * (0.5 - 0.5 * std::cos(2.0 * kPi * t.tremoloHz * time));
    double v = Osc(t.wave, phase);
    if (t.octave > 0.0 && 2.0 * f < kTopPartialHz) v += t.octave * std::sin(2.0 * kPi * phase2);
    if (t.bell > 0.0) {
      if (2.76 * f < kTopPartialHz) v += t.bell * std::sin(2.0 * kPi * phaseB1) * std::exp(-time / (0.35 * bellDecay));
      if (5.40 * f < kTopPartialHz)
        v += 0.5 * t.bell * std::sin(2.0 * kPi * phaseB2) * std::exp(-time / (0.2 * bellDecay));
    }
    out[at] += t.gain * env * v;
    phase += f / kFs;
    phase2 += 2.0 * f / kFs;
    phaseB1 += 2.76 * f / kFs;
    phaseB2 += 5.40 * f / kFs;
  }
}

// Deterministic white noise.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  // Uniform in [0, 1).
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_ >> 8) / 16777216.0;
  }

 private:
  std::uint32_t state_;
};

// Band-passed noise whose centre glides from f0 to f1; it swells from silence
// to its peak at `peakAt` (a fraction of its length) and falls back to silence.
struct Noise {
  double start = 0.0;
  double length = 0.1;
  double f0 = 1000.0, f1 = 1000.0;
  double q = 1.0;
  double gain = 0.5;
  double peakAt = 0.3;
  std::uint32_t seed = 1;
};

void Add(std::vector<double>& out, const Noise& nz) {
  const int begin = Samples(nz.start);
  const int n = Samples(nz.length);
  Random random(nz.seed);
  double low = 0.0, band = 0.0;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(begin + i);
    if (at >= out.size()) break;
    const double u = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    const double fc = nz.f0 * std::pow(nz.f1 / nz.f0, u);
    // A state-variable filter (stable well above these centre frequencies).
    const double k = 2.0 * std::sin(kPi * fc / kFs);
    const double x = 2.0 * random.Next() - 1.0;
    const double high = x - low - band / nz.q;
    band += k * high;
    low += k * band;
    const double env = u < nz.peakAt ? Ramp(u / nz.peakAt) : 1.0 - Ramp((u - nz.peakAt) / (1.0 - nz.peakAt));
    out[at] += nz.gain * env * band;
  }
}

std::vector<std::int16_t> Finish(const std::vector<double>& x) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0.0 ? kPeak / peak : 0.0;
  std::vector<std::int16_t> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const long q = std::lround(x[i] * scale * 32767.0);
    out[i] = static_cast<std::int16_t>(std::clamp<long>(q, -32768, 32767));
  }
  return out;
}

// Notes (Hz).
constexpr double C4 = 261.63, C5 = 523.25, G5 = 783.99, A5 = 880.0, C6 = 1046.50, D6 = 1174.66, E6 = 1318.51,
                 G6 = 1567.98, C7 = 2093.0;

// A soft bubble "bloop" that rises in pitch: the tap of any button.
std::vector<double> NavigationClick() {
  std::vector<double> x(Samples(0.12));
  Add(x, Tone{.length = 0.12, .f0 = 480.0, .f1 = 1150.0, .glide = 0.04, .attack = 0.002, .decay = 0.035,
              .octave = 0.15});
  Add(x, Noise{.length = 0.008, .f0 = 3000.0, .f1 = 3000.0, .q = 2.0, .gain = 0.15, .peakAt = 0.2, .seed = 1});
  return x;
}

// A round, bright beep with a little shimmer; the odd and even counts differ
// by a fifth, so the countdown goes tick-tock.
std::vector<double> CountdownBeep(double hz) {
  std::vector<double> x(Samples(0.22));
  Add(x, Tone{.length = 0.22, .f0 = hz, .f1 = hz, .attack = 0.004, .decay = 0.09, .release = 0.03,
              .octave = 0.2, .bell = 0.15});
  return x;
}

// A warm, gently shimmering major chord under the countdown. Every partial
// and the shimmer fit a whole number of cycles into the clip, so it loops.
std::vector<double> CountdownAmbient() {
  constexpr double kLength = 0.5;  // 2 Hz steps fit exactly
  std::vector<double> x(Samples(kLength));
  const Tone base{.length = kLength, .attack = 0.0, .decay = 0.0, .release = 0.0, .tremoloHz = 8.0,
                  .tremoloDepth = 0.35};
  Tone root = base;
  root.f0 = root.f1 = 262.0;
  root.wave = Wave::Triangle;
  root.gain = 0.5;
  Tone fifth = base;
  fifth.f0 = fifth.f1 = 392.0;
  fifth.gain = 0.3;
  Tone octave = base;
  octave.f0 = octave.f1 = 524.0;
  octave.gain = 0.2;
  Add(x, root);
  Add(x, fifth);
  Add(x, octave);
  return x;
}

// A little music-box figure. Every note fades out by the clip's end, and the
// first note starts from silence, so it loops without a click.
std::vector<double> MainMenuLoop() {
  constexpr double kLength = 0.56;
  std::vector<double> x(Samples(kLength));
  const double notes[] = {C6, E6, G6, E6};
  for (int i = 0; i < 4; ++i) {
    const double start = 0.14 * i;
    Add(x, Tone{.start = start, .length = kLength - start, .f0 = notes[i], .f1 = notes[i], .gain = 0.7,
                .attack = 0.002, .decay = 0.15, .release = 0.03, .octave = 0.1, .bell = 0.3});
  }
  Add(x, Tone{.length = kLength, .f0 = C4, .f1 = C4, .gain = 0.35, .attack = 0.01, .decay = 0.25, .release = 0.05});
  return x;
}

// A whoosh that rises into a sparkle of bell notes.
std::vector<double> CharacterExtrudeReveal() {
  constexpr double kLength = 0.55;
  std::vector<double> x(Samples(kLength));
  Add(x, Noise{.length = 0.5, .f0 = 300.0, .f1 = 3500.0, .q = 1.5, .gain = 0.6, .peakAt = 0.45, .seed = 7});
  const double notes[] = {C6, E6, G6, C7};
  for (int i = 0; i < 4; ++i) {
    const double start = 0.16 + 0.06 * i;
    Add(x, Tone{.start = start, .length = kLength - start, .f0 = notes[i], .f1 = notes[i], .gain = i == 3 ? 0.6 : 0.5,
                .attack = 0.002, .decay = 0.09, .release = 0.03, .bell = 0.25});
  }
  return x;
}

// A pop and a rising two-note ding: someone joins.
std::vector<double> AddCharacter() {
  constexpr double kLength = 0.4;
  std::vector<double> x(Samples(kLength));
  Add(x, Tone{.length = 0.08, .f0 = 420.0, .f1 = 900.0, .glide = 0.03, .gain = 0.6, .attack = 0.002, .decay = 0.025});
  Add(x, Tone{.start = 0.03, .length = kLength - 0.03, .f0 = G5, .f1 = G5, .gain = 0.7, .attack = 0.002,
              .decay = 0.1, .release = 0.03, .octave = 0.2, .bell = 0.3});
  Add(x, Tone{.start = 0.11, .length = kLength - 0.11, .f0 = D6, .f1 = D6, .gain = 0.8, .attack = 0.002,
              .decay = 0.12, .release = 0.03, .octave = 0.2, .bell = 0.3});
  return x;
}

// A soft falling "bonk": someone leaves.
std::vector<double> RemoveCharacter() {
  constexpr double kLength = 0.3;
  std::vector<double> x(Samples(kLength));
  const Tone fall{.length = kLength, .f0 = 620.0, .f1 = 200.0, .glide = 0.2, .attack = 0.004, .decay = 0.1,
                  .release = 0.04};
  Add(x, fall);
  Tone body = fall;
  body.wave = Wave::Triangle;
  body.gain = 0.2;
  Add(x, body);
  Add(x, Noise{.length = 0.015, .f0 = 700.0, .f1 = 700.0, .q = 3.0, .gain = 0.2, .peakAt = 0.1, .seed = 3});
  return x;
}

// A handful of quick bubbles over a soft puff.
std::vector<double> BreadCrumbBurst() {
  constexpr double kLength = 0.45;
  std::vector<double> x(Samples(kLength));
  Add(x, Noise{.length = 0.12, .f0 = 2000.0, .f1 = 800.0, .q = 1.0, .gain = 0.25, .peakAt = 0.1, .seed = 11});
  Random random(2024);
  for (int i = 0; i < 7; ++i) {
    const double start = 0.02 + 0.045 * i + 0.015 * random.Next();
    const double hz = 700.0 + 900.0 * random.Next();
    const double gain = 0.55 + 0.45 * random.Next();
    Add(x, Tone{.start = start, .length = 0.1, .f0 = hz, .f1 = 1.8 * hz, .glide = 0.03, .gain = gain,
                .attack = 0.002, .decay = 0.03});
  }
  return x;
}

struct Recipe {
  const char* file;
  bool loop;
  std::function<std::vector<double>()> render;
};

const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {"NavigationClick.wav", false, NavigationClick},
      {"RecordCountdownAmbient.wav", true, CountdownAmbient},
      {"RecordCountdownOddBeep.wav", false, [] { return CountdownBeep(A5); }},
      {"RecordCountdownEvenBeep.wav", false, [] { return CountdownBeep(E6); }},
      {"MainMenuLoop.wav", true, MainMenuLoop},
      {"CharacterExtrudeReveal.wav", false, CharacterExtrudeReveal},
      {"AddCharacter.wav", false, AddCharacter},
      {"RemoveCharacter.wav", false, RemoveCharacter},
      {"BreadCrumbBurst.wav", false, BreadCrumbBurst},
  };
  return recipes;
}

}  // namespace

std::vector<Sound> SynthesizeAll() {
  std::vector<Sound> sounds;
  for (const Recipe& r : Recipes()) sounds.push_back({r.file, r.loop, Finish(r.render())});
  return sounds;
}

std::vector<std::string> FileNames() {
  std::vector<std::string> names;
  for (const Recipe& r : Recipes()) names.emplace_back(r.file);
  return names;
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  try {
    engine::media::WriteWavFile(path, samples, 1, kSampleRate);
  } catch (const std::exception& e) {
    throw UiSoundError(std::string("cannot write ") + path + ": " + e.what());
  }
}

void WriteAll(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw UiSoundError("cannot create the folder " + folder + ": " + ec.message());
  for (const Sound& s : SynthesizeAll()) WriteWav((std::filesystem::path(folder) / s.file).string(), s.samples);
}

}  // namespace tools::ui_sounds
