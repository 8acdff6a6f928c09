/*
 * Carries a character under one finger, turns it and sets its animation to match. Drag3D owns the
 * gesture: each Update reads the finger, checks for shaking and for the screen edge, then passes
 * the touch to a handler chosen at construction, which moves and turns the character. The
 * handler's Start must come before its first Update, since it records where the character was
 * grabbed. AddTouch can turn the drag into a Pinch, and Update can return a WalkOffScreen that
 * keeps the character moving until it is out of view. Drag and walk unpin the character in Update
 * and pin it in Stop.
 */
#include "stage/touch/drag_3d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/anim/animation_constants.h"
#include "framework/math/math_utils.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween.h"
#include "stage/characters/character_state.h"
#include "stage/characters/limb.h"
#include "stage/fingers/touches.h"
#include "stage/touch/camera_touch_actions.h"
#include "stage/touch/pinch.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;
using Vorlo::Core::MathUtils::Approximately;

namespace {

// The smallest normal float: the "float epsilon" of the drag rules.
constexpr float kFloatEpsilon = 1.17549435e-38f;

engine::SceneObject* ObjectOf(const engine::Ref<Skitmaster::Character>& c) {
  auto* character = c.Get();
  return character ? character->sceneObject() : nullptr;
}

double Now() { return engine::Time::realtimeSinceStartup(); }

// A thousandth of a 60 Hz frame.
constexpr double kSampleTimeTolerance = 1e-5;

// The clamp matters for long frames: with a decay rate of 0.1 s, a frame of 0.25 s gives t = 2.5,
// which lands on b instead of overshooting it.
float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// --- Touch info and speed blends ---------------------------------------------------

CharacterDrag::TouchInfo CharacterDrag::TouchInfo::CreateFromFingerId(int fingerId,
                                                                       const IAnimationTouchActionEnvironment& stage) {
  TouchInfo t;
  const Vector3 p = Touches::GetInputPosition(fingerId);
  t.screenPosition = Vector2(p.x, p.y);
  t.worldPosition = stage.ScreenToWorldPoint(t.screenPosition);
  t.pickRay = stage.ScreenPointToRay(t.screenPosition);
  return t;
}

void CharacterDrag::BlendSpeed(engine::Animator* animator, float to, float duration) {
  if (!animator) return;
  // An earlier blend writes the same parameter, so it has to go before the new one starts.
  StopSpeedBlend(animator);
  // The tween can outlive the animator, so its lambdas hold a Ref and test it on each call. Naming
  // the animator as the tween's target is what lets StopSpeedBlend find it.
  engine::Ref<engine::Animator> a(animator);
  platform::tween::Tweens::To<float>(
      [a] { return a ? a->GetFloat(CharacterState::SPEED_PARAMETER) : 0.0f; },
      [a](const float& v) {
        if (a) a->SetFloat(CharacterState::SPEED_PARAMETER, v);
      },
      to, duration)
      .SetTarget(animator);
}

void CharacterDrag::StopSpeedBlend(engine::Animator* animator) {
  if (animator) platform::tween::Tweens::Kill(animator);
}

// --- Drag3D ----------------------------------------------------------------------

Drag3D::Drag3D(int fingerId, Skitmaster::Character* character, IAnimationTouchActionEnvironment* stage, Scheme scheme)
    : _fingerId(fingerId), _character(character), _skitCanvas(stage), _startTime(Now()) {
  _handler = CreateHandler(scheme, character);
  if (auto* animator = character->Animator()) animator->SetBool(CharacterState::IS_TALKING_PARAMETER, true);
  _zeroCounter.LowPassDecayRate = 0.1f;
  _zeroCounter.FrequencyDecayRate = 0.5f;
}

std::unique_ptr<ICharacterDragHandler> Drag3D::CreateHandler(Scheme scheme, Skitmaster::Character* character) {
  switch (scheme) {
    case Scheme::ClassicWithSnapToZ:
      return ClassicCharacterDragHandler::CreateSnapToZVariant(character);
    case Scheme::Experimental:
      return std::make_unique<ExperimentalCharacterDragHandler>(character);
    case Scheme::Classic:
      return std::make_unique<ClassicCharacterDragHandler>(character);
  }
  // A value the row should never hold: drag the classic way rather than not at all.
  engine::Log::Error("Invalid drag scheme: " + std::to_string(static_cast<int>(scheme)));
  return std::make_unique<ClassicCharacterDragHandler>(character);
}

bool Drag3D::GetIsSnappingToZ() { return Cartoons::Drag3D::GetIsSnappingToZ(); }


engine::SceneObject* Drag3D::Character() const { return ObjectOf(_character); }

AnimationTouchActionPtr Drag3D::Update(IAnimationTouchActionDelegate&) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;  // the character left the stage under the finger
  if (!_didStart) {
    // The finger takes the character from wherever a tween was carrying it
    // (the last steps of a walk-on that was let go of).
    platform::tween::Tweens::Kill(character->transform());
    // Has to follow the Kill above: Start records the offset from finger to character, and a tween
    // still running would move the character away from it.
    _handler->Start(CharacterDrag::TouchInfo::CreateFromFingerId(_fingerId, *_skitCanvas));
    _didStart = true;
  }
  character->Unpin();
  const CharacterDrag::TouchInfo t = CharacterDrag::TouchInfo::CreateFromFingerId(_fingerId, *_skitCanvas);
  // The first frame has no earlier position to compare with, so its delta is zero.
  const Vector3 worldDelta = _lastWorldPosition ? t.worldPosition - *_lastWorldPosition : Vector3(0.0f);
  _lastWorldPosition = t.worldPosition;

