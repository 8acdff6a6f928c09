/*
 * Shows one background as a thumbnail that gives way to a live render while the stage holds that
 * background. SetupCell resets the cell for a background, and UpdateLiveRender then either fades
 * the live picture in, or fades it out and, for the current cell, asks the stage for the setting.
 * _livePreviewState keeps a fade from being started twice. The live fades and the full-screen
 * scaling share StartTween, so starting one stops the other, while the thumbnail's colour tween
 * runs apart from them. Loads and tweens finish later, so their callbacks test Refs and shared
 * flags first.
 */
#include "screens/background_select/background_cell.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "framework/anim/animation_constants.h"
#include "framework/anim/generic_tweener.h"
#include "framework/math/math_utils.h"
#include "framework/objects/drive_transform.h"
#include "framework/objects/rect_transform_extensions.h"
#include "framework/objects/transform_extensions.h"
#include "platform/tween/ui_tweens.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/loading/background_methods.h"
#include "stage/settings/background.h"

namespace Skitmaster {

using engine::Color;
using Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions;

namespace {

// t is not clamped: a value of 1.1 between 0 and 1 gives 1.1, past the end colour.
Color Lerp(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

void BackgroundCell::SetParts(const Parts& parts) {
  _thumbnail = parts.thumbnail;
  _liveRender = parts.liveRender;
  _shadowPositioningScript = parts.shadowPositioningScript;
  _badge = parts.badge;
}

// Has to cover the same parts as SetParts. One left out would keep pointing at the object it had
// before the remap.
void BackgroundCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_thumbnail);
  map.Remap(_liveRender);
  map.Remap(_shadowPositioningScript);
  map.Remap(_badge);
}

void BackgroundCell::SetupCell(const Cartoons::ApplicationData& content, const Cartoons::Background& bg,
                               ThumbnailCache* thumbnailCache, engine::ui::RectTransform* shadowYAnchor,
                               const std::optional<std::string>& badgeResourceName) {
  // Comes first because it may call the stop callback of an interrupted tween, and because a
  // leftover fade step would recolour the live picture that is reset below.
  StopFading();
  _background = bg;
  // A stopped fade does not reach its completion, so the state and the live image are put by hand
  // into the condition a finished fade-out leaves: Hidden, inactive and without a texture.
  _livePreviewState = ELivePreviewState::Hidden;
  if (auto* live = _liveRender.Get()) {
    live->sceneObject()->SetActive(false);
    live->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    live->SetTexture(nullptr);
  }
  if (auto* thumb = _thumbnail.Get()) {
    thumb->sceneObject()->SetActive(true);
    thumb->SetSprite(nullptr);
    // A faint black placeholder, shown until FadeIn sets the sprite and tweens the colour to
    // white.
    thumb->SetColor(Color(0.0f, 0.0f, 0.0f, 0.1f));
  }
  SetupShadow(shadowYAnchor);
  sceneObject()->SetActive(true);
  LoadThumbnail(content, bg, thumbnailCache);
  if (auto* badge = _badge.Get()) {
    if (badgeResourceName) {
      badge->sceneObject()->SetActive(true);
      badge->SetColor(Color::White());
      auto texture = engine::Resources::Load<engine::render::Texture2D>(*badgeResourceName);
      badge->SetSprite(texture ? engine::render::Sprite::Create(
                                     texture, engine::Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                                           static_cast<float>(texture->height())),
                                     engine::Vector2(0.5f))
                               : nullptr);
    } else {
      badge->sceneObject()->SetActive(false);
    }
  }
}

void BackgroundCell::SetupShadow(engine::ui::RectTransform* shadowYAnchor) {
  if (auto* shadow = _shadowPositioningScript.Get()) shadow->Master = shadowYAnchor;
}

void BackgroundCell::LoadThumbnail(const Cartoons::ApplicationData& content, const Cartoons::Background& bg,
                                   ThumbnailCache* thumbnailCache) {
  const std::string name = bg.ThumbnailName.value_or("");
  // A hit leaves an earlier load running. That load still fills the cache under its own name when
  // it ends, and the name test in its callback keeps its sprite off a cell that has moved on to
  // another thumbnail.
  if (thumbnailCache && thumbnailCache->ContainsKey(name)) {
    FadeIn(thumbnailCache->Get(name));
    return;
  }
  // A stopped load still calls back (with nothing): it is marked dead first.
  if (_thumbnailLoadLive) *_thumbnailLoadLive = false;
  _thumbnailLoadCoroutine.Stop();
  // Each load gets a flag of its own, shared with its callback. When load B replaces load A, A's
  // flag is already false, so A's late call neither clears B's handle nor caches its empty result.
  // The cache is captured as a plain pointer and has to outlive the load.
  auto live = std::make_shared<bool>(true);
  _thumbnailLoadLive = live;
  engine::Ref<BackgroundCell> self(this);
  _thumbnailLoadCoroutine = StartTask(Skitmaster::BackgroundMethods::LoadThumbnailSprite(
      content, bg, [self, thumbnailCache, name, live](std::shared_ptr<engine::render::Sprite> sprite) {
        if (!*live || !self) return;
        *live = false;
        self->_thumbnailLoadCoroutine = engine::TaskHandle();
        if (thumbnailCache) thumbnailCache->Put(name, sprite);
        if (name == self->_background.ThumbnailName.value_or("")) self->FadeIn(std::move(sprite));
      }));
}

