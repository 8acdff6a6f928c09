#pragma once
// A small, deterministic music synthesiser for the app's mood music.
//
// A mood is a short arrangement: a tempo, a key, a chord per bar, and a few
// parts (melody, bass, chords, arpeggio, drums) whose patterns are written
// per intensity level. Level 0 is the gentlest; each higher level plays the
// same tune with more layers, busier rhythms and a brighter sound.
// Synthesize() renders one level as a seamless loop of whole bars: notes and
// effect tails that run past the end are folded back into the start, so the
// clip can repeat with no click or gap.
//
// Everything is computed from the style and its seed: the same call gives the
// same samples on every run.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::music {

// Raised when a clip cannot be written (bad path, codec missing, encode error)
// or when Synthesize() is given arguments it cannot honour.
class MusicSynthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Saw, Square };

// One synthesised sound: up to two oscillators (or a two-operator FM bell)
// through a resonant low-pass, shaped by an ADSR envelope.
struct Instrument {
  Wave wave = Wave::Saw;
  Wave wave2 = Wave::Saw;
  float mix2 = 0.0f;         // level of the second oscillator (0: off)
  float detuneCents = 0.0f;  // second oscillator detune
  int octave2 = 0;           // second oscillator octave offset
  float fmRatio = 0.0f;      // > 0: sine carrier phase-modulated at this ratio
  float fmIndex = 0.0f;      // modulation depth at the note's start
  float fmDecay = 0.5f;      // seconds for the modulation depth to fall by 1/e
  float attack = 0.005f;     // seconds
  float decay = 0.3f;        // seconds to settle (-60 dB) onto the sustain level
  float sustain = 0.6f;      // 0..1
  float release = 0.2f;      // seconds to fade (-60 dB) after the note ends
  float gate = 0.9f;         // fraction of the written note length that is held
  float cutoff = 2500.0f;    // low-pass cutoff (Hz) at sustain, before brightness
  float cutoffEnv = 0.0f;    // extra cutoff, as a multiple, at the note's start
  float cutoffDecay = 0.15f; // seconds for that extra cutoff to fall by 1/e
  float resonance = 0.7f;    // filter Q
  float vibratoCents = 0.0f;
  float vibratoRate = 5.0f;  // Hz
  float noise = 0.0f;        // breath noise mixed in under the envelope
};

enum class PartRole {
  Melody,  // plays the mood's tune on the onsets ('x') of its pattern
  Chords,  // plays chord tones written as digits in its pattern
};

// One layer of the arrangement. `patterns[level]` is the part's pattern at
// that intensity level; a missing entry repeats the last one, an empty string
// silences the part at that level. A pattern is one or more bars of steps
// (four steps a beat) and cycles over the loop.
//   Melody:  'x' note, 'X' accented note, '-' hold, '.' rest.
//   Chords:  '1' root, '3' third, '5' fifth, '7' seventh, '8' root an octave
//            up, '9' third an octave up, 'v' fifth an octave down,
//            'c' the triad, 'C' the seventh chord, '-' hold, '.' rest.
// Chords far above the key's root are played an octave lower, so bass and
// pads stay in their register as the harmony moves.
struct Part {
  std::string name;
  PartRole role = PartRole::Chords;
  Instrument sound;
  std::vector<std::string> patterns;
  int octave = 0;           // octaves above the mood's root (Melody: above the tune)
  float gain = 0.5f;
  float pan = 0.0f;         // -1 left .. 1 right
  float spread = 0.0f;      // chord notes fan out over +-spread
  float reverbSend = 0.2f;
  float echoSend = 0.0f;
  float levelGainStep = 0.0f;  // gain change per level above the part's first (dB)
};

// Drum patterns for one level, one character a step ('x' hit, 'o' soft hit,
// '.' rest); empty strings are silent. Kick: pitched sine sweep; snare: noise
// and tone; hat: high noise ('x' closed, 'O' open); perc: woodblock tick.
struct DrumPattern {
  std::string kick, snare, hat, perc;
};

