/*
 * Feeds recorded voice into an AudioClip, from an SDL2 capture device or from a scripted file or
 * silence. The static Microphone calls go to the one MicrophoneRecorder that the mixer holds. Its
 * Start makes the clip, picks a source and opens it; each Pump then takes what the source has
 * gathered and writes it at position_, wrapping or ending at the clip's end. A device source is
 * filled on SDL's audio thread behind its own mutex, while a scripted source works out from the
 * engine's real time how many samples are due.
 */
#include "engine/audio/microphone.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/user_authorization.h"

namespace engine {

namespace {

// Three states matter here: no value means no override, a path means that file, and an empty
// string means silence.
std::optional<std::string>& ScriptedOverride() {
  static std::optional<std::string> path;
  return path;
}

// The scripted voice file to use, or none for a device.
std::optional<std::string> ScriptedPath() {
  // The first match wins: the override, then the application's file, then silence for headless
  // runs. Only when none applies does a capture device get used.
  if (ScriptedOverride()) return ScriptedOverride();
  if (!Application::microphoneFile().empty()) return Application::microphoneFile();
  if (Engine::Get().config().headless) return std::string();  // silence
  return std::nullopt;
}

double RealTime() { return Engine::Get().timeState().realTime; }
// A recording counts from the last audio phase, as sources are mixed from
// there: started anywhere before a frame's audio phase, it takes in that
// whole frame.
double FrameStartTime() { return AudioMixer::Get().lastAudioPhaseTime(); }

// Plays a sound file (or silence, for an empty path) as the voice, as fast as
// the frame clock runs; after its end the voice is silent.
class ScriptedSource : public MicrophoneSource {
 public:
  explicit ScriptedSource(std::string path) : path_(std::move(path)) {}
  std::string name() const override { return path_.empty() ? "Silent microphone" : "Scripted voice: " + path_; }

  void Open(int frequency) override {
    frequency_ = frequency;
    start_ = FrameStartTime();
    delivered_ = 0;
    // Decoded to one channel at the recording's own rate, so that delivered_ can index the voice
    // directly. With an empty path voice_ stays empty and Take yields only zeros.
    if (!path_.empty()) voice_ = DecodeAudioFile(path_, 1, frequency).samples;
  }

  void Take(std::vector<float>& out) override {
    // The total due since Open is computed, not a share per call, so rounding does not add up over
    // frames. The 1e-3 covers products that land just under a whole number: 1/60 s at 44100 Hz is
    // 735 samples, and 734.9999999 would otherwise floor to 734.
    auto due = static_cast<std::int64_t>(std::floor((RealTime() - start_) * frequency_ + 1e-3));
    for (; delivered_ < due; ++delivered_) {
      out.push_back(delivered_ < static_cast<std::int64_t>(voice_.size()) ? voice_[delivered_] : 0.0f);
    }
  }

 private:
  std::string path_;
  std::vector<float> voice_;
  int frequency_ = 44100;
  double start_ = 0.0;
  std::int64_t delivered_ = 0;
};

// An SDL2 capture device. Its callback runs on SDL's audio thread and queues
// the samples until the next frame takes them.
class DeviceSource : public MicrophoneSource {
 public:
  explicit DeviceSource(std::string device) : device_(std::move(device)) {}
  ~DeviceSource() override {
    // The device is closed before the subsystem is released and before the queue and mutex that
    // its callback uses are destroyed. Both checks let a source whose Open failed part way clean
    // up just what it got.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string name() const override { return device_.empty() ? "Default microphone" : device_; }

  void Open(int frequency) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw Exception(std::string("no audio system: ") + SDL_GetError());
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &DeviceSource::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The 1 asks for capture, and the final 0 allows no change of format, so SDL converts if it
    // must and the callback can read its bytes as mono floats at the wanted rate.
    id_ = SDL_OpenAudioDevice(device_.empty() ? nullptr : device_.c_str(), 1, &want, &have, 0);
    if (id_ == 0) throw Exception("could not open the microphone '" + name() + "': " + SDL_GetError());
    // Room for ten seconds, 441000 samples at 44100 Hz. It is set before unpausing, since the
    // device opens paused and the callback reads limit_ once it runs.
    limit_ = static_cast<std::size_t>(frequency) * 10;
    SDL_PauseAudioDevice(id_, 0);
  }

  void Take(std::vector<float>& out) override {
    std::lock_guard lock(mutex_);
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }

 private:
  static void Callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<DeviceSource*>(user);
    const auto* samples = reinterpret_cast<const float*>(stream);
    std::size_t n = static_cast<std::size_t>(bytes) / sizeof(float);
    std::lock_guard lock(self->mutex_);
    // A main thread that stalls for long loses the oldest voice, not memory.
    if (self->queue_.size() + n > self->limit_) self->queue_.clear();
    self->queue_.insert(self->queue_.end(), samples, samples + n);
  }

  std::string device_;
  SDL_AudioDeviceID id_ = 0;
  bool initialised_ = false;
  std::mutex mutex_;
  std::vector<float> queue_;
  std::size_t limit_ = 441000;
};

}  // namespace

// ---- Microphone ----

