/*
 * Converts points between world space, the camera's normalised viewport and target pixels, and
 * builds the matrices and frustum planes for drawing and culling. Sizes build on one another:
 * targetSize feeds pixelRect, which feeds aspect, which shapes both the projection and the point
 * conversions. Screen conversions go through viewport space, so the lens arithmetic sits in the
 * viewport methods alone. Enabling and disabling put the camera on and off the render system's
 * list, which the static lookups read.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"

namespace engine::render {

// The copy shares the target texture with the original. Fields not listed here start at their
// defaults, as the scissor, the draw condition and the two events do.
Camera::Camera(const Camera& other)
    : Component(other),
      orthographic_(other.orthographic_),
      orthographicSize_(other.orthographicSize_),
      fieldOfView_(other.fieldOfView_),
      near_(other.near_),
      far_(other.far_),
      rect_(other.rect_),
      aspect_(other.aspect_),
      target_(other.target_),
      clearFlags_(other.clearFlags_),
      background_(other.background_),
      cullingMask_(other.cullingMask_),
      depth_(other.depth_) {}

// The render system's list holds plain pointers, so a dying camera must come off it.
Camera::~Camera() { RenderSystem::Unregister(this); }

void Camera::OnEnable() { RenderSystem::Register(this); }
void Camera::OnDisable() { RenderSystem::Unregister(this); }

Vector2Int Camera::targetSize() const {
  if (target_) return {target_->width(), target_->height()};
  if (GlSurface* s = CurrentSurface()) return {s->width(), s->height()};
  return {Screen::width(), Screen::height()};
}

// A rect of {0.5, 0, 0.5, 1} on an 800 by 600 target gives {400, 0, 400, 600}.
Rect Camera::pixelRect() const {
  Vector2Int size = targetSize();
  float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

float Camera::aspect() const {
  // Zero, the value ResetAspect stores, means the shape is derived from the viewport.
  if (aspect_ > 0.0f) return aspect_;
  Rect r = pixelRect();
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

void Camera::Render() { RenderSystem::RenderCamera(*this); }

Matrix4x4 Camera::cameraToWorldMatrix() const {
  Transform* t = transform();
  // The transform's scale is left out, so a scaled object doesn't stretch the view.
  Matrix4x4 m = glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
  // Camera space looks down −z: flip z.
  return glm::scale(m, Vector3(1.0f, 1.0f, -1.0f));
}

Matrix4x4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic_) {
    float s = orthographicSize_;
    // The size is half the height: 5 with aspect 2 shows 20 by 10 world units.
    return glm::ortho(-s * a, s * a, -s, s, near_, far_);
  }
  return glm::perspective(fieldOfView_ * kDeg2Rad, a, near_, far_);
}

Vector3 Camera::ViewportToCameraLocal(const Vector3& v) const {
  // Local camera frame: x right, y up, z forward (left-handed, as the world).
  float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  float a = aspect();
  if (orthographic_) return {nx * orthographicSize_ * a, ny * orthographicSize_, v.z};
  // In perspective the half height of the view grows with depth as z * tan(fov / 2). With 90
  // degrees and aspect 2, viewport (1, 0.5) at z 10 gives (20, 0, 10).
  float t = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
  return {nx * t * a * v.z, ny * t * v.z, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  Transform* t = transform();
  return t->position() + t->rotation() * ViewportToCameraLocal(v);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Transform* t = transform();
  // Undoes ViewportToWorldPoint. A point behind the camera gets a negative z and, in perspective,
  // mirrored x and y, so check z before using the position.
  Vector3 local = glm::inverse(t->rotation()) * (world - t->position());
  float a = aspect();
  float nx, ny;
  if (orthographic_) {
    nx = local.x / (orthographicSize_ * a);
    ny = local.y / orthographicSize_;
  } else {
    float tn = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
    nx = local.x / (local.z * tn * a);
    ny = local.y / (local.z * tn);
  }
  return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Rect r = pixelRect();
  return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }
Vector3 Camera::WorldToScreenPoint(const Vector3& w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  // The z passed in is ignored. In perspective the direction runs from the camera's position to
  // this point, so it needs a near distance other than zero.
  Vector3 origin = ViewportToWorldPoint({v.x, v.y, near_});
  if (orthographic_) return Ray(origin, transform()->forward());
  return Ray(origin, origin - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

std::array<Plane, 6> Camera::CalculateFrustumPlanes() const {
  // The qualifier is needed: the member of the same name hides the free function.
  return render::CalculateFrustumPlanes(projectionMatrix() * worldToCameraMatrix());
}

Camera* Camera::main() {
  for (Camera* c : RenderSystem::cameras()) {
    if (c->sceneObject()->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() { return RenderSystem::cameras(); }

std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& m) {
  // glm stores columns, so a row takes one element from each. A point is inside when -w <= x <= w,
  // and likewise for y and z, which makes each plane the last row plus or minus another.
  auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    Vector3 n(raw[i]);
    float len = glm::length(n);
    // Dividing by the normal's length makes plane distances come out in world units.
    planes[i] = Plane(n / len, raw[i].w / len);
  }
  return planes;
}

bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // Picks the box corner furthest along the normal; if even that lies outside, the whole box
    // does. A box near a frustum edge can pass while being out of view, so true means "perhaps
    // visible".
    Vector3 far = b.center + Vector3(p.normal.x >= 0 ? b.extents.x : -b.extents.x,
                                     p.normal.y >= 0 ? b.extents.y : -b.extents.y,
                                     p.normal.z >= 0 ? b.extents.z : -b.extents.z);
    if (p.GetDistanceToPoint(far) < 0.0f) return false;
  }
  return true;
}

}  // namespace engine::render