// The whole style of a mood.
struct MoodStyle {
  std::string name;      // display name, e.g. "HAPPY"
  std::string clipName;  // base of the clip names: clipName-1, clipName-2, ...
  int levels = 3;        // number of intensity levels (2 or 3)
  float bpm = 120.0f;
  int beatsPerBar = 4;
  int bars = 8;          // loop length in bars
  int rootNote = 60;     // MIDI note of the key's root (melody sits above it)
  std::vector<int> scale;   // semitone offsets of the scale's notes in one octave
  std::vector<int> chords;  // scale degree of each bar's chord (cycles)
  float swing = 0.0f;       // 0..0.5 of a step: delays the off-beat eighths
  float brightness = 0.5f;  // 0..1: scales every filter cutoff
  float levelBrightness = 0.3f;  // extra brightness per level
  float reverbSize = 0.8f;  // 0..1 room size
  float reverbMix = 0.3f;
  float echoBeats = 0.75f;  // echo delay in beats
  float echoFeedback = 0.3f;
  float drumGain = 0.6f;
  float melodyRange = 7.0f; // scale degrees the tune may wander over
  int melodyStart = 7;      // scale degree the tune starts around
  uint32_t seed = 1;
  std::vector<Part> parts;
  std::vector<DrumPattern> drums;  // per level; missing entries repeat the last
};

// The app's moods, in the order the theme lists them (the silent mood is not
// one of them: it has no clips).
std::vector<MoodStyle> DefaultMoods();

// "<clipName>-<level + 1>", e.g. "happy-2" for level 1 of HAPPY.
std::string ClipName(const MoodStyle& mood, int level);

// Loop length of a mood's clips in sample frames (whole bars, rounded to the
// nearest frame).
int64_t LoopFrames(const MoodStyle& mood, int sampleRate);

// Renders one intensity level as a seamless loop: interleaved float samples,
// LoopFrames(mood, sampleRate) frames, peak at or below -3 dBFS. Levels get
// louder and busier as they rise. channels is 1 or 2.
std::vector<float> Synthesize(const MoodStyle& mood, int level, int sampleRate, int channels);

// Every level of every mood, rendered on up to `threads` threads (0: one per
// core, at most 8). Clips come back in mood order, then level order; the
// samples are the same as Synthesize() gives.
struct RenderedClip {
  std::string name;  // ClipName(mood, level)
  int mood = 0;      // index into `moods`
  int level = 0;
  std::vector<float> samples;
};
std::vector<RenderedClip> SynthesizeAll(const std::vector<MoodStyle>& moods, int sampleRate, int channels,
                                        int threads = 0);

// Writes interleaved float samples as an MP3 (libmp3lame, constant bit rate).
void WriteMp3(const std::string& path, const std::vector<float>& interleaved, int sampleRate,
              int channels, int bitRate = 128000);
// Writes interleaved float samples as a 16-bit PCM WAV.
void WriteWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate,
              int channels);
// The bytes of the same WAV file.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& interleaved, int sampleRate, int channels);

// A setting's looping ambience, mono at `sampleRate`: "meadow" (a soft
// breeze with birdsong). The loop joins without a click; the same kind gives
// the same samples. Throws MusicSynthError for an unknown kind.
std::vector<float> SynthesizeAmbience(const std::string& kind, float seconds, int sampleRate);

// An audience's applause, `seconds` long: a crowd of clappers, each at a
// pace and pitch of its own, with a few whistles, swelling in and dying away
// to silence; interleaved, peak at -3 dBFS; the same call gives the same
// samples. Throws MusicSynthError below 2 s, 16 kHz, or for other than one
// or two channels.
std::vector<float> SynthesizeApplause(float seconds, int sampleRate, int channels);

// Level and spectral balance of a clip, for checking by numbers what a person
// would check by ear.
struct ClipStats {
  double peak = 0;      // largest absolute sample
  double rms = 0;       // over all channels
  double lowRms = 0;    // below ~250 Hz
  double midRms = 0;    // ~250 Hz .. 2.5 kHz
  double highRms = 0;   // above ~2.5 kHz
  double onsetRate = 0; // rises in short-term energy per second (rhythmic busyness)
};
ClipStats MeasureClip(const std::vector<float>& interleaved, int sampleRate, int channels);

}  // namespace tools::music
