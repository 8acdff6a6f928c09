#pragma once
// StageTouchDriver: the stage step of a screen that acts a scene, in small,
// for tests and the stage playground. Each frame it hands the fingers that
// are not over the UI (and every lifted finger) to the stage's touch router,
// then moves, makes and removes the medallions of characters out of view.
// A press on a medallion cancels what moved its character or used its
// finger, brings the character to the front, puts it one body beyond the
// medallion's edge and starts its walk back on under the finger.
#include <functional>
#include <memory>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/medallions/medallion.h"
#include "stage/step/stage_frame.h"
#include "stage/touch/animation_touch_action_manager.h"

namespace Skitmaster::testing {

class StageTouchDriver : public engine::Component, public IAnimationTouchActionDelegate {
 public:
  static constexpr float SETUP_DEAD_ZONE = StageFrame::SETUP_DEAD_ZONE;

  StageTouchDriver() = default;
  StageTouchDriver(const StageTouchDriver& other) : engine::Component(other) {}

  // Drives `stage`'s characters, picking on the layers of `pickMask`; makes
  // its own medallion layer (a screen canvas) and the event system if there
  // is none.
  void Setup(SkitCanvas* stage, int pickMask);

  // Loads the characters of the rows onto the stage in order (levels 0, 1,
  // ...), in a centred row around the camera, pinned, each idle started
  // over at once so that scripted fingers meet the same poses on every run.
  // Calls back with the characters that loaded.
  static engine::FrameTask SetOutCastAsync(SkitCanvas* stage, std::vector<Cartoons::Character> rows,
                                           std::function<void(std::vector<Skitmaster::Character*>)> done);

  std::vector<AnimationTouchActionPtr>& Actions() { return _touchActions; }
  engine::SceneObject* MedallionLayer() const { return _medallionLayer.Get(); }
  std::vector<Medallion*> Medallions() const;
  const std::vector<Skitmaster::Character*>& WalkedOff() const { return _walkedOff; }
  void SetDeadZone(float shareOfWidth) { _deadZone = shareOfWidth; }

  void OnCharacterWalkedOffScreen(Skitmaster::Character* character) override { _walkedOff.push_back(character); }
  void OnMedallionPointerDown(engine::ui::PointerEventData& e, Medallion* medallion);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<SkitCanvas> _stage;
  std::unique_ptr<DefaultPicker> _picker;
  std::vector<AnimationTouchActionPtr> _touchActions;
  engine::Ref<engine::SceneObject> _medallionLayer;
  std::shared_ptr<engine::SceneObject> _medallionTemplate;
  std::vector<Skitmaster::Character*> _walkedOff;
  float _deadZone = StageFrame::SETUP_DEAD_ZONE;
};

}  // namespace Skitmaster::testing
