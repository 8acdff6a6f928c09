/*
 * Sums the playing sources into one stereo float stream. With a sound device, SDL calls Render()
 * from its audio thread; without one, OnFrame() calls it for as many frames as real time has
 * passed, so that playback still moves on and ends. Render() walks the sources under the mixer's
 * mutex, and MixVoice() then takes the lock of each clip it reads. Render() also notes when and
 * how far it mixed, from which HeardPosition() estimates what is being heard between two buffers.
 * The mixer is made on first use and destroyed by an engine shutdown hook.
 */
#include "engine/audio/audio_mixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace engine {

using audio_detail::SourceState;
using audio_detail::Voice;

namespace {
std::unique_ptr<AudioMixer> g_mixer;

// At 48000 Hz this is about 21 ms of sound for each callback.
constexpr int kDeviceBufferFrames = 1024;
constexpr int kNullChunkFrames = 4096;

void DeviceCallback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(user);
  // SDL counts in bytes: a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
  mixer->Render(reinterpret_cast<float*>(stream), frames);
}
}  // namespace

AudioMixer& AudioMixer::Get() {
  if (!g_mixer) {
    if (!Engine::Exists()) throw InvalidOperationException("audio needs a running engine");
    g_mixer.reset(new AudioMixer());
  }
  return *g_mixer;
}

bool AudioMixer::Exists() { return g_mixer != nullptr; }

AudioMixer::AudioMixer() {
  Engine& engine = Engine::Get();
  // Holds the largest chunk OnFrame() mixes at a time, so the silent output allocates nothing per
  // frame.
  scratch_.resize(static_cast<std::size_t>(kNullChunkFrames) * kChannels);
  if (!engine.config().headless && !OpenDevice()) {
    Log::Warning("no sound device could be opened; sound is mixed silently");
  }
  // The null output mixes the frames of the frame in which it was made, too.
  const TimeState& t = engine.timeState();
  // The clock starts at the beginning of the current frame: with a real time of 10.00 s and a
  // delta of 0.02 s it starts at 9.98, and the first pass at 48000 Hz mixes 960 frames.
  nullClockStart_ = t.realTime - static_cast<double>(t.unscaledDeltaTime);
  lastAudioPhaseTime_ = nullClockStart_;
  microphone_ = std::make_unique<MicrophoneRecorder>();
  frameHook_ = engine.AddPhaseHook(FramePhase::Audio, [this] { OnFrame(); });
  engine.AddShutdownHook([] { g_mixer.reset(); });
}

AudioMixer::~AudioMixer() {
  microphone_.reset();
  if (device_ != 0) {
    // Closing the device ends the callbacks, which use this object, before its members are
    // destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (Engine::Exists()) Engine::Get().RemovePhaseHook(FramePhase::Audio, frameHook_);
}

bool AudioMixer::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("SDL audio: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kDeviceBufferFrames;
  want.callback = &DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from the request; SDL converts the sample format and channel count
  // itself, so Render() can rely on both. The rate actually given is taken from `have`.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    Log::Warning(std::string("SDL audio: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  device_ = id;
  // A device opens paused. It starts only now, when the rate that the callback divides by is in
  // place.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void AudioMixer::OnFrame() {
  const double now = Engine::Get().timeState().realTime;
  if (device_ == 0) {
    double elapsed = now - nullClockStart_;
    // Counts from the fixed start rather than adding up frame times, so rounding errors do not
    // pile up. The small addend keeps a product such as 4799.9999 from losing a frame.
    auto target = static_cast<std::int64_t>(std::floor(elapsed * rate_ + 1e-3));
    while (nullFramesMixed_ < target) {
      // Pieces must fit scratch_: 4800 frames due are mixed as 4096 and then 704.
      int n = static_cast<int>(std::min<std::int64_t>(target - nullFramesMixed_, kNullChunkFrames));
      Render(scratch_.data(), n);
      nullFramesMixed_ += n;
    }
  }
  microphone_->Pump();
  lastAudioPhaseTime_ = now;
}

void AudioMixer::Add(const std::shared_ptr<SourceState>& source) {
  std::lock_guard lock(mutex_);
  sources_.push_back(source);
}

// Waits for a Render() in progress; once this returns, the source is no longer mixed.
void AudioMixer::Remove(const std::shared_ptr<SourceState>& source) {
  std::lock_guard lock(mutex_);
  std::erase(sources_, source);
}

void AudioMixer::Render(float* out, int frames) {
  // Voices are added to the buffer, so it has to start at zero; SDL does not promise a cleared
  // one.
  std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& s : sources_) {
    // The position stands still and the advance is 0, so the reported position does not creep. The
    // source's one-shots wait as well, since the loop moves on before them.
    if (!s->audible || s->paused) {
      s->bufferStart = s->main.position;
      s->bufferAdvance = 0.0;
      continue;
    }
    if (s->playing && s->main.clip) {
      double start = s->main.position;
      bool ended = false;
      double advanced = 0.0;
      MixVoice(s->main, s->volume, s->loop, out, frames, ended, advanced);
      // A finished clip is rewound, so the next play starts from its beginning.
      if (ended) {
        s->playing = false;
        s->main.position = 0.0;
        s->bufferStart = 0.0;
        s->bufferAdvance = 0.0;
      } else {
        s->bufferStart = start;
        s->bufferAdvance = advanced;
      }
    }
    for (auto it = s->oneShots.begin(); it != s->oneShots.end();) {
      bool ended = false;
      double advanced = 0.0;
      // One-shots never loop. Their own volume scales the source's: 0.5 and 0.8 give a gain of
      // 0.4.
      MixVoice(*it, s->volume * it->volume, false, out, frames, ended, advanced);
      it = ended ? s->oneShots.erase(it) : it + 1;
    }
  }
  lastBufferAt_ = std::chrono::steady_clock::now();
  // Without a device nothing plays in real time, and 0 tells HeardPosition() to count the whole
  // buffer as heard.
  lastBufferSeconds_ = device_ != 0 ? static_cast<double>(frames) / rate_ : 0.0;
}