  _zeroCounter.Update(t.screenPosition.y);
  // Only the finger's height is fed in, so this reacts to shaking up and down. A crossing adds 1
  // and the sum decays, so from zero three crossings cannot exceed 3 and it takes at least a
  // fourth in quick succession. The character then talks again, and Reset makes the handler
  // measure movement afresh, or the distance already covered would end the talking at once.
  if (_zeroCounter.Frequency > 3.0f) {
    if (auto* animator = character->Animator()) animator->SetBool(CharacterState::IS_TALKING_PARAMETER, true);
    _handler->Reset();
  }
  if (_skitCanvas->IsGoingOffScreen(t.screenPosition, worldDelta)) {
    // The last frame's movement becomes the step the walk repeats, so the character leaves in the
    // direction the finger was taking it. The handler gets no Update for this frame.
    return std::make_shared<WalkOffScreen>(character, worldDelta, _skitCanvas);
  }
  _handler->Update(t, *_skitCanvas);
  return Self();
}

void Drag3D::Stop() {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  if (auto* animator = character->Animator()) {
    // A short press counts as a click and triggers the character's action. AddTouch clears the
    // flag when it makes a pinch, so a quick two-finger grab does not set the action off when the
    // drag stops.
    if (_isCharacterActionAllowed && Now() - _startTime < AnimationConstants::USER_CLICK_INTENT_WINDOW_LENGTH) {
      animator->SetTrigger(CharacterState::CHARACTER_ACTION_TRIGGER);
    }
    animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::IDLE);
    CharacterDrag::BlendSpeed(animator, 0.0f, BLEND_TRANSITION_DURATION);
    animator->SetBool(CharacterState::IS_TALKING_PARAMETER, false);
  }
  _handler->Stop();
  character->Pin();
}

AnimationTouchActionPtr Drag3D::AddTouch(const Vector2&, int secondFingerId, const PickResult* pickResult) {
  Skitmaster::Character* character = _character.Get();
  engine::SceneObject* picked = pickResult ? pickResult->sceneObject.Get() : nullptr;
  if (!picked || !character) return nullptr;
  // The second finger must land on the dragged character itself, on its torso or on an object with
  // a Limb. A finger on another character, or on some other part of this one, gets null and the
  // drag goes on alone.
  const bool ours = picked->GetComponentInParent<Skitmaster::Character>() == character;
  if (ours && picked->CompareTag(CharacterInspectorUtil::TORSO_TAG)) {
    engine::Log::Info("transforming character drag to pinch:" + std::to_string(secondFingerId) + " " +
                      std::to_string(_fingerId));
  } else if (!(ours && picked->GetComponent<Limb>())) {
    return nullptr;
  }
  auto pinch = std::make_shared<Pinch>(_skitCanvas, character, _fingerId, secondFingerId);
  _isCharacterActionAllowed = false;
  return pinch;
}

