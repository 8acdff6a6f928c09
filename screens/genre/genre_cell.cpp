/*
 * Fills one carousel cell with a genre's poster and ties it to a shadow that the caller owns.
 * SetupCell first resets both to transparent, then shows them at once or with the intro animation,
 * and it can run again on the same cell for another genre. OnDisable hides the shadow and lets go
 * of it.
 */
#include "screens/genre/genre_cell.h"

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

namespace tw = platform::tween;

void GenreCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_parts.Poster);
  map.Remap(_parts.Container);
  map.Remap(_parts.ShadowDriveTransform);
  map.Remap(_parts.PosterRect);
}

void GenreCell::SetupCell(const Cartoons::Genre& genre, engine::ui::CanvasGroup* shadow, bool isInIntro,
                          std::shared_ptr<engine::render::Texture2D> poster) {
  _genre = genre;
  engine::ui::CanvasGroup* container = _parts.Container.Get();
  for (auto* group : {container, shadow}) {
    if (!group) continue;
    // A fade left from an earlier setup would go on writing alpha over the values set here.
    tw::Tweens::Kill(group);
    group->SetAlpha(0.0f);
  }
  if (auto* image = _parts.Poster.Get()) {
    image->SetTexture(poster);
    // An image without a texture is made transparent, so only the frame shows.
    image->SetColor(poster ? engine::Color::White() : engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  }
  if (shadow) {
    shadow->sceneObject()->SetActive(true);
    if (auto* driver = _parts.ShadowDriveTransform.Get()) driver->AddSlave(shadow->sceneObject());
  }
  if (!isInIntro) {
    for (auto* group : {container, shadow}) {
      if (group) group->SetAlpha(1.0f);
    }
    return;
  }
  if (container) {
    container->SetAlpha(1.0f);
    StartTask(UIUtils::AnimateOn(container, UIUtils::EDirection::Down, engine::Vector2(0.0f),
                                 static_cast<float>(engine::Screen::height()), false,
                                 AnimationConstants::SLIDEONTOSCREEN_ANIMATION_DURATION));
  }
  // Takes as long as the slide; the shadow is set as target so that Kill above can find this fade.
  if (shadow) tw::FadeTo(shadow, 1.0f, AnimationConstants::SLIDEONTOSCREEN_ANIMATION_DURATION).SetTarget(shadow);
}

bool GenreCell::ContainsPoint(const engine::Vector3& worldPoint) const {
  const engine::ui::RectTransform* rect = _parts.PosterRect.Get();
  return rect && rect->ContainsWorldPoint(engine::Vector2(worldPoint.x, worldPoint.y));
}

void GenreCell::OnDisable() {
  if (auto* driver = _parts.ShadowDriveTransform.Get()) {
    // Hide first: once the list is cleared, the shadows can no longer be reached from here.
    driver->ForEachSlave([](engine::SceneObject* shadow) { shadow->SetActive(false); });
    driver->ClearSlaves();
  }
}

}  // namespace Skitmaster
