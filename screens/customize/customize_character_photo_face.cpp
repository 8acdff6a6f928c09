/*
 * Puts a live camera picture on a character's face plate and keeps the result for the save. The
 * feed fills a photo that can be dragged and pinched; a quad copies that photo's place, size and
 * turn, and a capture camera renders into a square texture which the override material shows on
 * the plate, so the face follows the gestures. Initialize must run before InitializeForCharacter,
 * which finds the plate that the later steps address by name. The enter and exit coroutines of the
 * capture and modify states start and stop the feed, while the button handlers settle the face and
 * ask for the next state. A save calls WritePicture for the file, then hands its path to
 * SaveToDatabase.
 */
#include "screens/customize/customize_character_photo_face.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "data/db/character_methods.h"
#include "data/db/data_files.h"
#include "data/images/image_files.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/anim/animation_constants.h"
#include "framework/anim/generic_tweener.h"
#include "framework/localisation/localized.h"
#include "screens/customize/customize_character_state_flow.h"
#include "stage/characters/character.h"
#include "stage/loading/character_methods.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;
using Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions;
using EStates = CustomizeCharacterStateFlowEnum::EStates;

namespace {
// Holds the same text as the controller's LOCALE_CONTEXT, so the strings of both are looked up
// under one context.
constexpr const char* kLocaleContext = "CustomizeCharacter";
}

// Gives null both for an empty reference and for a component that is not a Character, so callers
// test the result before use.
Character* CustomizeCharacterPhotoFace::CharacterScript() const {
  return dynamic_cast<Character*>(_characterScript.Get());
}

// Stops at the first front-facing device, or at the last device when there is none: back, front,
// back gives 1, and back, back also gives 1. An empty list gives 0. The size is cast to int before
// the subtraction, because an unsigned 0 - 1 would wrap to a huge bound and the loop would read
// past the end.
int CustomizeCharacterPhotoFace::FrontFacingIndex(const std::vector<platform::camera::WebCamDevice>& devices) {
  int index = 0;
  while (index < static_cast<int>(devices.size()) - 1 && !devices[static_cast<std::size_t>(index)].isFrontFacing) ++index;
  return index;
}

// Leaves the capture camera and the canvas group off; InitializeCamera and the capture state turn
// them on. The enter callback is called near the end of a state's entry and the exit callback
// first thing in its exit.
void CustomizeCharacterPhotoFace::Initialize(Vorlo::StateFlow::StateFlowManager* stateFlowManager,
                                             std::function<void()> stateEnterCallback,
                                             std::function<void()> stateExitCallback) {
  _stateFlowManager = stateFlowManager;
  _stateEnterCallback = std::move(stateEnterCallback);
  _stateExitCallback = std::move(stateExitCallback);
  if (auto* camera = _captureCamera.Get()) camera->SetEnabled(false);
  if (auto* group = _canvasGroup.Get()) UIUtils::SetAnimatedOnState(group, false);
  if (auto* photo = _photo.Get()) _pinchHandler = photo->sceneObject()->GetComponent<PinchHandler>();
  if (auto* quad = _captureQuad.Get()) _captureQuadRenderer = quad->GetComponent<engine::render::Renderer>();
  // One material serves the whole visit: InitializeCamera swaps its texture for each new capture,
  // and InitializeCapture applies it to the plate again.
  _faceOverrideMaterial = CharacterTextureReplaceMethods::MakeReplacementMaterial();
}

// A character without a face plate gets an empty plate name and a hidden photo button.
// WritePicture returns nothing for an empty name, so such a character passes through a save
// without a picture.
void CustomizeCharacterPhotoFace::InitializeForCharacter(Character* character, const Cartoons::Character& row,
                                                         const Cartoons::CharacterQueries& rows) {
  _characterScript = character;
  engine::SceneObject* plate = character ? character->FacePlate() : nullptr;
  _facePlateName = plate ? plate->name() : std::string();
  if (auto* button = _enterPhotoFaceButton.Get()) button->SetActive(plate != nullptr);
  _hasModifications = false;
  if (!plate) return;
  // The texture is remembered just for a plate with a stored replacement. For a stock plate
  // _initialTexture is not set here, and OnCancel relies on that to tell the two apart.
  if (rows.TextureReplaceOf(row, _facePlateName)) {
    if (auto material = CharacterTextureReplaceMethods::GetMaterial(*character, _facePlateName)) {
      _initialTexture =
          std::dynamic_pointer_cast<engine::render::Texture2D>(material->GetTexture(CharacterTextureReplaceMethods::TEXTURE_PROPERTY));
    }
  }
}

