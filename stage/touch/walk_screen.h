#pragma once
// Walking on the stage: WalkOnScreen brings a character pulled from its
// medallion from just beyond the edge to the finger in a quarter of a
// second, then hands the finger to an ordinary drag. (Walking off is how a
// drag ends at an edge: WalkOffScreen, beside Drag3D.)
#include <optional>

#include "stage/characters/character.h"
#include "stage/fingers/animation_touch_action.h"
#include "stage/touch/drag_3d.h"

namespace Skitmaster {

class WalkOnScreen : public IAnimationTouchAction {
 public:
  // `touchDelta`'s x tells the side the character comes from: negative the
  // left edge, positive the right, 0 the top or bottom.
  WalkOnScreen(const engine::Vector3& touchDelta, int fingerId, Skitmaster::Character* character,
               IAnimationTouchActionEnvironment* stage, Drag3D::Scheme characterDragScheme);

  engine::SceneObject* Character() const override;
  int FingerId() const override { return _fingerId; }
  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::MEDIUM; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == _fingerId; }
  bool IsInvalidatedBy(const DrawSystem::ITouchAction&) const override { return false; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2&, int, const PickResult*) override { return nullptr; }

  static constexpr float PROGRESS_PER_SECOND = 4.0f;
  // How fast a character let go of during its walk-on walks the rest of the
  // way in, in world units a second (it takes at least a quarter second).
  static constexpr float ARRIVAL_SPEED = 2.5f;
  static constexpr float ARRIVAL_MIN_DURATION = 0.25f;
  // Screen pixels between the character and the edge of the arrival area.
  static constexpr float ARRIVAL_MARGIN = 8.0f;

  // A finger lifted before the walk-on has brought the character to it
  // (a tap on the medallion) leaves the character walking on until it stands
  // wholly inside `screenArea` (screen pixels), not half beyond the edge
  // under the finger; the whole screen when none is given.
  void SetArrivalArea(const engine::Rect& screenArea) { _arrivalArea = screenArea; }

 private:
  engine::Ref<Skitmaster::Character> _character;
  int _fingerId;
  IAnimationTouchActionEnvironment* _skitCanvas;
  engine::Vector3 _touchDelta;
  Drag3D::Scheme _characterDragScheme;
  float _progress = 0.0f;
  engine::Vector3 _startWorldPosition{0.0f};
  engine::Vector3 _touchOffset{0.0f};
  std::optional<engine::Rect> _arrivalArea;

  engine::Vector3 IntoView(Skitmaster::Character& character, const engine::Vector3& target) const;
};

}  // namespace Skitmaster
