/*
 * Lets a setting do timed work in coroutines after it is put on the stage and before teardown,
 * fades its ambient sound through them, and passes animation events on to animators and audio
 * sources. The sound starts muted in Awake, PostCreateCoroutine raises it and PreDestroyCoroutine
 * lowers it. RegisterStageAnimationEvents ties the relay methods to their event names.
 */
#include "stage/settings/sync_scripts.h"

#include <mutex>

#include "engine/animation/animation_events.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "platform/tween/audio_tweens.h"

namespace Skitmaster {

engine::FrameTask SkitCanvasSyncScript::PostCreateCoroutine() { co_await engine::NextFrame(); }
engine::FrameTask SkitCanvasSyncScript::PreDestroyCoroutine() { co_await engine::NextFrame(); }

// --- Ambient sound ----------------------------------------------------------------

void SkitCanvasAmbientAudio::Awake() {
  // Silent until the stage has the setting in place.
  if (_audioSource) _audioSource->SetVolume(0.0f);
}

engine::FrameTask SkitCanvasAmbientAudio::PostCreateCoroutine() {
  engine::FrameTask fade = FadeInCoroutine();
  co_await std::move(fade);
}

engine::FrameTask SkitCanvasAmbientAudio::PreDestroyCoroutine() {
  engine::FrameTask fade = FadeOutCoroutine();
  co_await std::move(fade);
}

engine::FrameTask SkitCanvasAmbientAudio::FadeInCoroutine() {
  if (enabled() && _audioSource) {
    // The coroutine is suspended below, so it holds its own reference and tests it again after the
    // wait, when the source may be gone.
    engine::Ref<engine::AudioSource> source = _audioSource;
    source->Play();
    source->SetEnabled(false);
    co_await engine::EndOfFrame();
    if (source) {
      source->SetEnabled(true);
      platform::tween::FadeTo(source.Get(), 1.0f, AUDIO_FADE_SECONDS);
    }
  }
  co_await engine::NextFrame();
}

engine::FrameTask SkitCanvasAmbientAudio::FadeOutCoroutine() {
  // Without a source the task ends at once, with no frame's wait; otherwise it lasts until the
  // fade has finished.
  if (!_audioSource) co_return;
  platform::tween::Tween fade = platform::tween::FadeTo(_audioSource.Get(), 0.0f, AUDIO_FADE_SECONDS);
  co_await fade.WaitForCompletion();
}

// --- Relays -------------------------------------------------------------------------

void AnimationEventTriggerAnimator::OnTrigger(const std::string& id) {
  for (auto& entry : _animatorTriggers) {
    if (entry.Id == id && entry.Animator) entry.Animator->SetTrigger(entry.Trigger);
  }
}

void AnimationEventTriggerAnimator::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& entry : _animatorTriggers) map.Remap(entry.Animator);
}

void AnimatorAudioSourceEventTrigger::Play() {
  if (_audioSource) _audioSource->Play();
}

void RegisterStageAnimationEvents() {
  // Later calls do nothing, so callers need not track whether registration has happened.
  static std::once_flag once;
  std::call_once(once, [] {
    engine::AnimationEvents::Register<AnimationEventTriggerAnimator>("OnTrigger", &AnimationEventTriggerAnimator::OnTrigger);
    engine::AnimationEvents::Register<AnimatorAudioSourceEventTrigger>("Play", &AnimatorAudioSourceEventTrigger::Play);
  });
}

}  // namespace Skitmaster