// --- The photo's gestures -------------------------------------------------------------------

float CustomizeCharacterPhotoFace::PhotoScale() const {
  // The x scale carries the mirror sign, so this is negative for a front camera. SetPhotoScale
  // drops the sign again, which lets a pinch multiply the value without caring about it.
  auto* photo = _photo.Get();
  return photo ? photo->localScale().x : 1.0f;
}

// Takes a size and ignores its sign; the mirroring is applied afresh from the two camera flags.
// Sizes under 0.5 are held at 0.5, so a pinch cannot shrink the photo to nothing. With a front
// camera, 1.5 and -1.5 both give x = -1.5.
void CustomizeCharacterPhotoFace::SetPhotoScale(float value) {
  auto* photo = _photo.Get();
  if (!photo) return;
  const float m = std::max(0.5f, std::fabs(value));
  photo->SetLocalScale(Vector3(_isFrontFacingCamera ? -m : m, _isVerticallyMirroredCamera ? -m : m, m));
}

// Must follow each change to the photo, or the captured face no longer matches what is on screen.
// The quad is scaled by the photo's unscaled size: a 1280x720 photo at scale (-1.5, 1.5) makes a
// quad of -1920 by 1080, the minus keeping the mirroring.
void CustomizeCharacterPhotoFace::UpdateCaptureQuadTransform() {
  auto* photo = _photo.Get();
  auto* quad = _captureQuad.Get();
  if (!photo || !quad) return;
  const Vector2 at = photo->anchoredPosition();
  quad->transform()->SetPosition(Vector3(at.x, at.y, 0.0f));
  const Vector3 s = photo->localScale();
  quad->transform()->SetLocalScale(Vector3(s.x * _defaultQuadScale.x, s.y * _defaultQuadScale.y, 0.0f));
  quad->transform()->SetRotation(photo->rotation());
}

void CustomizeCharacterPhotoFace::OnPhotoDrag(const engine::ui::PointerEventData& event) {
  // A pinch already moves the photo with its midpoint, so adding the drag of the same fingers
  // would move it twice.
  if (_pinchHandler && _pinchHandler->IsPinching()) return;
  auto* photo = _photo.Get();
  if (!photo || _screenReferenceScaleFactor <= 0.0f) return;
  // Pointer deltas are in screen pixels, while the photo lives in a space scaled up by this
  // factor. At a factor of 2, a drag of 10 pixels moves the photo by 5 units. The guard above
  // keeps a zero factor out of the division.
  const Vector2 by = event.delta / _screenReferenceScaleFactor;
  photo->SetLocalPosition(photo->localPosition() + Vector3(by, 0.0f));
  UpdateCaptureQuadTransform();
}

// Records the photo's offset from the fingers at the start, so that the first OnPhotoPinch with
// the same values leaves its place and angle unchanged instead of jumping. For a front camera at
// scale -1 and a distance of 200 the factor is -0.005; at 300 that gives -1.5, which SetPhotoScale
// turns into a size of 1.5.
void CustomizeCharacterPhotoFace::OnPhotoBeginPinch(const PinchHandler::PinchInfo& info) {
  auto* photo = _photo.Get();
  if (!photo) return;
  const Vector3 p = photo->localPosition();
  _dragOffset = Vector2(p.x, p.y) - info.Midpoint / _screenReferenceScaleFactor;
  _rotationOffset = photo->localEulerAngles().z - info.Angle;
  // Fingers reported at the same point would divide by zero. A factor of 0 holds the photo at the
  // smallest size until the next pinch begins.
  _scaleFactor = info.Distance > std::numeric_limits<float>::denorm_min() ? PhotoScale() / info.Distance : 0.0f;
}

