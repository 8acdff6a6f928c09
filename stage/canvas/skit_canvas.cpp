/*
 * Runs the stage: it draws the setting and the characters into an offscreen texture, moves the
 * camera inside the setting's bounds and swaps settings while frames go on. Camera moves made
 * here, by velocity, tween or SkitCanvasCameraMan, end in SetCameraPosition, which clamps them and
 * throws while no setting is loaded. So a setting has to be loaded with SetBackgroundAsync before
 * the camera is moved. BuildScene assembles the objects and passes them to the component as Parts;
 * Awake then makes the texture and points the cameras at it.
 */
#include "stage/canvas/skit_canvas.h"

#include <algorithm>
#include <chrono>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "framework/anim/generic_tweener.h"
#include "framework/math/curve_utils.h"
#include "framework/math/math_utils.h"
#include "framework/objects/camera_utils.h"
#include "framework/objects/destroy_safe.h"
#include "stage/characters/character.h"
#include "stage/loading/background_methods.h"
#include "stage/loading/stage_components.h"
#include "stage/settings/background.h"
#include "stage/settings/override_ambient_lighting.h"
#include "stage/settings/override_shadow_clipping_planes.h"
#include "stage/settings/sync_scripts.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;
using engine::render::Camera;

// The memo calls back into this very object to refill its set, which is why the copy constructor
// builds a new memo and does not copy the other's.
SkitCanvas::SkitCanvas()
    : _memoOnScreenCharacters([this](std::unordered_set<Character*>& set) { RefreshOnScreenCharacters(set); }) {}

SkitCanvas::SkitCanvas(const Parts& parts) : SkitCanvas() {
  _characters = parts.characters;
  _root = parts.root;
  _voiceAudioSource = parts.voiceAudioSource;
  _musicAudioSource = parts.musicAudioSource;
  _cameraContainer = parts.cameraContainer;
  _sceneCamera = parts.sceneCamera;
  _cameraMass = parts.cameraMass;
  _cameraDragFactor = parts.cameraDragFactor;
}

// Copies the scene references and the camera tuning only. The setting, textures, velocity and
// character count are state of the running stage, and a copy starts without them.
SkitCanvas::SkitCanvas(const SkitCanvas& other)
    : Component(other),
      _characters(other._characters),
      _root(other._root),
      _voiceAudioSource(other._voiceAudioSource),
      _musicAudioSource(other._musicAudioSource),
      _cameraContainer(other._cameraContainer),
      _sceneCamera(other._sceneCamera),
      _cameraMass(other._cameraMass),
      _cameraDragFactor(other._cameraDragFactor),
      _memoOnScreenCharacters([this](std::unordered_set<Character*>& set) { RefreshOnScreenCharacters(set); }) {}

// A copied stage still points at the original's objects until this has run. A new scene reference
// has to be added here as well as in the copy constructor.
void SkitCanvas::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_characters);
  map.Remap(_root);
  map.Remap(_voiceAudioSource);
  map.Remap(_musicAudioSource);
  map.Remap(_cameraContainer);
  map.Remap(_sceneCamera);
}

// With the half-resolution setting a 1280 x 800 screen gets a 640 x 400 texture. Both sides are
// kept at 1 or more, so a screen that reports zero still yields a valid texture.
void SkitCanvas::Awake() {
  const bool halfResolution = Cartoons::AppMomentos::CurrentOrDefaults().HalfResBufferEnabled;
  const int screenWidth = std::max(1, engine::Screen::width()), screenHeight = std::max(1, engine::Screen::height());
  const int width = halfResolution ? std::max(1, screenWidth / 2) : screenWidth;
  const int height = halfResolution ? std::max(1, screenHeight / 2) : screenHeight;
  _renderTexture = std::make_shared<engine::render::RenderTexture>(width, height, 24);
  _renderTexture->SetName("SkitCanvasRenderTexture");
  // At full size the display maps one texel to one pixel.
  if (width == screenWidth || height == screenHeight) _renderTexture->SetFilterMode(engine::render::FilterMode::Point);
  SetCameraRenderTargets(_cameraContainer.Get(), _renderTexture);
  // Kept apart from the current texture, so that RenderAtScreenSize can return to it and
  // RenderAtSize can use it as its upper limit.
  _screenRenderTexture = _renderTexture;
  _clampCameraToBounds = true;
}

