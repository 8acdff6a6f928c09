// Arrangement and rendering of mood loops.
//
// Rendering works on a loop buffer: every sample is written at its frame
// modulo the loop length, so a note that rings past the end lands in the
// start, and the effects (echo, reverb) are run over the loop twice, keeping
// only the second pass, by which time their state is that of a clip that has
// been repeating forever.
#include "tools/music_synth/music_synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tools::music {
namespace {

// Turns a mood's patterns into a finished loop of samples. Synthesize validates its input, lets
// Arranger fix timing and tune, and adds the notes and drum hits to a Bus of dry stereo and two
// effect sends. Echo and reverb are mixed in from the sends, then the result is scaled to a
// loudness set by the level, limited and interleaved. One random generator runs through all the
// rendering, so the output depends on the order of parts, steps and drums. SynthesizeAll spreads
// clips over threads, and MeasureClip analyses a finished one.
constexpr double kPi = 3.14159265358979323846;
constexpr int kStepsPerBeat = 4;
constexpr float kCeiling = 0.70795f;   // -3 dBFS
constexpr float kKnee = 0.5f;          // the limiter starts bending here (-6 dBFS)

// splitmix64: small, fast and the same everywhere (unlike std distributions).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and 1.0 itself cannot
  // occur.
  float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
  float Signed() { return Uniform() * 2.0f - 1.0f; }
  // n must be positive. The modulo favours small values slightly, which is far too little to
  // matter for a 64-bit number and a small n.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// Sine by table with linear interpolation; phase in turns.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    // One entry more than kSize, so interpolating after the last one can read table_[i + 1]
    // without wrapping.
    for (int i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSize));
  }
  float operator()(float phase) const {
    // The cast truncates towards zero, so a phase of -0.25 stays -0.25 here and the next line
    // makes it 0.75.
    float p = phase - static_cast<float>(static_cast<int>(phase));
    if (p < 0.0f) p += 1.0f;
    float x = p * kSize;
    int i = static_cast<int>(x);
    // Adding 1 to a tiny negative phase can round to exactly 1, which would index past the end of
    // the table.
    if (i >= kSize) i = kSize - 1;
    float f = x - static_cast<float>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::array<float, kSize + 1> table_{};
};

// Built on first use. A local static is initialised once even if several render threads get here
// together.
const SineTable& Sin() {
  static const SineTable table;
  return table;
}

