#pragma once
// The interface sounds of the app, synthesised from a few simple voices:
// sine, triangle and bell tones with pitch glides and decaying envelopes,
// and a little filtered noise. Each sound is short (under 0.6 s), mono,
// 44.1 kHz, and normalised to a peak of half full scale (about -6 dBFS).
// One-shot sounds start and end at silence; loops join their ends without
// a jump. Everything is computed from fixed numbers and seeds, so every run
// gives the same samples.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::ui_sounds {

constexpr int kSampleRate = 44100;
constexpr double kPeak = 0.5;  // -6.02 dBFS

// Raised when a sound cannot be written.
class UiSoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Sound {
  std::string file;  // file name under Sounds/, as the style table names it
  bool loop = false;
  std::vector<std::int16_t> samples;  // mono
};

// Every interface sound, in the style table's order.
std::vector<Sound> SynthesizeAll();
// The file names SynthesizeAll() produces, without rendering them.
std::vector<std::string> FileNames();

// Writes `samples` as a 16-bit PCM mono WAV at kSampleRate: to a temporary
// name beside `path`, renamed over it once complete.
void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);

// Writes every sound into `folder` (created when missing).
void WriteAll(const std::string& folder);

}  // namespace tools::ui_sounds
