#include "stage/characters/eye_blink.h"

#include <cmath>
#include <random>

#include "engine/animation/animator.h"
#include "engine/core/random.h"
#include "engine/tasks/frame_task.h"
#include "stage/characters/character.h"
#include "stage/characters/character_state.h"

namespace Skitmaster {

namespace {

engine::FrameTask BlinkForever(engine::Ref<engine::Animator> animator, float mean, float deviation, std::mt19937 rng) {
  // u1 must not be 0: ln 0 would make the delay endless.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (;;) {
    const float u1 = 1.0f - unit(rng);  // (0, 1]
    const float u2 = unit(rng);
    auto wait = engine::Seconds(EyeBlink::BlinkDelay(mean, deviation, u1, u2));
    co_await std::move(wait);
    if (engine::Animator* a = animator.Get()) a->SetTrigger(CharacterState::EYE_BLINK_TRIGGER);
  }
}

}  // namespace

EyeBlink::EyeBlink(const EyeBlink& other)
    : engine::Component(other),
      _animator(other._animator),
      _meanBlinkDelayInSeconds(other._meanBlinkDelayInSeconds),
      _standardDeviationInSeconds(other._standardDeviationInSeconds) {}

float EyeBlink::BlinkDelay(float mean, float standardDeviation, float u1, float u2) {
  constexpr float kTwoPi = 6.28318530718f;
  const float z = std::sqrt(-2.0f * std::log(u1)) * std::sin(kTwoPi * u2);
  return std::max(0.0f, mean + z * standardDeviation);
}

void EyeBlink::Start() {
  // The blinks of a character draw from a stream of its own, so that a run
  // blinks the same way every time.
  const Character* character = GetComponent<Character>();
  std::mt19937 rng = engine::Random::Stream(character ? character->RandomKey("blink") : std::string("blink"));
  StartTask(BlinkForever(_animator, _meanBlinkDelayInSeconds, _standardDeviationInSeconds, rng));
}

}  // namespace Skitmaster
