/*
 * Builds a volume fade from two callbacks that share one heap float: the first stores the source's
 * volume when the tween starts, the second blends from it to the target by eased progress.
 */
#include "platform/tween/audio_tweens.h"

#include <memory>

#include "engine/core/exception.h"

namespace platform::tween {

Tween FadeTo(engine::AudioSource* source, float endVolume, float duration) {
  if (!source || source->IsDestroyed()) throw engine::ArgumentException("a volume fade needs an audio source");
  engine::Ref<engine::AudioSource> ref(source);
  auto start = std::make_shared<float>(0.0f);
  return MakeCustomTween([ref, start] { *start = ref->volume(); },
                         [ref, start, endVolume](float e) {
                           if (auto* s = ref.Get()) s->SetVolume(TweenLerp(*start, endVolume, e));
                         },
                         duration, source);
}

}  // namespace platform::tween