void BackgroundCell::FadeIn(std::shared_ptr<engine::render::Sprite> sprite) {
  auto* thumb = _thumbnail.Get();
  if (!thumb) return;
  thumb->sceneObject()->SetActive(true);
  thumb->SetSprite(std::move(sprite));
  // An earlier colour tween on this image would go on writing to it against the new one.
  platform::tween::Tweens::Kill(thumb);
  platform::tween::ColorTo(thumb, Color::White(), AnimationConstants::DEFAULT_ANIMATION_DURATION);
}

bool BackgroundCell::ContainsPoint(const engine::Vector3& worldPoint) const {
  auto* thumb = _thumbnail.Get();
  if (!thumb) return false;
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(thumb->transform());
  if (!rect) return false;
  // The point's z is set to 0, so only x and y of the given point count. The test uses the
  // thumbnail's rectangle whether or not it is active, so it also works while the live picture has
  // replaced it.
  const engine::Vector3 local =
      TransformExtensions::WorldToLocalPoint(rect, engine::Vector3(worldPoint.x, worldPoint.y, 0.0f));
  return rect->rect().Contains(engine::Vector2(local.x, local.y));
}

void BackgroundCell::UpdateLiveRender(BackgroundCell* currentLiveCell, SkitCanvas* skitCanvas,
                                      const SkitCanvasVisualTarget& visualTarget) {
  // An Id of 0 matches nothing, so a cell that holds it does not claim the stage's picture.
  if (skitCanvas && skitCanvas->Background() && _background.Id != 0 &&
      _background.Id == skitCanvas->Background()->Id()) {
    FadeInLiveRender(skitCanvas->RenderTexture(), skitCanvas->Background()->RenderCameraMarker());
    return;
  }
  FadeOutLiveRender();
  // This only starts the request. The live picture appears on a later call, once the canvas holds
  // this background and the branch above is taken, so the method has to be called again after the
  // load.
  if (currentLiveCell == this) LoadLivePreview(_background, visualTarget);
}

void BackgroundCell::LoadLivePreview(const Cartoons::Background& bg, const SkitCanvasVisualTarget& visualTarget) {
  if (!sceneObject()->activeInHierarchy()) return;
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (!stage) return;
  // One request at a time for a setting: a new one only once the last has
  // ended or asks for another setting.
  if (_stageRequest.IsRunning() && _stageRequestBackgroundId == bg.Id) return;
  _stageRequest.Stop();
  _stageRequestBackgroundId = bg.Id;
  _stageRequest = StartTask(stage->SetAndFadeInCoroutine(
      bg, visualTarget,
      [](SkitCanvas* skitCanvas) {
        if (!skitCanvas || !skitCanvas->Background()) return;
        engine::SceneObject* marker = skitCanvas->Background()->RenderCameraMarker();
        engine::render::Camera* camera = skitCanvas->RenderCamera();
        // The marker drives the camera's parent, not the camera itself, so a camera without a
        // parent is left alone.
        if (!marker || !camera || !camera->transform()->parent()) return;
        auto* drive = marker->GetComponent<Vorlo::Core::SceneObjectUtils::DriveTransform>();
        if (!drive) drive = marker->AddComponent<Vorlo::Core::SceneObjectUtils::DriveTransform>();
        // The marker may still carry the component from an earlier load. Clearing it keeps a
        // former camera from being driven as well.
        drive->ClearSlaves();
        drive->AddSlave(camera->transform()->parent()->sceneObject());
      },
      visualTarget));
}

void BackgroundCell::StartTween(float duration, std::function<void(float)> step, std::function<void()> completion,
                                std::function<void()> onStopped) {
  // Has to run before the fields below are overwritten, since it reads them to tell the previous
  // tween that it was cut short.
  StopFading();
  // The flag is also the tween's identity. Each call makes a new one, so the completion of a
  // replaced tween compares unequal and leaves the new tween's stop callback in place.
  auto done = std::make_shared<bool>(false);
  _tweenGeneration = done;
  _onTweenStopped = std::move(onStopped);
  engine::Ref<BackgroundCell> self(this);
  GenericTweenerExtensions::SetGenericTweener(
      sceneObject(), duration, &AnimationConstants::ONSCREEN_TWEEN_CURVE, std::move(step),
      [self, done, completion = std::move(completion)] {
        *done = true;
        if (self && self->_tweenGeneration == done) self->_onTweenStopped = nullptr;
        if (completion) completion();
      });
}

void BackgroundCell::StopFading() {
  Vorlo::Core::AnimUtils::GenericTweener::RemoveAllTweeners(sceneObject());
  // The callback is moved out and the fields are cleared before it is called, and the call comes
  // last, so it may start a new tween without having it overwritten here. A moved-from
  // std::function has an unspecified value, hence the explicit nullptr.
  std::function<void()> stopped = std::move(_onTweenStopped);
  _onTweenStopped = nullptr;
  const bool unfinished = _tweenGeneration && !*_tweenGeneration;
  _tweenGeneration = nullptr;
  if (unfinished && stopped) stopped();
}

