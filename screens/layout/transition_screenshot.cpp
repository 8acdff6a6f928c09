/*
 * Covers a change of screen with a scene's thumbnail that ends up on a graphic of the new screen.
 * BeginTransition fades the picture in, keeps it across scene loads and then calls back so that
 * the change can start. EndTransition, called afterwards, moves it onto the target's canvas,
 * glides it to the target's place and size, and has it fade out and destroy itself.
 */
#include "screens/layout/transition_screenshot.h"

#include "data/db/cartoon_methods.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

void TransitionScreenshot::Awake() { _image = GetComponent<engine::ui::Image>(); }

namespace {

// A missing thumbnail and a failed load are both logged and give null. BeginTransition carries on
// with a null sprite, so a bad picture does not block the change of screen.
std::shared_ptr<engine::render::Sprite> FullSizeThumbnail(const Cartoons::CartoonScene& scene) {
  try {
    if (auto thumbnail = Cartoons::CartoonSceneMethods::Thumbnail(scene, 0)) {
      return Cartoons::ThumbnailMethods::LoadSprite(*thumbnail);
    }
    engine::Log::Error("TransitionScreenshot: scene " + std::to_string(scene.Id) + " has no thumbnail");
  } catch (const std::exception& e) {
    engine::Log::Error("TransitionScreenshot: scene " + std::to_string(scene.Id) + ": " + e.what());
  }
  return nullptr;
}

}  // namespace

void TransitionScreenshot::BeginTransition(Cartoons::CartoonScene scene, std::function<void()> onActive) {
  _scene = std::move(scene);
  sceneObject()->SetActive(true);
  engine::ui::Image* image = _image.Get();
  if (!image) throw engine::MissingException("TransitionScreenshot needs an image on its object");
  image->SetSprite(FullSizeThumbnail(*_scene));
  image->SetColor(Color(1, 1, 1, 0));
  engine::Ref<SceneObject> self(sceneObject());
  platform::tween::ColorTo(image, Color::White(), FADE_TIME).OnComplete([self, onActive] {
    if (!self) return;
    // A parent, if there is one, is detached and kept together with the picture, so that the load
    // does not destroy the picture along with its parent.
    if (SceneObject* holder = self->parent()) {
      holder->SetParent(nullptr);
      engine::SceneManager::DontDestroyOnLoad(holder);
    } else {
      engine::SceneManager::DontDestroyOnLoad(self.Get());
    }
    // Called last, when the picture is opaque and already kept, because the callback may load
    // another scene at once.
    if (onActive) onActive();
  });
}

void TransitionScreenshot::EndTransition(engine::ui::Graphic* target) {
  engine::ui::Image* image = _image.Get();
  if (!image || !target) return;
  SceneObject* oldHolder = sceneObject()->parent();
  engine::ui::Canvas* canvas = target->canvas();
  sceneObject()->SetParent(canvas ? canvas->sceneObject() : nullptr, true);
  // The old holder goes only after the picture has left it, or it would take the picture with it.
  if (oldHolder) engine::Object::Destroy(oldHolder);
  auto* rect = image->rectTransform();
  auto* targetRect = target->rectTransform();
  rect->SetAnchoredPosition(Vector2(0.0f));
  platform::tween::MoveTo(rect, targetRect->position(), FADE_TIME);
  const Vector2 to = targetRect->rect().size();
  engine::Ref<RectTransform> r(rect);
  // The target's size is read once, before the tween starts. Both callbacks test the Ref because
  // the rect may be destroyed while the tween runs.
  platform::tween::Tweens::To<Vector2>([r] { return r ? r->sizeDelta() : Vector2(0.0f); },
                                       [r](const Vector2& v) { if (r) r->SetSizeDelta(v); }, to, FADE_TIME)
      .SetTarget(rect);
  StartTask(FadeOutLater());
}

engine::FrameTask TransitionScreenshot::FadeOutLater() {
  // Waits as long as the move and resize take, so the fade starts when the picture has arrived and
  // the whole ending lasts twice FADE_TIME.
  co_await engine::Seconds(FADE_TIME);
  if (engine::ui::Image* image = _image.Get()) {
    engine::Ref<SceneObject> self(sceneObject());
    platform::tween::ColorTo(image, Color(1, 1, 1, 0), FADE_TIME).OnComplete([self] {
      if (self) engine::Object::Destroy(self.Get());
    });
  }
}

}  // namespace Skitmaster
