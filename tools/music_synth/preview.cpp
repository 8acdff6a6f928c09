// music_preview: writes every mood clip to a folder as MP3 and WAV, and prints
// each clip's length, level and spectral balance.
//   music_preview <output-folder> [mood-name ...]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/music_synth/music_synth.h"

namespace {
// Silence would give minus infinity, so zero and below print as -200; a peak of 0.7071 prints as
// -3.01.
double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }
}  // namespace

int main(int argc, char** argv) {
  using namespace tools::music;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output-folder> [mood-name ...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // With argc at 2 both pointers are equal and the set is empty, which selects every mood. Entries
  // are compared with the mood's own name, such as CALM, not with a clip name such as calm-1.
  std::set<std::string> only(argv + 2, argv + argc);
  constexpr int kRate = 44100, kChannels = 2;
  try {
    std::filesystem::create_directories(folder);
    std::printf("%-10s %6s %7s %7s %7s %7s %7s %7s %8s\n", "clip", "sec", "peakdB", "rmsdB", "lowdB", "middB",
                "highdB", "onset/s", "synth-ms");
    double totalMs = 0;
    for (const MoodStyle& mood : DefaultMoods()) {
      if (!only.empty() && !only.count(mood.name)) continue;
      for (int level = 0; level < mood.levels; ++level) {
        // The clock covers synthesis alone; encoding, file writing and measuring come after ms is
        // taken.
        auto t0 = std::chrono::steady_clock::now();
        std::vector<float> clip = Synthesize(mood, level, kRate, kChannels);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        const std::string name = ClipName(mood, level);
        WriteMp3((folder / (name + ".mp3")).string(), clip, kRate, kChannels);
        WriteWav((folder / (name + ".wav")).string(), clip, kRate, kChannels);
        ClipStats s = MeasureClip(clip, kRate, kChannels);
        // Samples are interleaved, so dividing by the channels gives frames: 705600 values are
        // 352800 frames, or 8.00 seconds.
        std::printf("%-10s %6.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %8.1f\n", name.c_str(),
                    double(clip.size() / kChannels) / kRate, Db(s.peak), Db(s.rms), Db(s.lowRms), Db(s.midRms),
                    Db(s.highRms), s.onsetRate, ms);
      }
    }
    std::printf("total synthesis time, one clip at a time: %.1f ms\n", totalMs);
    // Runs only without a filter, so that both timings cover the same full set of clips.
    if (only.empty()) {
      auto t0 = std::chrono::steady_clock::now();
      std::vector<RenderedClip> all = SynthesizeAll(DefaultMoods(), kRate, kChannels);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::printf("SynthesizeAll (%zu clips, threaded): %.1f ms\n", all.size(), ms);
    }
  } catch (const std::exception& e) {
    // Exit code 1 means a failure while running, 2 a bad command line; clips written before the
    // failure stay in the folder.
    std::fprintf(stderr, "music_preview: %s\n", e.what());
    return 1;
  }
  return 0;
}