// The polynomial correction that removes most of the aliasing of a hard edge.
inline float PolyBlep(float t, float dt) {
  // t is the phase since the jump and dt the phase step, so only the sample on either side of the
  // jump is changed. The result climbs from 0 to 1 just before the jump and from -1 to 0 just
  // after it.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

inline float Oscillator(Wave wave, float phase, float dt) {
  switch (wave) {
    case Wave::Sine:
      return Sin()(phase);
    case Wave::Triangle:
      // Goes from 1 at phase 0 to -1 at 0.5 and back. It has corners but no jumps, so it is left
      // without the correction.
      return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Saw:
      return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Square: {
      float v = phase < 0.5f ? 1.0f : -1.0f;
      float half = phase + 0.5f;
      if (half >= 1.0f) half -= 1.0f;
      // The square jumps up at phase 0 and down at 0.5, hence two corrections with opposite signs,
      // the second on a phase shifted by half a turn.
      return v + PolyBlep(phase, dt) - PolyBlep(half, dt);
    }
  }
  return 0.0f;
}

inline void Advance(float& phase, float inc) {
  phase += inc;
  // Subtracting the floor and not just 1 also handles an increment of more than one turn.
  if (phase >= 1.0f) phase -= std::floor(phase);
}

// Zero-delay-feedback state-variable filter (low-pass and high-pass outputs).
class Svf {
 public:
  // Only coefficients change here, so the cutoff can be moved between samples without a break in
  // the signal. The tangent grows without limit towards half the sample rate, hence the clamp: at
  // 8000 Hz, the hat's 7500 becomes 3600.
  void Set(float cutoff, float q, float sampleRate) {
    float fc = std::clamp(cutoff, 10.0f, 0.45f * sampleRate);
    float g = static_cast<float>(std::tan(kPi * fc / sampleRate));
    k_ = 1.0f / std::max(q, 0.3f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // LowPass and HighPass both advance the filter by one sample. Give each signal and each output
  // its own Svf, since calling both on one instance would step it twice.
  float LowPass(float v0) {
    Tick(v0);
    return v2_;
  }
  float HighPass(float v0) {
    Tick(v0);
    return v0 - k_ * v1_ - v2_;
  }

 private:
  // v1_ is the band-pass and v2_ the low-pass value of this sample. The two ic values are the
  // integrators' memory and carry the sound from one sample to the next.
  void Tick(float v0) {
    float v3 = v0 - ic2_;
    v1_ = a1_ * ic1_ + a2_ * v3;
    v2_ = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1_ - ic1_;
    ic2_ = 2.0f * v2_ - ic2_;
  }
  float k_ = 1.4f, a1_ = 0, a2_ = 0, a3_ = 0;
  float ic1_ = 0, ic2_ = 0, v1_ = 0, v2_ = 0;
};

// Note 69 is A at 440 Hz and twelve notes double the frequency, so 57 gives 220 Hz.
inline float MidiToHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// Decay factor per sample that takes a value down by 60 dB in `seconds`.
inline float Decay60(float seconds, float sampleRate) {
  // The constant is ln(0.001), which is 60 dB. The lower bound keeps a time of zero from dividing
  // by zero; the factor then comes out as 0, an immediate end.
  return static_cast<float>(std::exp(-6.907755 / std::max(1e-4, double(seconds) * sampleRate)));
}
// Decay factor per sample that takes a value down by 1/e in `seconds`.
inline float DecayE(float seconds, float sampleRate) {
  return static_cast<float>(std::exp(-1.0 / std::max(1e-4, double(seconds) * sampleRate)));
}

// The loop's buses: dry stereo plus mono sends to the effects. Writes wrap.
struct Bus {
  // The vectors start at zero and the renderers only add to them, so notes may overlap freely.
  explicit Bus(int64_t frames)
      : length(frames), left(frames), right(frames), reverb(frames), echo(frames) {}
  int64_t length;
  std::vector<float> left, right, reverb, echo;
};

struct Send {
  float left, right, reverb, echo;
};

Send MakeSend(float gain, float pan, float reverb, float echo) {
  float p = std::clamp(pan, -1.0f, 1.0f);
  // Equal-power panning: the squares of left and right add up to the same sum at every position.
  // The factor of root two makes the centre 1.0 on both sides, and hard left 1.414 and 0. The
  // effect sends are mono and ignore the pan.
  float angle = static_cast<float>((p + 1.0f) * 0.25f * kPi);
  return {gain * std::cos(angle) * 1.41421356f, gain * std::sin(angle) * 1.41421356f, gain * reverb,
          gain * echo};
}

// Generates samples with `next(index, out, room)`, which writes up to `room` samples at `out`
// and returns how many it wrote (0: the sound has ended), into a scratch buffer; then adds
// them to the buses from frame `start`, wrapping around the loop.
template <typename F>
void Render(Bus& bus, int64_t start, const Send& send, int64_t maxFrames, F&& next) {
  // Kept per thread and only ever grown, so most notes need no allocation. It still holds the
  // previous sound, so `next` must overwrite the samples it counts and not add to them.
  thread_local std::vector<float> scratch;
  if (static_cast<int64_t>(scratch.size()) < maxFrames) scratch.resize(static_cast<std::size_t>(maxFrames));
  float* out = scratch.data();
  int64_t count = 0;
  while (count < maxFrames) {
    int64_t wrote = next(count, out + count, maxFrames - count);
    if (wrote <= 0) break;
    count += wrote;
  }
  // start must not be negative. With a loop of 100 frames, 30 samples from frame 90 put ten at the
  // end and twenty at the beginning. A sound longer than the loop goes round again.
  int64_t at = start % bus.length;
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min(count - done, bus.length - at);
    float* l = bus.left.data() + at;
    float* r = bus.right.data() + at;
    float* rv = bus.reverb.data() + at;
    float* ec = bus.echo.data() + at;
    const float* src = out + done;
    for (int64_t i = 0; i < n; ++i) {
      l[i] += src[i] * send.left;
      r[i] += src[i] * send.right;
      rv[i] += src[i] * send.reverb;
      ec[i] += src[i] * send.echo;
    }
    done += n;
    at = 0;
  }
}

// Adds one oscillator's samples (n of them, from phase `phase` at `inc` turns a sample) to `out`.
void AddOscillator(Wave wave, float gain, float& phase, float inc, float* out, int n) {
  // The wave is chosen once per call and not per sample. phase is advanced in place, so the next
  // block continues without a step.
  switch (wave) {
    case Wave::Sine:
      for (int i = 0; i < n; ++i, Advance(phase, inc)) out[i] += gain * Sin()(phase);
      break;
    case Wave::Triangle:
      for (int i = 0; i < n; ++i, Advance(phase, inc)) out[i] += gain * (4.0f * std::fabs(phase - 0.5f) - 1.0f);
      break;
    case Wave::Saw:
    case Wave::Square:
      for (int i = 0; i < n; ++i, Advance(phase, inc)) out[i] += gain * Oscillator(wave, phase, inc);
      break;
  }
}

// Renders one note through Render in blocks of 32: envelope first, then vibrato and filter
// settings, then the oscillators. seconds is the written length, of which the instrument's gate
// fraction is held before the release.
void RenderTone(Bus& bus, float sampleRate, const Instrument& in, int64_t start, double seconds,
                float midi, float velocity, float brightness, const Send& send, Rng& rng) {
  constexpr int kBlock = 32;  // filter, vibrato and envelope-to-cutoff are updated once a block
  const float freq = MidiToHz(midi);
  const float inc1 = freq / sampleRate;
  // Octave and detune add up in the exponent: octave2 of -1 halves the frequency, and 1200 cents
  // would double it.
  const float inc2 = inc1 * std::exp2(static_cast<float>(in.octave2) + in.detuneCents / 1200.0f);
  const int64_t attackFrames = std::max<int64_t>(1, std::llround(in.attack * sampleRate));
  const int64_t gateFrames = std::max<int64_t>(1, std::llround(seconds * in.gate * sampleRate));
  // Held time plus the release and 0.05 s to spare. A 1 s note with gate 0.8 and release 0.1 gets
  // at most 0.95 s.
  const int64_t maxFrames = gateFrames + std::llround((in.release + 0.05) * sampleRate);
  const float decayMul = Decay60(in.decay, sampleRate);
  const float releaseMul = Decay60(in.release, sampleRate);
  // The cutoff envelope moves once a block, so its per-sample factor is raised to the block size.
  const float cutoffBlockMul = std::pow(DecayE(in.cutoffDecay, sampleRate), static_cast<float>(kBlock));
  const float fmMul = DecayE(in.fmDecay, sampleRate);
  const float vibDepth = std::exp2(in.vibratoCents / 1200.0f) - 1.0f;
  const float vibBlockInc = in.vibratoRate * kBlock / sampleRate;
  const float vibBlockRamp = kBlock / (0.25f * sampleRate);
  // Keeps the fundamental of high notes from being filtered away: at 880 Hz the base cutoff is at
  // least 1320 Hz, however dark the mood.
  const float baseCutoff = std::max(in.cutoff * brightness, freq * 1.5f);
  const float sustain = std::clamp(in.sustain, 0.0f, 1.0f);
  // The FM index is in radians and the sine table works in turns.
  const float fmTurns = 1.0f / static_cast<float>(2.0 * kPi);

  Svf filter;
  // A random start for the second oscillator makes detuned pairs beat differently from note to
  // note. The number is drawn for FM sounds too, so dropping it there would change every later
  // random value.
  float p1 = 0.0f, p2 = rng.Uniform(), pm = 0.0f, pv = 0.0f;
  float env = 0.0f, decayPart = 1.0f, cutoffEnv = 1.0f, fmIndex = in.fmIndex, vibAmount = 0.0f;
  float osc[kBlock], amp[kBlock];
  bool finished = false;

  Render(bus, start, send, maxFrames, [&](int64_t n, float* out, int64_t room) -> int64_t {
    if (finished) return 0;
    const int count = static_cast<int>(std::min<int64_t>(kBlock, room));
    int used = 0;
    for (; used < count; ++used) {
      const int64_t t = n + used;
      if (t < gateFrames) {
        if (t < attackFrames) {
          // Counting from t + 1 makes the last attack sample exactly 1, where the decay takes
          // over.
          env = static_cast<float>(t + 1) / static_cast<float>(attackFrames);
        } else {
          decayPart *= decayMul;
          env = sustain + (1.0f - sustain) * decayPart;
        }
      } else {
        // The release multiplies whatever level was reached, so a gate that closes during attack
        // or decay causes no jump. Below 1e-4, which is -80 dB, the note ends early.
        env *= releaseMul;
        if (env < 1e-4f) {
          finished = true;
          break;
        }
      }
      amp[used] = env * velocity;
    }
    // Returning 0 ends the loop in Render. A block that the release cuts short is still written,
    // and the `finished` test stops the call after it.
    if (used == 0) return 0;

    float vib = 1.0f;
    if (vibDepth > 0.0f) {
      // Vibrato fades in over the first quarter second. Its depth is a fraction of the pitch: 12
      // cents is about 0.7 percent.
      vibAmount = std::min(1.0f, vibAmount + vibBlockRamp);
      vib += vibDepth * vibAmount * Sin()(pv);
      Advance(pv, vibBlockInc);
    }
    filter.Set(baseCutoff * (1.0f + in.cutoffEnv * cutoffEnv), in.resonance, sampleRate);
    cutoffEnv *= cutoffBlockMul;

    if (in.fmRatio > 0.0f) {
      const float modInc = inc1 * in.fmRatio * vib;
      for (int i = 0; i < used; ++i) {
        float mod = Sin()(pm) * fmIndex * fmTurns;
        osc[i] = Sin()(p1 + mod + 1.0f);
        Advance(pm, modInc);
        Advance(p1, inc1 * vib);
        fmIndex *= fmMul;
      }
    } else {
      std::fill(osc, osc + used, 0.0f);
      AddOscillator(in.wave, 1.0f, p1, inc1 * vib, osc, used);
      if (in.mix2 > 0.0f) AddOscillator(in.wave2, in.mix2, p2, inc2 * vib, osc, used);
    }
    if (in.noise > 0.0f)
      for (int i = 0; i < used; ++i) osc[i] += in.noise * rng.Signed();
    // The envelope is applied after the filter, so the filter's own ringing fades with the note.
    for (int i = 0; i < used; ++i) out[i] = filter.LowPass(osc[i]) * amp[i];
    return used;
  });
}

// Renders a sound of a fixed length whose samples come from `sample(index, out)`.
template <typename F>
void RenderSamples(Bus& bus, int64_t start, const Send& send, int64_t frames, F&& sample) {
  // Fills all the requested room in one go, so Render calls it once per sound.
  Render(bus, start, send, frames, [&](int64_t n, float* out, int64_t room) -> int64_t {
    for (int64_t i = 0; i < room; ++i) sample(n + i, out[i]);
    return room;
  });
}

enum class Drum { Kick, Snare, Hat, OpenHat, Perc };

void RenderDrum(Bus& bus, float sampleRate, Drum drum, int64_t start, float velocity, const Send& send,
                Rng& rng) {
  const float dt = 1.0f / sampleRate;
  switch (drum) {
    case Drum::Kick: {
      const int64_t frames = std::llround(0.45 * sampleRate);
      float phase = 0.0f, sweep = 1.0f, amp = 1.0f, click = 1.0f;
      const float sweepMul = DecayE(0.032f, sampleRate), ampMul = DecayE(0.2f, sampleRate),
                  clickMul = DecayE(0.003f, sampleRate);
      RenderSamples(bus, start, send, frames, [&](int64_t n, float& out) {
        // The pitch drops from 161 Hz towards 46 Hz, which gives the thump.
        float f = 46.0f + 115.0f * sweep;
        // With a time constant of 0.2 s the kick is still at about a tenth of its level after 0.45
        // s, so the last 256 samples fade out to avoid a click.
        float fade = n > frames - 256 ? static_cast<float>(frames - n) / 256.0f : 1.0f;
        out = velocity * fade * (amp * Sin()(phase) + 0.25f * click * rng.Signed());
        Advance(phase, f * dt);
        sweep *= sweepMul;
        amp *= ampMul;
        click *= clickMul;
      });
      break;
    }
    case Drum::Snare: {
      const int64_t frames = std::llround(0.3 * sampleRate);
      Svf hp;
      hp.Set(1400.0f, 0.7f, sampleRate);
      float phase = 0.0f, noiseAmp = 1.0f, toneAmp = 1.0f;
      const float noiseMul = DecayE(0.075f, sampleRate), toneMul = DecayE(0.04f, sampleRate);
      RenderSamples(bus, start, send, frames, [&](int64_t n, float& out) {
        // The noise has the longer time constant, 75 ms against 40 ms for the 190 Hz tone, so the
        // hit starts with body and ends as a rattle.
        out = velocity * (0.7f * noiseAmp * hp.HighPass(rng.Signed()) + 0.55f * toneAmp * Sin()(phase));
        Advance(phase, 190.0f * dt);
        noiseAmp *= noiseMul;
        toneAmp *= toneMul;
      });
      break;
    }
    case Drum::Hat:
    case Drum::OpenHat: {
      const bool open = drum == Drum::OpenHat;
      // Open and closed hats are the same filtered noise; only the length and the decay differ.
      const int64_t frames = std::llround((open ? 0.5 : 0.12) * sampleRate);
      Svf hp;
      hp.Set(7500.0f, 0.8f, sampleRate);
      float amp = 1.0f;
      const float mul = DecayE(open ? 0.11f : 0.022f, sampleRate);
      RenderSamples(bus, start, send, frames, [&](int64_t n, float& out) {
        out = velocity * 0.45f * amp * hp.HighPass(rng.Signed());
        amp *= mul;
      });
      break;
    }
    case Drum::Perc: {
      const int64_t frames = std::llround(0.12 * sampleRate);
      float p1 = 0.0f, p2 = 0.0f, amp = 1.0f;
      const float mul = DecayE(0.028f, sampleRate);
      RenderSamples(bus, start, send, frames, [&](int64_t n, float& out) {
        out = velocity * 0.5f * amp * (Sin()(p1) + 0.4f * Sin()(p2));
        Advance(p1, 1150.0f * dt);
        Advance(p2, 1730.0f * dt);
        amp *= mul;
      });
      break;
    }
  }
}

// Ping-pong echo with a darkening feedback path, run over the loop twice.
void ApplyEcho(Bus& bus, int delayFrames, float feedback, std::vector<float>& outL,
               std::vector<float>& outR, float sampleRate) {
  // No echo is added for a delay of zero or for one that is not shorter than the loop.
  if (delayFrames <= 0 || delayFrames >= bus.length) return;
  std::vector<float> lineL(delayFrames), lineR(delayFrames);
  float dampL = 0.0f, dampR = 0.0f;
  // Passing 1/(2 pi f) seconds to DecayE gives the coefficient of a one-pole low-pass at 3000 Hz.
  const float damp = 1.0f - DecayE(1.0f / (2.0f * static_cast<float>(kPi) * 3000.0f), sampleRate);
  int at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t i = 0; i < bus.length; ++i) {
      float dl = lineL[at], dr = lineR[at];
      dampL += damp * (dl - dampL);
      dampR += damp * (dr - dampR);
      // Input enters the left line only, and each line feeds the other. One hit is heard on the
      // left after one delay, on the right after two and on the left again after three, quieter
      // and duller each time.
      lineL[at] = bus.echo[i] + feedback * dampR;
      lineR[at] = feedback * dampL;
      if (++at == delayFrames) at = 0;
      // The first pass only fills the delay lines with the end of the loop.
      if (pass == 1) {
        outL[i] += dl;
        outR[i] += dr;
      }
    }
  }
}

