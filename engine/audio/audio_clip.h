#pragma once
// AudioClip: a sound held in memory as interleaved float PCM (-1..1), with its
// channel count and sample rate. Clips are shared assets: whoever plays or
// edits one holds a std::shared_ptr to it. The sample data is guarded, so the
// mixer (on the audio thread) and the microphone may read and write it while
// the main thread edits it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class AudioClip : public Object {
 public:
  enum class LoadState { Unloaded, Loading, Loaded, Failed };

  // A silent clip of `lengthSamples` sample frames.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // A clip over `data` (interleaved; its size must be a whole number of frames).
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> data, int channels, int frequency);
  // Decodes a WAV, OGG or MP3 file whole; raises an Exception naming the file
  // and the reason when it cannot.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // Decodes on a thread of its own: the clip reads as not ready (Loading)
  // until the data is in, then Loaded, or Failed with loadError().
  static std::shared_ptr<AudioClip> LoadAsync(const std::string& path);

  int channels() const { return channels_.load(std::memory_order_acquire); }
  int frequency() const { return frequency_.load(std::memory_order_acquire); }
  // Length in sample frames, and in seconds.
  int samples() const { return frames_.load(std::memory_order_acquire); }
  float length() const;

  LoadState loadState() const { return state_.load(std::memory_order_acquire); }
  bool isReadyToPlay() const { return loadState() == LoadState::Loaded; }
  std::string loadError() const;

  // Copies `count` interleaved values starting at sample frame `offsetSamples`
  // into `out`; values past the end of the clip read as 0. Returns how many
  // came from the clip.
  std::size_t GetData(float* out, std::size_t count, int offsetSamples) const;
  std::vector<float> GetData() const;
  // Writes `count` interleaved values from frame `offsetSamples`; values that
  // would fall past the end are dropped. Returns how many were written.
  std::size_t SetData(const float* data, std::size_t count, int offsetSamples);

  // The data under the clip's lock, for the mixer and the microphone.
  template <typename F>
  auto WithData(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(static_cast<const std::vector<float>&>(data_));
  }
  template <typename F>
  auto WithMutableData(F&& f) {
    std::lock_guard lock(mutex_);
    return f(data_);
  }

  struct Token {};
  AudioClip(Token, std::string name, int channels, int frequency);

 private:
  void Fill(std::vector<float> data, int channels, int frequency);
  void Fail(std::string error);

  mutable std::mutex mutex_;
  std::vector<float> data_;
  std::string error_;
  std::atomic<int> channels_{1};
  std::atomic<int> frequency_{44100};
  std::atomic<int> frames_{0};
  std::atomic<LoadState> state_{LoadState::Loaded};
};

// Decoded sound: interleaved float PCM.
struct DecodedAudio {
  std::vector<float> samples;
  int channels = 0;
  int frequency = 0;
};

// Decodes any file FFmpeg reads. `channels` and `frequency` of 0 keep the
// file's own; others convert (down-mix, resample). Raises an Exception with
// the reason on failure.
DecodedAudio DecodeAudioFile(const std::string& path, int channels = 0, int frequency = 0);

}  // namespace engine
