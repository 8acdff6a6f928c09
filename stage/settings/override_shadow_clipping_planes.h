#pragma once
// OverrideShadowClippingPlanes: on a setting's root, keeps the shadow
// distance just long enough to reach the back of the setting as the stage
// camera moves.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace Skitmaster {

class OverrideShadowClippingPlanes : public engine::Component {
 public:
  static constexpr float DEFAULT_SHADOW_DISTANCE = 100.0f;

  OverrideShadowClippingPlanes() = default;
  OverrideShadowClippingPlanes(const OverrideShadowClippingPlanes& other) = default;

  // The stage camera, handed over when the setting is put on the stage.
  void SetCamera(engine::render::Camera* camera) { _camera = camera; }
  // The camera's world z; 0 without a camera.
  float CameraZ() const;
  // Authored: the far end of the setting (optional).
  void SetFarZMarker(engine::Transform* marker) { _farZMarker = marker; }
  const engine::Vector3& ShadowPoint() const { return _shadowPoint; }

  // The shadow distance for a camera at `position` looking along `forward`:
  // the distance along the view to the plane through `shadowPoint` facing
  // the camera, or 100 when that plane is not in front of it.
  static float ShadowDistanceFor(const engine::Vector3& position, const engine::Vector3& forward,
                                 const engine::Vector3& shadowPoint);

  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(_camera);
    map.Remap(_farZMarker);
  }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::render::Camera> _camera;
  engine::Ref<engine::Transform> _farZMarker;
  engine::Vector3 _shadowPoint{0.0f};
  std::optional<engine::Vector3> _lastUpdatedCameraPosition;
};

}  // namespace Skitmaster
