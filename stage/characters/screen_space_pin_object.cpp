/*
 * Links a character's position to the camera through an anchor object. SetCamera leads to Pin,
 * which casts from the camera toward the pin point and leaves an anchor at the distance of what it
 * hits. PreRender then projects that anchor onto the movement plane and shifts the object by the
 * difference. Both go through GetMovementPlaneIntersect, whose plane rests on the pin point
 * position stored at first use.
 */
#include "stage/characters/screen_space_pin_object.h"

#include "data/db/rows.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "framework/objects/destroy_safe.h"

namespace Skitmaster {

using engine::Vector3;

// The copy takes over the layer mask and the pin point but no camera, anchor or cached values, so
// it needs its own SetCamera call before it can pin.
ScreenSpacePinObject::ScreenSpacePinObject(const ScreenSpacePinObject& other)
    : Component(other), _pinToLayer(other._pinToLayer), _pinPoint(other._pinPoint) {}

void ScreenSpacePinObject::RemapReferences(const engine::ReferenceMap& map) { map.Remap(_pinPoint); }

void ScreenSpacePinObject::Start() { InitialPinPoint(); }

// The first caller fixes the value: Start, or a Pin that comes before it. Later movement of the
// character leaves the plane's depth alone.
const Vector3& ScreenSpacePinObject::InitialPinPoint() {
  if (!_initialPinPoint) _initialPinPoint = PinPointPosition();
  return *_initialPinPoint;
}

Vector3 ScreenSpacePinObject::PinPointPosition() const {
  return _pinPoint ? _pinPoint->position() : transform()->position();
}

bool ScreenSpacePinObject::IsPinningRequired() {
  if (!_cachedIsPinningRequired) _cachedIsPinningRequired = !Cartoons::Drag3D::GetIsSnappingToZ();
  return *_cachedIsPinningRequired;
}

void ScreenSpacePinObject::SetCamera(engine::render::Camera* camera) {
  _camera = camera;
  Pin();
}

void ScreenSpacePinObject::Pin() {
  if (!IsPinningRequired()) return;
  if (!_camera) {
    engine::Log::Warning("Attempting to pin ScreenSpaceInObject with unset camera.");
    return;
  }
  // The old anchor goes before the cast, so a cast that finds nothing leaves the object unpinned.
  Unpin();
  const Vector3 c = _camera->transform()->position();
  const Vector3 d = PinPointPosition() - c;
  if (glm::dot(d, d) <= 0.0f) return;
  engine::RaycastHit hit;
  bool found = engine::Physics::Raycast(engine::Ray(c, d), hit, MAX_RAYCAST_DISTANCE, _pinToLayer);
  if (!found) {
    // When the thin ray misses, a sphere is swept toward the object's own position instead of its
    // pin point.
    const Vector3 body = transform()->position() - c;
    if (glm::dot(body, body) > 0.0f) {
      found = engine::Physics::SphereCast(engine::Ray(c, body), TRACE_RADIUS, hit, MAX_RAYCAST_DISTANCE, _pinToLayer);
    }
  }
  if (!found || !hit.collider) return;
  // A sphere can hit beside the line of sight, so only the hit's distance is kept. With the camera
  // at the origin, a pin point at (0, 0, 10) and a hit at (0, 3, 4), the distance is 5 and the
  // anchor goes to (0, 0, 5).
  const Vector3 w = c + glm::normalize(d) * glm::length(hit.point - c);
  // The point itself is not used here; the call checks that PreRender will be able to project this
  // anchor.
  Vector3 onPlane(0.0f);
  if (!GetMovementPlaneIntersect(w, onPlane)) return;
  auto* anchor = engine::SceneObject::Create("PinAnchor", hit.collider->sceneObject());
  anchor->transform()->SetPosition(w);
  _anchorObject = anchor;
}

void ScreenSpacePinObject::Unpin() {
  if (!_anchorObject) return;
  Vorlo::Core::SceneObjectUtils::DestroySafe::Destroy(_anchorObject.Get());
  _anchorObject = nullptr;
}

bool ScreenSpacePinObject::GetMovementPlaneIntersect(const Vector3& worldPoint, Vector3& result) {
  result = Vector3(0.0f);
  if (!_camera) return false;
  const Vector3 c = _camera->transform()->position();
  const Vector3 toward = worldPoint - c;
  if (glm::dot(toward, toward) <= 0.0f) return false;
  const engine::Plane plane(_camera->transform()->forward(), InitialPinPoint());
  const engine::Ray ray(c, toward);
  float enter = 0.0f;
  if (!plane.Raycast(ray, enter)) return false;
  result = ray.GetPoint(enter);
  return true;
}

void ScreenSpacePinObject::PreRender() {
  if (!_anchorObject || !isActiveAndEnabled()) return;
  Vector3 onPlane(0.0f);
  if (!GetMovementPlaneIntersect(_anchorObject->transform()->position(), onPlane)) return;
  // Adding the difference keeps the offset between pin point and origin: with the pin point at (1,
  // 0, 5), a target of (3, 0, 5) moves an origin at (1, 2, 5) to (3, 2, 5).
  transform()->SetPosition(transform()->position() + (onPlane - PinPointPosition()));
}

}  // namespace Skitmaster
