/*
 * Brings a character in from the edge of the screen to the finger that calls it. The constructor
 * turns it inward and starts the walk, and Update moves it from its start toward the finger as
 * _progress grows, then hands the same finger to a Drag3D. If the finger lets go early, Stop
 * replaces the frame-by-frame steps with a tween to a target that IntoView has corrected. The sign
 * of _touchDelta links the two ends: it picks the facing at the start and the edge to clear at the
 * end.
 */
#include "stage/touch/walk_screen.h"

#include <algorithm>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/tween/transform_tweens.h"
#include "stage/characters/character_state.h"
#include "stage/fingers/touches.h"

namespace Skitmaster {

using engine::Vector3;

WalkOnScreen::WalkOnScreen(const Vector3& touchDelta, int fingerId, Skitmaster::Character* character,
                           IAnimationTouchActionEnvironment* stage, Drag3D::Scheme characterDragScheme)
    : _character(character),
      _fingerId(fingerId),
      _skitCanvas(stage),
      _touchDelta(touchDelta),
      _characterDragScheme(characterDragScheme) {
  using Direction = Skitmaster::Character::Direction;
  engine::Transform* tr = character->transform();
  _startWorldPosition = tr->position();
  engine::Animator* animator = character->Animator();
  Direction facing = Direction::Forward;
  // A negative x means coming in across the left edge, so the character faces right, and the
  // reverse for a positive x. With x at zero it faces forward and the direction parameter is left
  // as it was.
  if (touchDelta.x < 0.0f) {
    if (animator) animator->SetInteger(CharacterState::DIRECTION_PARAMETER, 1);
    facing = Direction::Right;
  } else if (touchDelta.x > 0.0f) {
    if (animator) animator->SetInteger(CharacterState::DIRECTION_PARAMETER, -1);
    facing = Direction::Left;
  }
  if (animator) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::WALK);
  if (engine::Transform* turning = character->TurningTransform()) {
    const float angle = Skitmaster::Character::GetYAngleForDirection(character->IsDrawnCharacter(), facing);
    turning->SetLocalRotation(engine::Quaternion(glm::radians(Vector3(0.0f, angle, 0.0f))));
    const Vector3 s = turning->localScale();
    turning->SetLocalScale(Vector3(Skitmaster::Character::GetXScaleForDirection(*character, facing), s.y, s.z));
  }
  tr->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  const engine::Transform* marker = character->MedallionPoint();
  // Measured after the turn, flip and rotation reset, since these can move the marker. With the
  // root at y 0 and the marker at y 1 the offset is -1 in y, so a finger at y 3 puts the root at 2
  // and the marker under the finger. Without a marker the root itself goes to the finger.
  _touchOffset = tr->position() - (marker ? marker->position() : tr->position());
}

engine::SceneObject* WalkOnScreen::Character() const {
  auto* character = _character.Get();
  return character ? character->sceneObject() : nullptr;
}

AnimationTouchActionPtr WalkOnScreen::Update(IAnimationTouchActionDelegate&) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;
  const Vector3 p = Touches::GetInputPosition(_fingerId);
  const Vector3 w = _skitCanvas->ScreenToWorldPoint(engine::Vector2(p.x, p.y));
  character->Unpin();
  _progress += PROGRESS_PER_SECOND * engine::Time::deltaTime();
  // Past 1 the drag takes over without another step here, so mix is not asked to go beyond its end
  // point.
  if (_progress > 1.0f) return std::make_shared<Drag3D>(_fingerId, character, _skitCanvas, _characterDragScheme);
  // The end point is read from the finger anew each frame, so the character still meets a finger
  // that moves. At progress 0.5 it is halfway between its start and where the finger is now.
  character->transform()->SetPosition(glm::mix(_startWorldPosition, w + _touchOffset, _progress));
  return Self();
}

void WalkOnScreen::Stop() {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  engine::Animator* animator = character->Animator();
  if (_progress >= 1.0f) {
    character->Pin();
    if (animator) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
    return;
  }
  // Let go on the way in: the character walks on to the finger, and on
  // into view if the finger was still at the edge, then stands and is
  // pinned to the scenery where it stopped.
  const Vector3 p = Touches::GetInputPosition(_fingerId);
  const Vector3 w = _skitCanvas->ScreenToWorldPoint(engine::Vector2(p.x, p.y));
  const Vector3 target = IntoView(*character, w + _touchOffset);
  // Time follows distance at a steady speed, with a minimum so that a very short way does not
  // become an instant jump.
  const float duration =
      std::max(ARRIVAL_MIN_DURATION, glm::length(target - character->transform()->position()) / ARRIVAL_SPEED);
  if (animator) {
    // A blend still running would overwrite the speed set on the next line. The action parameter
    // is still WALK from the constructor.
    CharacterDrag::StopSpeedBlend(animator);
    animator->SetFloat(CharacterState::SPEED_PARAMETER, 1.0f);
  }
  // The callback captures this reference and not the action, which may be gone when the tween
  // ends. The character may be gone too, hence the check inside.
  engine::Ref<Skitmaster::Character> walker(character);
  platform::tween::MoveTo(character->transform(), target, duration).OnComplete([walker] {
    Skitmaster::Character* c = walker.Get();
    if (!c) return;
    c->Pin();
    if (engine::Animator* a = c->Animator()) {
      a->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
      CharacterDrag::BlendSpeed(a, 0.0f, Drag3D::BLEND_TRANSITION_DURATION);
    }
  });
}

Vector3 WalkOnScreen::IntoView(Skitmaster::Character& character, const Vector3& target) const {
  const engine::Rect area = _arrivalArea.value_or(
      engine::Rect(0.0f, 0.0f, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())));
  // The character's box on the screen, were it at `target`.
  const engine::Bounds b = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(character.sceneObject());
  const Vector3 shift = target - character.transform()->position();
  engine::Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  // Each bit of i picks min or max on one axis: i = 5 is binary 101, giving max x, min y and max
  // z. All eight corners are projected because any of them can be outermost on the screen.
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
    const engine::Vector2 s = _skitCanvas->WorldToScreenPoint(corner + shift);
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  // Moved in across the edge it comes from, as far as it takes to be
  // wholly in (and no further once its near side is in, if it is bigger
  // than the area).
  engine::Vector2 push(0.0f);
  const float m = ARRIVAL_MARGIN;
  // With the area starting at 0, a margin of 20 and a left side at -50, the push is 70 pixels. A
  // left side at 30 would give -10, which max turns into 0, so a character already inside is not
  // pulled back toward the edge.
  if (_touchDelta.x < 0.0f) push.x = std::max(0.0f, area.xMin() + m - lo.x);
  if (_touchDelta.x > 0.0f) push.x = std::min(0.0f, area.xMax() - m - hi.x);
  if (_touchDelta.y < 0.0f) push.y = std::max(0.0f, area.yMin() + m - lo.y);
  if (_touchDelta.y > 0.0f) push.y = std::min(0.0f, area.yMax() - m - hi.y);
  if (push == engine::Vector2(0.0f)) return target;
  const engine::Vector2 from = _skitCanvas->WorldToScreenPoint(target);
  // The push is in pixels, so it is converted by taking the difference of two world points. Only
  // that difference is added, and z is restored below, so the target keeps its depth.
  Vector3 moved = target + (_skitCanvas->ScreenToWorldPoint(from + push) - _skitCanvas->ScreenToWorldPoint(from));
  moved.z = target.z;
  return moved;
}

}  // namespace Skitmaster
