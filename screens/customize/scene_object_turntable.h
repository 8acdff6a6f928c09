#pragma once
// SceneObjectTurntable: spins one object (the customise screen's character
// marker) about its own vertical axis with a horizontal drag. After the
// finger lifts it keeps turning at the last drag step's speed and slows by
// a fixed factor every frame; Recenter turns it back to face forward.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"

namespace Skitmaster {

class SceneObjectTurntable {
 public:
  // Degrees of turn for a drag across the whole screen width.
  static constexpr float POINTER_DELTA_TO_ROT_MULT = 360.0f;
  // The spin velocity's factor at every per-frame step.
  static constexpr float ROT_VELOCITY_DECAY_SCALAR = 0.85f;
  // A release this soon (seconds) after the last drag step leaves no spin.
  static constexpr double MIN_VELOCITY_INTERVAL = 0.001;
  static constexpr float RECENTER_DURATION = 0.5f;

  explicit SceneObjectTurntable(engine::SceneObject* sceneObject);

  bool IsDragging() const { return _isDragging; }
  void StartDrag();
  void ContinueDrag(const engine::ui::PointerEventData& event);
  void StopDrag();
  // Once per frame.
  void Spin(float deltaTime);
  void Recenter();

  void RecordRotationInformation();
  float CalcVelocity() const;
  float RotVelocity() const { return _rotVelocity; }

  // The y angle of a rotation's Euler angles, in [0, 360).
  static float YawOf(const engine::Quaternion& rotation);

 private:
  void Turn(float degrees);

  engine::Ref<engine::SceneObject> _sceneObject;
  double _lastRotTime = 0.0;
  float _lastRotAmount = 0.0f;
  float _rotVelocity = 0.0f;
  bool _isDragging = false;
};

}  // namespace Skitmaster