// Reaching the starting texture in one dimension is enough to fall back to it: from a 1280 x 800
// start, 640 x 400 gets a new texture but 1280 x 700 does not. Anyone who keeps the old texture
// must fetch the new one after a call, since the stage draws into a different object.
void SkitCanvas::RenderAtSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Asking for the current size costs nothing, so this can be called repeatedly without a new
  // texture each time.
  if (_renderTexture && _renderTexture->width() == width && _renderTexture->height() == height) return;
  // Never more pixels than the texture made at the start (a half-size one
  // with the half-resolution setting).
  if (_screenRenderTexture && (width >= _screenRenderTexture->width() || height >= _screenRenderTexture->height())) {
    RenderAtScreenSize();
    return;
  }
  _renderTexture = std::make_shared<engine::render::RenderTexture>(width, height, 24);
  _renderTexture->SetName("SkitCanvasRenderTexture");
  // Shown at the size it is drawn: one texel to one pixel.
  _renderTexture->SetFilterMode(engine::render::FilterMode::Point);
  SetCameraRenderTargets(_cameraContainer.Get(), _renderTexture);
}

void SkitCanvas::RenderAtScreenSize() {
  // Does nothing before Awake has made a texture, or while that texture is already in use.
  if (!_screenRenderTexture || _renderTexture == _screenRenderTexture) return;
  _renderTexture = _screenRenderTexture;
  SetCameraRenderTargets(_cameraContainer.Get(), _renderTexture);
}

void SkitCanvas::Update() { ApplyCameraVelocity(engine::Time::deltaTime()); }

// Moves by the present velocity first and slows down afterwards, so the drag takes effect from the
// next frame.
void SkitCanvas::ApplyCameraVelocity(float dt) {
  const float speed2 = glm::dot(_cameraVelocity, _cameraVelocity);
  // At rest the camera is left alone. This also keeps Update from reaching SetCameraPosition, and
  // its exception, on a stage that has no setting yet.
  if (!(speed2 > 0.0f)) return;
  SetCameraPosition(CameraPosition() + _cameraVelocity * dt);
  const float speed = std::sqrt(speed2);
  // The speed cancels out, so each frame removes the share dragFactor / mass * dt of the velocity.
  // With factor 2, mass 1 and dt 0.02 that is 4 percent: 10 becomes 9.6. The mass must not be
  // zero.
  const Vector3 drag = -(_cameraVelocity / speed) * (speed * _cameraDragFactor / _cameraMass) * dt;
  // Such a decay never reaches zero by itself. The constant stops the camera below a speed of
  // about 0.03, and the drag term stops it when one long frame would turn it round.
  if (speed2 <= glm::dot(drag, drag) + 0.001f) {
    _cameraVelocity = Vector3(0.0f);
  } else {
    _cameraVelocity += drag;
  }
}

void SkitCanvas::RequireBackground(const char* what) const {
  if (!_background) throw engine::InvalidOperationException(std::string("SkitCanvas.") + what + " needs a loaded setting");
}

engine::Rect SkitCanvas::Bounds() const {
  RequireBackground("Bounds");
  auto* b = _background->CameraBounds();
  if (!b) throw engine::InvalidOperationException("SkitCanvas.Bounds: the setting has no camera bounds");
  return engine::Rect(b->Center().x, b->Center().y, b->Width(), b->Height());
}

Vector3 SkitCanvas::CameraPosition() const {
  return _cameraContainer ? _cameraContainer->transform()->position() : Vector3(0.0f);
}

