#pragma once
// Tweens of an audio source. The source is the target: the tween is dropped
// when the source goes, and Tweens::Kill(source) stops it.
#include "engine/audio/audio_source.h"
#include "platform/tween/tween.h"

namespace platform::tween {

// Fades the volume from where it is when the tween starts to `endVolume`.
// Throws ArgumentException for a missing source.
Tween FadeTo(engine::AudioSource* source, float endVolume, float duration);

}  // namespace platform::tween
