/*
 * Slides and fades canvas groups. Both slide directions work out a start and an end position and
 * pass them to one shared routine, which turns pointer input off, runs a tween and settles the
 * final state in its closing callback. The distance helpers work out how far a panel must travel
 * to clear the screen edge, for use as a slide's distance. The self-hiding fade keeps the wanted
 * and the current visibility apart and drives them with restartable timers. The cross-fade swaps
 * the roles of two groups, so new content goes into the back one before the swap.
 */
#include "ui/motion/ui_utils.h"

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/anim/generic_tweener.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions;

namespace {
// Gives null both for a missing group and for one whose transform is not a RectTransform, so
// callers need a single check.
RectTransform* RectOf(CanvasGroup* element) {
  return element ? dynamic_cast<RectTransform*>(element->transform()) : nullptr;
}
// Does not clamp t, so a curve that goes past 1 carries the panel beyond its end position.
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
}  // namespace

// None has no opposite and comes back as Invalid, as Invalid itself does.
UIUtils::EDirection UIUtils::Invert(EDirection dir) {
  switch (dir) {
    case EDirection::Up: return EDirection::Down;
    case EDirection::Down: return EDirection::Up;
    case EDirection::Right: return EDirection::Left;
    case EDirection::Left: return EDirection::Right;
    default: return EDirection::Invalid;
  }
}

void UIUtils::SetAnimatedOnState(CanvasGroup* element, EState state) {
  if (!element) return;
  const bool on = state == EState::On;
  element->SetAlpha(on ? 1.0f : 0.0f);
  element->SetBlocksRaycasts(on);
  element->sceneObject()->SetActive(on);
}

// Changes the on flag alone; alpha and the object's active state stay as they are.
void UIUtils::SetAnimatedOn(CanvasGroup* element, bool animatedOn) {
  if (element) element->SetBlocksRaycasts(animatedOn);
}

bool UIUtils::IsAnimatedOn(const CanvasGroup* element) { return element && element->blocksRaycasts(); }

// The end position is fixed and the start is derived from it: Up with endPos (0, 0) and d 128
// starts at (0, -128). With None both are equal, so the panel stays in place and can only fade.
engine::FrameTask UIUtils::AnimateOn(CanvasGroup* element, EDirection dir, const Vector2& endPos, float d,
                                     bool fadeAlpha, float duration) {
  Vector2 start = endPos;
  switch (dir) {
    case EDirection::Up: start.y -= d; break;
    case EDirection::Down: start.y += d; break;
    case EDirection::Right: start.x -= d; break;
    case EDirection::Left: start.x += d; break;
    default: break;
  }
  return Animate(element, EState::On, start, endPos, &AnimationConstants::ENTER_TWEEN_CURVE, fadeAlpha, duration);
}

// Leaves the panel at the shifted position afterwards, so a later AnimateOn needs the resting
// position passed in. A group without a rectangle gets zeros here and is then rejected by Animate.
engine::FrameTask UIUtils::AnimateOff(CanvasGroup* element, EDirection dir, float d, bool fadeAlpha, float duration) {
  RectTransform* rect = RectOf(element);
  const Vector2 start = rect ? rect->anchoredPosition() : Vector2(0.0f);
  Vector2 end = start;
  switch (dir) {
    case EDirection::Up: end.y += d; break;
    case EDirection::Down: end.y -= d; break;
    case EDirection::Right: end.x += d; break;
    case EDirection::Left: end.x -= d; break;
    default: break;
  }
  return Animate(element, EState::Off, start, end, &AnimationConstants::EXIT_TWEEN_CURVE, fadeAlpha, duration);
}

engine::FrameTask UIUtils::Animate(CanvasGroup* element, EState state, const Vector2& startPos, const Vector2& endPos,
                                   float (*curve)(float), bool fadeAlpha, float duration) {
  RectTransform* rect = RectOf(element);
  if (!element || !rect) throw engine::ArgumentException("a panel slide needs a canvas group on a rectangle");
  const bool isOn = state == EState::On;
  // Input stays blocked off for the whole slide, so IsAnimatedOn is false in both directions until
  // the end callback runs. The object is activated first because a panel that was off is inactive.
  // All this happens at the call, before the returned task is awaited.
  element->SetBlocksRaycasts(false);
  element->sceneObject()->SetActive(true);
  rect->SetAnchoredPosition(startPos);
  float startAlpha = 0.0f;
  // A fade starts from the present alpha, so an interrupted one carries on without a jump: from
  // 0.4 towards 1 it is at 0.7 when p is 0.5. Without fading, a panel sliding off keeps its alpha
  // until the end callback.
  if (fadeAlpha) {
    startAlpha = element->alpha();
  } else if (isOn) {
    element->SetAlpha(1.0f);
  }
  // The panel may be destroyed during the slide, so the callbacks hold references and test them
  // before use.
  engine::Ref<CanvasGroup> group(element);
  engine::Ref<RectTransform> rt(rect);
  const float endAlpha = isOn ? 1.0f : 0.0f;
  return GenericTweenerExtensions::SetGenericTweener(
      element->sceneObject(), duration, curve,
      [group, rt, startPos, endPos, fadeAlpha, startAlpha, endAlpha](float p) {
        if (rt) rt->SetAnchoredPosition(Lerp(startPos, endPos, p));
        if (fadeAlpha && group) group->SetAlpha(startAlpha + (endAlpha - startAlpha) * p);
      },
      [group, isOn] {
        if (group) SetAnimatedOnState(group.Get(), isOn ? EState::On : EState::Off);
      });
}