// The container moves, not the camera inside it. Needs a loaded setting even when there is no
// container, because the clamping comes first.
void SkitCanvas::SetCameraPosition(const Vector3& position) {
  _cameraPositionInitialized = true;
  const Vector3 clamped = GetClampedCameraPosition(position, false);
  if (_cameraContainer) _cameraContainer->transform()->SetPosition(clamped);
}

// Hands the position back unchanged when the setting has no bounds, when clamping is off and not
// forced, or when there is no stage camera. The setting itself is required in all of these cases.
Vector3 SkitCanvas::GetClampedCameraPosition(const Vector3& newPos, bool forceClamp) {
  RequireBackground("GetClampedCameraPosition");
  auto* bounds = _background->CameraBounds();
  if (!bounds || !(_clampCameraToBounds || forceClamp) || !_sceneCamera) return newPos;
  return bounds->GetClampedPosition(*_sceneCamera, newPos, *_background);
}

bool SkitCanvas::IsCharacterOnScreen(Character* character) { return _memoOnScreenCharacters.Contains(character); }

// One collider whose box touches the view is enough, so a character that is partly visible counts
// as on screen.
void SkitCanvas::RefreshOnScreenCharacters(std::unordered_set<Character*>& set) {
  if (!_characters || !_sceneCamera) return;
  const auto planes = _sceneCamera->CalculateFrustumPlanes();
  for (const auto& child : _characters->children()) {
    if (child->IsDestroyed()) continue;
    auto* character = child->GetComponent<Character>();
    for (auto* collider : child->GetComponentsInChildren<engine::Collider>(false)) {
      if (engine::render::TestPlanesAABB(planes, collider->bounds())) {
        set.insert(character);
        break;
      }
    }
  }
}

// An edge counts only when the movement heads towards it: a point inside the right gutter returns
// true for d.x > 0 and false for d.x < 0. The z of the movement is ignored.
bool SkitCanvas::IsGoingOffScreen(const Vector2& p, const Vector3& d) const {
  const float g = MEDALLION_GUTTER_SIZE;
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  return (d.x < 0.0f && p.x < g) || (d.y < 0.0f && p.y < g) || (d.x > 0.0f && w - p.x < g) ||
         (d.y > 0.0f && h - p.y < g);
}

// The depth is the camera's distance from the plane z = 0, so for a camera looking along +z the
// result lies on that plane: at z = -10 the depth is 10. Needs a stage camera, unlike
// WorldToScreenPoint, which starts from zero without one.
Vector3 SkitCanvas::ScreenToWorldPoint(const Vector2& screenPoint) const {
  const Camera* camera = _sceneCamera.Get();
  const Vector2 p = ScreenUtils::DeviceScreenToCameraScreen(camera, screenPoint);
  return camera->ScreenToWorldPoint(Vector3(p, -camera->transform()->position().z));
}

Vector2 SkitCanvas::WorldToScreenPoint(const Vector3& worldPoint) const {
  const Camera* camera = _sceneCamera.Get();
  const Vector3 p = camera ? camera->WorldToScreenPoint(worldPoint) : Vector3(0.0f);
  return ScreenUtils::CameraScreenToDeviceScreen(camera, Vector2(p.x, p.y));
}

// Device coordinates are converted first because the camera draws into a texture whose size can
// differ from the screen's.
engine::Ray SkitCanvas::ScreenPointToRay(const Vector2& screenPoint) const {
  const Camera* camera = _sceneCamera.Get();
  const Vector2 p = ScreenUtils::DeviceScreenToCameraScreen(camera, screenPoint);
  return camera->ScreenPointToRay(Vector3(p, 0.0f));
}

engine::Matrix4x4 SkitCanvas::WorldToCameraMatrix() const {
  if (!_sceneCamera) throw engine::InvalidOperationException("SkitCanvas has no stage camera");
  return _sceneCamera->worldToCameraMatrix();
}