// Works out the pose from the offsets of OnPhotoBeginPinch rather than adding up steps, so
// rounding does not build up and a skipped event does no harm. It depends on that method having
// run for this pinch.
void CustomizeCharacterPhotoFace::OnPhotoPinch(const PinchHandler::PinchInfo& info) {
  auto* photo = _photo.Get();
  if (!photo) return;
  const Vector2 at = info.Midpoint / _screenReferenceScaleFactor + _dragOffset;
  photo->SetLocalPosition(Vector3(at, 0.0f));
  photo->SetLocalEulerAngles(Vector3(0.0f, 0.0f, info.Angle + _rotationOffset));
  SetPhotoScale(info.Distance * _scaleFactor);
  UpdateCaptureQuadTransform();
}

// --- The camera -----------------------------------------------------------------------------

void CustomizeCharacterPhotoFace::InitializeWebCamToFrontFacing() {
  _activeWebCamDevice = FrontFacingIndex(platform::camera::WebCamTexture::devices());
}

void CustomizeCharacterPhotoFace::OnFlipCamera() {
  // A flip while the camera starts would open a second feed beside it.
  if (_cameraStarting) return;
  // The index is left to grow past the device count; InitializeCamera takes the remainder. With
  // two devices, 1 becomes 2 and selects device 0.
  ++_activeWebCamDevice;
  DeinitializeCamera();
  // The whole capture set-up runs again, because the picture size, rotation and mirroring can
  // differ between devices.
  if (Character* character = CharacterScript()) character->StartTask(InitializeCapture());
}

// Ends the feed alone. The capture texture and the override material stay, since the modify state
// still shows them and OnApply copies from them.
void CustomizeCharacterPhotoFace::DeinitializeCamera() {
  if (_webCamTexture && _webCamTexture->isPlaying()) {
    _webCamTexture->Stop();
    _webCamTexture.reset();
  }
}

void CustomizeCharacterPhotoFace::OnDestroy() {
  // The device is never left open, however the screen ends.
  if (_webCamTexture) _webCamTexture->Stop();
  _webCamTexture.reset();
}

// The outcome is reported through _cameraFailed. Each return also clears _cameraStarting; a path
// that forgot to would leave OnFlipCamera refusing to act.
engine::FrameTask CustomizeCharacterPhotoFace::InitializeCamera() {
  _cameraStarting = true;
  _cameraFailed = false;
  // A negative index means no device has been chosen yet. After that the choice is kept, so
  // returning to the capture state reopens the camera last flipped to.
  if (_activeWebCamDevice < 0) InitializeWebCamToFrontFacing();
  std::string deviceName;
  // Without a listed device the name stays empty and the camera counts as front-facing, so the
  // photo is mirrored.
  _isFrontFacingCamera = true;
  const auto devices = platform::camera::WebCamTexture::devices();
  if (!devices.empty()) {
    const auto& device = devices[static_cast<std::size_t>(_activeWebCamDevice) % devices.size()];
    engine::Log::Info("Webcam device: " + device.name + " is front facing: " + (device.isFrontFacing ? "True" : "False"));
    deviceName = device.name;
    _isFrontFacingCamera = device.isFrontFacing;
  }
  if (auto* button = _rotateCameraButton.Get()) button->SetActive(devices.size() > 1);
  _webCamTexture = std::make_unique<platform::camera::WebCamTexture>(deviceName);
  _webCamTexture->Play();
  auto settle = engine::RealSeconds(CAMERA_SETTLE_WAIT);
  co_await std::move(settle);
  _isVerticallyMirroredCamera = _webCamTexture && _webCamTexture->videoVerticallyMirrored();
  // The time limit counts from the start of the feed, so the settling wait already spent is taken
  // off. With a limit of 10 s and a settling wait of 1 s, for instance, the loop could run for 9 s
  // more.
  const double limit = engine::Time::realtimeSinceStartup() + CAMERA_START_LIMIT - CAMERA_SETTLE_WAIT;
  // Both sides must be larger than 16 before the size is used: 16x16 keeps waiting, 640x480 goes
  // on. The feed is tested on each pass because DeinitializeCamera may drop it during a wait.
  while (_webCamTexture && !(_webCamTexture->width() > 16 && _webCamTexture->height() > 16)) {
    if (engine::Time::realtimeSinceStartup() >= limit) {
      // A camera that never delivers: stopped, and the screen goes back.
      engine::Log::Error("PhotoFaces: the camera delivered no picture in " + std::to_string(CAMERA_START_LIMIT) + " s");
      DeinitializeCamera();
      // DeinitializeCamera lets go of a feed only while it is playing, so one that never got that
      // far is released here.
      _webCamTexture.reset();
      _cameraFailed = true;
      _cameraStarting = false;
      co_return;
    }
    co_await engine::NextFrame();
  }
  // Reached with no feed when it was dropped during the wait. This counts as a failure, so the
  // callers do not go on to use a missing texture.
  if (!_webCamTexture) {
    _cameraFailed = true;
    _cameraStarting = false;
    co_return;
  }
  const int w = _webCamTexture->width(), h = _webCamTexture->height();
  if (auto* scaler = _canvasScalar.Get()) scaler->SetReferenceResolution(Vector2(static_cast<float>(w), static_cast<float>(h)));
  // Screen pixels per feed pixel, measured by height: a screen 1080 high and a feed 480 high give
  // 2.25. The gestures divide by it to get back to feed units.
  _screenReferenceScaleFactor = static_cast<float>(engine::Screen::height()) / static_cast<float>(h);
  if (auto* space = _photoSpace.Get()) space->SetLocalScale(Vector3(_screenReferenceScaleFactor, _screenReferenceScaleFactor, 1.0f));
  // The target is square with the feed's height as its side, and the orthographic size below is
  // half of that, so one world unit covers one pixel. A 1280x720 feed gives a 720x720 target and a
  // size of 360; the parts of the wider quad outside that square are cropped.
  auto target = engine::render::RenderTexture::Create(h, h, 0);
  target->SetName("PhotoFaceCapture");
  if (auto* camera = _captureCamera.Get()) {
    camera->SetOrthographicSize(static_cast<float>(h) * 0.5f);
    camera->SetTargetTexture(target);
    camera->SetEnabled(true);
  }
  // Has to come before the move below, which leaves target empty.
  _faceOverrideMaterial->SetTexture(CharacterTextureReplaceMethods::TEXTURE_PROPERTY, target);
  // The previous capture texture goes once nothing shows it any more.
  _captureTexture = std::move(target);
  engine::Log::Info("screenReferenceScaleFactor: " + std::to_string(_screenReferenceScaleFactor));
  engine::Log::Info("Texture size: " + std::to_string(w) + "x" + std::to_string(h));
  _cameraStarting = false;
}

