#pragma once
// AudioMixer: mixes every playing audio source into one stereo float stream.
// One mixer exists per engine, made on first use and released when the engine
// goes. Window runs play through the SDL2 audio device; headless runs (and
// window runs without a sound device) use a null output that mixes, once per
// frame in the audio phase, exactly as many frames as the frame clock has
// advanced, so playback positions are deterministic.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class AudioClip;
class MicrophoneRecorder;

namespace audio_detail {

// One sound being played from a clip.
struct Voice {
  std::shared_ptr<AudioClip> clip;
  double position = 0.0;  // in the clip's sample frames
  float volume = 1.0f;
};

// What the mixer knows of one AudioSource. Guarded by the mixer's lock.
struct SourceState {
  Voice main;
  std::vector<Voice> oneShots;
  float volume = 1.0f;
  bool loop = false;
  bool playing = false;     // playing or waiting for its clip's data
  bool paused = false;      // stopped where it is; resumes from there
  bool audible = false;     // the component is enabled and live
  // Where the main voice was at the start of the last mixed buffer and how
  // far that buffer moved it, so that its time advances smoothly between
  // device callbacks.
  double bufferStart = 0.0;
  double bufferAdvance = 0.0;
};

}  // namespace audio_detail

class AudioMixer {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kNullOutputRate = 44100;

  // The running engine's mixer (made now when it does not exist yet).
  static AudioMixer& Get();
  static bool Exists();

  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int sampleRate() const { return rate_; }
  // True when an SDL2 device plays the mix; false for the null output.
  bool playsOnDevice() const { return device_ != 0; }

  // Mixes `frames` stereo frames into `out` (interleaved L, R) and moves the
  // playing sources on. The outputs call this; tests and benchmarks may too.
  void Render(float* out, int frames);

  // Sources register their state while they exist.
  void Add(const std::shared_ptr<audio_detail::SourceState>& source);
  void Remove(const std::shared_ptr<audio_detail::SourceState>& source);
  std::mutex& mutex() { return mutex_; }

  // The main voice's position (clip frames) as heard now: between device
  // callbacks it moves on with the clock.
  double HeardPosition(const audio_detail::SourceState& source) const;

  MicrophoneRecorder& microphone() { return *microphone_; }
  // The engine's real time at the end of the last audio phase (before the
  // first: the start of the frame in which the mixer was made).
  double lastAudioPhaseTime() const { return lastAudioPhaseTime_; }

 private:
  AudioMixer();
  void OnFrame();
  bool OpenDevice();
  void MixVoice(audio_detail::Voice& voice, float gain, bool loop, float* out, int frames, bool& ended,
                double& advanced);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<audio_detail::SourceState>> sources_;
  std::vector<float> scratch_;
  int rate_ = kNullOutputRate;
  std::uint32_t device_ = 0;
  // Null output: frames mixed so far, against the engine's real time.
  std::int64_t nullFramesMixed_ = 0;
  double nullClockStart_ = 0.0;
  double lastAudioPhaseTime_ = 0.0;
  // Device output: when the last buffer was mixed and how long it plays.
  std::chrono::steady_clock::time_point lastBufferAt_{};
  double lastBufferSeconds_ = 0.0;
  std::unique_ptr<MicrophoneRecorder> microphone_;
  Connection frameHook_ = 0;
};

}  // namespace engine
