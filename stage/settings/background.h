#pragma once
// A setting on the stage. Skitmaster::Background sits on the setting's root:
// the field of view the stage cameras use, the camera limits, the named
// camera spots, the marker for the menus' fixed studio view, the event
// context that recorded events resolve against, and the ambient animations
// that restart with every take. BackgroundBounds keeps the stage camera
// inside the setting's picture; BackgroundLocation is one camera spot.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "framework/containers/immutable_dictionary.h"
#include "stage/settings/character_event_context.h"

namespace Skitmaster {

class Background;

class BackgroundLocation : public engine::Component {
 public:
  static constexpr float DEFAULT_CAMERA_Z_START = -17.0f;

  BackgroundLocation() = default;
  BackgroundLocation(const BackgroundLocation& other) = default;

  const std::string& Id() const { return _id; }
  const std::string& Title() const { return _title; }
  // The first camera on the spot or below it, found when the spot is made.
  engine::render::Camera* PositionCamera() const { return _positionCamera.Get(); }
  float CameraStartZ() const { return _cameraStartZ; }
  std::string PlaysetName;

  // Authored values.
  void SetId(std::string id) { _id = std::move(id); }
  void SetTitle(std::string title) { _title = std::move(title); }
  void SetCameraStartZ(float z) { _cameraStartZ = z; }

 protected:
  void Awake() override;

 private:
  std::string _id;
  std::string _title;
  engine::Ref<engine::render::Camera> _positionCamera;
  float _cameraStartZ = DEFAULT_CAMERA_Z_START;
};

class BackgroundBounds : public engine::Component {
 public:
  enum class FrustumPlanes { INVALID = -1, LEFT = 0, RIGHT = 1, BOTTOM = 2, TOP = 3, FAR = 4, NEAR = 5, COUNT = 6 };
  struct ZoomCameras {
    engine::Ref<engine::render::Camera> Wide;   // its z: the farthest-back camera depth
    engine::Ref<engine::render::Camera> Tight;  // its z: the nearest camera depth
  };
  struct ExtentsCameras {
    engine::Ref<engine::render::Camera> TopRight;
    engine::Ref<engine::render::Camera> BottomLeft;
  };

  BackgroundBounds() = default;
  BackgroundBounds(const BackgroundBounds& other) = default;

  float Width() const { return _width; }
  float Height() const { return _height; }
  const engine::Vector3& Center() const { return _center; }
  engine::Vector3 Size() const { return {_width, _height, 0.0f}; }
  engine::render::Camera* WideZoomCamera() const { return _zoomCameras.Wide.Get(); }
  // World z of the wide and of the tight zoom camera. Throw
  // engine::MissingException when the camera is not set.
  float MinCameraZ() const;
  float MaxCameraZ() const;
  bool HasZoomCameras() const { return _zoomCameras.Wide && _zoomCameras.Tight; }

  void SetZoomCameras(ZoomCameras cameras) { _zoomCameras = std::move(cameras); }
  void SetExtentsCameras(ExtentsCameras cameras) { _extentsCameras = std::move(cameras); }
  // The rectangle's size (x, y) and world centre. The clamp planes, once
  // built, are kept.
  void OverrideExtents(const engine::Vector2& size, const engine::Vector3& center);
  // Authoring: the rectangle seen by the two extents cameras, measured on
  // the plane through this object facing the top-right camera.
  void OverrideExtents(const ExtentsCameras& extentsCameras);

  // `newPosition` for `camera` clamped: the depth between the zoom limits,
  // then y and x so that a 16:9 view shows nothing past the rectangle.
  engine::Vector3 GetClampedPosition(const engine::render::Camera& camera, const engine::Vector3& newPosition,
                                     const Background& bg);
  // Whether the clamp planes have been built (at the first clamp).
  bool HasFrustumPlanes() const { return !_boundsFrustumPlanes.empty(); }
  const std::vector<engine::Plane>& BoundsFrustumPlanes() const { return _boundsFrustumPlanes; }

  // The steps of the clamp. `camera` has the 16:9 view of the clamp.
  static std::vector<engine::Plane> MakeBoundsFrustumPlanes(const engine::Vector3& center, float width, float height,
                                                            float maxZ, float minZ, const engine::render::Camera& camera);
  static float GetMaxZFromFrustum(const engine::Vector3& center, const engine::Plane& left, const engine::Plane& right,
                                  const engine::Plane& top, const engine::Plane& bottom);
  // Signed distances along the ray to the two planes (0 for a ray parallel
  // to one) bound `valueToClamp`.
  static float ClampOnRayByPlanes(const engine::Plane& forward, const engine::Plane& back, const engine::Ray& forwardRay,
                                  float valueToClamp);
  engine::Vector3 ClampZ(const engine::Vector3& position) const;
  engine::Vector3 ClampY(const engine::Vector3& position) const;
  engine::Vector3 ClampX(const engine::Vector3& position) const;

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  const engine::Plane& PlaneAt(FrustumPlanes p) const { return _boundsFrustumPlanes[static_cast<std::size_t>(p)]; }

