#pragma once
// SkitCanvas: the root of the stage scene "SkitCanvas". It holds what every
// stage has whatever the setting: the characters' container, the parent of
// the setting, the voice and music sources, and the camera rig whose cameras
// all render into the one stage texture that the display shows. It puts a
// setting in place, moves the camera with a velocity that decays under drag
// and stays inside the setting's camera bounds, converts between the device
// screen and the world, and answers the on-screen questions of the touch
// actions. SkitCanvasCameraMan steers the stage camera toward a target.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "framework/containers/memo_hash_set.h"
#include "stage/characters/character.h"
#include "stage/fingers/touch_environment.h"
#include "stage/settings/background.h"

namespace Skitmaster {

class Background;
class Character;
class IDrawnCharacterBuilder;

class SkitCanvas : public engine::Component, public IAnimationTouchActionEnvironment {
 public:
  static constexpr float MEDALLION_GUTTER_SIZE = 44.0f;
  static constexpr float RENDERTEXTURE_ASPECT_RATIO = 1.7777778f;
  static constexpr float SLIDEONTOSCREEN_ANIMATION_DURATION = 0.5f;
  static constexpr const char* SCENE_NAME = "SkitCanvas";

  // The parts of the stage scene, made by its builder.
  struct Parts {
    engine::SceneObject* characters = nullptr;
    engine::Transform* root = nullptr;
    engine::AudioSource* voiceAudioSource = nullptr;
    engine::AudioSource* musicAudioSource = nullptr;
    engine::SceneObject* cameraContainer = nullptr;
    engine::render::Camera* sceneCamera = nullptr;
    float cameraMass = 1.0f;
    float cameraDragFactor = 10.0f;
  };

  SkitCanvas();
  explicit SkitCanvas(const Parts& parts);
  SkitCanvas(const SkitCanvas& other);

  // Registers the scene "SkitCanvas" (once) with its builder.
  static void RegisterScene();
  static void BuildScene(engine::Scene& scene);

  engine::render::Camera* RenderCamera() const { return _sceneCamera.Get(); }
  engine::Transform* Root() const { return _root.Get(); }
  engine::SceneObject* Characters() const override { return _characters.Get(); }
  engine::AudioSource* VoiceAudioSource() const { return _voiceAudioSource.Get(); }
  engine::AudioSource* MusicAudioSource() const { return _musicAudioSource.Get(); }
  engine::SceneObject* CameraContainer() const { return _cameraContainer.Get(); }
  // The texture the stage's cameras draw into now.
  const std::shared_ptr<engine::render::RenderTexture>& RenderTexture() const { return _renderTexture; }
  // A screen that shows the stage smaller than the screen has it drawn at
  // the size it is shown (`width` x `height` pixels, which keep the
  // screen's shape), so that no pixel is drawn only to be left out; a size
  // not smaller than the texture made at the start keeps that texture.
  // RenderAtScreenSize goes back to it. Whoever shows the stage's picture
  // takes RenderTexture() again after either.
  void RenderAtSize(int width, int height);
  void RenderAtScreenSize();
  Skitmaster::Background* Background() const { return _background.Get(); }
  void SetBackground(Skitmaster::Background* background) { _background = background; }
  int CharacterCount() const { return _characterCount; }
  void SetCharacterCount(int count) { _characterCount = count; }
  // What builds the drawn characters that come onto this stage (null: they
  // cannot come).
  IDrawnCharacterBuilder* DrawnCharacters() const { return _drawnCharacters; }
  void SetDrawnCharacters(IDrawnCharacterBuilder* builder) { _drawnCharacters = builder; }
  // Where the settings and characters that come onto this stage are loaded
  // from (empty, so that loads find no provider, until it is given one).
  const Cartoons::ApplicationData& Content() const { return _content ? *_content : kNoContent; }
  void SetContent(const Cartoons::ApplicationData* content) { _content = content; }
  bool ClampCameraToBounds() const { return _clampCameraToBounds; }
  void SetClampCameraToBounds(bool clamp) { _clampCameraToBounds = clamp; }
  bool IsCameraPositionInitialized() const { return _cameraPositionInitialized; }

  // IAnimationTouchActionEnvironment. Bounds, camera writes and clamping
  // need a loaded setting (engine::InvalidOperationException otherwise).
  engine::Rect Bounds() const override;
  engine::Vector3 CameraPosition() const override;
  void SetCameraPosition(const engine::Vector3& position) override;
  engine::Vector3 CameraVelocity() const override { return _cameraVelocity; }
  void SetCameraVelocity(const engine::Vector3& velocity) override { _cameraVelocity = velocity; }
  void StopCameraAnimations() override { _cameraVelocity = engine::Vector3(0.0f); }
  bool IsCharacterOnScreen(Character* character) override;
  bool IsGoingOffScreen(const engine::Vector2& screenPos, const engine::Vector3& worldDelta) const override;

