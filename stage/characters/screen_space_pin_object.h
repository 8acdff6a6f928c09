#pragma once
// ScreenSpacePinObject: on a stage character, keeps it visually standing on
// the surface under its feet while the camera pans. It pins an anchor to the
// surface hit behind the character and, before each rendering, moves the
// character within its movement plane so that it stays on the line of sight
// to that anchor.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace Skitmaster {

class ScreenSpacePinObject : public engine::Component {
 public:
  static constexpr float TRACE_RADIUS = 1.0f;
  static constexpr float MAX_RAYCAST_DISTANCE = 1000.0f;

  ScreenSpacePinObject() = default;
  ScreenSpacePinObject(const ScreenSpacePinObject& other);

  // Template data: the layers a character can be pinned to, and the point at
  // its feet.
  void SetPinToLayer(int layerMask) { _pinToLayer = layerMask; }
  int PinToLayer() const { return _pinToLayer; }
  void SetPinPoint(engine::Transform* pinPoint) { _pinPoint = pinPoint; }
  engine::Vector3 PinPointPosition() const;
  bool IsPinned() const { return static_cast<bool>(_anchorObject); }
  engine::SceneObject* AnchorObject() const { return _anchorObject.Get(); }
  // Not while the drag scheme snaps characters to their depth; asked once.
  bool IsPinningRequired();

  void SetCamera(engine::render::Camera* camera);
  void Pin();
  void Unpin();
  // Called by the stage character before the stage is rendered.
  void PreRender();
  // Where the line from the camera toward `worldPoint` meets the movement
  // plane (through the initial pin point, facing along the camera's view).
  bool GetMovementPlaneIntersect(const engine::Vector3& worldPoint, engine::Vector3& result);

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;

 private:
  const engine::Vector3& InitialPinPoint();

  int _pinToLayer = 0;
  engine::Ref<engine::Transform> _pinPoint;
  std::optional<engine::Vector3> _initialPinPoint;
  engine::Ref<engine::SceneObject> _anchorObject;
  engine::Ref<engine::render::Camera> _camera;
  std::optional<bool> _cachedIsPinningRequired;
};

}  // namespace Skitmaster