// A compact stereo reverb: parallel damped combs into series all-passes per channel. Each
// line runs over a whole block at a time, which keeps its state in registers.
class Reverb {
 public:
  Reverb(float sampleRate, float size) {
    static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    static constexpr int kAllPasses[] = {556, 441, 341};
    // The lengths are given for 44100 Hz and scaled to the actual rate: at 48000 Hz, 1116 becomes
    // 1214. The right channel's lines are 23 samples longer before scaling, which makes the two
    // sides differ.
    const float scale = sampleRate / 44100.0f;
    // Ranges from 0.7 to 0.96. Staying below 1 is what makes the combs die away, and RingFrames
    // divides by its logarithm.
    feedback_ = 0.7f + 0.26f * std::clamp(size, 0.0f, 1.0f);
    for (int c = 0; c < 2; ++c) {
      for (int len : kCombs) combs_[c].emplace_back(std::max(1, static_cast<int>((len + 23 * c) * scale)));
      for (int len : kAllPasses) allPasses_[c].emplace_back(std::max(1, static_cast<int>((len + 23 * c) * scale)));
    }
  }

  // Frames after which an impulse has died away by about 80 dB.
  int64_t RingFrames() const {
    // The second channel holds the longest comb. For a size of 0.55 the feedback is 0.843, which
    // needs 54 trips to fall by 80 dB; at 44100 Hz that is 54 times 1514 frames, about 1.9 s.
    std::size_t longest = 0;
    for (const Line& comb : combs_[1]) longest = std::max(longest, comb.buffer.size());
    return static_cast<int64_t>(std::ceil(std::log(1e-4) / std::log(feedback_))) * static_cast<int64_t>(longest);
  }

