#pragma once
// StageStep: the stage's part of a frame on a screen that acts a scene out.
// It owns the running touch actions, the picker and the drag scheme, and the
// edge medallions of the characters out of view (their layer and template).
// Each frame Step hands the fingers that went down or up to the stage's
// touch router, turns the mouse wheel into scale or zoom, then moves, makes
// and removes the medallions. A press on a medallion walks its character
// back on under the finger.
//
// The record screen holds one for Setup and Record, the stage tests, the
// playground and the touch benchmark hold one through StageTouchDriver.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/event_system.h"
#include "stage/fingers/animation_touch_action.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/touch/drag_3d.h"
#include "stage/medallions/medallion.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/fingers/touches.h"

namespace Skitmaster {

class StageStep : public IAnimationTouchActionDelegate {
 public:
  using TouchList = std::vector<Touches::MyTouch>;

  // The stretches at the middle of the top and the bottom edge that keep no
  // medallion (the record screen's take buttons stand at the bottom), as a
  // share of the screen width: wider while a scene is set up than during a
  // take.
  static constexpr float SETUP_DEAD_ZONE = 0.25f;
  static constexpr float RECORD_DEAD_ZONE = 0.15f;

  // Drives the characters of `stage`, picking on the layers of `pickMask`,
  // with the medallions under `medallionLayer` (a UI object filling the
  // screen; none for no medallions) and drags of `scheme`.
  StageStep(SkitCanvas* stage, engine::SceneObject* medallionLayer, int pickMask, Drag3D::Scheme scheme);
  // Stops the running actions and removes the medallions.
  ~StageStep() override;
  StageStep(const StageStep&) = delete;
  StageStep& operator=(const StageStep&) = delete;

  // The fingers that went down and up this frame, leaving out those over
  // the UI of `events` (every finger counts when there is none). The mouse
  // stands in as a finger only on a device without touch support.
  static void CalcStageTouches(engine::ui::EventSystem* events, TouchList& downs, TouchList& ups);

  // Where the stage's picture shows on the screen, in screen pixels (the
  // whole screen unless a screen's letterbox bars cover some of it):
  // medallions stay wholly inside it, and a character let go of on its
  // way in from one walks on until it is in it.
  void SetVisibleRect(const engine::Rect& rect);
  const engine::Rect& VisibleRect() const { return _visibleRect; }

  // One frame: the touches, the mouse wheel, the medallions (keeping
  // `deadZoneShare` of the screen width at the middle of the top and the
  // bottom edge free).
  void Step(const TouchList& touchUps, const TouchList& touchDowns, float deadZoneShare);

  // A press on `medallion`: whatever moved its character or used the finger
  // stops, the character comes to the front one body beyond the medallion's
  // edge and walks on under the finger, and the medallion goes. A press by
  // the mouse on a device with touch support is no finger that could lead
  // the walk: it does nothing and returns false.
  bool WalkOnFromMedallion(const engine::ui::PointerEventData& e, Medallion* medallion);

  // Stops every running action and forgets it (the countdown, the end of a take).
  void DropTouchActions();
  // Removes every medallion at once.
  void DropMedallions();

  SkitCanvas* Stage() const { return _stage.Get(); }
  const std::vector<AnimationTouchActionPtr>& TouchActions() const { return _touchActions; }
  engine::SceneObject* MedallionLayer() const { return _medallionLayer.Get(); }
  // The medallions now on the layer, shrinking ones included.
  std::vector<Medallion*> Medallions() const;

  // Told when a character has walked off (the record screen does nothing).
  void SetOnWalkedOff(std::function<void(Character*)> handler) { _onWalkedOff = std::move(handler); }
  void OnCharacterWalkedOffScreen(Character* character) override;

 private:
  void MouseWheelStep();

  engine::Ref<SkitCanvas> _stage;
  engine::Ref<engine::SceneObject> _medallionLayer;
  std::shared_ptr<engine::SceneObject> _medallionTemplate;
  DefaultPicker _picker;
  Drag3D::Scheme _scheme;
  engine::Rect _visibleRect;
  std::vector<AnimationTouchActionPtr> _touchActions;
  std::function<void(Character*)> _onWalkedOff;
  // The medallions' press handlers reach the step through this; it empties
  // when the step goes.
  std::shared_ptr<StageStep*> _handle;
};

}  // namespace Skitmaster
