#pragma once
// Drag3D: one finger drags a character across the stage. The character
// follows the finger, turns toward where it is going, walks, starts talking
// when grabbed and stops once carried some way, and talks again when the
// finger shakes it. How it follows the finger is up to the drag handler of
// the drag scheme that the app-state row holds. A second finger on the same
// character turns the drag into a pinch; a finger carried toward an edge of
// the screen turns it into a walk off the stage (WalkOffScreen).
#include <deque>
#include <memory>
#include <optional>

#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/math.h"
#include "stage/characters/character.h"
#include "stage/fingers/animation_touch_action.h"

namespace Skitmaster {

class CharacterDrag {
 public:
  // One finger as the drag handlers see it.
  struct TouchInfo {
    engine::Vector2 screenPosition{0.0f};  // device pixels
    engine::Vector3 worldPosition{0.0f};   // the stage's world point under the finger
    engine::Ray pickRay;                   // from the stage camera through the finger

    static TouchInfo CreateFromFingerId(int fingerId, const IAnimationTouchActionEnvironment& stage);
  };

  // The animator's float "Speed" blends from where it is to `to` over
  // `duration` seconds; a blend still running is replaced.
  static void BlendSpeed(engine::Animator* animator, float to, float duration);
  static void StopSpeedBlend(engine::Animator* animator);
};

class ICharacterDragHandler {
 public:
  virtual ~ICharacterDragHandler() = default;
  virtual void Start(const CharacterDrag::TouchInfo& touch) = 0;
  virtual void Update(const CharacterDrag::TouchInfo& touch, IAnimationTouchActionEnvironment& stage) = 0;
  virtual void Stop() = 0;
  virtual void Reset() = 0;
};

// The character keeps the offset it had to the finger; it turns and walks
// once it has moved a distance from a reference that trails it.
class ClassicCharacterDragHandler : public ICharacterDragHandler {
 public:
  static constexpr float TURN_DURATION = 0.175f;
  static constexpr float CUSTOM_CHARACTER_FLIP_DURATION = 0.2625f;
  static constexpr float THRESHOLD_SCALE_POWER = 0.4f;
  static inline const engine::Vector2 TURN_DISTANCE_THRESHOLD{0.15f, 0.22f};
  static inline const engine::Vector2 TALK_DISTANCE_THRESHOLD{0.47f, 0.69f};

  explicit ClassicCharacterDragHandler(Skitmaster::Character* character) : _character(character) {}
  // The variant that keeps the touched point under the finger and settles
  // the character on the setting's ground.
  static std::unique_ptr<ClassicCharacterDragHandler> CreateSnapToZVariant(Skitmaster::Character* character);

  void Start(const CharacterDrag::TouchInfo& touch) override;
  void Update(const CharacterDrag::TouchInfo& touch, IAnimationTouchActionEnvironment& stage) override;
  void Stop() override { SetSpeed(0.0f); }
  void Reset() override;

  void InitCharacterDirection(Skitmaster::Character::Direction direction) { _characterDirection = direction; }
  Skitmaster::Character::Direction CharacterDirection() const { return _characterDirection; }
  static float ConvertInchesToPixels(float inches);
  static engine::Vector2 ConvertInchesToPixels(const engine::Vector2& inches);
  // Whether the character moved further than `talk` from `initialPosition`
  // in its own frame (`q` the inverse of its rotation).
  static bool ShouldStopTalking(const engine::Vector3& position, const engine::Quaternion& q,
                                const engine::Vector3& initialPosition, const engine::Vector2& talk);
  void SetSpeed(float speed);
  void UpdateCharacterDirection(bool isDrawnCharacter, Skitmaster::Character::Direction direction);
  void TurnTween(float targetYAngle);

 private:
  engine::Ref<Skitmaster::Character> _character;
  Skitmaster::Character::Direction _characterDirection = Skitmaster::Character::Direction::Forward;
  engine::Vector3 _initialTouchToCharacter{0.0f};
  double _lastUpdateTime = 0.0;
  bool _snapToZ = false;
  engine::Vector3 _localAnchor{0.0f};
  engine::Vector3 _referencePosition{0.0f};
  engine::Vector3 _initialWorldPosition{0.0f};
};

// The character turns toward its velocity over the last half second, and
// walks at the finger's speed.
class ExperimentalCharacterDragHandler : public ICharacterDragHandler {
 public:
  static constexpr float POSITION_HISTORY_DURATION = 0.5f;
  static constexpr float SPEED_CALCULATION_WINDOW = 0.2f;
  static constexpr float AVERAGE_DELTA_TURN_LIMIT = 2.0f;
  static constexpr float TURN_SPEED = 180.0f;
  static constexpr float MAX_DRAG_SPEED = 8.0f;
  static constexpr float STOP_TALKING_SPEED_THRESHOLD = 0.2f;