void BackgroundCell::FadeInLiveRender(std::shared_ptr<engine::render::Texture> texture,
                                      engine::SceneObject* renderCameraMarker) {
  // Repeated updates while the picture is fading in or visible change nothing, so the fade does
  // not restart.
  if (_livePreviewState != ELivePreviewState::Hidden && _livePreviewState != ELivePreviewState::FadingOut) return;
  auto* live = _liveRender.Get();
  if (!live) return;
  _livePreviewState = ELivePreviewState::FadingIn;
  live->sceneObject()->SetActive(true);
  live->SetTexture(std::move(texture));
  RawImageExtensions::ScaleUVToBestFitRenderTexture(live);
  // Starts from the colour reached so far, so reversing a fade does not jump. A fade-out cut short
  // at alpha 0.4 goes on from there and is at 0.7 when t is 0.5.
  const Color start = live->color(), end = Color::White();
  engine::Ref<BackgroundCell> self(this);
  engine::Ref<engine::ui::RawImage> liveRef(live);
  engine::Ref<engine::SceneObject> marker(renderCameraMarker);
  StartTween(
      AnimationConstants::SLIDEONTOSCREEN_ANIMATION_DURATION,
      [liveRef, start, end](float t) {
        if (liveRef) liveRef->SetColor(Lerp(start, end, t));
      },
      [self, marker] {
        if (!self) return;
        self->_livePreviewState = ELivePreviewState::Visible;
        if (marker) marker->SetActive(true);
        // The thumbnail stays until the live picture is opaque. Hidden earlier, it would leave a
        // half-transparent picture with nothing behind it in the cell.
        if (auto* thumb = self->_thumbnail.Get()) thumb->sceneObject()->SetActive(false);
      });
}

void BackgroundCell::FadeOutLiveRender() {
  if (_livePreviewState != ELivePreviewState::FadingIn && _livePreviewState != ELivePreviewState::Visible) return;
  auto* live = _liveRender.Get();
  if (!live) return;
  _livePreviewState = ELivePreviewState::FadingOut;
  const Color start = live->color(), end(1.0f, 1.0f, 1.0f, 0.0f);
  // A finished fade-in has switched the thumbnail off, so it has to be back before the live
  // picture starts to thin out.
  if (auto* thumb = _thumbnail.Get()) thumb->sceneObject()->SetActive(true);
  engine::Ref<BackgroundCell> self(this);
  engine::Ref<engine::ui::RawImage> liveRef(live);
  StartTween(
      AnimationConstants::SLIDEONTOSCREEN_ANIMATION_DURATION,
      [liveRef, start, end](float t) {
        if (liveRef) liveRef->SetColor(Lerp(start, end, t));
      },
      [self, liveRef] {
        if (!self) return;
        if (liveRef) {
          // The texture is let go only at the end, as the picture is still partly visible until
          // then. A fade-in that interrupts this one keeps the completion from running.
          liveRef->SetTexture(nullptr);
          liveRef->sceneObject()->SetActive(false);
        }
        self->_livePreviewState = ELivePreviewState::Hidden;
      });
}

void BackgroundCell::ScaleToFillScreen(std::function<void()> onFinished) {
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(transform());
  if (!rect) {
    if (onFinished) onFinished();
    return;
  }
  const engine::Vector3 start = rect->localScale();
  // Falls back to the current scale: if the full-screen scale cannot be worked out, the tween
  // still runs without growing the cell, and onFinished is still called at its end.
  engine::Vector3 target = start;
  try {
    target = Vorlo::Core::Extensions::RectTransformExtensions::GetLocalScaleForFullScreen(rect);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Later siblings are drawn on top, so the growing cell covers its neighbours.
  transform()->SetAsLastSibling();
  engine::Ref<engine::ui::RectTransform> rectRef(rect);
  engine::Ref<engine::ui::RawImage> liveRef(_liveRender.Get());
  auto finished = std::make_shared<std::function<void()>>(std::move(onFinished));
  // Serves as both completion and stop callback, so onFinished is called whether the tween ends or
  // is cut short. The copies share one function through the pointer, and the first to run empties
  // it before calling, which rules out a second call.
  auto runOnce = [finished] {
    std::function<void()> f = std::move(*finished);
    *finished = nullptr;
    if (f) f();
  };
  StartTween(
      AnimationConstants::SLIDEONTOSCREEN_ANIMATION_DURATION,
      [rectRef, liveRef, start, target](float t) {
        if (!rectRef) return;
        // Interpolates from the scale at the start: from 1 to 4, t of 0.5 gives 2.5. The live
        // picture's UVs are fitted again at each step because the scale has changed.
        rectRef->SetLocalScale(start + (target - start) * t);
        if (liveRef && liveRef->texture()) RawImageExtensions::ScaleUVToBestFitRenderTexture(liveRef.Get());
      },
      runOnce, runOnce);
}

}  // namespace Skitmaster