// Shared by the capture state's entry and by a camera flip. The plate gets the override material
// after the camera has delivered a picture, so a failed start leaves the character's face as it
// was.
engine::FrameTask CustomizeCharacterPhotoFace::InitializeCapture() {
  engine::Log::Info("PhotoFaces: Initializing Capture");
  auto camera = InitializeCamera();
  co_await std::move(camera);
  if (_cameraFailed || !_webCamTexture) co_return;
  InitializeForSourceTexture(_webCamTexture->texture(), static_cast<float>(_webCamTexture->videoRotationAngle()));
  if (Character* character = CharacterScript()) {
    CharacterTextureReplaceMethods::ApplyMaterial(_faceOverrideMaterial, *character, _facePlateName, false);
    character->SetSortingLayer(0);
  }
}

// The order matters: the size is set before the rectangle is read for the quad's base scale, and
// the scale and rotation are set before the quad copies them. Any earlier pinch size goes back to
// 1, while the photo's position is left alone.
void CustomizeCharacterPhotoFace::InitializeForSourceTexture(const std::shared_ptr<engine::render::Texture>& texture,
                                                             float rotation) {
  auto* photo = _photo.Get();
  if (!photo || !texture) return;
  photo->SetSizeDelta(Vector2(static_cast<float>(texture->width()), static_cast<float>(texture->height())));
  const engine::Rect r = _photoRawImage ? _photoRawImage->rectTransform()->rect() : photo->rect();
  _defaultQuadScale = Vector2(r.width, r.height);
  // The feed's angle is undone by turning the other way: a reported 90 turns the photo by -90
  // degrees.
  photo->SetRotation(engine::quat::Euler(0.0f, 0.0f, -rotation));
  SetPhotoScale(1.0f);
  if (auto* raw = _photoRawImage.Get()) raw->SetTexture(texture);
  UpdateCaptureQuadTransform();
  if (auto* quad = _captureQuadRenderer.Get(); quad && quad->sharedMaterial()) quad->sharedMaterial()->SetMainTexture(texture);
}

// --- Camera moves -----------------------------------------------------------------------------

