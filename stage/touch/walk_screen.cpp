#include "stage/touch/walk_screen.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "platform/tween/transform_tweens.h"
#include "stage/characters/character_state.h"
#include "stage/fingers/touches.h"
#include "stage/touch/camera_touch_actions.h"

namespace Skitmaster {

using engine::Vector3;

namespace {

engine::SceneObject* ObjectOf(const engine::Ref<Skitmaster::Character>& c) {
  auto* character = c.Get();
  return character ? character->sceneObject() : nullptr;
}

}  // namespace

// --- Walking off -------------------------------------------------------------------

WalkOffScreen::WalkOffScreen(Skitmaster::Character* character, const Vector3& worldDelta,
                             IAnimationTouchActionEnvironment* stage)
    : _character(character), _worldDelta(worldDelta), _skitCanvas(stage) {}

engine::SceneObject* WalkOffScreen::Character() const { return ObjectOf(_character); }

bool WalkOffScreen::IsInvalidatedBy(const DrawSystem::ITouchAction& other) const {
  if (dynamic_cast<const BackgroundDrag*>(&other) || dynamic_cast<const BackgroundPinch*>(&other)) return true;
  const auto* drag = dynamic_cast<const Drag3D*>(&other);
  return drag && drag->Character() && drag->Character() == Character();
}

AnimationTouchActionPtr WalkOffScreen::Update(IAnimationTouchActionDelegate& del) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;
  engine::Transform* tr = character->transform();
  tr->SetLocalPosition(tr->localPosition() + _worldDelta);
  character->Unpin();
  if (auto* animator = character->Animator()) {
    // The released drag's blend toward 0 would hold the walk back.
    CharacterDrag::StopSpeedBlend(animator);
    animator->SetFloat(CharacterState::SPEED_PARAMETER, 1.0f);
  }
  if (_skitCanvas->IsCharacterOnScreen(character)) return Self();
  del.OnCharacterWalkedOffScreen(character);
  if (auto* animator = character->Animator()) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
  return nullptr;
}

void WalkOffScreen::Stop() {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  character->Pin();
  if (auto* animator = character->Animator()) {
    CharacterDrag::StopSpeedBlend(animator);
    animator->SetFloat(CharacterState::SPEED_PARAMETER, 0.0f);
  }
  engine::Log::Info("stopping walking off screen");
}

// --- Walking on --------------------------------------------------------------------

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
  _touchOffset = tr->position() - (marker ? marker->position() : tr->position());
}

engine::SceneObject* WalkOnScreen::Character() const { return ObjectOf(_character); }

AnimationTouchActionPtr WalkOnScreen::Update(IAnimationTouchActionDelegate&) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;
  const Vector3 p = Touches::GetInputPosition(_fingerId);
  const Vector3 w = _skitCanvas->ScreenToWorldPoint(engine::Vector2(p.x, p.y));
  character->Unpin();
  _progress += PROGRESS_PER_SECOND * engine::Time::deltaTime();
  if (_progress > 1.0f) return std::make_shared<Drag3D>(_fingerId, character, _skitCanvas, _characterDragScheme);
  character->transform()->SetPosition(glm::mix(_startWorldPosition, w + _touchOffset, _progress));
  return Self();
}

void WalkOnScreen::Stop() {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  const Vector3 p = Touches::GetInputPosition(_fingerId);
  const Vector3 w = _skitCanvas->ScreenToWorldPoint(engine::Vector2(p.x, p.y));
  if (_progress < 1.0f) platform::tween::MoveTo(character->transform(), w + _touchOffset, 0.25f);
  character->Pin();
  if (auto* animator = character->Animator()) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
}

}  // namespace Skitmaster
