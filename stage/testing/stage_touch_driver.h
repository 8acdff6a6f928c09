#pragma once
// StageTouchDriver: a component that runs the stage step of a screen that
// acts a scene (StageStep, the record screen's own) over a stage, for tests,
// the stage playground and the touch benchmark. It makes the step's
// medallion layer (a screen canvas) and the event system if there is none,
// and lays a cast out on the stage as the record screen does.
#include <functional>
#include <memory>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/medallions/medallion.h"
#include "stage/step/stage_step.h"
#include "stage/touch/animation_touch_action_manager.h"

namespace Skitmaster::testing {

class StageTouchDriver : public engine::Component {
 public:
  StageTouchDriver() = default;
  StageTouchDriver(const StageTouchDriver& other) : engine::Component(other) {}

  // Drives `stage`'s characters, picking on the layers of `pickMask`, with
  // drags of the app-state row's scheme.
  void Setup(SkitCanvas* stage, int pickMask);

  // Loads the characters of the rows onto the stage in order (levels 0, 1,
  // ...), in a centred row around the camera, pinned, each idle started
  // over at once so that scripted fingers meet the same poses on every run.
  // Calls back with the characters that loaded.
  static engine::FrameTask SetOutCastAsync(SkitCanvas* stage, std::vector<Cartoons::Character> rows,
                                           std::function<void(std::vector<Skitmaster::Character*>)> done);

  StageStep* Step() const { return _step.get(); }
  const std::vector<AnimationTouchActionPtr>& Actions() const;
  engine::SceneObject* MedallionLayer() const { return _step ? _step->MedallionLayer() : nullptr; }
  std::vector<Medallion*> Medallions() const;
  const std::vector<Skitmaster::Character*>& WalkedOff() const { return _walkedOff; }
  void SetDeadZone(float shareOfWidth) { _deadZone = shareOfWidth; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<StageStep> _step;
  std::vector<Skitmaster::Character*> _walkedOff;
  float _deadZone = StageStep::SETUP_DEAD_ZONE;
};

}  // namespace Skitmaster::testing