  // Adds the reverb of `in` (n frames) times `gain` into outL/outR (either may be null).
  void Process(const float* in, int64_t n, float gain, float* outL, float* outR) {
    std::vector<float>& sum = sum_;
    sum.resize(static_cast<std::size_t>(n));
    for (int c = 0; c < 2; ++c) {
      // All combs of a channel advance together: their feedback chains are independent, so
      // the processor overlaps them.
      constexpr int kCount = 6;
      float* buffer[kCount];
      std::size_t size[kCount], at[kCount];
      float filter[kCount];
      for (int k = 0; k < kCount; ++k) {
        // kCount must equal the number of lengths in kCombs. Positions and filter values are
        // worked on in local copies and have to be written back after the loop, or the next call
        // would start from old state.
        buffer[k] = combs_[c][k].buffer.data();
        size[k] = combs_[c][k].buffer.size();
        at[k] = combs_[c][k].at;
        filter[k] = combs_[c][k].filter;
      }
      const float fb = feedback_;
      for (int64_t i = 0; i < n; ++i) {
        const float x = in[i] * 0.2f;
        float total = 0.0f;
        for (int k = 0; k < kCount; ++k) {
          float y = buffer[k][at[k]];
          // A low-pass inside the feedback path, so high frequencies fade sooner than low ones.
          // Its gain for slow signals is 1, which leaves the overall decay to feedback_.
          filter[k] = y * (1.0f - kDamp) + filter[k] * kDamp;
          buffer[k][at[k]] = x + filter[k] * fb;
          if (++at[k] == size[k]) at[k] = 0;
          total += y;
        }
        sum[i] = total;
      }
      for (int k = 0; k < kCount; ++k) {
        combs_[c][k].at = at[k];
        combs_[c][k].filter = filter[k];
      }
      for (Line& ap : allPasses_[c]) {
        float* buffer = ap.buffer.data();
        const std::size_t size = ap.buffer.size();
        std::size_t at = ap.at;
        for (int64_t i = 0; i < n; ++i) {
          // The all-passes work in place on sum, each taking the previous one's output. They
          // multiply and smear the combs' echoes over time.
          float b = buffer[at];
          buffer[at] = sum[i] + b * 0.5f;
          if (++at == size) at = 0;
          sum[i] = b - sum[i];
        }
        ap.at = at;
      }
      float* out = c == 0 ? outL : outR;
      if (out)
        for (int64_t i = 0; i < n; ++i) out[i] += sum[i] * gain;
    }
  }

