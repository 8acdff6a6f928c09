/*
 * Turns calls on the component into edits of a SourceState that the mixer reads as it renders. The
 * component keeps clip_ and registered_ itself, while position, volume and play flags live in the
 * shared state and are touched under the mixer's lock once the source is registered. OnEnable
 * registers the state, OnDisable only marks it inaudible, and destruction takes it out of the
 * mixer. Play, UnPause, Stop, a new clip and a seek also reset bufferStart and bufferAdvance, so
 * that the heard time restarts from the new position.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace engine {

using audio_detail::SourceState;

namespace {
// The mixer's lock when a mixer exists; no lock is needed before that, since
// only the mixer's thread reads the state concurrently.
std::unique_lock<std::mutex> LockState(bool registered) {
  // Exists is asked first because Get would make a mixer just to lock it.
  if (registered && AudioMixer::Exists()) return std::unique_lock<std::mutex>(AudioMixer::Get().mutex());
  return {};
}

double ClipFrames(const std::shared_ptr<AudioClip>& clip) { return clip ? static_cast<double>(clip->samples()) : 0.0; }
}  // namespace

AudioSource::AudioSource() : state_(std::make_shared<SourceState>()) {}

// A copy takes the clip, volume and loop flag but not the position, play flags or one-shots, and
// stays unregistered until its own Register call.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), state_(std::make_shared<SourceState>()) {
  auto lock = LockState(other.registered_);
  state_->main.clip = other.state_->main.clip;
  state_->volume = other.state_->volume;
  state_->loop = other.state_->loop;
}

AudioSource::~AudioSource() { Unregister(); }

void AudioSource::Register() {
  if (registered_) return;
  AudioMixer::Get().Add(state_);
  registered_ = true;
}

void AudioSource::Unregister() {
  if (!registered_) return;
  if (AudioMixer::Exists()) AudioMixer::Get().Remove(state_);
  registered_ = false;
}

void AudioSource::OnEnable() {
  // Registering comes first: while registered_ is false LockState returns an empty lock, and the
  // write below would be unguarded.
  Register();
  auto lock = LockState(registered_);
  state_->audible = true;
}

void AudioSource::OnDisable() {
  auto lock = LockState(registered_);
  state_->audible = false;
}

void AudioSource::OnDestroy() { Unregister(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  auto lock = LockState(registered_);
  double seconds = 0.0;
  // The time is carried over in seconds because the clips may differ in rate: 1.5 s is frame 66150
  // at 44100 Hz but 33075 at 22050 Hz. A result at or past the new clip's end becomes 0.
  if (clip_ && clip_->frequency() > 0) seconds = state_->main.position / clip_->frequency();
  clip_ = std::move(clip);
  state_->main.clip = clip_;
  state_->playing = false;
  state_->paused = false;
  double frames = clip_ ? seconds * clip_->frequency() : 0.0;
  state_->main.position = frames < ClipFrames(clip_) ? frames : 0.0;
  state_->bufferStart = state_->main.position;
  state_->bufferAdvance = 0.0;
}

void AudioSource::Play() {
  if (!clip_) {
    Log::Warning("AudioSource '" + (sceneObject() ? sceneObject()->name() : name()) + "' has no clip to play");
    return;
  }
  auto lock = LockState(registered_);
  // SetPosition allows a position at the very end; playing from there starts over.
  if (state_->main.position >= ClipFrames(clip_)) state_->main.position = 0.0;
  state_->playing = true;
  state_->paused = false;
  state_->bufferStart = state_->main.position;
  state_->bufferAdvance = 0.0;
}

void AudioSource::Pause() {
  auto lock = LockState(registered_);
  if (!state_->playing || state_->paused) return;
  // The voice's position is how far mixing has got; storing the heard one lets a resume go on from
  // where the listener left off.
  if (AudioMixer::Exists() && registered_) state_->main.position = AudioMixer::Get().HeardPosition(*state_);
  state_->paused = true;
}

void AudioSource::UnPause() {
  auto lock = LockState(registered_);
  if (!state_->paused) return;
  state_->paused = false;
  state_->bufferStart = state_->main.position;
  state_->bufferAdvance = 0.0;
}

void AudioSource::Stop() {
  auto lock = LockState(registered_);
  state_->playing = false;
  state_->paused = false;
  state_->main.position = 0.0;
  state_->bufferStart = 0.0;
  state_->bufferAdvance = 0.0;
  state_->oneShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Warning("AudioSource.PlayOneShot was given no clip");
    return;
  }
  auto lock = LockState(registered_);
  audio_detail::Voice voice;
  voice.clip = std::move(clip);
  // Scales above 1 are kept, negative ones become 0, and NaN or infinity gives silence.
  voice.volume = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  state_->oneShots.push_back(std::move(voice));
}

bool AudioSource::isPlaying() const {
  auto lock = LockState(registered_);
  // One-shots do not count here, and disabling the component leaves the answer as it was.
  return state_->playing && !state_->paused;
}

int AudioSource::timeSamples() const {
  auto lock = LockState(registered_);
  double p = registered_ && AudioMixer::Exists() ? AudioMixer::Get().HeardPosition(*state_) : state_->main.position;
  return static_cast<int>(std::floor(p));
}

float AudioSource::time() const {
  if (!clip_ || clip_->frequency() <= 0) return 0.0f;
  auto lock = LockState(registered_);
  double p = registered_ && AudioMixer::Exists() ? AudioMixer::Get().HeardPosition(*state_) : state_->main.position;
  return static_cast<float>(p / clip_->frequency());
}

void AudioSource::SetPosition(double frames) {
  double n = ClipFrames(clip_);
  if (!std::isfinite(frames) || frames < 0.0) frames = 0.0;
  // The end itself is allowed: 7 s in a 1 s clip at 44100 Hz gives frame 44100.
  frames = std::min(frames, n);
  auto lock = LockState(registered_);
  state_->main.position = frames;
  state_->bufferStart = frames;
  state_->bufferAdvance = 0.0;
}

void AudioSource::SetTime(float seconds) {
  if (!clip_) return;
  SetPosition(static_cast<double>(seconds) * clip_->frequency());
}

void AudioSource::SetTimeSamples(int samples) {
  if (!clip_) return;
  SetPosition(static_cast<double>(samples));
}

float AudioSource::volume() const {
  auto lock = LockState(registered_);
  return state_->volume;
}

void AudioSource::SetVolume(float volume) {
  auto lock = LockState(registered_);
  // std::clamp would pass NaN through, so non-finite values are caught first.
  state_->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

bool AudioSource::loop() const {
  auto lock = LockState(registered_);
  return state_->loop;
}

void AudioSource::SetLoop(bool loop) {
  auto lock = LockState(registered_);
  state_->loop = loop;
}

}  // namespace engine
