/*
 * Makes clips from silence, given samples or a decoded file, and gives guarded access to their
 * samples. Each route ends in Fill(), which puts in data and format under the mutex and then sets
 * the state to Loaded; a background load that fails ends in Fail() instead. Readers test the state
 * first and then take the lock for the samples. Offsets count sample frames, while data sizes and
 * counts are single values, so each access multiplies the offset by the channel count.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/tasks/thread_pool.h"

namespace engine {

namespace {
// Long enough for any sound the app plays; guards against absurd sizes.
constexpr long long kMaxValues = 8LL * 48000 * 60 * 60;

void CheckFormat(int channels, int frequency) {
  if (channels < 1 || channels > 8) {
    throw ArgumentException("an audio clip has 1 to 8 channels, not " + std::to_string(channels));
  }
  if (frequency < 1 || frequency > 384000) {
    throw ArgumentException("an audio clip's frequency must be 1 to 384000 Hz, not " + std::to_string(frequency));
  }
}
}  // namespace

// The state starts as Loaded with no frames, so whoever defers the data has to change it before
// handing out the clip.
AudioClip::AudioClip(Token, std::string name, int channels, int frequency) : Object(std::move(name)) {
  channels_.store(channels);
  frequency_.store(frequency);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  CheckFormat(channels, frequency);
  // Multiplies in 64 bits: 500000000 frames of 8 channels are 4000000000 values, more than an int
  // holds. The limit, 1382400000 values, also keeps every accepted frame count within an int.
  if (lengthSamples < 0 || static_cast<long long>(lengthSamples) * channels > kMaxValues) {
    throw ArgumentException("an audio clip cannot hold " + std::to_string(lengthSamples) + " samples");
  }
  auto clip = std::make_shared<AudioClip>(Token{}, std::move(name), channels, frequency);
  clip->Fill(std::vector<float>(static_cast<std::size_t>(lengthSamples) * channels, 0.0f), channels, frequency);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> data, int channels, int frequency) {
  CheckFormat(channels, frequency);
  // CheckFormat() has already ruled out 0 channels, so the remainder is defined. Five values for 2
  // channels are refused, since the last frame would lack its right side.
  if (data.size() % static_cast<std::size_t>(channels) != 0) {
    throw ArgumentException("audio data of " + std::to_string(data.size()) + " values is not a whole number of " +
                            std::to_string(channels) + "-channel frames");
  }
  if (static_cast<long long>(data.size()) > kMaxValues) throw ArgumentException("audio data too long for a clip");
  auto clip = std::make_shared<AudioClip>(Token{}, std::move(name), channels, frequency);
  clip->Fill(std::move(data), channels, frequency);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  DecodedAudio audio = DecodeAudioFile(path);
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // "sounds/hit.wav" gives "hit" and "a.b.ogg" gives "a.b". A dot in first place is kept, so
  // ".wav" does not end up as an empty name.
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return Create(std::move(name), std::move(audio.samples), audio.channels, audio.frequency);
}

std::shared_ptr<AudioClip> AudioClip::LoadAsync(const std::string& path) {
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  // One channel at 44100 Hz is a placeholder; Fill() replaces it with the file's own format.
  auto clip = std::make_shared<AudioClip>(Token{}, std::move(name), 1, 44100);
  // Set before the job is queued: set later, it could overwrite the Loaded or Failed of a quick
  // worker.
  clip->state_.store(LoadState::Loading, std::memory_order_release);
  // The job holds the clip until the data is in: dropping the last other
  // handle meanwhile is safe.
  ThreadPool::Shared().Enqueue([clip, path] {
    try {
      DecodedAudio audio = DecodeAudioFile(path);
      clip->Fill(std::move(audio.samples), audio.channels, audio.frequency);
    } catch (const std::exception& e) {
      // The exception stops here and becomes the clip's state and loadError(); it does not reach
      // the pool.
      clip->Fail(e.what());
    }
  });
  return clip;
}

void AudioClip::Fill(std::vector<float> data, int channels, int frequency) {
  {
    std::lock_guard lock(mutex_);
    data_ = std::move(data);
    channels_.store(channels, std::memory_order_release);
    frequency_.store(frequency, std::memory_order_release);
    // 96000 values in 2 channels are 48000 frames.
    frames_.store(static_cast<int>(data_.size() / static_cast<std::size_t>(channels)), std::memory_order_release);
  }
  // Comes last, with release order, so a thread that reads Loaded also finds the samples and
  // format in place.
  state_.store(LoadState::Loaded, std::memory_order_release);
}

void AudioClip::Fail(std::string error) {
  {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
  }
  state_.store(LoadState::Failed, std::memory_order_release);
}

float AudioClip::length() const {
  // The lock keeps Fill() from changing the rate between the two reads. 66150 frames at 44100 Hz
  // give 1.5 seconds.
  std::lock_guard lock(mutex_);
  int f = frequency_.load();
  return f > 0 ? static_cast<float>(static_cast<double>(frames_.load()) / f) : 0.0f;
}

std::string AudioClip::loadError() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// `out` must have room for `count` values, as all of them are written. In a stereo clip of 100
// frames, offset 98 and count 8 give start 196: 4 values are copied, 4 are set to 0, and 4 is
// returned. A negative offset counts as 0.
std::size_t AudioClip::GetData(float* out, std::size_t count, int offsetSamples) const {
  std::lock_guard lock(mutex_);
  std::size_t start = static_cast<std::size_t>(std::max(offsetSamples, 0)) * static_cast<std::size_t>(channels_.load());
  std::size_t n = start < data_.size() ? std::min(count, data_.size() - start) : 0;
  std::copy_n(data_.data() + start, n, out);
  std::fill(out + n, out + count, 0.0f);
  return n;
}

std::vector<float> AudioClip::GetData() const {
  std::lock_guard lock(mutex_);
  return data_;
}

// Never lengthens the clip. In the same 100-frame stereo clip, offset 99 and count 6 give start
// 198, so 2 values are written and 4 dropped.
std::size_t AudioClip::SetData(const float* data, std::size_t count, int offsetSamples) {
  std::lock_guard lock(mutex_);
  std::size_t start = static_cast<std::size_t>(std::max(offsetSamples, 0)) * static_cast<std::size_t>(channels_.load());
  std::size_t n = start < data_.size() ? std::min(count, data_.size() - start) : 0;
  std::copy_n(data, n, data_.data() + start);
  return n;
}

}  // namespace engine
