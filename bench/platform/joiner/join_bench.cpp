// The joiner beside the ffmpeg command line doing the same join on the same
// files in one run: three clips of SKIT_JOIN_SECONDS each (20 unless set;
// 1280x720, 30 fps, from the one MP4 writer, so the video is copied), each
// with a mono 44.1 kHz voice as long as the clip, the first with a stereo
// music looped under it; out comes one MP4 with the video copied and one
// AAC-LC 128 kb/s 44.1 kHz stereo track of each clip's voice and music
// summed, its index in front.
//
// BM_JoinerBesideFfmpeg times both on each iteration, one after the other:
// "joiner_s" and "ffmpeg_s" (wall time, the medians), "ratio" = joiner /
// ffmpeg; the benchmark's own time is the joiner's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/media/mp4_writer.h"
#include "engine/media/wav_file.h"
#include "bench/platform/joiner/ffmpeg_join.h"
#include "engine/testing/test_files.h"
#include "platform/joiner/video_joiner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kClips = 3;

double ClipSeconds() {
  const char* s = std::getenv("SKIT_JOIN_SECONDS");
  return s ? std::max(1.0, std::atof(s)) : 20.0;
}

struct Inputs {
  engine::testing::TempDir dir;
  std::vector<platform::joiner::JoinInput> clips;
  double seconds = 0;
};

// A moving gradient (something for the encoder to do, as a stage is) and a
// tone per clip; the music is 20 s, so a longer clip loops it.
Inputs& Made() {
  static Inputs in = [] {
    Inputs i;
    i.seconds = ClipSeconds();
    const int w = 1280, h = 720, frames = static_cast<int>(i.seconds * 30);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int clip = 1; clip <= kClips; ++clip) {
      const std::string video = i.dir.File("clip" + std::to_string(clip) + ".mp4");
      engine::media::Mp4Writer::Options o;
      o.width = w;
      o.height = h;
      engine::media::Mp4Writer writer(video, o);
      for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x + f * 3);
            p[1] = static_cast<std::uint8_t>(y + f * clip);
            p[2] = static_cast<std::uint8_t>(x / 4 + y / 4);
            p[3] = 255;
          }
        }
        writer.WriteFrame(rgba.data());
      }
      writer.Close();
      std::vector<std::int16_t> voice(static_cast<std::size_t>(i.seconds * kRate));
      for (std::size_t s = 0; s < voice.size(); ++s) {
        voice[s] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * (200 + 50 * clip) * static_cast<double>(s) / kRate));
      }
      const std::string mic = i.dir.File("voice" + std::to_string(clip) + ".wav");
      engine::media::WriteWavFile(mic, voice, 1, kRate);
      i.clips.push_back({video, mic, clip == 1 ? i.dir.File("music.wav") : ""});
    }
    std::vector<std::int16_t> music(20 * kRate * 2);
    for (std::size_t s = 0; s < music.size(); ++s) {
      music[s] = static_cast<std::int16_t>(5000 * std::sin(2 * M_PI * 330 * static_cast<double>(s / 2) / kRate));
    }
    engine::media::WriteWavFile(i.dir.File("music.wav"), music, 2, kRate);
    return i;
  }();
  return in;
}

// The same join as one ffmpeg run.
std::string FfmpegCommand(const Inputs& in, const std::string& out) {
  return bench::FfmpegJoinCommand(in.clips, std::vector<double>(in.clips.size(), in.seconds), in.dir.File("clips.txt"),
                                  out);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_JoinerBesideFfmpeg(benchmark::State& state) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) return state.SkipWithError("no ffmpeg program");
  Inputs& in = Made();
  const std::string ours = in.dir.File("joined.mp4"), theirs = in.dir.File("ffmpeg.mp4");
  const std::string command = FfmpegCommand(in, theirs);
  std::vector<double> joiner, ffmpeg;
  for (auto _ : state) {
    fs::remove(ours);
    fs::remove(theirs);
    auto start = Clock::now();
    const auto result = platform::joiner::JoinClips(in.clips, ours);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.copiedVideo) return state.SkipWithError("the joiner did not take the copy path");
    start = Clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    ffmpeg.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    joiner.push_back(took);
    state.SetIterationTime(took);
  }
  state.counters["clip_s"] = in.seconds;
  state.counters["joiner_s"] = Median(joiner);
  state.counters["ffmpeg_s"] = Median(ffmpeg);
  state.counters["ratio"] = Median(ffmpeg) > 0 ? Median(joiner) / Median(ffmpeg) : 0.0;
}
BENCHMARK(BM_JoinerBesideFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
