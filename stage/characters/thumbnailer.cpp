/*
 * Renders a character to a texture in a coroutine spread over frames. TakeThumbnail and
 * TakeMedallion differ in picture size and camera placement and share TakePhoto. That sets up a
 * camera under the character, rewinds the animator, waits a frame, renders with the scene's
 * lighting off, and after another frame moves the animation on. Scope guards undo the temporary
 * camera, light and lighting changes, also when an exception leaves the scope, so the order in
 * which they are declared matters.
 */
#include "stage/characters/thumbnailer.h"

#include <cmath>
#include <vector>

#include "data/db/app_queries.h"
#include "data/db/character_methods.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/cameras/cameras.h"
#include "stage/characters/character.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster {

using engine::Vector3;
using Vorlo::Core::Extensions::SceneObjectExtensions;

engine::FrameTask Thumbnailer::TakeThumbnail(Character* character, PictureCallback callback) {
  return TakePhoto(character, Character::THUMBNAIL_SIZE, &SetCameraThumbnailTransform, std::move(callback),
                   Character::THUMBNAIL_CAMERA_FOV);
}

engine::FrameTask Thumbnailer::TakeMedallion(Character* character, PictureCallback callback) {
  return TakePhoto(character, Character::MEDALLION_SIZE, &SetCameraMedallionTransform, std::move(callback),
                   Character::THUMBNAIL_CAMERA_FOV);
}

engine::FrameTask Thumbnailer::TakePhoto(Character* characterIn, engine::Vector2Int size, PositionCamera positionCamera,
                                         PictureCallback callback, float cameraFov) {
  // The callback is wrapped before the first check that can throw, so a missing character is
  // reported through it too.
  CallbackGuarantee<std::shared_ptr<engine::render::Texture2D>> done(std::move(callback));
  // Weak handles are needed because the character can be destroyed while the coroutine is
  // suspended; they are tested again after each wait.
  engine::Ref<Character> character(characterIn);
  if (!character) throw engine::MissingException("Thumbnailer: no character to photograph");
  engine::Ref<engine::SceneObject> holder(engine::SceneObject::Create("Thumbnailer-Camera"));
  // The holder is a child of the character and may already have gone with it, hence the lookup
  // before destroying.
  ScopeGuard dropCamera([holder] {
    if (auto* h = holder.Get()) engine::Object::DestroyImmediate(h);
  });
  engine::render::Camera* camera = MakeCamera(holder.Get(), *character, size, cameraFov);
  // Placement comes after MakeCamera because it relies on the holder's parent and reads the
  // camera's field of view and aspect.
  positionCamera(*camera, *character);

  engine::Animator* animator = character->Animator();
  const double playbackTime = animator ? animator->playbackTime() : 0.0;
  if (animator) animator->SetPlaybackTime(0.0);
  const double startedAt = engine::Time::realtimeSinceStartup();
  // The wait gives the animator a frame at time 0 before the picture is taken.
  co_await engine::NextFrame();
  if (!character || !holder) throw engine::MissingException("Thumbnailer: the character went away");

  {
    // Nothing in this block suspends, so the loaded scenes are dark for no longer than this one
    // step. The standard light is created after the others go off, or it would be switched off
    // with them. The guards run in reverse: the standard light is destroyed first, then the
    // scene's lighting returns.
    ScopeGuard lightsOn = MakeLightsOut();
    engine::Ref<engine::SceneObject> light(MakeCharacterLight());
    ScopeGuard dropLight([light] {
      if (auto* l = light.Get()) engine::Object::DestroyImmediate(l);
    });
    auto picture = CameraScreenshot::TakeScreenShot(*camera, size.x, size.y, true, true);
    picture->Apply(false);
    done.Execute(std::move(picture));
  }
  co_await engine::NextFrame();
  if (character) {
    if (engine::Animator* a = character->Animator()) {
      // The real time spent on the photograph is added: an animation at 2.0 s that was held from
      // 10.0 s to 10.1 s resumes at 2.1 s.
      a->SetPlaybackTime(playbackTime + (engine::Time::realtimeSinceStartup() - startedAt));
    }
  }
}

engine::render::Camera* Thumbnailer::MakeCamera(engine::SceneObject* holder, Character& character, engine::Vector2Int size,
                                                float fieldOfView) {
  auto* camera = holder->AddComponent<engine::render::Camera>();
  // A disabled camera takes no part in the normal rendering of frames; TakePhoto hands it to the
  // screenshot call explicitly.
  camera->SetEnabled(false);
  camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0, 0, 0, 0));
  // As a child of the character, the camera can be placed with local positions in the character's
  // space.
  holder->SetParent(character.sceneObject(), false);
  // A float division: 330 / 440 is 0.75.
  camera->SetAspect(static_cast<float>(size.x) / static_cast<float>(size.y));
  camera->SetCullingMask(engine::render::LayerMask::GetMask({"Character"}));
  camera->SetFieldOfView(fieldOfView);
  return camera;
}

void Thumbnailer::SetCameraThumbnailTransform(engine::render::Camera& camera, Character& character) {
  SetCameraTransform(camera, character, character.ThumbnailCameraPoint(), 1.0f);
}

void Thumbnailer::SetCameraMedallionTransform(engine::render::Camera& camera, Character& character) {
  // The factor 1.5 puts the camera half as far again from a drawn character; the other two
  // placements do not use it.
  SetCameraTransform(camera, character, character.MedallionCameraPoint(), 1.5f);
}

