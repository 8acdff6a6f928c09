/*
 * Prepares a background for the stage and limits where the stage camera may go in front of it.
 * Background::Awake gives renderers their own material copies, sets the cameras' field of view,
 * writes stencil values and switches off cameras left on. BackgroundBounds holds a rectangle and
 * two zoom cameras; the first clamp turns them into six planes, which later clamps reuse. A
 * position is then pushed between those planes one axis at a time, depth first. The cameras inside
 * the background serve as markers for places, depths and extents, so they work while disabled.
 */
#include "stage/settings/background.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "framework/keep_alive/keep_alive.h"
#include "framework/math/math_utils.h"
#include "framework/objects/camera_utils.h"
#include "stage/settings/character_event_context.h"

namespace Skitmaster {

using engine::Plane;
using engine::Ray;
using engine::Vector3;
using engine::render::Camera;

namespace {

// The 16:9 view that the clamp keeps inside the rectangle.
constexpr float kClampAspect = 1.7777778f;

// Signed distance along the ray to the plane; 0 for a ray parallel to it.
float SignedDistance(const Plane& plane, const Ray& ray) {
  // Solves normal · (origin + t * direction) + distance = 0 for t. For a plane at z = 10 facing -z
  // and a ray from z = 4 along +z, t = -(-4 + 10) / -1 = 6. A plane behind the origin gives a
  // negative t, which the clamping relies on.
  const float denom = glm::dot(ray.direction, plane.normal);
  if (Vorlo::Core::MathUtils::Approximately(denom, 0.0f)) return 0.0f;
  return -(glm::dot(ray.origin, plane.normal) + plane.distance) / denom;
}

}  // namespace

// --- BackgroundLocation ------------------------------------------------------

void BackgroundLocation::Awake() { _positionCamera = sceneObject()->GetComponentInChildren<Camera>(true); }

// --- BackgroundBounds ----------------------------------------------------------

float BackgroundBounds::MinCameraZ() const {
  // The wide shot stands furthest back, at the lowest z, so its camera gives the lower limit and
  // the tight one the upper.
  if (!_zoomCameras.Wide) throw engine::MissingException("BackgroundBounds: no wide zoom camera");
  return _zoomCameras.Wide->transform()->position().z;
}

float BackgroundBounds::MaxCameraZ() const {
  if (!_zoomCameras.Tight) throw engine::MissingException("BackgroundBounds: no tight zoom camera");
  return _zoomCameras.Tight->transform()->position().z;
}

// GetClampedPosition reads the extents when it builds its planes and then keeps the planes, so
// extents count if they are set before the first clamp.
void BackgroundBounds::OverrideExtents(const engine::Vector2& size, const Vector3& center) {
  _width = size.x;
  _height = size.y;
  _center = center;
}

void BackgroundBounds::OverrideExtents(const ExtentsCameras& cameras) {
  if (!cameras.TopRight || !cameras.BottomLeft) throw engine::MissingException("BackgroundBounds: extents cameras missing");
  const Ray r1 = cameras.TopRight->ViewportPointToRay(Vector3(1.0f, 1.0f, 0.0f));
  const Ray r2 = cameras.BottomLeft->ViewportPointToRay(Vector3(0.0f, 0.0f, 0.0f));
  // Both corner rays are cut with one plane, through this object and facing along the top right
  // camera, so the two points lie at a common depth.
  const Plane plane(cameras.TopRight->transform()->forward(), transform()->position());
  const Vector3 p1 = r1.GetPoint(SignedDistance(plane, r1));
  const Vector3 p2 = r2.GetPoint(SignedDistance(plane, r2));
  // Hits at (12, 7) and (-8, -3) give a width of 20, a height of 10 and the centre (2, 2). The
  // background is taken to face along z, as only x and y are measured.
  _width = p1.x - p2.x;
  _height = p1.y - p2.y;
  _center = (p1 + p2) * 0.5f;
}

// Takes the slant of each side of the view and moves that plane onto the matching edge of the
// rectangle. A camera on the left plane sees exactly up to the left edge, so the space between the
// planes holds the positions whose view stays inside the rectangle.
std::vector<Plane> BackgroundBounds::MakeBoundsFrustumPlanes(const Vector3& c, float w, float h, float maxZ, float minZ,
                                                             const Camera& camera) {
  const auto f = camera.CalculateFrustumPlanes();  // left, right, bottom, top, near, far
  std::vector<Plane> planes(static_cast<std::size_t>(FrustumPlanes::COUNT));
  auto at = [&planes](FrustumPlanes p) -> Plane& { return planes[static_cast<std::size_t>(p)]; };
  at(FrustumPlanes::LEFT) = Plane(f[0].normal, c + Vector3(-w / 2.0f, 0.0f, 0.0f));
  at(FrustumPlanes::RIGHT) = Plane(f[1].normal, c + Vector3(w / 2.0f, 0.0f, 0.0f));
  at(FrustumPlanes::BOTTOM) = Plane(f[2].normal, c + Vector3(0.0f, -h / 2.0f, 0.0f));
  at(FrustumPlanes::TOP) = Plane(f[3].normal, c + Vector3(0.0f, h / 2.0f, 0.0f));
  at(FrustumPlanes::FAR) = Plane(Vector3(0.0f, 0.0f, -1.0f), Vector3(c.x, c.y, maxZ));
  // The back limit is the nearer of two: the wide camera's z and the point where the side planes
  // meet. Behind that point the view would be larger than the rectangle.
  const float z0 = std::max(GetMaxZFromFrustum(c, at(FrustumPlanes::LEFT), at(FrustumPlanes::RIGHT),
                                               at(FrustumPlanes::TOP), at(FrustumPlanes::BOTTOM)),
                            minZ);
  at(FrustumPlanes::NEAR) = Plane(Vector3(0.0f, 0.0f, 1.0f), Vector3(c.x, c.y, z0));
  return planes;
}

// Walks back from the centre until the top or the left plane is reached, whichever is sooner. With
// a rectangle 16 by 8, a vertical angle of 90 degrees and a 16:9 view, the top is met after 4 and
// the left after 4.5, so a centre at z = 10 gives 6. Right and bottom are not read; for a view
// straight along z they mirror the other two.
float BackgroundBounds::GetMaxZFromFrustum(const Vector3& center, const Plane& left, const Plane&, const Plane& top,
                                           const Plane&) {
  const Ray back(center, Vector3(0.0f, 0.0f, -1.0f));
  return center.z - std::min(SignedDistance(top, back), SignedDistance(left, back));
}

// `v` must be the ray origin's coordinate on the axis the ray follows, and the direction must have
// length 1, so that a distance can be added to it. With v = 4, the back plane at 6 and the forward
// plane at 10, lo = 4 + 2 and the result is 6.
float BackgroundBounds::ClampOnRayByPlanes(const Plane& forward, const Plane& back, const Ray& ray, float v) {
  const float lo = v + SignedDistance(back, ray);
  const float hi = v + SignedDistance(forward, ray);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

Vector3 BackgroundBounds::ClampZ(const Vector3& p) const {
  const Ray ray(p, Vector3(0.0f, 0.0f, 1.0f));
  return {p.x, p.y, ClampOnRayByPlanes(PlaneAt(FrustumPlanes::FAR), PlaneAt(FrustumPlanes::NEAR), ray, p.z)};
}

// The range shrinks as the camera moves back. For a rectangle 8 high around y = 0 and a 90 degree
// view, a camera 1 in front of it may go from -3 to 3, so y = 5 becomes 3.
Vector3 BackgroundBounds::ClampY(const Vector3& p) const {
  const Ray ray(p, Vector3(0.0f, 1.0f, 0.0f));
  return {p.x, ClampOnRayByPlanes(PlaneAt(FrustumPlanes::TOP), PlaneAt(FrustumPlanes::BOTTOM), ray, p.y), p.z};
}

Vector3 BackgroundBounds::ClampX(const Vector3& p) const {
  const Ray ray(p, Vector3(1.0f, 0.0f, 0.0f));
  return {ClampOnRayByPlanes(PlaneAt(FrustumPlanes::RIGHT), PlaneAt(FrustumPlanes::LEFT), ray, p.x), p.y, p.z};
}

Vector3 BackgroundBounds::GetClampedPosition(const Camera& camera, const Vector3& newPosition, const Background& bg) {
  // Built once: later changes to the camera, its field of view or the extents do not reach these
  // planes.
  if (_boundsFrustumPlanes.empty()) {
    // A stand-in camera with the stage camera's settings and orientation and
    // an exact 16:9 view; only its plane normals are used.
    auto aux = engine::SceneObject::CreateDetached("BoundsFrustumCamera");
    aux->transform()->SetPosition(camera.transform()->position());
    aux->transform()->SetRotation(camera.transform()->rotation());
    auto* c = aux->AddComponent<Camera>();
    c->SetOrthographic(camera.orthographic());
    c->SetOrthographicSize(camera.orthographicSize());
    c->SetNearClipPlane(camera.nearClipPlane());
    c->SetFarClipPlane(camera.farClipPlane());
    c->SetAspect(kClampAspect);
    // The angle is worked out for 16:9 as well, so the limits do not vary with the shape of the
    // device's screen.
    c->SetFieldOfView(bg.GetVertCameraFovFromAspect(kClampAspect));
    _boundsFrustumPlanes = MakeBoundsFrustumPlanes(_center, _width, _height, MaxCameraZ(), MinCameraZ(), *c);
  }
  // Z is settled first, because the side planes slant and the room left for x and y depends on the
  // depth.
  return ClampX(ClampY(ClampZ(newPosition)));
}

// Lets a copied background measure its limits from its own cameras instead of those of the source.
void BackgroundBounds::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_zoomCameras.Wide);
  map.Remap(_zoomCameras.Tight);
  map.Remap(_extentsCameras.TopRight);
  map.Remap(_extentsCameras.BottomLeft);
}