// --- ZeroCounter -------------------------------------------------------------------

void ZeroCounter::Update(float value) {
  const float dt = engine::Time::deltaTime();
  // Follows the value with a lag, and a change of side around that average counts as a crossing.
  // With dt 0.02 and a decay rate of 0.1, t is 0.2: an average of 90 and a value of 100 give 92,
  // so d is 8. If the value then falls to 80, the average becomes 89.6 and d is -9.6, so the sign
  // flips and Frequency grows by 1.
  LowPassValue = Lerp01(LowPassValue, value, dt / LowPassDecayRate);
  Frequency = Lerp01(Frequency, 0.0f, dt / FrequencyDecayRate);
  const float d = value - LowPassValue;
  // A sign of 0 matches both tests, so after a d of exactly 0 the next move to either side counts.
  if ((_sign >= 0 && d < 0.0f) || (_sign <= 0 && d > 0.0f)) Frequency += 1.0f;
  _sign = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
}

// --- Classic ---------------------------------------------------------------------

std::unique_ptr<ClassicCharacterDragHandler> ClassicCharacterDragHandler::CreateSnapToZVariant(
    Skitmaster::Character* character) {
  auto handler = std::make_unique<ClassicCharacterDragHandler>(character);
  handler->_snapToZ = true;
  return handler;
}

float ClassicCharacterDragHandler::ConvertInchesToPixels(float inches) { return inches * ScreenUtils::ScreenDPI(); }

Vector2 ClassicCharacterDragHandler::ConvertInchesToPixels(const Vector2& inches) {
  return {ConvertInchesToPixels(inches.x), ConvertInchesToPixels(inches.y)};
}

void ClassicCharacterDragHandler::Start(const CharacterDrag::TouchInfo& t) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  engine::Transform* tr = character->transform();
  const Vector3 position = tr->position();
  _initialWorldPosition = _referencePosition = position;
  _initialTouchToCharacter = position - t.worldPosition;
  _lastUpdateTime = Now();

  const engine::Plane plane(Vector3(0.0f, 0.0f, 1.0f), position);
  float enter = 0.0f;
  // A non-zero enter is accepted even when Raycast returns false; only false together with 0 is
  // treated as parallel. The anchor is stored in the character's own space, so it stays on the
  // grabbed spot while the character moves, turns or scales.
  if (plane.Raycast(t.pickRay, enter) || enter != 0.0f) {
    _localAnchor = tr->InverseTransformPoint(t.pickRay.GetPoint(enter));
  } else {
    engine::Log::Error("Pick vector is parallel to XY plane!");
    _localAnchor = tr->InverseTransformPoint(t.worldPosition);
  }

  const engine::Transform* turning = character->TurningTransform();
  // The facing is read from the rotation, so a drag can begin on a character already turned. A y
  // angle of 90 degrees takes the forward vector to (1, 0, 0), which is Left; without a turning
  // transform the identity rotation gives Forward.
  const Vector3 f = (turning ? turning->localRotation() : engine::Quaternion(1, 0, 0, 0)) * Vector3(0.0f, 0.0f, 1.0f);
  if (Approximately(f.z, 1.0f)) {
    _characterDirection = Skitmaster::Character::Direction::Forward;
  } else if (f.x > 0.0f) {
    _characterDirection = Skitmaster::Character::Direction::Left;
  } else {
    _characterDirection = Skitmaster::Character::Direction::Right;
  }
}