// Bundle name and Id must both match, so two rows that share a bundle still count as different
// settings.
bool SkitCanvas::IsBgLoaded(const Cartoons::Background& row) const {
  return _background && _background->BundleName() == row.BundleName.value_or("") && _background->Id() == row.Id;
}

// Takes the row by value because the coroutine goes on using it frames after the caller has
// returned. A row that is already on the stage skips the load but still has its default location
// set up again.
engine::FrameTask SkitCanvas::SetBackgroundAsync(Cartoons::Background row,
                                                 std::function<void(Skitmaster::Background*)> callback) {
  engine::Log::Info("Set bg async!");
  // The stage may be destroyed while the load is pending. This reference reveals that after the
  // wait, before any member is touched.
  engine::Ref<SkitCanvas> self(this);
  if (!IsBgLoaded(row)) {
    if (_background) {
      // The old setting goes before the new one loads, so there is none in between, and methods
      // that require one throw until the load has finished.
      engine::Object::Destroy(_background->sceneObject());
      _background = nullptr;
    }
    const std::string bundle = row.BundleName.value_or("");
    engine::Log::Info("Loading " + bundle);
    const auto started = std::chrono::steady_clock::now();
    // Shared with the loader's callback, so the slot stays valid for as long as either side needs
    // it.
    auto loaded = std::make_shared<engine::Ref<engine::SceneObject>>();
    engine::FrameTask load =
        BackgroundMethods::LoadSceneObject(Content(), row, [loaded](engine::SceneObject* o) { *loaded = o; });
    co_await std::move(load);
    // A stage that is gone ends the task without running the callback.
    if (!self) co_return;
    const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    engine::Log::Info("Loaded in " + std::to_string(ms) + "ms");
    engine::SceneObject* object = loaded->Get();
    Skitmaster::Background* background = object ? object->GetComponent<Skitmaster::Background>() : nullptr;
    // On failure a loaded but unsuitable object is destroyed, the callback receives null and the
    // stage stays without a setting.
    if (!background) {
      engine::Log::Error("The setting \"" + bundle + "\" cannot be put on the stage: " +
                         (object ? "it has no Background component" : "it did not load"));
      if (object) engine::Object::Destroy(object);
      if (callback) callback(nullptr);
      co_return;
    }
    _background = background;
    if (_cameraContainer) _background->SetCameraFov(_cameraContainer->GetComponentsInChildren<Camera>(true));
    _background->SetBundleName(bundle);
    _background->SetId(row.Id);
    if (_root) object->SetParent(_root->sceneObject(), false);
    if (auto* shadows = object->GetComponent<OverrideShadowClippingPlanes>()) shadows->SetCamera(_sceneCamera.Get());
  }
  _background->SetupDefaultLocation();
  // Comes after the old setting was dropped, so that assets used by it alone can be released.
  engine::SceneManager::UnloadUnusedAssets();
  if (callback) callback(_background.Get());
}

// Stricter than the on-screen test: the centre of some collider has to lie inside all the frustum
// planes. A character whose box merely overlaps the edge is on screen and still needs a medallion.
bool SkitCanvas::DoesCharacterNeedMedallion(Character* character) const {
  if (!character || !_sceneCamera) return true;
  const auto planes = _sceneCamera->CalculateFrustumPlanes();
  for (auto* collider : character->sceneObject()->GetComponentsInChildren<engine::Collider>(false)) {
    const Vector3 centre = collider->bounds().center;
    bool inside = true;
    for (const auto& plane : planes) {
      if (!plane.GetSide(centre)) {
        inside = false;
        break;
      }
    }
    if (inside) return false;
  }
  return true;
}