void CustomizeCharacterPhotoFace::StartCameraPan(engine::render::Camera* camera, const Vector3& localTarget,
                                                 float duration) {
  // Starts the move and returns at once, so callers that need the camera at rest wait out the
  // duration themselves. The target is in the space of the camera's parent. The tween holds a
  // reference that it tests on each step, so a camera destroyed midway is skipped.
  if (!camera) return;
  engine::Ref<engine::Transform> t(camera->transform());
  const Vector3 start = camera->transform()->localPosition();
  (void)GenericTweenerExtensions::SetSineGenericTweener(camera->sceneObject(), duration, [t, start, localTarget](float p) {
    if (auto* tr = t.Get()) tr->SetLocalPosition(start + (localTarget - start) * p);
  });
}

// The resting place is the local origin under the camera's parent. The coroutine lasts as long as
// the pan, so a state exit that awaits it does not finish before the time for the move has passed.
engine::FrameTask CustomizeCharacterPhotoFace::ResetCameraPosition(engine::render::Camera* camera) {
  if (!camera) co_return;
  StartCameraPan(camera, Vector3(0.0f), AnimationConstants::DEFAULT_CAMERA_PAN_DURATION);
  auto wait = engine::Seconds(AnimationConstants::DEFAULT_CAMERA_PAN_DURATION);
  co_await std::move(wait);
}

// --- The two states ---------------------------------------------------------------------------

void CustomizeCharacterPhotoFace::RequestState(const char* state) {
  if (auto* flow = _stateFlowManager.Get()) flow->TriggerStateChange(state, false, false);
}

void CustomizeCharacterPhotoFace::ShowNoCameraAlert() {
  Alert::Present("StandardAlert", Localized::Str(NO_CAMERA_TITLE, kLocaleContext), Localized::Str(NO_CAMERA_MESSAGE, kLocaleContext));
}

engine::FrameTask CustomizeCharacterPhotoFace::OnCaptureFaceStateEnter(bool isComingFromRecolor,
                                                                      engine::Animator* cameraAnimator,
                                                                      engine::render::Camera* camera) {
  engine::Log::Info("OnCaptureStateEnter.");
  engine::Ref<engine::render::Camera> cam(camera);
  Character* character = CharacterScript();
  // The plate's material is remembered on arrival from recolouring alone. On the way back from the
  // modify state the plate already wears the capture, and storing that would leave OnCancel with
  // no earlier face to restore.
  if (isComingFromRecolor && character) {
    _previousFacePlateMaterial = CharacterTextureReplaceMethods::GetMaterial(*character, _facePlateName);
    if (cameraAnimator) cameraAnimator->SetBool("Recolor", false);
    if (camera && character->FacePlate()) {
      if (auto* plate = character->FacePlate()->GetComponent<engine::render::Renderer>()) {
        const Vector3 centre = plate->bounds().center;
        // Just x and y come from the plate; the depth comes from the marker, or from the camera
        // itself when there is none.
        const float z = _cameraZMarker ? _cameraZMarker->transform()->position().z : camera->transform()->position().z;
        engine::Transform* parent = camera->transform()->parent();
        const Vector3 world(centre.x, centre.y, z);
        StartCameraPan(camera, parent ? parent->InverseTransformPoint(world) : world,
                       AnimationConstants::DEFAULT_CAMERA_PAN_DURATION);
      }
    }
  }
  // Taken before the camera starts, so the pan and the start-up overlap. If the pan took 1 s and
  // the camera and the slide together 0.7 s, the wait further down would last 0.3 s; a slower
  // camera adds no wait.
  const double panEnd = engine::Time::realtimeSinceStartup() + (isComingFromRecolor ? AnimationConstants::DEFAULT_CAMERA_PAN_DURATION : 0.0);
  auto capture = InitializeCapture();
  co_await std::move(capture);
  if (_cameraFailed) {
    // Back to recolouring, once this state has fully entered.
    ShowNoCameraAlert();
    // Called on failure too, so that the exit callback, which runs on leaving in either case,
    // still has its matching enter.
    if (_stateEnterCallback) _stateEnterCallback();
    engine::Ref<CustomizeCharacterPhotoFace> self(this);
    // The reference is passed as a parameter, not captured. A coroutine's parameters are copied
    // into its frame, while a lambda's captures die with the temporary closure at the end of this
    // statement, before the wait is over.
    StartTask([](engine::Ref<CustomizeCharacterPhotoFace> me) -> engine::FrameTask {
      co_await engine::Until([me] { return !me || !me->_stateFlowManager || !me->_stateFlowManager->IsTransitioning(); });
      if (me) me->OnCancel();
    }(self));
    co_return;
  }
  if (auto* group = _canvasGroup.Get()) {
    auto slide = UIUtils::AnimateOn(group, UIUtils::EDirection::Left, Vector2(0.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, false,
                                    UIUtils::ELEMENT_TWEEN_DURATION);
    co_await std::move(slide);
  }
  auto pan = engine::Until([panEnd] { return engine::Time::realtimeSinceStartup() >= panEnd; });
  co_await std::move(pan);
  // The back button is bound to OnCancel after the camera, the slide and the pan are done, so this
  // binding cannot cancel a start that is still under way.
  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<CustomizeCharacterPhotoFace> self(this);
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &CustomizeCharacterPhotoFace::OnCancel),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::X, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  if (_stateEnterCallback) _stateEnterCallback();
}