void ClassicCharacterDragHandler::Update(const CharacterDrag::TouchInfo& t, IAnimationTouchActionEnvironment&) {
  using Direction = Skitmaster::Character::Direction;
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  const double now = Now();
  // Skips a second call at the same clock time.
  if (now - _lastUpdateTime < kFloatEpsilon) return;
  _lastUpdateTime = now;

  engine::Transform* tr = character->transform();
  // Adding the offset from Start keeps the character from jumping so that its origin sits under
  // the finger.
  Vector3 target = t.worldPosition + _initialTouchToCharacter;
  if (_snapToZ) {
    const Vector3 a = tr->TransformPoint(_localAnchor);
    float enter = 0.0f;
    if (engine::Plane(Vector3(0.0f, 0.0f, 1.0f), a).Raycast(t.pickRay, enter)) {
      // Shifts the character by the gap between the anchor and the point where the ray meets the
      // anchor's plane: an anchor at x 3 and a hit at x 5 move it by 2. If the ray misses, the
      // target from the plain offset stands.
      target = tr->position() - (a - t.pickRay.GetPoint(enter));
    }
  }
  tr->SetPosition(Vector3(target.x, target.y, tr->position().z));
  if (_snapToZ) character->SnapPositionToZ(t.pickRay);

  const Vector3 position = tr->position();
  const engine::Quaternion q = glm::inverse(tr->rotation());
  // The movement is taken into the character's own axes, so the thresholds for sideways and upward
  // movement also hold when the character is tilted.
  const Vector3 local = q * (position - _referencePosition);
  // Larger characters need a longer drag to react. The power sets how much of the scale counts:
  // halfway between 1 and a scale of 2 would give thresholds 1.5 times as long.
  const float k = Lerp01(1.0f, character->CurrentScale(), THRESHOLD_SCALE_POWER);
  const Vector2 talk = TALK_DISTANCE_THRESHOLD * k, turn = TURN_DISTANCE_THRESHOLD * k;
  if (ShouldStopTalking(position, q, _initialWorldPosition, talk)) {
    if (auto* animator = character->Animator()) animator->SetBool(CharacterState::IS_TALKING_PARAMETER, false);
  }
  if (std::abs(local.x) > turn.x || std::abs(local.y) > turn.y) SetSpeed(1.0f);

  float x = local.x;
  const float b = turn.x;
  const bool drawn = character->IsDrawnCharacter();
  // The facing changes one step at a time, so a character facing Right passes through Forward
  // before Left. With b = 0.5, a Forward character at x = 0.6 turns Right and x becomes 0, which
  // puts the reference at its current place; it must then move back by more than 0.5 to face
  // Forward again.
  if (_characterDirection == Direction::Right && x < -b) {
    UpdateCharacterDirection(drawn, Direction::Forward);
    x = 0.0f;
  } else if (_characterDirection == Direction::Forward && x < -b) {
    UpdateCharacterDirection(drawn, Direction::Left);
  } else if (_characterDirection == Direction::Forward && x > b) {
    UpdateCharacterDirection(drawn, Direction::Right);
    x = 0.0f;
  } else if (_characterDirection == Direction::Left && x > b) {
    UpdateCharacterDirection(drawn, Direction::Forward);
    x = 0.0f;
  }
  // Lets the reference trail the character by at most b sideways. With b = 0.5, a character facing
  // Right that moves on to x = 2 is clamped to 0.5, so turning back takes a little over 1 unit,
  // however far it went. y and z are not clamped, so the reference does not follow in those axes.
  x = std::clamp(x, -b, b);
  _referencePosition = position - tr->rotation() * Vector3(x, local.y, local.z);
}

void ClassicCharacterDragHandler::Reset() {
  if (auto* character = _character.Get()) _referencePosition = _initialWorldPosition = character->transform()->position();
}

bool ClassicCharacterDragHandler::ShouldStopTalking(const Vector3& position, const engine::Quaternion& q,
                                                    const Vector3& initialPosition, const Vector2& talk) {
  // Measured from the initial position and not from the trailing reference, so even a slow drag
  // adds up and ends the talking. Either axis is enough on its own.
  const Vector3 m = q * (position - initialPosition);
  return std::abs(m.x) > talk.x || std::abs(m.y) > talk.y;
}

void ClassicCharacterDragHandler::SetSpeed(float speed) {
  if (auto* character = _character.Get()) {
    CharacterDrag::BlendSpeed(character->Animator(), speed, Drag3D::BLEND_TRANSITION_DURATION);
  }
}

