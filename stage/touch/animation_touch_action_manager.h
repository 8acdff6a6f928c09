#pragma once
// AnimationTouchActionManager: the stage's router around the touch-action
// scheduler. Once a frame it picks what each new finger touches (at most
// once per finger), offers the finger to the running actions, makes the
// right action when nobody takes it (a camera pan, a character drag or a
// limb pose), brings a touched character to the front and runs every
// action. DefaultPicker finds what lies under a screen point: 3-D colliders
// along the camera ray first, front characters before those behind, then
// 2-D colliders under the point or within half a fingertip of it.
#include <memory>
#include <vector>

#include "data/db/rows.h"
#include "stage/fingers/animation_touch_action.h"
#include "stage/fingers/touches.h"
#include "stage/touch/drag_3d.h"

namespace engine {
class Collider2D;
}

namespace Skitmaster {

class DefaultPicker : public IPicker {
 public:
  static constexpr float MAX_RAYCAST_DISTANCE = 1000.0f;
  // What a stage's fingers can pick: every layer but the UI's and the
  // ground's (the ground holds the characters' pins; a finger on it pans the
  // camera as on the sky).
  static int StageTouchMask();

  DefaultPicker(const IScreenCoordinateConverter* camera, int touchOverlapMask)
      : _camera(camera), _touchOverlapMask(touchOverlapMask) {}

  std::unique_ptr<PickResult> Pick(const engine::Vector3& screenPos) override;
  static std::unique_ptr<PickResult> Pick2D(const IScreenCoordinateConverter& converter,
                                            const engine::Vector3& screenPos, int mask);
  // Front characters first, a character's torso before its limbs, colliders
  // of no character last.
  static void SortColliders(std::vector<engine::Collider2D*>& colliders);
  static int CalcColliderSortOrder(const engine::Collider2D* collider);

 private:
  const IScreenCoordinateConverter* _camera;
  int _touchOverlapMask;
};

class AnimationTouchActionManager {
 public:
  static constexpr int MAX_NUMBER_FINGERS = 20;
  static constexpr int HIGHEST_CHARACTER_Z_LEVEL = 0;
  static constexpr const char* INTERACTIVE_TAG = "Interactive";
  static constexpr const char* TORSO_TAG = "Torso";
  static constexpr const char* LIMB_TAG = "Limb";

  struct CharacterZorder {
    Skitmaster::Character* character = nullptr;
    int sortingLayer = 0;
  };

  // One frame of the stage's actions. Note the order: touch-ups, then
  // touch-downs.
  static void Update(std::vector<AnimationTouchActionPtr>& touchActions, IPicker& picker,
                     IAnimationTouchActionEnvironment& stage, IAnimationTouchActionDelegate& del,
                     const std::vector<Touches::MyTouch>& touchUps, const std::vector<Touches::MyTouch>& touchDowns);

  static AnimationTouchActionPtr CreateNewTouchAction(IAnimationTouchActionEnvironment& stage,
                                                      const PickResult* pickResult, const engine::Vector2& screenPoint,
                                                      int fingerID, const Cartoons::AppMomentos& momentos);
  static AnimationTouchActionPtr MakeCharacterDrag(const PickResult& pickResult, int fingerID,
                                                   IAnimationTouchActionEnvironment& stage, Drag3D::Scheme scheme);
  static AnimationTouchActionPtr MakeLimbManipulation(IAnimationTouchActionEnvironment& stage,
                                                      const PickResult& pickResult, int fingerID);
  static AnimationTouchActionPtr MakeBackgroundDrag(IAnimationTouchActionEnvironment& stage, int fingerID,
                                                    const PickResult* pickResult);

  static bool IsCharacterOnTop(const Skitmaster::Character& character);
  // The character goes to the front level; the others keep their order
  // behind it, renumbered without gaps.
  static void MoveToTop(engine::SceneObject* character, engine::SceneObject* characters);
  static void CancelCharacterActions(std::vector<AnimationTouchActionPtr>& touchActions,
                                     const Skitmaster::Character* character);
  static void CancelActionsForFinger(std::vector<AnimationTouchActionPtr>& touchActions, int fingerId);
};

}  // namespace Skitmaster
