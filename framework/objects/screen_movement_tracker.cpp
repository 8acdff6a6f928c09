/*
 * Turns changes in the movement count into events, once per LateUpdate.
 */
#include "framework/objects/screen_movement_tracker.h"

namespace Vorlo::Core::CameraUtils {

void ScreenMovementTracker::LateUpdate() {
  if (_numCurrentMovements != 0 && _dirty && _numPrevMovements == 0) AnyMovementBegan.Invoke();
  // A movement begun and finished between two updates raises only this event.
  if (_numCurrentMovements == 0 && _dirty) {
    AllMovementFinished.Invoke();
    _dirty = false;
  }
  _numPrevMovements = _numCurrentMovements;
}

}  // namespace Vorlo::Core::CameraUtils
