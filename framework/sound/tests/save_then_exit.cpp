// A program that starts saving a voice and ends at once, while the save is
// still running on the thread pool:
//
//   save_then_exit <data folder> <take name> <seconds>
//
// It prints "saving" once the save is under way and returns from main. The
// thread pool exists before anything its jobs use, as in the app, whose
// engine starts the pool's work long before the first take is saved.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/tasks/thread_pool.h"
#include "framework/sound/wav.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_then_exit <data folder> <take name> <seconds>\n");
    return 2;
  }
  engine::ThreadPool::Shared();
  engine::Application::Config config;
  config.dataPath = argv[1];
  engine::Application::Configure(config);
  const float seconds = std::stof(argv[3]);
  std::vector<float> samples(static_cast<std::size_t>(44100 * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  auto clip = engine::AudioClip::Create("voice", std::move(samples), 1, 44100);
  auto job = Skitmaster::SavWav::AsyncSave(std::string("audio-recordings/") + argv[2], *clip, seconds);
  std::puts("saving");
  std::fflush(stdout);
  return 0;
}