// --- Background ------------------------------------------------------------------

const Vorlo::Core::CollectionUtils::ImmutableDictionary<std::string, int>& Background::s_layerToStencilRefMap() {
  static const Vorlo::Core::CollectionUtils::ImmutableDictionary<std::string, int> map(
      std::map<std::string, int>{{"EnvironmentForeground", 8}});
  return map;
}

// Materials are copied before the stencil values are written, so that where a renderer has
// received a copy the value lands there and not in the shared original.
void Background::Awake() {
  sceneObject()->AddComponent<KeepAlive>();
  _eventContext = GetComponent<CharacterEventContext>();
  MakeMaterialCopies();
  SetCameraFov(sceneObject()->GetComponentsInChildren<Camera>(true));
  AssignStencilRefFromLayer(sceneObject());
  CheckForEnabledCameras(sceneObject());
}

void Background::OnDisable() { engine::Log::Info("Background disabled!"); }

void Background::MakeMaterialCopies() {
  for (auto* r : sceneObject()->GetComponentsInChildren<engine::render::Renderer>(false)) {
    if (!r->enabled()) continue;
    const auto& materials = r->sharedMaterials();
    // Renderers with several materials, an empty slot or no original texture property keep what
    // they have.
    if (materials.size() != 1 || !materials[0] || !materials[0]->HasProperty(kOriginalTextureProperty)) continue;
    const std::string key = MaterialHash(*materials[0], engine::render::LayerMask::LayerToName(r->sceneObject()->layer()));
    // The first renderer with a given key makes the copy, and later ones with that key share it.
    auto [it, fresh] = _materialCache.try_emplace(key);
    if (fresh) it->second = std::make_shared<engine::render::Material>(*materials[0]);
    r->SetSharedMaterial(it->second);
  }
}