// Inverting dir gives the side the panel comes from. The full size is added so that the panel
// clears the edge wherever its pivot lies within it: entering Up with y 200 and h 300 gives 500,
// which puts the pivot at -300. Directions without a side get the default distance.
float UIUtils::GetDistanceToOnscreenInternal(CanvasGroup* element, EDirection dir, float x, float y) {
  RectTransform* rect = RectOf(element);
  const Vector2 size = rect ? rect->rect().size() : Vector2(0.0f);
  const float w = size.x, h = size.y;
  const float W = static_cast<float>(engine::Screen::width());
  const float H = static_cast<float>(engine::Screen::height());
  switch (Invert(dir)) {
    case EDirection::Up: return h + (H - y);
    case EDirection::Down: return y + h;
    case EDirection::Right: return w + (W - x);
    case EDirection::Left: return x + w;
    default: return ELEMENT_TWEEN_DISTANCE;
  }
}

float UIUtils::GetDistanceToOnscreen(CanvasGroup* element, EDirection dir, const Vector2& endPos) {
  RectTransform* rect = RectOf(element);
  if (!rect) return ELEMENT_TWEEN_DISTANCE;
  const Vector2 was = rect->anchoredPosition();
  // Moves the panel to its end position just long enough to read the resulting world position,
  // then puts it back.
  rect->SetAnchoredPosition(endPos);
  const engine::Vector3 p = rect->position();
  rect->SetAnchoredPosition(was);
  return GetDistanceToOnscreenInternal(element, dir, p.x, p.y);
}

float UIUtils::GetDistanceToOffscreen(CanvasGroup* element, EDirection dir) {
  RectTransform* rect = RectOf(element);
  if (!rect) return ELEMENT_TWEEN_DISTANCE;
  const engine::Vector3 p = rect->position();
  // Inverted here because the helper inverts again, so the distance is measured towards dir
  // itself.
  return GetDistanceToOnscreenInternal(element, Invert(dir), p.x, p.y);
}

// --- ActivationFadeIn -------------------------------------------------------

void ActivationFadeIn::Awake() { _groupToFade = GetComponent<CanvasGroup>(); }

// Stops any earlier countdown, so a repeated activation starts the wait afresh. The absolute end
// time is kept so that a pause can work out what is left.
void ActivationFadeIn::ArmDelay(float seconds) {
  _deactivateTask.Stop();
  _deactivatePending = true;
  _deactivatePaused = false;
  _deactivateAt = engine::Time::time() + seconds;
  _deactivateTask = StartTask(DelayThen(seconds, true));
}

engine::FrameTask ActivationFadeIn::DelayThen(float seconds, bool autoFade) {
  co_await engine::Seconds(seconds);
  if (autoFade) {
    _deactivatePending = false;
    Fade(false);
  } else {
    // Reads the target on waking rather than on starting, so a Deactivate during the delay cancels
    // the fade-in.
    Fade(_targetVisibility);
  }
}

void ActivationFadeIn::Activate(float fadeDelay) {
  // The fade-out delay counts from this call, not from the fade-in: with delays of 2 and 0.5
  // seconds, the fade-out begins 1.5 seconds after the fade-in does.
  if (_autoFadeOutAfterDelay) ArmDelay(_fadeOutDelay);
  if (fadeDelay <= 0.0f) {
    Fade(true);
  } else {
    _targetVisibility = true;
    _fadeInTask.Stop();
    _fadeInTask = StartTask(DelayThen(fadeDelay, false));
  }
}

void ActivationFadeIn::PauseAutoFadeOut() {
  if (!_deactivatePending || _deactivatePaused) return;
  _deactivateTask.Stop();
  _deactivatePaused = true;
  // Armed at 10 for 2 seconds and paused at 11.5, this keeps 0.5; unpausing at 20 then fades at
  // 20.5.
  _deactivateRemaining = std::max(0.0, _deactivateAt - engine::Time::time());
}

void ActivationFadeIn::UnpauseAutoFadeOut() {
  if (!_deactivatePending || !_deactivatePaused) return;
  ArmDelay(static_cast<float>(_deactivateRemaining));
}

// The target is recorded even while disabled, but enabling again starts no fade by itself. The
// running tween is killed first so that two fades do not pull on one alpha. The visible flag flips
// when the fade starts, not when it ends.
void ActivationFadeIn::Fade(bool target) {
  _targetVisibility = target;
  if (!_enabled || target == _visible) return;
  if (CanvasGroup* g = _groupToFade.Get()) {
    platform::tween::Tweens::Kill(g);
    platform::tween::FadeTo(g, target ? 1.0f : 0.0f, _fadeTransitionTime);
  }
  _visible = target;
}

// --- CrossFadeCanvasGroups ----------------------------------------------------

void CrossFadeCanvasGroups::PopulateBackBuffer(std::shared_ptr<engine::render::Sprite> sprite,
                                               const std::string& objectName) {
  // Does nothing when no enabled match exists; an empty name takes the first enabled image.
  if (auto* image = FindComponentInBackBuffer<engine::ui::Image>(objectName)) image->SetSprite(std::move(sprite));
}

void CrossFadeCanvasGroups::PopulateBackBuffer(const std::string& text, const std::string& objectName) {
  if (auto* t = FindComponentInBackBuffer<engine::ui::Text>(objectName)) t->SetText(text);
}

void CrossFadeCanvasGroups::CrossFade(float fadeDuration) {
  if (auto* front = FrontBuffer()) {
    platform::tween::Tweens::Kill(front);
    platform::tween::FadeTo(front, 0.0f, fadeDuration);
  }
  if (auto* back = BackBuffer()) {
    platform::tween::Tweens::Kill(back);
    platform::tween::FadeTo(back, 1.0f, fadeDuration);
  }
  // Must follow both lookups, which depend on this flag. The roles change at once, so until the
  // fade ends the back buffer is still partly visible, and filling it then would show.
  _showingA = !_showingA;
}

}  // namespace Skitmaster