  float _width = 0.0f;
  float _height = 0.0f;
  engine::Vector3 _center{0.0f};
  ZoomCameras _zoomCameras;
  ExtentsCameras _extentsCameras;
  std::vector<engine::Plane> _boundsFrustumPlanes;
};

class Background : public engine::Component {
 public:
  enum class CameraFovType { Horizontal = 0, Vertical = 1 };
  // Layers whose renderers get a fixed stencil reference: the foreground
  // draws over every character level (7 levels, so 8).
  static const Vorlo::Core::CollectionUtils::ImmutableDictionary<std::string, int>& s_layerToStencilRefMap();
  static constexpr std::string_view kOriginalTextureProperty = "_OTex";
  static constexpr std::string_view kStencilRefProperty = "_StencilRefForStacking";

  Background() = default;
  Background(const Background& other) = default;

  const std::string& BundleName() const { return _bundleName; }
  void SetBundleName(std::string name) { _bundleName = std::move(name); }
  int Id() const { return _id; }
  void SetId(int id) { _id = id; }
  CharacterEventContext* EventContext() const { return _eventContext.Get(); }
  BackgroundBounds* CameraBounds() const { return _backgroundBounds.Get(); }
  engine::SceneObject* RenderCameraMarker() const { return _renderCameraMarker.Get(); }
  BackgroundLocation* CurrentLocation() const { return _currentLocation.Get(); }

  // Authored values.
  void SetCameraFov(CameraFovType type, float degrees) {
    _cameraFovType = type;
    _cameraFov = degrees;
  }
  CameraFovType GetCameraFovType() const { return _cameraFovType; }
  float GetCameraFov() const { return _cameraFov; }
  void SetBackgroundBounds(BackgroundBounds* bounds) { _backgroundBounds = bounds; }
  void SetRenderCameraMarker(engine::SceneObject* marker) { _renderCameraMarker = marker; }
  void AddRecordingSyncronizedAmbientAnimator(engine::Animator* animator) {
    _recordingSyncronizedAmbientAnimators.emplace_back(animator);
  }
  const std::vector<engine::Ref<engine::Animator>>& RecordingSyncronizedAmbientAnimators() const {
    return _recordingSyncronizedAmbientAnimators;
  }

  // Each camera's vertical field of view from the setting's.
  void SetCameraFov(const std::vector<engine::render::Camera*>& cameras) const;
  float GetVertCameraFovFromAspect(float aspect) const;

  // The first spot (active objects, depth first) becomes current; without
  // one "Can't setup location" is logged and the spot stays as it was.
  void SetupDefaultLocation();
  BackgroundLocation* FindLocation(std::string_view locationId) const;
  void SetLocation(std::string_view locationId);
  void ClearLocation() { _currentLocation = nullptr; }
  // The current spot's camera position; zero without a spot.
  engine::Vector3 GetLocationCameraPosition() const;
  // Restarts every ambient animation from its first state.
  void ResetAmbientAnimators();

  static std::string MaterialHash(const engine::render::Material& material, const std::string& layerName);
  static void AssignStencilRefFromLayer(engine::SceneObject* object);
  static void CheckForEnabledCameras(engine::SceneObject* root);

  // The private material copies, by MaterialHash.
  const std::map<std::string, std::shared_ptr<engine::render::Material>>& MaterialCache() const { return _materialCache; }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void MakeMaterialCopies();

  std::vector<engine::Ref<engine::Animator>> _recordingSyncronizedAmbientAnimators;
  CameraFovType _cameraFovType = CameraFovType::Horizontal;
  float _cameraFov = 25.0f;
  engine::Ref<CharacterEventContext> _eventContext;
  engine::Ref<BackgroundBounds> _backgroundBounds;
  engine::Ref<engine::SceneObject> _renderCameraMarker;
  engine::Ref<BackgroundLocation> _currentLocation;
  std::map<std::string, std::shared_ptr<engine::render::Material>> _materialCache;
  std::string _bundleName;
  int _id = 0;
};

}  // namespace Skitmaster