// The slide out is started but not awaited, so it runs beside the camera's return. The group is
// tested first because it never slid in if the camera failed to start. On the way to the modify
// state the camera stays on the face.
engine::FrameTask CustomizeCharacterPhotoFace::OnCaptureFaceStateExit(engine::render::Camera* camera,
                                                                     bool isGoingToRecolor) {
  if (_stateExitCallback) _stateExitCallback();
  DeinitializeCamera();
  if (auto* group = _canvasGroup.Get(); group && UIUtils::IsAnimatedOn(group)) {
    StartTask(UIUtils::AnimateOff(group, UIUtils::EDirection::Right, UIUtils::ELEMENT_TWEEN_DISTANCE, false,
                                  UIUtils::ELEMENT_TWEEN_DURATION));
  }
  if (isGoingToRecolor) {
    auto reset = ResetCameraPosition(camera);
    co_await std::move(reset);
  }
}

// The feed has stopped by now, but the capture camera is still enabled, so moving the photo in
// this state still reframes the face. Both navigation buttons are rebound here: back returns to
// the capture and forward keeps the photo.
engine::FrameTask CustomizeCharacterPhotoFace::OnModifyFaceStateEnter() {
  engine::Ref<CustomizeCharacterPhotoFace> self(this);
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &CustomizeCharacterPhotoFace::OnBackToCapture),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &CustomizeCharacterPhotoFace::OnApply),
        UIUtils::EDirection::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavHighlight, "",
        std::nullopt, false);
  }
  if (auto* panel = _photoPanel.Get()) panel->SetActive(true);
  if (_stateEnterCallback) _stateEnterCallback();
  co_await engine::NextFrame();
}

engine::FrameTask CustomizeCharacterPhotoFace::OnModifyFaceStateExit(engine::render::Camera* camera,
                                                                    bool isGoingToRecolor) {
  if (_stateExitCallback) _stateExitCallback();
  if (auto* panel = _photoPanel.Get()) panel->SetActive(false);
  if (isGoingToRecolor) {
    auto reset = ResetCameraPosition(camera);
    co_await std::move(reset);
  }
}

// Restores the newest face that was kept: the photo applied in this visit if there is one,
// otherwise the material the plate wore on arrival. Without a character there is nothing to
// restore, and the state change is still requested.
void CustomizeCharacterPhotoFace::OnCancel() {
  Character* character = CharacterScript();
  if (character) {
    if (_appliedTexture) {
      // The photo applied earlier in this visit, not the capture that replaced it.
      CharacterTextureReplaceMethods::ApplyTexture(_appliedTexture, *character, _facePlateName);
      CharacterTextureReplaceMethods::SetHidablesEnabled(_facePlateName, *character, false);
    } else if (_previousFacePlateMaterial) {
      // The last argument is true just for a plate with no stored picture and no applied photo, as
      // when the first capture on a stock character is cancelled. A character that came with a
      // saved photo passes false.
      CharacterTextureReplaceMethods::ApplyMaterial(_previousFacePlateMaterial, *character, _facePlateName,
                                                    !_initialTexture && !_hasModifications);
    }
  }
  RequestState(CustomizeCharacterStateFlowEnum::Name(EStates::Recolor));
}

