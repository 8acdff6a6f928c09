#pragma once
// The photo face of the customise screen: the camera's live picture on the
// character's face plate (CaptureFace), then the picture frozen at the
// capture, dragged, turned and pinched until it sits right (ModifyFace).
// An on-screen photo element follows the fingers; a quad copies its place
// in front of an orthographic capture camera, which renders a square of it
// into the texture that the face plate shows, so the face follows live.
// Applying keeps the photo; the saved copy gets it as a PNG under
// "custom-characters" with a texture-replace row for the face plate.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "data/db/character_queries.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/flow/state_flow.h"
#include "platform/camera/web_cam.h"
#include "stage/touch/pinch.h"

namespace Skitmaster {

class Character;

class CustomizeCharacterPhotoFace : public engine::Component {
 public:
  // How long a starting camera may take to deliver its first picture.
  static constexpr float CAMERA_START_LIMIT = 5.0f;
  static constexpr float CAMERA_SETTLE_WAIT = 0.5f;
  static constexpr const char* NO_CAMERA_TITLE = "No Camera Picture";
  static constexpr const char* NO_CAMERA_MESSAGE =
      "The camera didn't send a picture. Check that it is plugged in, then try again.";

  void Initialize(Vorlo::StateFlow::StateFlowManager* stateFlowManager, std::function<void()> stateEnterCallback,
                  std::function<void()> stateExitCallback);
  void InitializeForCharacter(Character* character, const Cartoons::Character& row, const Cartoons::CharacterQueries& rows);

  bool HasModifications() const { return _hasModifications; }
  bool RequiresSave() const { return _hasModifications || static_cast<bool>(_initialTexture); }
  float PhotoScale() const;
  void SetPhotoScale(float value);

  engine::FrameTask OnCaptureFaceStateEnter(bool isComingFromRecolor, engine::Animator* cameraAnimator,
                                            engine::render::Camera* camera);
  engine::FrameTask OnCaptureFaceStateExit(engine::render::Camera* camera, bool isGoingToRecolor);
  engine::FrameTask OnModifyFaceStateEnter();
  engine::FrameTask OnModifyFaceStateExit(engine::render::Camera* camera, bool isGoingToRecolor);

  void OnCancel();
  void OnApply();
  void OnBackToCapture();
  void OnFlipCamera();
  void OnPhotoDrag(const engine::ui::PointerEventData& event);
  void OnPhotoBeginPinch(const PinchHandler::PinchInfo& info);
  void OnPhotoPinch(const PinchHandler::PinchInfo& info);

  engine::FrameTask InitializeCapture();
  engine::FrameTask InitializeCamera();
  void InitializeWebCamToFrontFacing();
  void DeinitializeCamera();
  void DeinitializeCapture() { DeinitializeCamera(); }
  void InitializeForSourceTexture(const std::shared_ptr<engine::render::Texture>& texture, float rotation);
  void UpdateCaptureQuadTransform();
  engine::FrameTask ResetCameraPosition(engine::render::Camera* camera);

  // "No Camera Picture": the camera could not give a picture, or there is
  // none.
  void ShowNoCameraAlert();

  static void SaveRenderTexture(engine::render::RenderTexture& renderTexture, engine::Vector2Int size,
                                const std::string& path);
  // Writes the face picture of a save under a new name that no row names
  // yet; its stored (relative) name, empty when the copy has no face of its
  // own (nothing applied now, none on the edited character).
  std::string WritePicture();
  // The face-plate row of the new character for the picture WritePicture
  // wrote (nothing for an empty name).
  void SaveToDatabase(int characterId, Cartoons::CharacterQueries& rows, const std::string& picturePath);

  // What the screen shows, for tests and tools.
  platform::camera::WebCamTexture* WebCamTexture() const { return _webCamTexture.get(); }
  int ActiveWebCamDevice() const { return _activeWebCamDevice; }
  const std::shared_ptr<engine::render::RenderTexture>& CaptureTexture() const { return _captureTexture; }
  bool CameraFailed() const { return _cameraFailed; }
  bool IsCameraStarting() const { return _cameraStarting; }
  // The device choice of the first start: the first front-facing camera, or
  // the last one when none faces the front (0 without cameras).
  static int FrontFacingIndex(const std::vector<platform::camera::WebCamDevice>& devices);

  // Scene references.
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::RectTransform> _photo;
  engine::Ref<engine::SceneObject> _captureQuad;
  engine::Ref<engine::ui::RawImage> _photoRawImage;
  engine::Ref<engine::SceneObject> _enterPhotoFaceButton;
  engine::Ref<engine::SceneObject> _cameraZMarker;
  engine::Ref<engine::ui::CanvasScaler> _canvasScalar;
  // The space the photo moves in, when it is no canvas of its own: scaled
  // so that one of its units is one pixel of the camera's picture.
  engine::Ref<engine::ui::RectTransform> _photoSpace;
  engine::Ref<engine::render::Camera> _captureCamera;
  engine::Ref<engine::SceneObject> _rotateCameraButton;
  engine::Ref<engine::SceneObject> _photoPanel;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void OnDestroy() override;

 private:
  void StartCameraPan(engine::render::Camera* camera, const engine::Vector3& localTarget, float duration);
  void RequestState(const char* state);
  Character* CharacterScript() const;

  engine::Ref<PinchHandler> _pinchHandler;
  engine::Ref<engine::render::Renderer> _captureQuadRenderer;
  engine::Ref<Vorlo::StateFlow::StateFlowManager> _stateFlowManager;
  std::unique_ptr<platform::camera::WebCamTexture> _webCamTexture;
  int _activeWebCamDevice = -1;
  bool _isFrontFacingCamera = true;
  bool _isVerticallyMirroredCamera = false;
  engine::Vector2 _defaultQuadScale{1.0f};
  engine::Vector2 _dragOffset{0.0f};
  float _rotationOffset = 0.0f;
  float _scaleFactor = 0.0f;
  float _screenReferenceScaleFactor = 1.0f;
  engine::Ref<engine::Component> _characterScript;
  std::shared_ptr<engine::render::Material> _faceOverrideMaterial;
  std::shared_ptr<engine::render::Material> _previousFacePlateMaterial;
  std::function<void()> _stateEnterCallback, _stateExitCallback;
  std::shared_ptr<engine::render::RenderTexture> _captureTexture;
  std::shared_ptr<engine::render::Texture2D> _initialTexture;
  // The photo as it was applied, kept apart from the live capture.
  std::shared_ptr<engine::render::Texture2D> _appliedTexture;
  std::string _facePlateName;
  bool _hasModifications = false;
  bool _cameraStarting = false;
  bool _cameraFailed = false;
};

}  // namespace Skitmaster
