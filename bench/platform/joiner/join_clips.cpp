// The joiner from the command line, to time it beside the ffmpeg command
// line doing the same join on the same files:
//   join_clips make DIR SECONDS   writes DIR/clip1..3.mp4 (1280x720, 30 fps),
//                                 DIR/voice1..3.wav (mono 44.1 kHz) and
//                                 DIR/music.wav (20 s stereo, looped under clip 1)
//   join_clips join OUT VIDEO VOICE MUSIC [VIDEO VOICE MUSIC ...]
//                                 ("-" for no voice or music)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/media/mp4_writer.h"
#include "engine/media/wav_file.h"
#include "platform/joiner/video_joiner.h"

namespace {

int Make(const std::string& dir, double seconds) {
  const int w = 1280, h = 720, frames = static_cast<int>(seconds * 30);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int clip = 1; clip <= 3; ++clip) {
    engine::media::Mp4Writer::Options o;
    o.width = w;
    o.height = h;
    engine::media::Mp4Writer video(dir + "/clip" + std::to_string(clip) + ".mp4", o);
    for (int f = 0; f < frames; ++f) {
      // A moving gradient: something for the encoder to do, as a stage is.
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
          p[0] = static_cast<std::uint8_t>(x + f * 3);
          p[1] = static_cast<std::uint8_t>(y + f * clip);
          p[2] = static_cast<std::uint8_t>(x / 4 + y / 4);
          p[3] = 255;
        }
      }
      video.WriteFrame(rgba.data());
    }
    video.Close();
    std::vector<std::int16_t> voice(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < voice.size(); ++i) {
      voice[i] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * (200 + 50 * clip) * static_cast<double>(i) / 44100));
    }
    engine::media::WriteWavFile(dir + "/voice" + std::to_string(clip) + ".wav", voice, 1, 44100);
  }
  std::vector<std::int16_t> music(20 * 44100 * 2);
  for (std::size_t i = 0; i < music.size(); ++i) {
    music[i] = static_cast<std::int16_t>(5000 * std::sin(2 * M_PI * 330 * static_cast<double>(i / 2) / 44100));
  }
  engine::media::WriteWavFile(dir + "/music.wav", music, 2, 44100);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], std::stod(argv[3]));
    if (argc >= 6 && (argc - 3) % 3 == 0 && std::strcmp(argv[1], "join") == 0) {
      std::vector<platform::joiner::JoinInput> inputs;
      auto arg = [](const char* a) { return std::strcmp(a, "-") == 0 ? std::string() : std::string(a); };
      for (int i = 3; i + 2 < argc; i += 3) inputs.push_back({argv[i], arg(argv[i + 1]), arg(argv[i + 2])});
      auto result = platform::joiner::JoinClips(inputs, argv[2]);
      std::printf("%s, %.3f s\n", result.copiedVideo ? "copied" : "encoded again", result.segmentSeconds.back());
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "join_clips: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: join_clips make DIR SECONDS | join OUT VIDEO VOICE MUSIC [...]\n");
  return 2;
}