void CustomizeCharacterPhotoFace::OnApply() {
  _hasModifications = true;
  // The picture the character came with is now replaced. If it were kept and the copy below
  // failed, WritePicture would pick it ahead of the capture and save the old face.
  _initialTexture.reset();
  // The photo as it is now, so that a later capture that is cancelled
  // brings this one back and the save writes it.
  if (_captureTexture) {
    try {
      auto copy = engine::render::Texture2D::Create(_captureTexture->width(), _captureTexture->height());
      // ReadPixels takes its pixels from the active render texture, so the capture is made active
      // for the read and the former one is put back afterwards for whatever else is drawing.
      engine::render::RenderTexture* was = engine::render::RenderTexture::active();
      engine::render::RenderTexture::SetActive(_captureTexture.get());
      copy->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(_captureTexture->width()),
                                    static_cast<float>(_captureTexture->height())), 0, 0, false);
      copy->Apply(false);
      engine::render::RenderTexture::SetActive(was);
      _appliedTexture = std::move(copy);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("PhotoFaces: the photo could not be kept: ") + e.what());
    }
  }
  RequestState(CustomizeCharacterStateFlowEnum::Name(EStates::Recolor));
}

void CustomizeCharacterPhotoFace::OnBackToCapture() { RequestState(CustomizeCharacterStateFlowEnum::Name(EStates::CaptureFace)); }

// --- Saving -----------------------------------------------------------------------------------

void CustomizeCharacterPhotoFace::SaveRenderTexture(engine::render::RenderTexture& renderTexture,
                                                    engine::Vector2Int size, const std::string& path) {
  // The whole render texture is read into a texture of the given size, so that size must be at
  // least as large; WritePicture passes the capture's own dimensions.
  engine::render::Texture2D texture(size.x, size.y);
  engine::render::RenderTexture* was = engine::render::RenderTexture::active();
  engine::render::RenderTexture::SetActive(&renderTexture);
  texture.ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(renderTexture.width()),
                                  static_cast<float>(renderTexture.height())), 0, 0, false);
  texture.Apply(false);
  engine::render::RenderTexture::SetActive(was);
  TexturePNG::SavePNG(texture, path);
}

// Picks the source by age: the photo applied in this visit, then the one the character came with,
// then the raw capture as a last resort. An empty result means there is nothing to store, whereas
// a missing location for the file throws, so the caller can tell the two apart.
std::string CustomizeCharacterPhotoFace::WritePicture() {
  if (!RequiresSave() || _facePlateName.empty()) return {};
  if (_appliedTexture) return Cartoons::CharacterMethods::WriteCustomCharacterPicture(*_appliedTexture);
  if (_initialTexture) return Cartoons::CharacterMethods::WriteCustomCharacterPicture(*_initialTexture);
  if (!_captureTexture) return {};
  const std::string path = Cartoons::CharacterMethods::GenCustomCharactersPNGRelPath();
  const auto absolute = Cartoons::DataFilePath(path);
  if (!absolute) throw engine::IOException("no place for the picture " + path);
  SaveRenderTexture(*_captureTexture, {_captureTexture->width(), _captureTexture->height()}, absolute->string());
  // The relative path goes back to the caller for the database; the absolute one serves just to
  // write the file.
  return path;
}

// Expects the path returned by WritePicture. An empty one leaves the rows untouched, so a
// character without a new picture needs no special case in the caller.
void CustomizeCharacterPhotoFace::SaveToDatabase(int characterId, Cartoons::CharacterQueries& rows,
                                                 const std::string& picturePath) {
  if (picturePath.empty()) return;
  rows.ReplaceFacePicture(characterId, _facePlateName, picturePath);
}

// Covers the references that belong to the scene. The flow manager, character, pinch handler and
// quad renderer are filled in by the two initialising methods, so these must run on the remapped
// object. A new scene reference has to be added here as well, or it would go on pointing at the
// old object.
void CustomizeCharacterPhotoFace::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_canvasGroup);
  map.Remap(_photo);
  map.Remap(_captureQuad);
  map.Remap(_photoRawImage);
  map.Remap(_enterPhotoFaceButton);
  map.Remap(_cameraZMarker);
  map.Remap(_canvasScalar);
  map.Remap(_photoSpace);
  map.Remap(_captureCamera);
  map.Remap(_rotateCameraButton);
  map.Remap(_photoPanel);
}

}  // namespace Skitmaster