// The layer is part of the key because the stencil value depends on it: one texture used on two
// layers needs two copies. A missing texture adds nothing to the key.
std::string Background::MaterialHash(const engine::render::Material& material, const std::string& layerName) {
  const auto texture = material.GetTexture(kOriginalTextureProperty);
  return material.shader()->name() + (texture ? texture->name() : std::string()) + layerName;
}

void Background::AssignStencilRefFromLayer(engine::SceneObject* object) {
  const auto& map = s_layerToStencilRefMap();
  for (auto* r : object->GetComponentsInChildren<engine::render::Renderer>(true)) {
    const std::string layer = engine::render::LayerMask::LayerToName(r->sceneObject()->layer());
    // Layers without an entry leave their materials untouched, and the lookup below is reached
    // with a known key.
    if (!map.ContainsKey(layer)) continue;
    for (const auto& m : r->sharedMaterials()) {
      if (m && m->HasProperty(kStencilRefProperty)) m->SetFloat(kStencilRefProperty, static_cast<float>(map[layer]));
    }
  }
}

// A camera left on would render beside the stage's own. Switching it off leaves its transform and
// settings readable for locations and bounds.
void Background::CheckForEnabledCameras(engine::SceneObject* root) {
  for (auto* camera : root->GetComponentsInChildren<Camera>(false)) {
    if (!camera->enabled()) continue;
    engine::Log::Error("Background has enabled cameras: " + camera->sceneObject()->name());
    camera->SetEnabled(false);
  }
}