 private:
  static constexpr float kDamp = 0.35f;
  struct Line {
    explicit Line(int n) : buffer(static_cast<std::size_t>(n)) {}
    std::vector<float> buffer;
    std::size_t at = 0;
    float filter = 0.0f;
  };
  float feedback_;
  std::vector<Line> combs_[2], allPasses_[2];
  std::vector<float> sum_;
};

// ---- arrangement -------------------------------------------------------------------------------

const std::string& PatternFor(const std::vector<std::string>& patterns, int level) {
  // The result is a reference, so the empty pattern has to outlive the call.
  static const std::string empty;
  if (patterns.empty()) return empty;
  // A level beyond the list gets the last entry: a single pattern serves all levels, and with two,
  // level 2 still gets the second.
  return patterns[std::min<std::size_t>(level, patterns.size() - 1)];
}
const DrumPattern& DrumsFor(const std::vector<DrumPattern>& drums, int level) {
  static const DrumPattern none;
  if (drums.empty()) return none;
  return drums[std::min<std::size_t>(level, drums.size() - 1)];
}

class Arranger {
 public:
  // Only a reference to the mood is kept, so the mood must outlive the arranger. Tempo, bars,
  // scale and chords are divided by or indexed without checks and must have passed Validate.
  Arranger(const MoodStyle& mood, float sampleRate)
      : mood_(mood),
        sampleRate_(sampleRate),
        stepsPerBar_(mood.beatsPerBar * kStepsPerBeat),
        loopSteps_(stepsPerBar_ * mood.bars),
        stepSeconds_(60.0 / mood.bpm / kStepsPerBeat) {}

  int stepsPerBar() const { return stepsPerBar_; }
  int loopSteps() const { return loopSteps_; }
  double beatSeconds() const { return stepSeconds_ * kStepsPerBeat; }

  // Start of a step (any count, past the loop too), with swing on the off-beats.
  double StepTime(int64_t step) const {
    // With swing 0.2 at 132 bpm a step is 113.6 ms, so the third step of a beat is 22.7 ms late
    // and its neighbours 11.4 ms. The beats themselves do not move, so the loop keeps its length.
    double t = static_cast<double>(step) * stepSeconds_;
    int inBeat = static_cast<int>(step % kStepsPerBeat);
    if (inBeat == 2) t += mood_.swing * stepSeconds_;
    if (inBeat == 1 || inBeat == 3) t += 0.5 * mood_.swing * stepSeconds_;
    return t;
  }
  int64_t Frame(double seconds) const { return std::llround(seconds * sampleRate_); }

  int ScaleSize() const { return static_cast<int>(mood_.scale.size()); }
  float DegreeToMidi(int degree) const {
    int n = ScaleSize();
    // Rounds down for negative degrees, so the index stays inside the scale. In a seven-note scale
    // degree -1 is octave -1, index 6; plain division would give octave 0 and index -1.
    int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    int index = degree - octave * n;
    return static_cast<float>(mood_.rootNote + mood_.scale[index] + 12 * octave);
  }
  int ChordDegree(int bar) const { return mood_.chords[bar % mood_.chords.size()]; }

