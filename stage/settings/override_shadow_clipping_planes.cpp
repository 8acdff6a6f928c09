/*
 * Computes the shadow distance from the stage camera to a point at the back of the setting. Start
 * fixes that point once; Update recomputes the distance when the camera's position differs from
 * the last one seen, the first update with a camera included.
 */
#include "stage/settings/override_shadow_clipping_planes.h"

#include "engine/core/quality_settings.h"
#include "engine/core/scene_object.h"
#include "framework/objects/scene_object_extensions.h"

namespace Skitmaster {

float OverrideShadowClippingPlanes::CameraZ() const { return _camera ? _camera->transform()->position().z : 0.0f; }

void OverrideShadowClippingPlanes::Start() {
  if (_farZMarker) {
    _shadowPoint = _farZMarker->position();
  } else {
    const engine::Bounds b = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(sceneObject());
    // The corner of the bounds with the greatest x, y and z.
    _shadowPoint = b.center + b.extents;
  }
}

float OverrideShadowClippingPlanes::ShadowDistanceFor(const engine::Vector3& position, const engine::Vector3& forward,
                                                      const engine::Vector3& shadowPoint) {
  // A camera at z -17 looking along +z with the point at z 8 gets 25.
  const engine::Plane plane(-forward, shadowPoint);
  const engine::Ray ray(position, forward);
  float enter = 0.0f;
  return plane.Raycast(ray, enter) ? enter : DEFAULT_SHADOW_DISTANCE;
}

void OverrideShadowClippingPlanes::Update() {
  if (!_camera) return;
  const engine::Vector3 position = _camera->transform()->position();
  if (_lastUpdatedCameraPosition && *_lastUpdatedCameraPosition == position) return;
  _lastUpdatedCameraPosition = position;
  engine::QualitySettings::SetShadowDistance(ShadowDistanceFor(position, _camera->transform()->forward(), _shadowPoint));
}

}  // namespace Skitmaster