void SkitCanvas::DestroyAllCharacters() {
  if (!_characters) return;
  const auto& children = _characters->children();
  int alive = 0;
  for (const auto& child : children) alive += child->IsDestroyed() ? 0 : 1;
  // A mismatch is only reported. The objects found are destroyed either way and the count starts
  // again at zero.
  if (_characterCount != alive) {
    engine::Log::Error("DestroyAllCharacters: number of character objects doesn't match character count");
  }
  // Gathered first, because destroying a child may change the list being walked.
  std::vector<engine::SceneObject*> doomed;
  for (const auto& child : children) {
    if (!child->IsDestroyed()) doomed.push_back(child.get());
  }
  for (auto* child : doomed) Vorlo::Core::SceneObjectUtils::DestroySafe::Destroy(child);
  _characterCount = 0;
}

// The setting stays loaded, so asking for the same one again needs no new load.
void SkitCanvas::DeinitializeAllButBackground() {
  DestroyAllCharacters();
  if (_musicAudioSource) _musicAudioSource->Stop();
  if (_voiceAudioSource) _voiceAudioSource->Stop();
}

// A null texture takes the cameras off their offscreen target.
void SkitCanvas::SetCameraRenderTargets(engine::SceneObject* container,
                                        const std::shared_ptr<engine::render::RenderTexture>& texture) {
  if (!container) return;
  for (auto* camera : container->GetComponentsInChildren<Camera>(true)) camera->SetTargetTexture(texture);
}

// Switching off covers the lighting of all root objects in the scene, not just the stage's, and
// records it in _lightingOff. Switching on restores from that record.
void SkitCanvas::SetRendering(bool rendering) {
  if (!_cameraContainer) return;
  for (auto* camera : _cameraContainer->GetComponentsInChildren<Camera>(true)) camera->SetEnabled(rendering);
  if (rendering) {
    SwitchOnLighting(_lightingOff);
  } else if (engine::Scene* scene = sceneObject()->scene()) {
    for (engine::SceneObject* root : scene->GetRootGameObjects()) SwitchOffLighting(root, _lightingOff);
  }
}

bool SkitCanvas::IsRendering() const { return _sceneCamera && _sceneCamera->enabled(); }

void SkitCanvas::OrphanRenderTexture() {
  // Only the cameras let go of the texture; the stage itself still holds it.
  if (_cameraContainer) SetCameraRenderTargets(_cameraContainer.Get(), nullptr);
}

engine::FrameTask SkitCanvas::PanCameraCoroutine(Vector2 offset) {
  RequireBackground("PanCameraCoroutine");
  const Camera* camera = _sceneCamera.Get();
  auto* bounds = _background->CameraBounds();
  const Vector3 centre = bounds ? bounds->Center() : Vector3(0.0f);
  // In a perspective view the visible width grows with distance, so the span is measured at the
  // depth of the bounds' centre.
  const float depth = camera->WorldToScreenPoint(centre).z;
  const Vector3 a = camera->ScreenToWorldPoint(Vector3(0.0f, 0.0f, depth));
  const Vector3 b = camera->ScreenToWorldPoint(
      Vector3(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()), depth));
  const Vector3 span = b - a;
  engine::FrameTask move = MoveCameraCoroutine(Vector3(span.x * offset.x, span.y * offset.y, 0.0f));
  co_await std::move(move);
}

// Start and goal are fixed once, at the beginning. Each step goes through the clamping, so a goal
// outside the bounds leaves the camera waiting at the edge until the tween ends.
engine::FrameTask SkitCanvas::MoveCameraCoroutine(Vector3 offset) {
  const Vector3 from = CameraPosition();
  const Vector3 to = from + offset;
  engine::Ref<SkitCanvas> self(this);
  engine::FrameTask tween = Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions::SetGenericTweener(
      sceneObject(), SLIDEONTOSCREEN_ANIMATION_DURATION, [](float t) { return Vorlo::Core::MathUtils::CurveUtils::FastOutSlowIn01(t); },
      [self, from, to](float p) {
        // The stage may be destroyed before the tween has finished.
        if (self) self->SetCameraPosition(from + (to - from) * p);
      });
  co_await std::move(tween);
}

}  // namespace Skitmaster