  struct PositionAtTime {
    engine::Vector3 position{0.0f};
    double time = 0.0;
  };

  explicit ExperimentalCharacterDragHandler(Skitmaster::Character* character) : _character(character) {}
  void Start(const CharacterDrag::TouchInfo& touch) override;
  void Update(const CharacterDrag::TouchInfo& touch, IAnimationTouchActionEnvironment& stage) override;
  void Stop() override {}
  void Reset() override;

  void AddPositionToHistory(const engine::Vector3& position);
  void TrimPositionHistory();
  // The position, and the sample, of the last sample not after `time`
  // (the oldest when all are later, the newest when none is).
  engine::Vector3 GetPositionAtTime(double time) const;
  PositionAtTime GetSampleAtTime(double time) const;

 private:
  engine::Ref<Skitmaster::Character> _character;
  std::deque<PositionAtTime> _positionHistory;
  engine::Vector3 _initialTouchToCharacter{0.0f};
  float _targetAngle = 0.0f;
  bool _hasMovedFast = false;
};

// A shake detector: counts how often a value crosses its own low-passed
// value, with the count decaying over time.
class ZeroCounter {
 public:
  void Update(float value);
  float LowPassValue = 0.0f;
  float LowPassDecayRate = 0.1f;
  float Frequency = 0.0f;
  float FrequencyDecayRate = 0.5f;

 private:
  int _sign = 0;
};

class Drag3D : public IAnimationTouchAction {
 public:
  // Classic 0, Experimental 1, ClassicWithSnapToZ 2, as the app-state row stores it.
  using Scheme = Cartoons::Drag3D::Scheme;
  static constexpr float BLEND_TRANSITION_DURATION = 0.5f;

  Drag3D(int fingerId, Skitmaster::Character* character, IAnimationTouchActionEnvironment* stage, Scheme scheme);

  // The handler of the scheme; a value outside the three logs and gives the
  // classic handler.
  static std::unique_ptr<ICharacterDragHandler> CreateHandler(Scheme scheme, Skitmaster::Character* character);
  // The app-state row's drag scheme is ClassicWithSnapToZ.
  static bool GetIsSnappingToZ();

  engine::SceneObject* Character() const override;
  int FingerId() const override { return _fingerId; }
  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::MEDIUM; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == _fingerId; }
  bool IsInvalidatedBy(const DrawSystem::ITouchAction&) const override { return false; }
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2& screenPoint, int secondFingerId,
                                   const PickResult* pickResult) override;

  Skitmaster::Character* DraggedCharacter() const { return _character.Get(); }

 private:
  int _fingerId;
  engine::Ref<Skitmaster::Character> _character;
  IAnimationTouchActionEnvironment* _skitCanvas;
  double _startTime;
  std::optional<engine::Vector3> _lastWorldPosition;
  std::unique_ptr<ICharacterDragHandler> _handler;
  bool _isCharacterActionAllowed = true;
  bool _didStart = false;
  ZeroCounter _zeroCounter;
};

// WalkOffScreen: what a drag carried toward an edge becomes. It keeps the
// character walking, a step each frame, until it is out of the camera's
// view (a touch on the setting, or grabbing the character again, stops it).
class WalkOffScreen : public IAnimationTouchAction {
 public:
  WalkOffScreen(Skitmaster::Character* character, const engine::Vector3& worldDelta,
                IAnimationTouchActionEnvironment* stage);

  engine::SceneObject* Character() const override;
  int FingerId() const override { return -100; }
  DrawSystem::Priority Priority() const override { return DrawSystem::Priority::MEDIUM; }
  bool DoesIncorporateFinger(int) const override { return false; }
  // A camera pan or pinch, or a new drag of this character.
  bool IsInvalidatedBy(const DrawSystem::ITouchAction& other) const override;
  AnimationTouchActionPtr Update(IAnimationTouchActionDelegate& del) override;
  void Stop() override;
  AnimationTouchActionPtr AddTouch(const engine::Vector2&, int, const PickResult*) override { return nullptr; }

 private:
  engine::Ref<Skitmaster::Character> _character;
  engine::Vector3 _worldDelta;
  IAnimationTouchActionEnvironment* _skitCanvas;
};

}  // namespace Skitmaster
