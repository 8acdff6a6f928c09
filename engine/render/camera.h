#pragma once
// Camera: renders the renderers on its culling mask's layers into its target
// texture (or the screen), inside its normalised viewport. The viewport may
// reach past the target (a height above 1, say); what falls outside is
// clipped, and the projection keeps the full viewport's shape.
// Screen points are pixels of the target, origin at the bottom left, y up.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine::render {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& other);
  ~Camera() override;

  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool o) { orthographic_ = o; }
  float orthographicSize() const { return orthographicSize_; }  // half the view height, in world units
  void SetOrthographicSize(float s) { orthographicSize_ = s; }
  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }

  // Normalised viewport in the target.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  // The viewport in target pixels (not clipped to the target).
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  // Width over height of the viewport unless set.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0.0f; }

  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }
  // Size of what the camera draws into: its target, or the screen.
  Vector2Int targetSize() const;

  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  // Cameras render in increasing depth (those with a target texture first).
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }

  // Limits what the camera clears and draws to these pixels of its target
  // (y up); the rest of the target keeps what it holds. An empty rectangle
  // draws nothing. Unset, as at the start: the whole viewport.
  const std::optional<Rect>& scissorRect() const { return scissor_; }
  void SetScissorRect(std::optional<Rect> r) { scissor_ = r; }

  // Renders now, whether or not the camera is enabled. Needs a context.
  void Render();

  // Asked once in each frame in which the enabled camera would draw: false
  // skips that frame (a capture wants every other picture only). Null, as
  // at the start: it draws every frame.
  void SetDrawsWhen(std::function<bool()> wanted) { drawsWhen_ = std::move(wanted); }
  bool WantsToDraw() const { return !drawsWhen_ || drawsWhen_(); }

  // Raised around every rendering of this camera, inside its target.
  Event<Camera*> onPreRender;
  Event<Camera*> onPostRender;

  // Matrices: camera space looks down −z (the usual GL convention).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // z: distance in front of the camera, in world units.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  // Left, right, bottom, top, near, far; normals point into the view.
  std::array<Plane, 6> CalculateFrustumPlanes() const;

  // The first enabled camera tagged "MainCamera", or nullptr.
  static Camera* main();
  // Enabled cameras in rendering order.
  static std::vector<Camera*> allCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector3 ViewportToCameraLocal(const Vector3& viewport) const;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  Rect rect_{0, 0, 1, 1};
  float aspect_ = 0.0f;
  std::shared_ptr<RenderTexture> target_;
  std::function<bool()> drawsWhen_;
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  Color background_{0.19f, 0.30f, 0.47f, 0.0f};
  int cullingMask_ = -1;
  float depth_ = 0.0f;
  std::optional<Rect> scissor_;
};

// Frustum planes of a projection-times-view matrix, in the camera's order.
std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToClip);
// Whether an axis-aligned box lies at least partly inside every plane.
bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

}  // namespace engine::render
