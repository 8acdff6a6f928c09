#pragma once
// StageFrame: the parts of a screen's per-frame stage step that every screen
// acting a scene shares: the frame's fingers that are not over the UI, the
// medallion step with the dead zone of the screen's mode, and what a press on
// a medallion does (its character walks back on under the finger).
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/event_system.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/fingers/animation_touch_action.h"
#include "stage/fingers/touches.h"
#include "stage/medallions/medallion.h"
#include "stage/touch/drag_3d.h"

namespace Skitmaster {

class StageFrame {
 public:
  // The stretch at the middle of the top edge that keeps no medallion, as a
  // share of the screen width: wider while a scene is set up than during a
  // take.
  static constexpr float SETUP_DEAD_ZONE = 0.25f;
  static constexpr float RECORD_DEAD_ZONE = 0.15f;

  // The fingers that went down and up this frame, leaving out those over
  // the UI of `events` (every finger counts when there is none). The mouse
  // stands in as a finger only on a device without touch support.
  static void CalcStageTouches(engine::ui::EventSystem* events, std::vector<Touches::MyTouch>& downs,
                               std::vector<Touches::MyTouch>& ups);

  // Moves, makes and removes the medallions under `layer` for the stage's
  // characters out of view, keeping `deadZoneShare` of the screen width at
  // the middle of the top edge free.
  static void UpdateMedallions(SkitCanvas& stage, engine::SceneObject* layer,
                               const engine::SceneObject& medallionTemplate,
                               const std::shared_ptr<engine::render::Sprite>& tempSprite, float deadZoneShare,
                               const Medallion::PointerDownAction& onPointerDown);

  // A press on `medallion`: whatever moved its character or used the finger
  // stops, the character comes to the front one body beyond the medallion's
  // edge and starts walking on under the finger, and the medallion goes.
  // A press by the mouse on a device with touch support is no finger that
  // could lead the walk: it does nothing and returns false.
  static bool WalkOnFromMedallion(std::vector<AnimationTouchActionPtr>& touchActions, SkitCanvas& stage,
                                  const engine::ui::PointerEventData& e, Medallion* medallion, Drag3D::Scheme scheme);

  // A plain medallion template of `size` pixels: a golden frame round a sky
  // blue picture.
  static std::shared_ptr<engine::SceneObject> MakeMedallionTemplate(float size);
};

}  // namespace Skitmaster