  // The tune: one scale degree per onset of the lead rhythm, made from a motif and its answer.
  void ComposeMelody(const std::string& rhythm) {
    // One slot per step of the loop; hasNote_ tells which slots of melody_ hold a note.
    melody_.assign(loopSteps_, 0.0f);
    hasNote_.assign(loopSteps_, false);
    if (rhythm.empty()) return;
    const int phraseSteps = static_cast<int>(rhythm.size());
    std::vector<int> onsets;
    for (int i = 0; i < phraseSteps; ++i)
      if (rhythm[i] == 'x' || rhythm[i] == 'X') onsets.push_back(i);
    if (onsets.empty()) return;

    // A generator of its own, seeded without the level, keeps the tune independent of how many
    // random numbers the rendering uses.
    Rng rng(mood_.seed * 7919u + 17u);
    // Repeated entries act as weights: six of the fourteen moves are single scale steps, and four
    // are jumps of three or four.
    static constexpr int kMoves[] = {-2, -1, -1, -1, 0, 1, 1, 1, 2, 2, -3, 3, -4, 4};
    // A start of 7 with a range of 7 gives 4 to 11, as the half is rounded down.
    const int lo = mood_.melodyStart - static_cast<int>(mood_.melodyRange / 2);
    const int hi = lo + static_cast<int>(mood_.melodyRange);
    auto walk = [&](int from, std::size_t count) {
      std::vector<int> line;
      int degree = from;
      for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) degree += kMoves[rng.Below(static_cast<int>(std::size(kMoves)))];
        // A step over the edge is mirrored back: with hi at 11, degree 13 becomes 9.
        if (degree > hi) degree = 2 * hi - degree;
        if (degree < lo) degree = 2 * lo - degree;
        line.push_back(degree);
      }
      return line;
    };
    std::vector<int> call = walk(mood_.melodyStart, onsets.size());
    std::vector<int> answer = call;
    std::size_t half = onsets.size() / 2;
    // The new ending walks on from the last note that call and answer share. Its first entry
    // repeats that note and is skipped: with 8 onsets, five notes are made and entries 1 to 4
    // replace the answer's last four.
    std::vector<int> ending = walk(call[half > 0 ? half - 1 : 0], onsets.size() - half + 1);
    for (std::size_t i = half; i < onsets.size(); ++i) answer[i] = ending[i - half + 1];

    int lastStep = -1;
    for (int start = 0, phrase = 0; start < loopSteps_; start += phraseSteps, ++phrase) {
      const std::vector<int>& motif = phrase % 2 == 0 ? call : answer;
      for (std::size_t i = 0; i < onsets.size(); ++i) {
        int step = start + onsets[i];
        if (step >= loopSteps_) break;
        int degree = motif[i];
        int bar = step / stepsPerBar_;
        int inBar = step % stepsPerBar_;
        // Notes on the bar line, in the middle of a bar with an even number of beats, or marked
        // 'X' move to the nearest note of the bar's triad. Others keep the motif's degree and may
        // pass between chord notes.
        bool strong = inBar == 0 || (mood_.beatsPerBar % 2 == 0 && inBar == stepsPerBar_ / 2) ||
                      rhythm[onsets[i]] == 'X';
        if (strong) degree = NearestChordTone(degree, ChordDegree(bar), 3);
        melody_[step] = DegreeToMidi(degree);
        hasNote_[step] = true;
        lastStep = step;
        lastDegree_ = degree;
      }
    }
    // Close the loop on the key's root so it leads back into the first bar.
    if (lastStep >= 0) melody_[lastStep] = DegreeToMidi(NearestChordTone(lastDegree_, 0, 1));
  }

  // Pitch of the tune at a step: the latest note of the tune at or before it.
  float MelodyAt(int step) const {
    // Searches backwards and wraps from step 0 to the end of the loop, so a part with another
    // rhythm than the tune's still finds the note in force. The double modulo keeps the index from
    // going negative.
    for (int i = 0; i < loopSteps_; ++i) {
      int s = ((step - i) % loopSteps_ + loopSteps_) % loopSteps_;
      if (hasNote_[s]) return melody_[s];
    }
    return DegreeToMidi(mood_.melodyStart);
  }

  // Nearest degree to `degree` that is one of the first `tones` notes of the chord on `chord`.
  int NearestChordTone(int degree, int chord, int tones) const {
    int n = ScaleSize();
    // The strict comparison keeps the first of two equally near notes, which is the lower one in
    // these scales: for degree 3 over chord 0, both 2 and 4 are one away and 2 is chosen.
    int best = degree, bestDistance = 1 << 20;
    for (int octave = -3; octave <= 3; ++octave) {
      for (int t = 0; t < tones; ++t) {
        int candidate = chord + 2 * t + octave * n;
        int distance = std::abs(candidate - degree);
        if (distance < bestDistance) {
          best = candidate;
          bestDistance = distance;
        }
      }
    }
    return best;
  }

  // Chord notes named by a pattern character, as MIDI notes (empty for none).
  std::vector<float> ChordNotes(char c, int bar) const {
    int n = ScaleSize();
    int root = ChordDegree(bar);
    // In F major with root 53, chord 4 becomes -3 and its root sounds at 48 and not at 60.
    if (root > n / 2) root -= n;  // keep chords close to the key's root
    // t climbs the scale in thirds: 0 is the chord's root, 1 its third, 2 its fifth and 3 its
    // seventh.
    auto tone = [&](int t, int octave) { return DegreeToMidi(root + 2 * t) + 12.0f * octave; };
    switch (c) {
      case '1': return {tone(0, 0)};
      case '3': return {tone(1, 0)};
      case '5': return {tone(2, 0)};
      case '7': return {tone(3, 0)};
      case '8': return {tone(0, 1)};
      case '9': return {tone(1, 1)};
      case 'v': return {tone(2, -1)};
      case 'c': return {tone(0, 0), tone(1, 0), tone(2, 0)};
      case 'C': return {tone(0, 0), tone(1, 0), tone(2, 0), tone(3, 0)};
      // An unknown character makes no sound and raises no error.
      default: return {};
    }
  }

 private:
  const MoodStyle& mood_;
  float sampleRate_;
  int stepsPerBar_;
  int loopSteps_;
  double stepSeconds_;
  std::vector<float> melody_;
  std::vector<bool> hasNote_;
  int lastDegree_ = 0;
};

// Throws on the first problem found. It looks at the patterns of all levels and not just the
// requested one, so a slip in any of them shows up at once.
void Validate(const MoodStyle& mood, int level, int sampleRate, int channels) {
  auto fail = [&](const std::string& why) {
    throw MusicSynthError("music synthesis of mood \"" + mood.name + "\": " + why);
  };
  if (mood.levels < 1) fail("it has no intensity levels");
  if (level < 0 || level >= mood.levels)
    fail("level " + std::to_string(level) + " is outside 0.." + std::to_string(mood.levels - 1));
  if (sampleRate < 8000 || sampleRate > 192000) fail("sample rate " + std::to_string(sampleRate) + " is not supported");
  if (channels != 1 && channels != 2) fail("channel count must be 1 or 2, not " + std::to_string(channels));
  // Written as a negated range so that a NaN tempo fails as well.
  if (!(mood.bpm >= 20.0f && mood.bpm <= 300.0f)) fail("tempo must be 20..300 bpm");
  if (mood.beatsPerBar < 1 || mood.bars < 1) fail("the loop needs at least one bar of one beat");
  if (mood.scale.empty() || mood.chords.empty()) fail("it needs a scale and at least one chord");
  for (int s : mood.scale)
    if (s < 0 || s > 11) fail("scale notes must be 0..11 semitones above the root");
  const std::size_t bar = static_cast<std::size_t>(mood.beatsPerBar) * kStepsPerBeat;
  auto checkPattern = [&](const std::string& who, const std::string& p) {
    // Whole bars keep a repeating pattern in line with the bar lines and chord changes. With four
    // beats a bar, 16 and 32 characters pass and 20 do not; an empty one is silence.
    if (!p.empty() && p.size() % bar != 0)
      fail(who + " pattern \"" + p + "\" is not a whole number of bars of " + std::to_string(bar) + " steps");
  };
  for (const Part& part : mood.parts)
    for (const std::string& p : part.patterns) checkPattern("part " + part.name, p);
  for (const DrumPattern& d : mood.drums) {
    checkPattern("kick", d.kick);
    checkPattern("snare", d.snare);
    checkPattern("hat", d.hat);
    checkPattern("perc", d.perc);
  }
}

// Length in steps of a note that starts at `index` of `pattern` (it holds over '-').
int NoteSteps(const std::string& pattern, std::size_t index, int maxSteps) {
  // Reads on past the end of the pattern to its start, since it repeats. For "x---" the next 'x'
  // stops the count at 4. maxSteps caps a note at one loop when the pattern is longer than that.
  int steps = 1;
  while (steps < maxSteps && pattern[(index + steps) % pattern.size()] == '-') ++steps;
  return steps;
}

