#pragma once
// The values of the character animator's integer parameter "Action", and
// the rest of the animator contract every character template keeps: its
// idle state "Blend Tree" in layer 0 and the parameters the touch actions
// and the blinking set.
namespace Skitmaster {

class CharacterState {
 public:
  static constexpr int IDLE = 0;
  static constexpr int TALK = 1;
  static constexpr int WALK = 2;
  static constexpr int ACTION = 3;
  static constexpr int EXPLODE = 4;

  static constexpr const char* BLEND_TREE_STATE = "Blend Tree";
  static constexpr const char* ACTION_PARAMETER = "Action";
  static constexpr const char* IS_TALKING_PARAMETER = "IsTalking";
  static constexpr const char* SPEED_PARAMETER = "Speed";
  static constexpr const char* DIRECTION_PARAMETER = "Direction";
  static constexpr const char* CHARACTER_ACTION_TRIGGER = "CharacterAction";
  static constexpr const char* EYE_BLINK_TRIGGER = "EyeBlink";
};

// Names that the drawn-character builder gives the parts it makes.
class CharacterInspectorUtil {
 public:
  static constexpr const char* MEDALLION_POINT_NAME = "MedallionPoint";
  static constexpr const char* TORSO_TAG = "Torso";
  static constexpr const char* CHARACTER_LAYER = "Character";
};

}  // namespace Skitmaster