void ClassicCharacterDragHandler::UpdateCharacterDirection(bool isDrawnCharacter,
                                                           Skitmaster::Character::Direction direction) {
  // Set at once, before the turn has played out, so that the next frame already tests against the
  // new facing and does not start the same turn again.
  _characterDirection = direction;
  TurnTween(Skitmaster::Character::GetYAngleForDirection(isDrawnCharacter, direction));
  Skitmaster::Character* character = _character.Get();
  engine::Transform* turning = character ? character->TurningTransform() : nullptr;
  // Drawn characters go on to blend their x scale as well; the others are done with the turn.
  if (!isDrawnCharacter || !turning) return;
  const float to = Skitmaster::Character::GetXScaleForDirection(*character, direction);
  engine::Ref<engine::Transform> tr(turning);
  platform::tween::Tweens::To<float>(
      [tr] { return tr ? tr->localScale().x : 0.0f; },
      [tr](const float& v) {
        if (tr) tr->SetLocalScale(Vector3(v, tr->localScale().y, tr->localScale().z));
      },
      to, CUSTOM_CHARACTER_FLIP_DURATION)
      .SetTarget(turning)
      .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
}

void ClassicCharacterDragHandler::TurnTween(float targetYAngle) {
  Skitmaster::Character* character = _character.Get();
  engine::Transform* turning = character ? character->TurningTransform() : nullptr;
  if (!turning) return;
  // The loops below bring the difference into -180 to 180, so the character takes the short way
  // round: from 350 to 10 degrees the raw -340 becomes 20.
  float delta = targetYAngle - turning->localEulerAngles().y;
  while (delta > 180.0f) delta -= 360.0f;
  while (delta < -180.0f) delta += 360.0f;
  platform::tween::LocalRotateBy(turning, Vector3(0.0f, delta, 0.0f), TURN_DURATION);
}

// --- Experimental ----------------------------------------------------------------

void ExperimentalCharacterDragHandler::Start(const CharacterDrag::TouchInfo& t) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  _initialTouchToCharacter = character->transform()->position() - t.worldPosition;
  // Slow drags add to this angle, so it has to begin at the one the character already has.
  _targetAngle = character->transform()->eulerAngles().y;
}

void ExperimentalCharacterDragHandler::AddPositionToHistory(const Vector3& p) {
  // A finger held still adds no samples, so the newest one may be older than the current frame.
  if (!_positionHistory.empty() && glm::length(p - _positionHistory.back().position) < kFloatEpsilon) return;
  _positionHistory.push_back({p, Now()});
  TrimPositionHistory();
}

void ExperimentalCharacterDragHandler::TrimPositionHistory() {
  // Age is measured against the newest sample and not the clock, and one sample is kept in any
  // case, so the history is not empty after an add.
  while (_positionHistory.size() > 1 &&
         _positionHistory.back().time - _positionHistory.front().time > POSITION_HISTORY_DURATION) {
    _positionHistory.pop_front();
  }
}

Vector3 ExperimentalCharacterDragHandler::GetPositionAtTime(double time) const {
  return _positionHistory.empty() ? Vector3(0.0f) : GetSampleAtTime(time).position;
}

ExperimentalCharacterDragHandler::PositionAtTime ExperimentalCharacterDragHandler::GetSampleAtTime(double time) const {
  if (_positionHistory.empty()) return {};
  // Frame times are sums of frame lengths: a sample taken a whole window
  // ago can come out a hair later than "now minus the window". Such a
  // sample counts as not after it, or the window would take one frame more.
  const double latest = time + kSampleTimeTolerance;
  const PositionAtTime* last = &_positionHistory.front();
  // Relies on the samples being in time order. With samples at 0.0, 0.1 and 0.2, a time of 0.15
  // gives the one at 0.1; a time before the first gives the first, and one after the last gives
  // the last.
  for (const auto& sample : _positionHistory) {
    if (sample.time > latest) return *last;
    last = &sample;
  }
  return _positionHistory.back();
}