namespace Skitmaster {

void SkitCanvas::RegisterScene() {
  // Lets callers register the scene more than once without harm.
  if (!engine::SceneManager::IsRegistered(SCENE_NAME)) engine::SceneManager::RegisterScene(SCENE_NAME, &BuildScene);
}

void SkitCanvas::BuildScene(engine::Scene& scene) {
  using engine::SceneObject;
  // The component types are registered before any object of the scene is built.
  RegisterStageComponents();
  SceneObject* root = SceneObject::Create("SkitCanvas", &scene);
  Parts parts;
  parts.characters = SceneObject::Create("Characters", root);
  parts.root = SceneObject::Create("BackgroundRoot", root)->transform();
  parts.voiceAudioSource = SceneObject::Create("VoiceAudioSource", root)->AddComponent<engine::AudioSource>();
  parts.musicAudioSource = SceneObject::Create("MusicAudioSource", root)->AddComponent<engine::AudioSource>();
  parts.musicAudioSource->SetLoop(true);
  parts.cameraContainer = SceneObject::Create("CameraContainer", root);
  parts.cameraContainer->transform()->SetLocalPosition(Vector3(0.0f, 1.5f, BackgroundLocation::DEFAULT_CAMERA_Z_START));
  // A child of the container, which takes all the stage's movement, so the camera's own local
  // position stays as it is.
  SceneObject* cameraObject = SceneObject::Create("RenderCamera", parts.cameraContainer);
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->SetFieldOfView(Vorlo::Core::CameraUtils::CameraUtils::GetVerticalFov(16.0f / 9.0f, 25.0f));
  camera->SetNearClipPlane(0.3f);
  camera->SetFarClipPlane(200.0f);
  camera->SetBackgroundColor(engine::Color(0.62f, 0.86f, 1.0f, 1.0f));
  // Everything but the UI layer, so interface elements do not end up in the stage picture.
  camera->SetCullingMask(~engine::render::LayerMask::GetMask({"UI"}));
  parts.sceneCamera = camera;
  root->AddComponent<SkitCanvas>(parts);
  // Added after the canvas, which its Awake looks up on the same object. It starts disabled and
  // runs only once it has been given a target.
  root->AddComponent<SkitCanvasCameraMan>()->SetEnabled(false);
}

// --- SkitCanvasCameraMan ---------------------------------------------------------

void SkitCanvasCameraMan::RemapReferences(const engine::ReferenceMap& map) { map.Remap(_skitCanvas); }

void SkitCanvasCameraMan::Awake() { _skitCanvas = GetComponent<SkitCanvas>(); }

void SkitCanvasCameraMan::SetTargetPosition(const engine::Vector3& target) {
  // An unclamped target beyond the bounds could never be reached: the camera would stop at the
  // edge and Update would never switch itself off.
  _targetPosition = _skitCanvas ? _skitCanvas->GetClampedCameraPosition(target, false) : target;
  SetEnabled(true);
}

void SkitCanvasCameraMan::Update() {
  if (!_skitCanvas) return;
  const engine::Vector3 position = _skitCanvas->CameraPosition();
  const engine::Vector3 delta = _targetPosition - position;
  // Compares squared lengths, so the camera counts as arrived within 0.1 units.
  if (glm::dot(delta, delta) <= 0.01f) {
    SetEnabled(false);
    return;
  }
  // The wanted velocity equals the remaining distance, so the camera slows as it nears the target.
  // The change is capped per call: from rest, 10 units away and with a cap of 0.5, the first call
  // reaches a speed of 0.5.
  engine::Vector3 acceleration = delta - _velocity;
  if (glm::length(acceleration) > _maxAcceleration) acceleration = glm::normalize(acceleration) * _maxAcceleration;
  _velocity += acceleration;
  if (glm::length(_velocity) > _maxVelocity) _velocity = glm::normalize(_velocity) * _maxVelocity;
  _skitCanvas->SetCameraPosition(position + _velocity * engine::Time::deltaTime());
}

}  // namespace Skitmaster
