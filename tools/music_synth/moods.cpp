// The app's mood music: six small arrangements, each with its own tune (made
// from the mood's seed over its chord progression) and three intensity levels.
//
// Patterns are four steps a beat; see Part and DrumPattern in music_synth.h.
#include "tools/music_synth/music_synth.h"

namespace tools::music {
namespace {

// Describes six pieces of background music as data; no sound is made here. Instrument functions
// fill in synthesizer voices, and mood functions combine them with tempo, scale, chords, effects
// and drums. Each part holds its own copy of an instrument, so a mood can adjust it after building
// the list without changing other parts. A part's patterns are indexed by intensity level: an
// empty string is silence, and the last entry also serves the levels above it. Scales are
// semitones above the root, in rising order.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
// Eight notes, where the other two scales have seven, so an octave is 8 degrees here. Taking every
// second note gives 0, 3, 6, 9, which is why chords stacked on it come out diminished.
const std::vector<int> kHalfWhole = {0, 1, 3, 4, 6, 7, 9, 10};  // diminished colour

// A whole-loop pattern: one note held for `bars` bars of `steps` steps.
std::string Held(char note, int bars, int steps = 16) {
  // The renderer reads '-' as holding the note, so Held('1', 4) is a '1' and 63 dashes: one note
  // of 64 steps. bars and steps must be at least 1, because p[0] is written without a check.
  std::string p(static_cast<std::size_t>(bars * steps), '-');
  p[0] = note;
  return p;
}

// Settings without a parameter here, such as spread, keep their defaults, and the moods set them
// afterwards by the part's index.
Part MakePart(std::string name, PartRole role, Instrument sound, std::vector<std::string> patterns,
              int octave, float gain, float pan, float reverb, float echo = 0.0f) {
  Part p;
  p.name = std::move(name);
  p.role = role;
  p.sound = sound;
  p.patterns = std::move(patterns);
  p.octave = octave;
  p.gain = gain;
  p.pan = pan;
  p.reverbSend = reverb;
  p.echoSend = echo;
  return p;
}

// ---- instruments ---------------------------------------------------------------------------

Instrument Pluck() {  // bright, quickly decaying lead
  Instrument i;
  i.wave = Wave::Square;
  i.wave2 = Wave::Saw;
  i.mix2 = 0.5f;
  i.detuneCents = 7.0f;
  i.attack = 0.003f;
  i.decay = 0.35f;
  i.sustain = 0.25f;
  i.release = 0.15f;
  i.gate = 0.7f;
  i.cutoff = 2200.0f;
  // The filter starts at 1 + cutoffEnv times its base and falls back: with neutral brightness from
  // 8800 Hz towards 2200 Hz, with a time constant of 0.07 s. That sweep makes the pluck.
  i.cutoffEnv = 3.0f;
  i.cutoffDecay = 0.07f;
  i.resonance = 1.1f;
  return i;
}

Instrument Flute() {  // soft breathy lead with a slow vibrato
  Instrument i;
  i.wave = Wave::Triangle;
  i.wave2 = Wave::Sine;
  i.mix2 = 0.6f;
  // Puts the second oscillator, a sine, one octave above the triangle.
  i.octave2 = 1;
  i.attack = 0.09f;
  i.decay = 0.6f;
  i.sustain = 0.7f;
  i.release = 0.45f;
  i.gate = 0.95f;
  i.cutoff = 3800.0f;
  i.vibratoCents = 12.0f;
  i.vibratoRate = 4.8f;
  i.noise = 0.025f;
  return i;
}

Instrument Pad(float cutoff) {  // two detuned saws, slow swell
  Instrument i;
  i.wave = Wave::Saw;
  i.wave2 = Wave::Saw;
  i.mix2 = 1.0f;
  // At 220 Hz, 11 cents is about 1.4 Hz, so the two saws drift in and out of step roughly every
  // 0.7 s and the pad seems to move.
  i.detuneCents = 11.0f;
  i.attack = 0.9f;
  i.decay = 1.5f;
  i.sustain = 0.85f;
  i.release = 1.6f;
  // The note is held for its full written length and the 1.6 s release comes after it, so one
  // chord overlaps the next.
  i.gate = 1.0f;
  i.cutoff = cutoff;
  i.resonance = 0.6f;
  return i;
}

Instrument SoftPad() {  // rounder pad of triangles
  // Decay, sustain, release, gate and resonance come from Pad, so a change there alters this sound
  // as well.
  Instrument i = Pad(900.0f);
  i.wave = Wave::Triangle;
  i.wave2 = Wave::Sine;
  i.mix2 = 0.7f;
  i.detuneCents = 6.0f;
  i.attack = 1.0f;
  return i;
}

Instrument Bass(float cutoff) {  // round electric-style bass
  Instrument i;
  i.wave = Wave::Saw;
  i.wave2 = Wave::Square;
  i.mix2 = 0.5f;
  // The square sounds an octave below the written note and gives the bass its weight.
  i.octave2 = -1;
  i.attack = 0.004f;
  i.decay = 0.25f;
  i.sustain = 0.55f;
  i.release = 0.08f;
  i.gate = 0.8f;
  i.cutoff = cutoff;
  i.cutoffEnv = 1.5f;
  i.cutoffDecay = 0.06f;
  i.resonance = 0.9f;
  return i;
}

Instrument SubBass() {  // soft sine bass for the quiet moods
  Instrument i;
  i.wave = Wave::Sine;
  i.wave2 = Wave::Triangle;
  i.mix2 = 0.35f;
  i.attack = 0.03f;
  i.decay = 0.8f;
  i.sustain = 0.7f;
  i.release = 0.4f;
  i.gate = 0.95f;
  // The renderer raises the cutoff to at least 1.5 times the note's frequency, so at neutral
  // brightness this value counts only for notes below 400 Hz.
  i.cutoff = 600.0f;
  return i;
}

Instrument Harp() {  // plucked arpeggio voice with a long ring
  Instrument i;
  i.wave = Wave::Triangle;
  i.wave2 = Wave::Saw;
  i.mix2 = 0.3f;
  i.detuneCents = 3.0f;
  i.attack = 0.004f;
  i.decay = 1.3f;
  // With no sustain the note dies away even while it is held, falling 60 dB in the 1.3 s of decay.
  i.sustain = 0.0f;
  i.release = 0.7f;
  i.gate = 1.0f;
  i.cutoff = 3600.0f;
  i.cutoffEnv = 1.5f;
  i.cutoffDecay = 0.2f;
  return i;
}

Instrument Bell(float ratio, float index, float ring) {  // two-operator FM bell
  Instrument i;
  i.wave = Wave::Sine;
  // A ratio above zero switches the renderer to FM, where wave and wave2 are not used. A ratio of
  // 3.5 gives overtones that are not multiples of the note, while 4.0 keeps them harmonic.
  i.fmRatio = ratio;
  i.fmIndex = index;
  // fmDecay is the time to fall to 1/e, while decay and release are times for 60 dB, so the
  // numbers do not compare directly. A ring of 0.7 gives 0.28, 0.7 and 0.35 s.
  i.fmDecay = ring * 0.4f;
  i.attack = 0.002f;
  i.decay = ring;
  i.sustain = 0.0f;
  i.release = ring * 0.5f;
  i.gate = 1.0f;
  i.cutoff = 6000.0f;
  return i;
}

Instrument Stab() {  // short chord stab
  Instrument i;
  i.wave = Wave::Square;
  i.wave2 = Wave::Triangle;
  i.mix2 = 0.6f;
  i.attack = 0.003f;
  i.decay = 0.15f;
  i.sustain = 0.15f;
  i.release = 0.08f;
  i.gate = 0.5f;
  i.cutoff = 2600.0f;
  i.cutoffEnv = 1.0f;
  i.cutoffDecay = 0.05f;
  return i;
}

Instrument Reed() {  // nasal, staccato bassoon-like lead
  Instrument i;
  i.wave = Wave::Square;
  i.wave2 = Wave::Saw;
  i.mix2 = 0.35f;
  i.detuneCents = 4.0f;
  i.attack = 0.025f;
  i.decay = 0.12f;
  i.sustain = 0.8f;
  i.release = 0.07f;
  i.gate = 0.45f;
  i.cutoff = 950.0f;
  i.cutoffEnv = 0.6f;
  i.cutoffDecay = 0.05f;
  // The filter's peak near its cutoff stays pronounced at this resonance, which gives the nasal
  // tone.
  i.resonance = 2.2f;
  i.vibratoCents = 10.0f;
  i.vibratoRate = 5.5f;
  i.noise = 0.02f;
  return i;
}

Instrument Brass() {  // bold detuned-saw lead
  Instrument i;
  i.wave = Wave::Saw;
  i.wave2 = Wave::Saw;
  i.mix2 = 0.8f;
  i.detuneCents = 9.0f;
  i.attack = 0.012f;
  i.decay = 0.25f;
  i.sustain = 0.6f;
  i.release = 0.1f;
  i.gate = 0.8f;
  i.cutoff = 1400.0f;
  i.cutoffEnv = 1.8f;
  i.cutoffDecay = 0.09f;
  i.resonance = 1.0f;
  return i;
}

Instrument Drone() {  // dark, slowly breathing low drone
  Instrument i = Pad(320.0f);
  i.detuneCents = 7.0f;
  i.attack = 1.8f;
  i.release = 2.5f;
  i.resonance = 1.4f;
  i.vibratoCents = 6.0f;
  // One vibrato cycle takes about 3.3 s, slow enough to be heard as drifting and not as a tremble.
  i.vibratoRate = 0.3f;
  return i;
}

// ---- moods ---------------------------------------------------------------------------------

MoodStyle Happy() {
  MoodStyle m;
  m.name = "HAPPY";
  m.clipName = "happy";
  m.bpm = 120.0f;
  m.bars = 8;
  m.rootNote = 53;  // F
  m.scale = kMajor;
  // One scale degree per bar, counted from 0. In F major 0, 4, 5, 3 are chords on F, C, D and B
  // flat, and eight entries fill the eight bars exactly.
  m.chords = {0, 4, 5, 3, 0, 3, 4, 0};
  // A fraction of a step. At 120 bpm a step is 125 ms, so the third step of a beat comes about 19
  // ms late and the second and fourth half as much.
  m.swing = 0.15f;
  m.brightness = 0.55f;
  m.reverbSize = 0.55f;
  m.reverbMix = 0.25f;
  // Three steps, or 0.375 s at 120 bpm, so the echoes fall on the step grid between the beats.
  m.echoBeats = 0.75f;
  m.echoFeedback = 0.3f;
  // Degree 7 is one octave above the root in a seven-note scale. With a range of 7 the tune moves
  // between degrees 4 and 11.
  m.melodyStart = 7;
  m.melodyRange = 7.0f;
  // The seed decides the notes of the tune as well as small variations in the sound, so another
  // number gives another melody.
  m.seed = 11;
  // Four bars of rhythm: an 'x' says when a note starts, not which one. The eight-bar loop goes
  // through it twice, and the second time the later half of the tune is changed.
  const std::string tune = "x-x-x-x.x-x-x---"
                           "x.xxx.x.x---...."
                           "x-x-x-x.x-x-x.x."
                           "x.x.x-x-x-------";
  // The tune is composed from the first Melody part, so the lead has to stay ahead of the
  // glockenspiel. The indexed settings below depend on this order too.
  m.parts = {
      MakePart("lead", PartRole::Melody, Pluck(), {tune}, 0, 0.5f, 0.1f, 0.2f, 0.22f),
      MakePart("bass", PartRole::Chords, Bass(500.0f), {"1.......5.......", "1...5...1...5.5.", "1.8.5.8.1.8.5.3."},
               -1, 0.55f, 0.0f, 0.03f),
      MakePart("pad", PartRole::Chords, SoftPad(), {"c---------------"}, 0, 0.18f, 0.0f, 0.35f),
      MakePart("stabs", PartRole::Chords, Stab(), {"", "..c...c...c...c."}, 0, 0.22f, -0.3f, 0.15f),
      MakePart("glockenspiel", PartRole::Melody, Bell(3.5f, 1.8f, 0.7f), {"", "", tune}, 1, 0.2f, 0.35f,
               0.3f, 0.2f),
  };
  // Fans the three notes of the chord out to pans of -0.5, 0 and 0.5.
  m.parts[2].spread = 0.5f;
  m.parts[3].spread = 0.4f;
  // One row per intensity level. An 'o' is a soft hit, and an 'O' on the hat line is an open hat.
  m.drums = {
      {"", "", "..o...o...o...o.", ""},
      {"x.......x.......", "....o.......o...", "..x...x...x...x.", ""},
      {"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.xO", ""},
  };
  return m;
}

MoodStyle Silly() {
  MoodStyle m;
  m.name = "SILLY";
  m.clipName = "silly";
  m.bpm = 132.0f;
  m.bars = 8;
  m.rootNote = 48;  // C
  m.scale = kMajor;
  m.chords = {0, 4, 0, 4, 0, 3, 4, 0};
  m.swing = 0.2f;
  m.brightness = 0.5f;
  m.reverbSize = 0.4f;
  m.reverbMix = 0.18f;
  m.echoBeats = 0.5f;
  m.echoFeedback = 0.2f;
  m.melodyStart = 7;
  m.melodyRange = 8.0f;
  m.seed = 23;
  m.drumGain = 0.55f;
  const std::string tune = "x.x.x.x.x...x..."
                           "x.xxx.x.x.x.x..."
                           "x.x.x.x.xxx.x..."
                           "x...x...x.x.x...";
  // In the tuba's patterns 'v' is the chord's fifth below its root, so the line rocks between root
  // and low fifth. The xylophone reuses the bassoon's rhythm two octaves up, at the top level.
  m.parts = {
      MakePart("bassoon", PartRole::Melody, Reed(), {tune}, 0, 0.6f, 0.0f, 0.12f, 0.08f),
      MakePart("pizzicato", PartRole::Chords, Stab(), {"..c...c...c...c."}, 0, 0.2f, 0.25f, 0.15f),
      MakePart("tuba", PartRole::Chords, Bass(380.0f), {"", "1.......v.......", "1...v...1...v..."}, 0, 0.6f,
               -0.1f, 0.05f),
      MakePart("xylophone", PartRole::Melody, Bell(4.0f, 1.4f, 0.25f), {"", "", tune}, 2, 0.18f, -0.35f, 0.15f,
               0.1f),
  };
  // Shortens only this part's copy of Reed, from 0.45 to 0.42 of the written length. This has to
  // follow the list above, which creates the parts.
  m.parts[0].sound.gate = 0.42f;
  m.parts[1].sound.decay = 0.1f;
  m.parts[1].sound.gate = 0.3f;
  m.parts[1].spread = 0.3f;
  m.parts[2].sound.gate = 0.45f;
  m.drums = {
      {"", "", "", ""},
      {"x.......x.......", "", "", "..x...x...x...x."},
      {"x.......x.......", "....x.......x...", "..o...o...o...o.", "..x...x...x..xx."},
  };
  return m;
}

MoodStyle Calm() {
  MoodStyle m;
  m.name = "CALM";
  m.clipName = "calm";
  m.bpm = 76.0f;
  m.bars = 4;
  m.rootNote = 55;  // G
  m.scale = kMajor;
  m.chords = {0, 3, 5, 4};
  m.brightness = 0.35f;
  // Added once per level: 0.35, 0.55 and 0.75, which the renderer turns into cutoff factors of
  // about 0.81, 1.07 and 1.41.
  m.levelBrightness = 0.2f;
  m.reverbSize = 0.85f;
  m.reverbMix = 0.4f;
  m.echoBeats = 1.5f;
  m.echoFeedback = 0.35f;
  m.melodyStart = 7;
  m.melodyRange = 6.0f;
  m.seed = 5;
  m.drumGain = 0.35f;
  // The flute and bass have two patterns, so they enter at the second level and repeat the same
  // pattern at the third. The flute's two-bar rhythm fits twice into four bars, once as the call
  // and once as the answer.
  m.parts = {
      MakePart("harp", PartRole::Chords, Harp(), {"1.5.8.9.7.5.3.5.", "1.5.8.9.7.5.3.5.", "1589795835897531"}, 0,
               0.42f, -0.25f, 0.35f, 0.15f),
      MakePart("pad", PartRole::Chords, SoftPad(), {"C---------------"}, 0, 0.2f, 0.0f, 0.4f),
      MakePart("flute", PartRole::Melody, Flute(), {"", "x-----x-x-------x---x---x-------"}, 0, 0.38f, 0.2f, 0.4f,
               0.2f),
      MakePart("bass", PartRole::Chords, SubBass(), {"", "1-------5-------"}, -1, 0.45f, 0.0f, 0.05f),
  };
  m.parts[1].spread = 0.6f;
  m.drums = {
      {"", "", "", ""},
      {"", "", "", ""},
      {"o.......o.......", "", "..o...o...o...o.", ""},
  };
  return m;
}

MoodStyle Sad() {
  MoodStyle m;
  m.name = "SAD";
  m.clipName = "sad";
  m.bpm = 68.0f;
  m.bars = 4;
  m.rootNote = 57;  // A
  m.scale = kMinor;
  // In A minor these are A minor, F major, D minor and E minor, one per bar.
  m.chords = {0, 5, 3, 4};
  m.brightness = 0.3f;
  m.levelBrightness = 0.15f;
  m.reverbSize = 0.9f;
  m.reverbMix = 0.45f;
  m.echoBeats = 1.0f;
  m.echoFeedback = 0.3f;
  m.melodyStart = 7;
  m.melodyRange = 6.0f;
  m.seed = 31;
  m.drumGain = 0.35f;
  m.parts = {
      MakePart("pad", PartRole::Chords, Pad(650.0f), {"C---------------"}, 0, 0.3f, 0.0f, 0.45f),
      MakePart("flute", PartRole::Melody, Flute(), {"x-------x---x---x-----x-x-------"}, 0, 0.4f, 0.15f, 0.45f,
               0.18f),
      MakePart("piano", PartRole::Chords, Harp(), {"", "1...5...8...5...", "1.5.8.9.8.5.3.5."}, 0, 0.3f, -0.3f,
               0.4f),
      MakePart("bass", PartRole::Chords, SubBass(), {"", "1---------------", "1-------5---1---"}, -1, 0.45f, 0.0f,
               0.05f),
  };
  m.parts[0].spread = 0.7f;
  m.drums = {
      {"", "", "", ""},
      {"", "", "", ""},
      {"o.......o.......", "........o.......", "....o.......o...", ""},
  };
  return m;
}

MoodStyle Spooky() {
  MoodStyle m;
  m.name = "SPOOKY";
  m.clipName = "spooky";
  m.bpm = 84.0f;
  m.bars = 4;
  m.rootNote = 50;  // D
  m.scale = kHalfWhole;
  // The third bar moves the whole chord up one semitone, since the second note of this scale is 1,
  // and then falls back.
  m.chords = {0, 0, 1, 0};
  m.brightness = 0.3f;
  m.levelBrightness = 0.2f;
  m.reverbSize = 0.92f;
  m.reverbMix = 0.5f;
  m.echoBeats = 1.5f;
  m.echoFeedback = 0.45f;
  // This scale has eight notes, so an octave above the root is degree 8, where the other moods use
  // 7.
  m.melodyStart = 8;
  m.melodyRange = 7.0f;
  m.seed = 13;
  m.drumGain = 0.5f;
  // The drone's pattern length is tied to the four bars set above: as one note over the whole loop
  // it starts only once, and its release rings on into the next round.
  m.parts = {
      MakePart("drone", PartRole::Chords, Drone(), {Held('1', 4)}, -1, 0.5f, 0.0f, 0.3f),
      MakePart("bells", PartRole::Melody, Bell(3.5f, 3.0f, 1.6f), {"x.......x.....x.........x-------"}, 1,
               0.32f, 0.3f, 0.6f, 0.4f),
      MakePart("tiptoe", PartRole::Chords, Harp(), {"", "1...5...3...5...", "1.5.3.5.1.5.7.5."}, -1, 0.4f, -0.3f,
               0.2f),
      MakePart("ghost", PartRole::Chords, SoftPad(), {"", "", "c---------------"}, 1, 0.12f, 0.0f, 0.5f),
  };
  // Cuts the harp's long ring down to short, separate notes for this part.
  m.parts[2].sound.decay = 0.25f;
  m.parts[2].sound.release = 0.15f;
  m.parts[2].sound.gate = 0.5f;
  m.parts[3].sound.vibratoCents = 35.0f;
  m.parts[3].sound.vibratoRate = 6.0f;
  m.parts[3].spread = 0.8f;
  m.drums = {
      {"", "", "", ""},
      {"x..o............", "", "", ""},
      {"x..o....x..o....", "", "....o.......o...", "o.......o......."},
  };
  return m;
}

MoodStyle Action() {
  MoodStyle m;
  m.name = "ACTION";
  m.clipName = "action";
  m.bpm = 150.0f;
  m.bars = 8;
  m.rootNote = 52;  // E
  m.scale = kMinor;
  // Degrees 5 and 6 are played below the key's root, because the arranger drops chords from the
  // upper half of the scale by an octave.
  m.chords = {0, 0, 5, 6, 0, 0, 3, 4};
  m.brightness = 0.6f;
  m.levelBrightness = 0.25f;
  m.reverbSize = 0.5f;
  m.reverbMix = 0.18f;
  m.echoBeats = 0.75f;
  m.echoFeedback = 0.25f;
  m.melodyStart = 7;
  m.melodyRange = 7.0f;
  m.seed = 3;
  m.drumGain = 0.7f;
  m.parts = {
      MakePart("bass", PartRole::Chords, Bass(650.0f), {"1.1.1.1.1.1.1.1.", "1.1.8.1.1.1.8.1.", "1181118111811181"}, -1,
               0.55f, 0.0f, 0.02f),
      MakePart("brass", PartRole::Melody, Brass(), {"x..x..x.x-x-x---x..x..x.x---x-x-"}, 0, 0.4f, 0.1f, 0.15f,
               0.12f),
      MakePart("strings", PartRole::Chords, Pad(1100.0f), {"", "c-------c-------"}, 0, 0.2f, 0.0f, 0.3f),
      MakePart("arp", PartRole::Chords, Stab(), {"", "", "1358135813581358"}, 1, 0.14f, -0.3f, 0.1f, 0.15f),
  };
  // A chord lasts eight steps, 0.8 s at 150 bpm, so the pad's usual 0.9 s attack would not reach
  // full level before the next one.
  m.parts[2].sound.attack = 0.15f;
  m.parts[2].spread = 0.6f;
  m.parts[3].sound.gate = 0.4f;
  m.drums = {
      {"x.......x.......", "", "x.x.x.x.x.x.x.x.", ""},
      {"x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.", ""},
      {"x...x...x...x.x.", "....x.......x..o", "xoxoxoxoxoxoxoxO", ""},
  };
  return m;
}

}  // namespace

// Built anew on each call. A mood's position in this list is the index that SynthesizeAll stores
// in its clips when given the list.
std::vector<MoodStyle> DefaultMoods() { return {Happy(), Silly(), Calm(), Sad(), Spooky(), Action()}; }

}  // namespace tools::music
