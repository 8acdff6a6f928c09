/*
 * Pairs fixed durations with three progress curves. Each curve comes as a plain float function and
 * as a tween ease that wraps that same function, so editing the plain one changes both.
 */
#pragma once
// The app's standard animation times (seconds) and easing curves.
#include "framework/math/curve_utils.h"
#include "platform/tween/ease.h"

namespace Skitmaster {

// All members are static, so no instance is needed.
class AnimationConstants {
 public:
  static constexpr float USER_CLICK_INTENT_WINDOW_LENGTH = 0.25f;
  static constexpr float BACKGROUND_FADE_TIME = 0.5f;
  static constexpr float DEFAULT_ANIMATION_DURATION = 0.3f;
  static constexpr float SLIDEONTOSCREEN_ANIMATION_DURATION = 0.5f;
  static constexpr float DEFAULT_CAMERA_PAN_DURATION = 1.0f;
  static constexpr float DEFAULT_SCROLLER_INTRO_DURATION = 2.0f;
  static constexpr float CHARACTER_GROW_DURATION = 1.5f;
  static constexpr float FAST_FADE_OUT = 0.1f;
  static constexpr float SHADOW_FADE_ON = 4.0f;

  // Curves of a progress 0..1.
  static float ONSCREEN_TWEEN_CURVE(float t) { return Vorlo::Core::MathUtils::CurveUtils::FastOutSlowIn01(t); }
  static float ENTER_TWEEN_CURVE(float t) { return Vorlo::Core::MathUtils::CurveUtils::EaseOut(t); }
  static float EXIT_TWEEN_CURVE(float t) { return Vorlo::Core::MathUtils::CurveUtils::EaseIn(t); }

  // The same curves as eases of the tween library (of time / duration).
  static platform::tween::EaseFunction ONSCREEN_TWEEN_EASE() { return platform::tween::EaseFromCurve(&ONSCREEN_TWEEN_CURVE); }
  static platform::tween::EaseFunction ENTER_TWEEN_EASE() { return platform::tween::EaseFromCurve(&ENTER_TWEEN_CURVE); }
  static platform::tween::EaseFunction EXIT_TWEEN_EASE() { return platform::tween::EaseFromCurve(&EXIT_TWEEN_CURVE); }
};

}  // namespace Skitmaster
