#pragma once
// Thumbnailer: photographs one stage character for its thumbnail (330 x 440,
// character select and the main menu) or its medallion picture (512 x 512,
// the marker of a character off the screen). The character stands alone in
// the dark under a standard light: every light and ambient override of the
// loaded scenes is off for that one rendering, a temporary camera sees only
// the layer "Character", and the picture is transparent around it. The
// animation shows its first pose and then goes on as if it had never
// stopped. The callback fires exactly once: with the picture, or with null
// when the photograph failed or was dropped.
#include <functional>
#include <memory>

#include "data/bundles/asset_providers.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "framework/objects/scope_guard.h"

namespace Skitmaster {

class Character;

class Thumbnailer {
 public:
  using PictureCallback = std::function<void(std::shared_ptr<engine::render::Texture2D>)>;
  using PositionCamera = std::function<void(engine::render::Camera&, Character&)>;
  template <typename T>
  using CallbackGuarantee = Cartoons::CallbackGuarantee<T>;
  using ScopeGuard = Vorlo::Core::ErrorHandlingUtils::ScopeGuard;

  // The built-in resource of the standard light.
  static constexpr const char* LIGHTING_RESOURCE = "Lighting/DefaultCharacterLighting";

  static engine::FrameTask TakeThumbnail(Character* character, PictureCallback callback);
  static engine::FrameTask TakeMedallion(Character* character, PictureCallback callback);
  static engine::FrameTask TakePhoto(Character* character, engine::Vector2Int size, PositionCamera positionCamera,
                                     PictureCallback callback, float cameraFov);

  // A disabled camera on `holder`, which becomes the character's child:
  // transparent black ground, the picture's aspect, the layer "Character".
  static engine::render::Camera* MakeCamera(engine::SceneObject* holder, Character& character, engine::Vector2Int size,
                                            float fieldOfView);
  static void SetCameraThumbnailTransform(engine::render::Camera& camera, Character& character);
  static void SetCameraMedallionTransform(engine::render::Camera& camera, Character& character);
  // Where the padded bounds fill the picture, in the character's space.
  static engine::Vector3 CalcCustomCharacterCameraPosition(const engine::render::Camera& camera, Character& character,
                                                           const engine::Bounds& bounds, float bufferFactor);
  // The object's bounds at the origin, unturned and unscaled.
  static engine::Bounds CalcNormBounds(engine::SceneObject* sceneObject);
  // Puts the local position, rotation and scale back when disposed.
  static ScopeGuard MakeTransformReset(engine::Transform* transform);
  // Switches off every enabled light and ambient override of the loaded
  // scenes; the guard switches exactly those on again.
  static ScopeGuard MakeLightsOut();
  // A new copy of the standard light; throws when the resource is missing.
  static engine::SceneObject* MakeCharacterLight();

 private:
  static void SetCameraTransform(engine::render::Camera& camera, Character& character, engine::Transform* point,
                                 float bufferFactor);
};

}  // namespace Skitmaster