std::vector<std::string> Microphone::devices() { return AudioMixer::Get().microphone().Devices(); }

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) {
  return AudioMixer::Get().microphone().Start(loop, lengthSec, frequency, deviceName);
}

// The name is ignored, as there is one recorder. The Exists check keeps a mere End from making a
// mixer; the two queries below do the same.
void Microphone::End(const std::string&) {
  if (AudioMixer::Exists()) AudioMixer::Get().microphone().End();
}

bool Microphone::IsRecording(const std::string&) {
  return AudioMixer::Exists() && AudioMixer::Get().microphone().IsRecording();
}

int Microphone::GetPosition(const std::string&) {
  return AudioMixer::Exists() ? AudioMixer::Get().microphone().GetPosition() : 0;
}

namespace {
UserAuthorization& Authorization() {
  static UserAuthorization authorization;
  return authorization;
}
}  // namespace

bool Microphone::HasUserAuthorization() { return Authorization().Has(); }

void Microphone::SetUserAuthorization(bool granted) { Authorization().Set(granted); }

AsyncOperation Microphone::RequestUserAuthorization() { return Authorization().Request(); }

void Microphone::UseScriptedSource(std::string wavPath) { ScriptedOverride() = std::move(wavPath); }
void Microphone::UseDefaultSource() { ScriptedOverride().reset(); }

// ---- MicrophoneRecorder ----

MicrophoneRecorder::MicrophoneRecorder() = default;
MicrophoneRecorder::~MicrophoneRecorder() = default;

std::unique_ptr<MicrophoneSource> MicrophoneRecorder::MakeSource(const std::string& deviceName) const {
  // This tests whether a path was given, not whether it is empty: an empty path still makes a
  // ScriptedSource, the silent one.
  if (auto path = ScriptedPath()) return std::make_unique<ScriptedSource>(*path);
  return std::make_unique<DeviceSource>(deviceName);
}

std::vector<std::string> MicrophoneRecorder::Devices() const {
  // The temporary source is only asked for its name; it is not opened and no file is read.
  if (auto path = ScriptedPath()) return {ScriptedSource(*path).name()};
  std::vector<std::string> names;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    if (const char* n = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(n);
  }
  // Balances the init above. SDL counts these per subsystem, so audio that is in use elsewhere
  // stays up.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

std::shared_ptr<AudioClip> MicrophoneRecorder::Start(bool loop, int lengthSec, int frequency,
                                                     const std::string& deviceName) {
  // The arguments are checked before End, so a refused call leaves a running recording untouched.
  if (lengthSec < 1 || lengthSec > Microphone::kMaxLengthSeconds) {
    throw ArgumentException("a recording is 1 to " + std::to_string(Microphone::kMaxLengthSeconds) +
                            " seconds long, not " + std::to_string(lengthSec));
  }
  if (frequency < 8000 || frequency > 192000) {
    throw ArgumentException("a recording's frequency must be 8000 to 192000 Hz, not " + std::to_string(frequency));
  }
  // Ends the old take while clip_ still points to its clip, so that its last samples land there
  // and not in the new one.
  End();
  // The limits above keep this product within int: at most 3600 * 192000 = 691200000 frames.
  clip_ = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
  source_ = MakeSource(deviceName);
  try {
    source_->Open(frequency);
  } catch (const std::exception& e) {
    // The take goes on, silent, rather than failing in the child's hands.
    Log::Error(std::string("microphone: ") + e.what() + "; recording silence");
    // Replacing the source destroys the failed one, which releases whatever it had opened.
    source_ = std::make_unique<ScriptedSource>(std::string());
    source_->Open(frequency);
  }
  Log::Info("microphone: recording from " + source_->name());
  loop_ = loop;
  position_ = 0;
  pending_.clear();
  recording_ = true;
  return clip_;
}

void MicrophoneRecorder::End() {
  if (!recording_) return;
  // Collects the voice that came in since the last Pump; without this the tail of the take would
  // be lost.
  Pump();
  recording_ = false;
  source_.reset();
  pending_.clear();
}

void MicrophoneRecorder::Pump() {
  if (!recording_ || !source_) return;
  pending_.clear();
  source_->Take(pending_);
  if (pending_.empty()) return;
  bool full = false;
  clip_->WithMutableData([&](std::vector<float>& data) {
    const std::size_t n = data.size();
    auto at = static_cast<std::size_t>(position_);
    for (float s : pending_) {
      // Checked before each write. In a looping clip of 8000 frames at position 7998, five samples
      // go to 7998, 7999, 0, 1 and 2, and the position becomes 3. Without looping, the samples
      // that do not fit are dropped.
      if (at >= n) {
        if (!loop_) {
          full = true;
          break;
        }
        at = 0;
      }
      data[at++] = s;
    }
    // Wraps at once when the last write hit the end, so that GetPosition stays a valid frame of
    // the clip.
    if (at >= n && loop_) at = 0;
    // A clip filled exactly ends now, without waiting for one more sample to overflow it.
    if (at >= n) full = true;
    position_ = static_cast<int>(at);
  });
  // Closes the source as soon as the clip is full. The caller's clip lives on through its shared
  // pointer.
  if (full) {
    recording_ = false;
    source_.reset();
  }
}

}  // namespace engine
