#pragma once
// The countdown before a take: a big "3, 2, 1" that pops in the middle of
// the stage with a beep on each count over a warm ambient chord, then a
// "Go!" and the finish action. Its timeline stands in for an animation
// clip: each key frame calls one of the component's operations.
#include <functional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/text.h"

namespace Skitmaster {

class Countdown : public engine::Component {
 public:
  // Seconds between the counts, and from "Go!" to the finish.
  static constexpr float COUNT_SECONDS = 1.0f;
  static constexpr float GO_SECONDS = 0.5f;

  // Layout data: the three audio sources, the text that shows the count and
  // the object that pops with each count.
  void SetAudio(engine::AudioSource* oddBeep, engine::AudioSource* evenBeep, engine::AudioSource* ambient) {
    _oddBeepAudio = oddBeep;
    _evenBeepAudio = evenBeep;
    _ambientAudio = ambient;
  }
  void SetDisplay(engine::ui::Text* number, engine::Transform* pop) {
    _number = number;
    _pop = pop;
  }
  engine::AudioSource* OddBeepAudio() const { return _oddBeepAudio.Get(); }
  engine::AudioSource* EvenBeepAudio() const { return _evenBeepAudio.Get(); }
  engine::AudioSource* AmbientAudio() const { return _ambientAudio.Get(); }

  const std::function<void()>& CountdownFinishAction() const { return _countdownFinishAction; }
  void SetCountdownFinishAction(std::function<void()> action) { _countdownFinishAction = std::move(action); }

  // The key-frame operations.
  void OnCountdownFinish();
  void PlayBeep();
  void On3Tick();
  void StopAllSounds();
  void FadeInAmbient() {}
  void PlayFinalBeep() {}

 protected:
  // The timeline starts each time the countdown's object is shown.
  void OnEnable() override;

 private:
  engine::FrameTask Timeline();
  void Show(const char* text);

  engine::Ref<engine::AudioSource> _oddBeepAudio, _evenBeepAudio, _ambientAudio;
  engine::Ref<engine::ui::Text> _number;
  engine::Ref<engine::Transform> _pop;
  std::function<void()> _countdownFinishAction;
};

}  // namespace Skitmaster
