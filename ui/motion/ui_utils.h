#pragma once
// Panel motion: a panel (the UI under one canvas group) slides onto the
// screen from a side, optionally fading in, and slides off towards a side,
// optionally fading out. A panel counts as on while its canvas group blocks
// pointer input. Also a self-hiding fade-in and a two-buffer cross-fade.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class UIUtils {
 public:
  enum class EState { On = 0, Off = 1 };
  enum class EDirection { Invalid = -1, Up = 0, Down = 1, Right = 2, Left = 3, None = 4 };

  static constexpr float ELEMENT_TWEEN_DISTANCE = 128.0f;
  static constexpr float ELEMENT_TWEEN_DURATION = 0.5f;

  static EDirection Invert(EDirection dir);
  static void SetAnimatedOnState(engine::ui::CanvasGroup* element, EState state);
  static void SetAnimatedOnState(engine::ui::CanvasGroup* element, bool on) {
    SetAnimatedOnState(element, on ? EState::On : EState::Off);
  }
  static void SetAnimatedOn(engine::ui::CanvasGroup* element, bool animatedOn);
  static bool IsAnimatedOn(const engine::ui::CanvasGroup* element);

  // Slides in to `endPos`, from the side opposite to `dir` (Up rises from below).
  static engine::FrameTask AnimateOn(engine::ui::CanvasGroup* element, EDirection dir, const engine::Vector2& endPos,
                                     float tweenDistance = ELEMENT_TWEEN_DISTANCE, bool fadeAlpha = false,
                                     float tweenDuration = ELEMENT_TWEEN_DURATION);
  // Slides from where the panel is by `tweenDistance` towards `dir`.
  static engine::FrameTask AnimateOff(engine::ui::CanvasGroup* element, EDirection dir,
                                      float tweenDistance = ELEMENT_TWEEN_DISTANCE, bool fadeAlpha = false,
                                      float tweenDuration = ELEMENT_TWEEN_DURATION);

  static float GetDistanceToOnscreen(engine::ui::CanvasGroup* element, EDirection dir, const engine::Vector2& endPos);
  static float GetDistanceToOffscreen(engine::ui::CanvasGroup* element, EDirection dir);
  static float GetDistanceToOnscreenInternal(engine::ui::CanvasGroup* element, EDirection dir, float x, float y);

 private:
  static engine::FrameTask Animate(engine::ui::CanvasGroup* element, EState state, const engine::Vector2& startPos,
                                   const engine::Vector2& endPos, float (*curve)(float), bool fadeAlpha,
                                   float duration);
};

// Fades its canvas group in on Activate, and out again after a delay.
class ActivationFadeIn : public engine::Component {
 public:
  bool IsVisible() const { return _targetVisibility; }
  void Activate(float fadeDelay);
  void Deactivate() { Fade(false); }
  void SetEnabled(bool state) { _enabled = state; }
  void PauseAutoFadeOut();
  void UnpauseAutoFadeOut();

  void SetAutoFadeOutAfterDelay(bool v) { _autoFadeOutAfterDelay = v; }
  void SetFadeOutDelay(float s) { _fadeOutDelay = s; }
  void SetFadeTransitionTime(float s) { _fadeTransitionTime = s; }

 protected:
  void Awake() override;

 private:
  void Fade(bool target);
  void ArmDelay(float seconds);
  engine::FrameTask DelayThen(float seconds, bool autoFade);

  bool _autoFadeOutAfterDelay = true;
  float _fadeOutDelay = 2.0f;
  float _fadeTransitionTime = 1.0f;
  engine::Ref<engine::ui::CanvasGroup> _groupToFade;
  bool _targetVisibility = false;
  bool _visible = false;
  bool _enabled = true;
  // The auto fade-out: pending, with its remaining time while paused.
  engine::TaskHandle _deactivateTask;
  bool _deactivatePending = false;
  bool _deactivatePaused = false;
  double _deactivateAt = 0.0;
  double _deactivateRemaining = 0.0;
  engine::TaskHandle _fadeInTask;
};

// Two canvas groups used as front and back buffer.
class CrossFadeCanvasGroups : public engine::Component {
 public:
  void SetGroups(engine::ui::CanvasGroup* a, engine::ui::CanvasGroup* b) {
    _groupA = a;
    _groupB = b;
  }
  engine::ui::CanvasGroup* FrontBuffer() const { return _showingA ? _groupA.Get() : _groupB.Get(); }
  engine::ui::CanvasGroup* BackBuffer() const { return _showingA ? _groupB.Get() : _groupA.Get(); }

  template <typename T>
  T* FindComponentInBackBuffer(const std::string& objectName) const {
    auto* back = BackBuffer();
    if (!back) return nullptr;
    for (T* c : back->sceneObject()->GetComponentsInChildren<T>(false)) {
      auto* comp = dynamic_cast<engine::Component*>(c);
      if (!comp || !comp->enabled()) continue;
      if (objectName.empty() || comp->sceneObject()->name() == objectName) return c;
    }
    return nullptr;
  }
  void PopulateBackBuffer(std::shared_ptr<engine::render::Sprite> sprite, const std::string& objectName);
  void PopulateBackBuffer(const std::string& text, const std::string& objectName);
  void CrossFade(float fadeDuration);

 private:
  engine::Ref<engine::ui::CanvasGroup> _groupA, _groupB;
  bool _showingA = true;
};

// Alpha tweens of a canvas group (target: the group).
}  // namespace Skitmaster