// Adds one voice to `out` and moves its position on. `advanced` receives the clip frames passed,
// with wraps not subtracted; it and `ended` keep the caller's values where they are not set.
void AudioMixer::MixVoice(Voice& voice, float gain, bool loop, float* out, int frames, bool& ended,
                          double& advanced) {
  const AudioClip& clip = *voice.clip;
  if (!clip.isReadyToPlay()) {
    // Not decoded yet (or failed): a failed clip ends, a loading one waits.
    ended = clip.loadState() == AudioClip::LoadState::Failed;
    return;
  }
  const int ch = clip.channels();
  // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz output moves 0.91875 at a time.
  const double step = static_cast<double>(clip.frequency()) / rate_;
  // A mono clip feeds both sides from its one channel; of a clip with more than two, the first two
  // are heard.
  const int right = ch > 1 ? 1 : 0;
  clip.WithData([&](const std::vector<float>& data) {
    const std::size_t n = data.size() / static_cast<std::size_t>(ch);
    if (n == 0) {
      ended = true;
      return;
    }
    const double length = static_cast<double>(n);
    double pos = voice.position;
    int i = 0;
    // Both must be whole: a position left between two frames, after a change of rate for example,
    // still needs blending.
    if (step == 1.0 && pos == std::floor(pos)) {
      // Same rate, whole-frame position: a plain copy with gain.
      auto at = static_cast<std::size_t>(pos);
      while (i < frames) {
        if (at >= n) {
          if (!loop) break;
          at = 0;
        }
        // Copies up to the clip's end or the buffer's, whichever is nearer. For a looping clip of
        // 1000 frames at 900 and a 512-frame buffer, that is 100 frames, then 412 from the start.
        std::size_t run = std::min<std::size_t>(n - at, static_cast<std::size_t>(frames - i));
        const float* src = data.data() + at * ch;
        float* dst = out + static_cast<std::size_t>(i) * kChannels;
        for (std::size_t k = 0; k < run; ++k) {
          dst[2 * k] += gain * src[k * ch];
          dst[2 * k + 1] += gain * src[k * ch + right];
        }
        at += run;
        i += static_cast<int>(run);
      }
      advanced = i;
      pos = static_cast<double>(at);
    } else {
      for (; i < frames; ++i) {
        if (pos >= length) {
          if (!loop) break;
          pos = std::fmod(pos, length);
        }
        auto i0 = static_cast<std::size_t>(pos);
        // The last frame has no successor: a loop blends it into frame 0 to avoid a click at the
        // seam, and otherwise it is held.
        std::size_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : i0);
        auto f = static_cast<float>(pos - static_cast<double>(i0));
        const float* a = data.data() + i0 * ch;
        const float* b = data.data() + i1 * ch;
        // Linear blend of two neighbours: position 10.25 takes 0.75 of frame 10 and 0.25 of frame
        // 11.
        out[2 * i] += gain * (a[0] + (b[0] - a[0]) * f);
        out[2 * i + 1] += gain * (a[right] + (b[right] - a[right]) * f);
        pos += step;
      }
      advanced = i * step;
    }
    // A clip that runs out exactly at the buffer's end finishes now, not one buffer later; a
    // looping one is brought back below its length.
    if (pos >= length && !loop) {
      ended = true;
    } else if (pos >= length) {
      pos = std::fmod(pos, length);
    }
    voice.position = pos;
  });
}

// Moves evenly through the last buffer as its time passes: with a start of 2000, an advance of
// 1024 and half the buffer time gone, the result is 2512. It takes no lock itself, while Render()
// writes these values under mutex_.
double AudioMixer::HeardPosition(const SourceState& s) const {
  if (!s.playing || s.paused || !s.main.clip) return s.main.position;
  double fraction = 1.0;
  if (lastBufferSeconds_ > 0.0) {
    double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - lastBufferAt_).count();
    // A late callback must not carry the estimate past what has been mixed, so the fraction stops
    // at 1.
    fraction = std::clamp(since / lastBufferSeconds_, 0.0, 1.0);
  }
  double p = s.bufferStart + s.bufferAdvance * fraction;
  double n = static_cast<double>(s.main.clip->samples());
  if (n <= 0.0) return 0.0;
  // The start plus the advance may lie beyond the end of a loop, so it is wrapped; a clip that
  // does not loop stays at its end.
  if (p >= n) p = s.loop ? std::fmod(p, n) : n;
  return p;
}

}  // namespace engine
