#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Vorlo::Core::CameraUtils {

// Counts running screen movements and says when the first begins and the
// last ends, after each frame's updates.
class ScreenMovementTracker : public engine::Component {
 public:
  void StartMovement() {
    ++_numCurrentMovements;
    _dirty = true;
  }
  void FinishMovement() { --_numCurrentMovements; }
  engine::Event<> AnyMovementBegan;
  engine::Event<> AllMovementFinished;

 protected:
  void LateUpdate() override;

 private:
  int _numCurrentMovements = 0;
  int _numPrevMovements = 0;
  bool _dirty = false;
};

}  // namespace Vorlo::Core::CameraUtils
