/*
 * Runs the count before a take and reports its end through the finish action. Activating the
 * object starts the ambient sound and the Timeline task, which shows and beeps each count, scales
 * the display every frame, waits out "Go!", stops the sounds and calls the action last. With three
 * counts of 1 second and 0.5 for "Go!", that is about 3.5 seconds.
 */
#include "screens/record/countdown.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Skitmaster {

void Countdown::OnEnable() {
  if (auto* ambient = _ambientAudio.Get()) ambient->Play();
  StartTask(Timeline());
}

void Countdown::Show(const char* text) {
  if (auto* number = _number.Get()) number->SetText(text);
}

engine::FrameTask Countdown::Timeline() {
  static const char* const kCounts[] = {"3", "2", "1"};
  FadeInAmbient();
  for (int i = 0; i < 3; ++i) {
    Show(kCounts[i]);
    if (i == 0) On3Tick();
    PlayBeep();
    // Each count pops out big and settles, the way a balloon bounces.
    const double start = engine::Time::time();
    while (engine::Time::time() - start < COUNT_SECONDS) {
      const float t = static_cast<float>((engine::Time::time() - start) / COUNT_SECONDS);
      // A damped swing around 1: the scale is 1.35 at t = 0, dips to about 0.93 near t = 0.22 and
      // is practically 1 at t = 1.
      const float pop = 1.0f + 0.35f * std::exp(-7.0f * t) * std::cos(14.0f * t);
      if (auto* p = _pop.Get()) p->SetLocalScale(engine::Vector3(pop, pop, 1.0f));
      co_await engine::NextFrame();
    }
  }
  Show("Go!");
  PlayFinalBeep();
  if (auto* p = _pop.Get()) p->SetLocalScale(engine::Vector3(1.15f, 1.15f, 1.0f));
  co_await engine::Seconds(GO_SECONDS);
  StopAllSounds();
  OnCountdownFinish();
}

void Countdown::PlayBeep() {
  if (auto* beep = _evenBeepAudio.Get()) beep->Play();
}

void Countdown::On3Tick() { engine::Log::Info("Countdown: Tick 3"); }

void Countdown::StopAllSounds() {
  if (auto* a = _ambientAudio.Get()) a->Stop();
  if (auto* a = _evenBeepAudio.Get()) a->Stop();
  if (auto* a = _oddBeepAudio.Get()) a->Stop();
}

void Countdown::OnCountdownFinish() {
  if (_countdownFinishAction) _countdownFinishAction();
}

}  // namespace Skitmaster
