/*
 * Reads and steers an audio source through a reference that can be null: time and progress are
 * then 0, playing is false, and Pause and Play do nothing.
 */
#include "recording/groups/playheads.h"

#include "engine/audio/audio_clip.h"

namespace Skitmaster {

float AudioSourcePlayhead::Time() const {
  const engine::AudioSource* source = _audioSource.Get();
  return source ? source->time() : 0.0f;
}

float AudioSourcePlayhead::Progress() const {
  const engine::AudioSource* source = _audioSource.Get();
  if (!source || !source->clip()) return 0.0f;
  const float length = source->clip()->length();
  // Three seconds into a clip of 12 give 0.25; a clip of length 0 gives 0 instead of a division by
  // zero.
  return length > 0.0f ? source->time() / length : 0.0f;
}

bool AudioSourcePlayhead::IsPlaying() const {
  const engine::AudioSource* source = _audioSource.Get();
  return source && source->isPlaying();
}

void AudioSourcePlayhead::Pause() {
  if (engine::AudioSource* source = _audioSource.Get()) source->Pause();
}

void AudioSourcePlayhead::Play() {
  if (engine::AudioSource* source = _audioSource.Get()) source->Play();
}

}  // namespace Skitmaster