void Thumbnailer::SetCameraTransform(engine::render::Camera& camera, Character& character, engine::Transform* point,
                                     float bufferFactor) {
  // Ids start at 1: a character no row stands for (a template being
  // photographed at build time) asks nothing.
  const auto row = character.CharacterId() > 0 ? Cartoons::AppDatabase().characters.Find(character.CharacterId())
                                               : std::nullopt;
  const engine::Bounds bounds = CalcNormBounds(character.sceneObject());
  engine::Transform* t = camera.transform();
  // Drawn characters are framed by their measured bounds. Others use the camera point they carry,
  // and without one the camera is set back by a quarter of the depth plus 2: an extents.z of 2
  // gives a local z of -3.
  if (row && Cartoons::CharacterMethods::IsDrawn(*row)) {
    t->SetLocalPosition(CalcCustomCharacterCameraPosition(camera, character, bounds, bufferFactor));
  } else if (point) {
    // The local pose is kept on reparenting, so the camera takes its place relative to the point
    // instead of the character.
    t->SetParent(point, false);
  } else {
    engine::Transform* medallion = character.MedallionPoint();
    const float worldY = medallion ? medallion->position().y : character.transform()->position().y;
    t->SetLocalPosition(Vector3(0.0f, worldY / character.transform()->lossyScale().y, -(bounds.extents.z * 2.0f * 0.25f + 2.0f)));
  }
}

// Finds the distance at which half the padded size fills half the view angle, for height and for
// width, and takes the larger so that both fit. With a field of view of 90 degrees t is 1; at
// scale 1, factor 1 and aspect 0.75, a size of 4 by 3.25 gives dy = 2 and dx = 3, so z is -3.
Vector3 Thumbnailer::CalcCustomCharacterCameraPosition(const engine::render::Camera& camera, Character& character,
                                                       const engine::Bounds& bounds, float bufferFactor) {
  const float t = std::tan(camera.fieldOfView() * engine::kDeg2Rad / 2.0f);
  const Vector3 s = character.transform()->localScale();
  const Vector3 size = bounds.extents * 2.0f;
  const float dy = (size.y + 0.75f) * bufferFactor * s.y * 0.5f / t;
  // The field of view is vertical, so the width is divided by the aspect to turn it into the
  // height it demands.
  const float dx = (size.x + 0.5f) * bufferFactor * s.x / camera.aspect() * 0.5f / t;
  const float d = std::max(dy, dx);
  engine::Transform* medallion = character.MedallionPoint();
  const float worldY = medallion ? medallion->position().y : character.transform()->position().y;
  const float y = character.transform()->InverseTransformPoint(Vector3(0.0f, worldY, 0.0f)).y;
  // The distance was worked out with the character's scale applied; dividing by s.z turns it back
  // into local units. At a uniform scale of 2 the distance doubles and the local z stays the same.
  return {0.0f, y, -d / s.z};
}

engine::Bounds Thumbnailer::CalcNormBounds(engine::SceneObject* sceneObject) {
  // The guard must exist before the transform is changed, as it records the current values. It
  // restores them after the bounds in the return statement have been computed.
  ScopeGuard reset = MakeTransformReset(sceneObject->transform());
  engine::Transform* t = sceneObject->transform();
  t->SetLocalRotation(engine::quat::Identity());
  t->SetLocalPosition(Vector3(0.0f));
  t->SetLocalScale(Vector3(1.0f));
  return SceneObjectExtensions::GetBounds(sceneObject);
}

Thumbnailer::ScopeGuard Thumbnailer::MakeTransformReset(engine::Transform* transform) {
  engine::Ref<engine::Transform> t(transform);
  const Vector3 position = transform->localPosition(), scale = transform->localScale();
  const engine::Quaternion rotation = transform->localRotation();
  return ScopeGuard([t, position, rotation, scale] {
    if (engine::Transform* x = t.Get()) {
      x->SetLocalPosition(position);
      x->SetLocalRotation(rotation);
      x->SetLocalScale(scale);
    }
  });
}

Thumbnailer::ScopeGuard Thumbnailer::MakeLightsOut() {
  std::vector<engine::Ref<engine::Component>> off;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    engine::Scene* scene = engine::SceneManager::GetSceneAt(i);
    if (!scene) continue;
    for (engine::SceneObject* root : scene->GetRootGameObjects()) SwitchOffLighting(root, off);
  }
  // The photograph's own ambient light goes too.
  using engine::render::RenderSettings;
  // The ambient values are read after the overrides are off and put back before those come on
  // again. In the other order, the restore would write over whatever the overrides set on being
  // enabled.
  const auto mode = RenderSettings::ambientMode();
  const engine::Color sky = RenderSettings::ambientSkyColor(), equator = RenderSettings::ambientEquatorColor(),
                      ground = RenderSettings::ambientGroundColor();
  const float intensity = RenderSettings::ambientIntensity();
  return ScopeGuard([off, mode, sky, equator, ground, intensity]() mutable {
    RenderSettings::SetAmbientMode(mode);
    RenderSettings::SetAmbientSkyColor(sky);
    RenderSettings::SetAmbientEquatorColor(equator);
    RenderSettings::SetAmbientGroundColor(ground);
    RenderSettings::SetAmbientIntensity(intensity);
    SwitchOnLighting(off);
  });
}

engine::SceneObject* Thumbnailer::MakeCharacterLight() {
  auto lighting = engine::Resources::Load<engine::SceneObject>(LIGHTING_RESOURCE);
  // TakePhoto already holds the lights-out guard at this point, so the throw still brings the
  // scene's lighting back.
  if (!lighting) throw engine::MissingException(std::string("the built-in lighting ") + LIGHTING_RESOURCE + " is missing");
  return engine::SceneObject::Instantiate(*lighting);
}

}  // namespace Skitmaster