float SoftLimit(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  // The curve has slope 1 at the knee, so it joins the straight part smoothly, and it flattens
  // towards the ceiling: an input of 1.0 comes out at about 0.705.
  float y = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
  return x < 0.0f ? -y : y;
}

}  // namespace

// Levels count from 0 in the code and from 1 in names, so level 0 of "happy" is "happy-1".
std::string ClipName(const MoodStyle& mood, int level) {
  return mood.clipName + "-" + std::to_string(level + 1);
}

// Rounded once from the full length, so no error builds up over the steps. Four bars of four beats
// at 76 bpm last 12.63 s, or 557053 frames at 44100 Hz.
int64_t LoopFrames(const MoodStyle& mood, int sampleRate) {
  double seconds = static_cast<double>(mood.bars) * mood.beatsPerBar * 60.0 / mood.bpm;
  return std::llround(seconds * sampleRate);
}

std::vector<float> Synthesize(const MoodStyle& mood, int level, int sampleRate, int channels) {
  Validate(mood, level, sampleRate, channels);
  const float sr = static_cast<float>(sampleRate);
  const int64_t frames = LoopFrames(mood, sampleRate);
  Arranger arranger(mood, sr);
  Bus bus(frames);
  // The level is part of the seed, so accents and noise vary between levels while the tune does
  // not.
  Rng rng(mood.seed * 0x51ED27u + static_cast<uint32_t>(level) * 0x1234567u + 99u);

  // The tune comes from the first melody part's rhythm at its busiest level, so every level
  // plays the same tune whichever parts it keeps.
  for (const Part& part : mood.parts) {
    if (part.role != PartRole::Melody) continue;
    std::string rhythm;
    // Goes down from the top level to the first pattern that is not empty. Later melody parts play
    // this same tune in their own rhythm.
    for (int l = mood.levels - 1; l >= 0 && rhythm.empty(); --l) rhythm = PatternFor(part.patterns, l);
    arranger.ComposeMelody(rhythm);
    break;
  }

  // A sum of 0.5 leaves the cutoffs as written, 0 halves them and 1 doubles them.
  const float brightness = std::exp2((mood.brightness + mood.levelBrightness * level) * 2.0f - 1.0f);
  const int loopSteps = arranger.loopSteps();

  for (const Part& part : mood.parts) {
    const std::string& pattern = PatternFor(part.patterns, level);
    if (pattern.empty()) continue;
    // levelGainStep is in decibels and counts from the first level at which the part plays, so a
    // part that joins late enters at its plain gain.
    int firstLevel = 0;
    while (firstLevel < level && PatternFor(part.patterns, firstLevel).empty()) ++firstLevel;
    const float gain = part.gain * std::pow(10.0f, part.levelGainStep * (level - firstLevel) / 20.0f);
    for (int step = 0; step < loopSteps; ++step) {
      std::size_t index = static_cast<std::size_t>(step) % pattern.size();
      char c = pattern[index];
      if (c == '.' || c == '-') continue;
      int length = NoteSteps(pattern, index, loopSteps);
      double start = arranger.StepTime(step);
      // The difference of two swung times, so a held note lasts until the moment the next one
      // starts. step + length may lie past the loop, which StepTime allows.
      double seconds = arranger.StepTime(step + length) - start;
      int bar = step / arranger.stepsPerBar();
      bool downbeat = step % arranger.stepsPerBar() == 0;
      // The random factor is drawn even when an 'X' replaces the accent below, so marking a note
      // does not shift later random values.
      float accent = (downbeat ? 1.0f : (step % kStepsPerBeat == 0 ? 0.9f : 0.78f)) * (0.92f + 0.08f * rng.Uniform());
      std::vector<float> notes;
      if (part.role == PartRole::Melody) {
        notes.push_back(arranger.MelodyAt(step) + 12.0f * part.octave);
        if (c == 'X') accent = 1.05f;
      } else {
        notes = arranger.ChordNotes(c, bar);
        for (float& n : notes) n += 12.0f * part.octave;
      }
      for (std::size_t i = 0; i < notes.size(); ++i) {
        float pan = part.pan;
        // Three notes with spread 0.5 get offsets of -0.5, 0 and 0.5. A single note must skip
        // this, as it would divide by zero.
        if (notes.size() > 1) pan += part.spread * (2.0f * static_cast<float>(i) / (notes.size() - 1) - 1.0f);
        // Dividing by the square root keeps the power of a chord near that of a single note.
        float noteGain = gain / std::sqrt(static_cast<float>(notes.size()));
        RenderTone(bus, sr, part.sound, arranger.Frame(start), seconds, notes[i], accent, brightness,
                   MakeSend(noteGain, pan, part.reverbSend, part.echoSend), rng);
      }
    }
  }

  const DrumPattern& drums = DrumsFor(mood.drums, level);
  struct Line {
    const std::string* pattern;
    Drum drum;
    Send send;
  };
  const float dg = mood.drumGain;
  const Line lines[] = {
      {&drums.kick, Drum::Kick, MakeSend(dg * 1.0f, 0.0f, 0.04f, 0.0f)},
      {&drums.snare, Drum::Snare, MakeSend(dg * 0.55f, 0.05f, 0.18f, 0.0f)},
      {&drums.hat, Drum::Hat, MakeSend(dg * 0.5f, 0.3f, 0.08f, 0.0f)},
      {&drums.perc, Drum::Perc, MakeSend(dg * 0.45f, -0.35f, 0.2f, 0.1f)},
  };
  for (const Line& line : lines) {
    const std::string& p = *line.pattern;
    if (p.empty()) continue;
    for (int step = 0; step < loopSteps; ++step) {
      char c = p[static_cast<std::size_t>(step) % p.size()];
      if (c == '.' || c == '-') continue;
      float velocity = (c == 'o' ? 0.45f : 1.0f) * (0.9f + 0.1f * rng.Uniform());
      // An 'O' matters only on the hat line; on the others it is an ordinary hit at full strength.
      Drum drum = line.drum == Drum::Hat && c == 'O' ? Drum::OpenHat : line.drum;
      RenderDrum(bus, sr, drum, arranger.Frame(arranger.StepTime(step)), velocity, line.send, rng);
    }
  }

  // Effects over the loop, then loudness by level, then the limiter.
  std::vector<float> left = bus.left, right = bus.right;
  int echoFrames = static_cast<int>(std::llround(mood.echoBeats * arranger.beatSeconds() * sr));
  // The cap at 0.9 makes sure the echoes die away.
  ApplyEcho(bus, echoFrames, std::clamp(mood.echoFeedback, 0.0f, 0.9f), left, right, sr);
  Reverb reverb(sr, mood.reverbSize);
  {
    // Warm up on the end of the loop (as if it had just played), then render the loop itself.
    const int64_t warm = std::min(frames, reverb.RingFrames());
    // Only the state left in the lines matters here, so there is no output. Starting warm frames
    // before the end leaves the reverb at the loop's last frame, ready for frame 0.
    reverb.Process(bus.reverb.data() + (frames - warm), warm, 0.0f, nullptr, nullptr);
    reverb.Process(bus.reverb.data(), frames, mood.reverbMix, left.data(), right.data());
  }

  double sum = 0.0;
  for (int64_t i = 0; i < frames; ++i) sum += double(left[i]) * left[i] + double(right[i]) * right[i];
  double rms = std::sqrt(sum / (2.0 * std::max<int64_t>(frames, 1)));
  const double targetDb = -20.0 + 2.5 * level;
  // Level 0 aims at -20 dB, an RMS of 0.1, and level 2 at -15 dB, about 0.178. The limiter runs
  // afterwards and may lower that a little. A practically silent mix gets gain 0, not a huge one.
  const float gain = rms > 1e-9 ? static_cast<float>(std::pow(10.0, targetDb / 20.0) / rms) : 0.0f;

  std::vector<float> out(static_cast<std::size_t>(frames) * channels);
  for (int64_t i = 0; i < frames; ++i) {
    float l = SoftLimit(left[i] * gain), r = SoftLimit(right[i] * gain);
    if (channels == 2) {
      out[2 * i] = l;
      out[2 * i + 1] = r;
    } else {
      // Averaging two limited channels cannot go above the ceiling.
      out[i] = 0.5f * (l + r);
    }
  }
  return out;
}