void ExperimentalCharacterDragHandler::Update(const CharacterDrag::TouchInfo& t, IAnimationTouchActionEnvironment&) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return;
  engine::Transform* tr = character->transform();
  AddPositionToHistory(t.worldPosition);
  const Vector3 target = t.worldPosition + _initialTouchToCharacter;
  // Taken before SetPosition, or the difference would be zero and slow drags would not turn the
  // character.
  const float dx = target.x - tr->position().x;
  tr->SetPosition(Vector3(target.x, target.y, tr->position().z));

  // Safe to read because the add above leaves at least one sample. With just one, the span is 0
  // and so is v.
  const auto& newest = _positionHistory.back();
  const auto& oldest = _positionHistory.front();
  const double span = newest.time - oldest.time;
  const Vector3 v = span > kFloatEpsilon ? (newest.position - oldest.position) / static_cast<float>(span) : Vector3(0.0f);
  const float speedOfFinger = glm::length(v);
  if (speedOfFinger > kFloatEpsilon) {
    // A slow finger turns the character a little with each sideways step. After one fast movement
    // this stays off until Reset, so slowing down keeps the last heading.
    if (speedOfFinger < AVERAGE_DELTA_TURN_LIMIT && !_hasMovedFast) {
      _targetAngle += dx * -TURN_SPEED;
    } else if (speedOfFinger >= AVERAGE_DELTA_TURN_LIMIT) {
      // Points the character along the movement: v = (-1, 0) gives 0 + 90 = 90 degrees, v = (1, 0)
      // gives 180 + 90 = 270, and a finger moving straight down gives -90 + 90 = 0, facing
      // forward.
      _targetAngle = glm::degrees(std::atan2(v.y, -v.x)) + 90.0f;
      _hasMovedFast = true;
    }
    platform::tween::RotateTo(tr, engine::Quaternion(glm::radians(Vector3(0.0f, _targetAngle, 0.0f))), 0.2f);
  }
  float speed = 0.0f;
  if (!_positionHistory.empty()) {
    // The finger's speed over the window: the distance since the sample at
    // its start, over the time since then, which is longer than the window
    // when no sample was taken right at its start (a finger held still, or
    // frames that do not divide it). A drag younger than the window divides
    // by the whole window, so the walk builds up over its first frames.
    const double now = Now();
    const PositionAtTime from = GetSampleAtTime(now - SPEED_CALCULATION_WINDOW);
    const double span = std::max(static_cast<double>(SPEED_CALCULATION_WINDOW), now - from.time);
    speed = glm::length(t.worldPosition - from.position) / static_cast<float>(span) / MAX_DRAG_SPEED;
  }
  if (auto* animator = character->Animator()) {
    const float s = std::clamp(speed, 0.0f, 1.0f);
    // Talking is only switched off here; it comes back when Drag3D notices shaking.
    if (s > STOP_TALKING_SPEED_THRESHOLD) animator->SetBool(CharacterState::IS_TALKING_PARAMETER, false);
    animator->SetFloat(CharacterState::SPEED_PARAMETER, s);
  }
}

void ExperimentalCharacterDragHandler::Reset() {
  // The grab offset and target angle are kept, so the character neither jumps nor snaps round.
  // Update adds a sample before it reads the history, so clearing it here is no danger to back()
  // and front().
  _positionHistory.clear();
  _hasMovedFast = false;
}

// --- Walking off -------------------------------------------------------------------

WalkOffScreen::WalkOffScreen(Skitmaster::Character* character, const Vector3& worldDelta,
                             IAnimationTouchActionEnvironment* stage)
    : _character(character), _worldDelta(worldDelta), _skitCanvas(stage) {}

engine::SceneObject* WalkOffScreen::Character() const { return ObjectOf(_character); }

bool WalkOffScreen::IsInvalidatedBy(const DrawSystem::ITouchAction& other) const {
  if (dynamic_cast<const BackgroundDrag*>(&other) || dynamic_cast<const BackgroundPinch*>(&other)) return true;
  const auto* drag = dynamic_cast<const Drag3D*>(&other);
  // The middle test keeps two characters that are both gone from matching as null with null.
  return drag && drag->Character() && drag->Character() == Character();
}

AnimationTouchActionPtr WalkOffScreen::Update(IAnimationTouchActionDelegate& del) {
  Skitmaster::Character* character = _character.Get();
  if (!character) return nullptr;
  engine::Transform* tr = character->transform();
  // The same step is added in each Update, and the visibility test comes after it. The walk goes
  // on while the character can be seen; then the delegate is told, the action parameter returns to
  // idle and null is returned.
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
    // A blend still running would overwrite the zero set below and leave the character walking on
    // the spot.
    CharacterDrag::StopSpeedBlend(animator);
    animator->SetFloat(CharacterState::SPEED_PARAMETER, 0.0f);
  }
  engine::Log::Info("stopping walking off screen");
}

}  // namespace Skitmaster