  // IScreenCoordinateConverter.
  engine::Vector3 ScreenToWorldPoint(const engine::Vector2& screenPoint) const override;
  engine::Vector2 WorldToScreenPoint(const engine::Vector3& worldPoint) const override;
  engine::Ray ScreenPointToRay(const engine::Vector2& screenPoint) const override;
  engine::Matrix4x4 WorldToCameraMatrix() const override;

  // The setting's clamp of `newPos` when clamping is on (or forced) and the
  // setting has bounds; otherwise `newPos`.
  engine::Vector3 GetClampedCameraPosition(const engine::Vector3& newPos, bool forceClamp);

  // Puts the setting of the row into the stage (unless it is there already)
  // and calls back with it. A setting that cannot be loaded leaves the
  // stage without one, logs, and calls back with null.
  engine::FrameTask SetBackgroundAsync(Cartoons::Background row, std::function<void(Skitmaster::Background*)> callback);
  // A setting is loaded, with the row's bundle name and id.
  bool IsBgLoaded(const Cartoons::Background& row) const;

  // No collider of the character has the centre of its bounds inside the
  // stage camera's view.
  bool DoesCharacterNeedMedallion(Character* character) const;
  void DestroyAllCharacters();
  // Empties the stage and stops its sound; the setting stays.
  void DeinitializeAllButBackground();
  // Every camera below the container, inactive ones included, renders into
  // `renderTexture` (none: the screen).
  static void SetCameraRenderTargets(engine::SceneObject* cameraContainer,
                                     const std::shared_ptr<engine::render::RenderTexture>& renderTexture);
  void OrphanRenderTexture();
  // Whether the stage's cameras draw each frame. The stage controller keeps
  // them off while the display does not show the stage's picture: nobody
  // would see those frames. (They still render when asked to directly.)
  // While they are off, so are the lights and the ambient light of the
  // stage's scene: they would fall on what another scene films.
  void SetRendering(bool rendering);
  bool IsRendering() const;

  engine::FrameTask PanCameraCoroutine(engine::Vector2 screenPercentOffset);
  engine::FrameTask MoveCameraCoroutine(engine::Vector3 offset);

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ApplyCameraVelocity(float deltaTime);
  void RequireBackground(const char* what) const;
  void RefreshOnScreenCharacters(std::unordered_set<Character*>& set);

  engine::Ref<engine::SceneObject> _characters;
  engine::Ref<engine::Transform> _root;
  engine::Ref<engine::AudioSource> _voiceAudioSource;
  engine::Ref<engine::AudioSource> _musicAudioSource;
  engine::Ref<engine::SceneObject> _cameraContainer;
  engine::Ref<engine::render::Camera> _sceneCamera;
  float _cameraMass = 1.0f;
  float _cameraDragFactor = 10.0f;
  engine::Vector3 _cameraVelocity{0.0f};
  engine::Ref<Skitmaster::Background> _background;
  Skitmaster::MemoHashSet<Character*> _memoOnScreenCharacters;
  std::shared_ptr<engine::render::RenderTexture> _renderTexture;
  // The texture made at the start, kept while a smaller one is drawn into.
  std::shared_ptr<engine::render::RenderTexture> _screenRenderTexture;
  std::vector<engine::Ref<engine::Component>> _lightingOff;
  bool _cameraPositionInitialized = false;
  int _characterCount = 0;
  bool _clampCameraToBounds = true;
  IDrawnCharacterBuilder* _drawnCharacters = nullptr;
  const Cartoons::ApplicationData* _content = nullptr;
  static inline const Cartoons::ApplicationData kNoContent{};
};

class SkitCanvasCameraMan : public engine::Component {
 public:
  SkitCanvasCameraMan() = default;
  SkitCanvasCameraMan(const SkitCanvasCameraMan& other) = default;

  // Where to steer, clamped to the setting's bounds; enables the component.
  void SetTargetPosition(const engine::Vector3& target);
  const engine::Vector3& TargetPosition() const { return _targetPosition; }
  void SetLimits(float maxVelocity, float maxAcceleration) {
    _maxVelocity = maxVelocity;
    _maxAcceleration = maxAcceleration;
  }
  const engine::Vector3& Velocity() const { return _velocity; }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override { _velocity = engine::Vector3(0.0f); }
  void Update() override;

 private:
  engine::Ref<SkitCanvas> _skitCanvas;
  float _maxVelocity = 10.0f;
  float _maxAcceleration = 0.5f;
  engine::Vector3 _velocity{0.0f};
  engine::Vector3 _targetPosition{0.0f};
};

}  // namespace Skitmaster