std::vector<RenderedClip> SynthesizeAll(const std::vector<MoodStyle>& moods, int sampleRate, int channels,
                                        int threads) {
  std::vector<RenderedClip> clips;
  // The list is complete before any thread starts and is not resized after that, so a worker can
  // fill its own clip without a lock. Clips are ordered by mood, then level.
  for (std::size_t m = 0; m < moods.size(); ++m)
    for (int level = 0; level < moods[m].levels; ++level)
      clips.push_back({ClipName(moods[m], level), static_cast<int>(m), level, {}});
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  threads = std::min<int>(threads, static_cast<int>(clips.size()));

  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto work = [&] {
    // fetch_add hands each index to one worker only, so a thread that gets short clips simply
    // takes more of them.
    for (std::size_t i; (i = next.fetch_add(1)) < clips.size();) {
      try {
        clips[i].samples = Synthesize(moods[clips[i].mood], clips[i].level, sampleRate, channels);
      } catch (...) {
        std::lock_guard lock(failureLock);
        // Keeps the first failure and lets the other clips finish. An exception leaving a thread
        // would end the program, so it is stored and rethrown after the joins.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  // The calling thread works too, which is why the pool starts counting at 1. With no clips it
  // finds nothing to do and returns.
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return clips;
}

ClipStats MeasureClip(const std::vector<float>& interleaved, int sampleRate, int channels) {
  ClipStats stats;
  if (channels < 1 || interleaved.empty()) return stats;
  const float sr = static_cast<float>(sampleRate);
  const std::size_t frames = interleaved.size() / channels;
  // Two equal filters in series per band give a steeper cut. Each stage has its own state, so none
  // can be shared.
  Svf lowA, lowB, highA, highB;
  lowA.Set(250.0f, 0.707f, sr);
  lowB.Set(250.0f, 0.707f, sr);
  highA.Set(2500.0f, 0.707f, sr);
  highB.Set(2500.0f, 0.707f, sr);
  double all = 0, low = 0, mid = 0, high = 0;
  const std::size_t window = static_cast<std::size_t>(sr * 0.01f);
  double windowEnergy = 0, slow = 0;
  bool above = false;
  int onsets = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    float mono = 0.0f;
    for (int c = 0; c < channels; ++c) {
      float v = interleaved[f * channels + c];
      stats.peak = std::max(stats.peak, double(std::fabs(v)));
      all += double(v) * v;
      mono += v;
    }
    mono /= channels;
    float lo = lowB.LowPass(lowA.LowPass(mono));
    float hi = highB.HighPass(highA.HighPass(mono));
    // The middle band is whatever remains once the low and high parts are taken away.
    float md = mono - lo - hi;
    low += double(lo) * lo;
    high += double(hi) * hi;
    mid += double(md) * md;
    windowEnergy += double(mono) * mono;
    if (window > 0 && (f + 1) % window == 0) {
      double e = windowEnergy / window;
      windowEnergy = 0;
      // An onset needs twice the recent average energy, about 3 dB more, and a level above -60 dB,
      // so faint noise is not counted.
      bool rising = e > slow * 2.0 && e > 1e-6;
      // Counts the first window of a rise only, so one attack spread over several windows is one
      // onset.
      if (rising && !above) ++onsets;
      above = rising;
      // Updated after the comparison, so a window is measured against earlier ones and not against
      // itself.
      slow = 0.8 * slow + 0.2 * e;
    }
  }
  // Peak and overall RMS use the samples of all channels, while the three bands come from the mono
  // mix, so the bands need not add up to the total.
  stats.rms = std::sqrt(all / interleaved.size());
  stats.lowRms = std::sqrt(low / frames);
  stats.midRms = std::sqrt(mid / frames);
  stats.highRms = std::sqrt(high / frames);
  stats.onsetRate = onsets / (frames / sr);
  return stats;
}

}  // namespace tools::music
