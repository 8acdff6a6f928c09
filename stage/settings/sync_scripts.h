#pragma once
// Work a setting does after the stage has taken it and before the stage is
// taken down (SkitCanvasSyncScript; the stage controller waits for it), the
// setting's looping ambient sound, and two relays through which a setting's
// clips fire animation triggers and play sounds. The camera man that steers
// the stage camera lives with the stage (stage/canvas/skit_canvas.h).
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

class SkitCanvasSyncScript : public engine::Component {
 public:
  // After the setting has been put on the stage; the base waits a frame.
  virtual engine::FrameTask PostCreateCoroutine();
  // Before the stage scene is unloaded; the base waits a frame.
  virtual engine::FrameTask PreDestroyCoroutine();

 protected:
  SkitCanvasSyncScript() = default;
  SkitCanvasSyncScript(const SkitCanvasSyncScript& other) = default;
};

class SkitCanvasAmbientAudio : public SkitCanvasSyncScript {
 public:
  static constexpr float AUDIO_FADE_SECONDS = 1.0f;

  SkitCanvasAmbientAudio() = default;
  SkitCanvasAmbientAudio(const SkitCanvasAmbientAudio& other) = default;

  void SetAudioSource(engine::AudioSource* source) { _audioSource = source; }
  engine::AudioSource* AudioSource() const { return _audioSource.Get(); }

  engine::FrameTask PostCreateCoroutine() override;
  engine::FrameTask PreDestroyCoroutine() override;
  // Restarts the loop silently at the end of a frame and ramps it up over a
  // second (not waited for); a disabled component only waits a frame.
  engine::FrameTask FadeInCoroutine();
  engine::FrameTask FadeOutCoroutine();

  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_audioSource); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::AudioSource> _audioSource;
};

// Animation events call OnTrigger(id): every entry with that id fires its
// trigger on its animator, in list order.
class AnimationEventTriggerAnimator : public engine::Component {
 public:
  struct AnimatorTrigger {
    std::string Id;
    engine::Ref<engine::Animator> Animator;
    std::string Trigger;
  };

  AnimationEventTriggerAnimator() = default;
  AnimationEventTriggerAnimator(const AnimationEventTriggerAnimator& other) = default;

  void AddTrigger(AnimatorTrigger trigger) { _animatorTriggers.push_back(std::move(trigger)); }
  const std::vector<AnimatorTrigger>& Triggers() const { return _animatorTriggers; }
  void OnTrigger(const std::string& id);

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  std::vector<AnimatorTrigger> _animatorTriggers;
};

// Animation events call Play(): the audio source plays.
class AnimatorAudioSourceEventTrigger : public engine::Component {
 public:
  AnimatorAudioSourceEventTrigger() = default;
  AnimatorAudioSourceEventTrigger(const AnimatorAudioSourceEventTrigger& other) = default;

  void SetAudioSource(engine::AudioSource* source) { _audioSource = source; }
  void Play();

  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_audioSource); }

 private:
  engine::Ref<engine::AudioSource> _audioSource;
};

// Registers the relays' methods with the animation events (once).
void RegisterStageAnimationEvents();

}  // namespace Skitmaster