// A vertical angle is used as it stands, whatever the aspect; otherwise the stored angle is
// converted for the aspect given.
float Background::GetVertCameraFovFromAspect(float aspect) const {
  if (_cameraFovType == CameraFovType::Vertical) return _cameraFov;
  return Vorlo::Core::CameraUtils::CameraUtils::GetVerticalFov(aspect, _cameraFov);
}

void Background::SetCameraFov(const std::vector<Camera*>& cameras) const {
  for (auto* camera : cameras) {
    // Each camera's own aspect is used, so cameras of different shapes may get different vertical
    // angles.
    if (camera) camera->SetFieldOfView(GetVertCameraFovFromAspect(camera->aspect()));
  }
}

// When no location is found, the current one stays as it was.
void Background::SetupDefaultLocation() {
  auto* location = sceneObject()->GetComponentInChildren<BackgroundLocation>(false);
  if (!location) {
    engine::Log::Error("Can't setup location");
    return;
  }
  _currentLocation = location;
}

// Returns the first match, so with duplicate ids the later ones are not reached; null when there
// is none.
BackgroundLocation* Background::FindLocation(std::string_view locationId) const {
  for (auto* location : sceneObject()->GetComponentsInChildren<BackgroundLocation>(true)) {
    if (location->Id() == locationId) return location;
  }
  return nullptr;
}

void Background::SetLocation(std::string_view locationId) {
  if (locationId.empty()) {
    ClearLocation();
    return;
  }
  // An unknown id also clears the current location, after which GetLocationCameraPosition gives
  // the origin.
  _currentLocation = FindLocation(locationId);
  if (!_currentLocation) engine::Log::Error("Can't set location: " + std::string(locationId));
}

Vector3 Background::GetLocationCameraPosition() const {
  // Zero stands both for no location and for a location without a camera; a caller cannot tell it
  // from a camera placed at the origin.
  if (!_currentLocation || !_currentLocation->PositionCamera()) return Vector3(0.0f);
  return _currentLocation->PositionCamera()->transform()->position();
}

void Background::ResetAmbientAnimators() {
  for (auto& animator : _recordingSyncronizedAmbientAnimators) {
    if (animator) animator->Rebind();
  }
}

// Without this a copy would go on using the animators, bounds, marker and location of the
// background it was copied from.
void Background::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& animator : _recordingSyncronizedAmbientAnimators) map.Remap(animator);
  map.Remap(_eventContext);
  map.Remap(_backgroundBounds);
  map.Remap(_renderCameraMarker);
  map.Remap(_currentLocation);
}

}  // namespace Skitmaster
