/*
 * Fills a recycled carousel cell as either the add cell or a cartoon's card and brings it into
 * view. SetupCell first resets what the previous use left behind (tweens, alphas, the running
 * load), then fills the new content and ends in ShowCell. During the intro a card defers ShowCell
 * until its thumbnail load has answered; otherwise it shows at once and the picture follows.
 * _loadingFor links a load to the cartoon the cell now stands for, so late answers are dropped.
 */
#include "screens/menu/main_menu_cell.h"

#include "data/db/cartoon_methods.h"
#include "data/db/genre_methods.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"
#include "ui/motion/ui_utils.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

namespace tw = platform::tween;
using Constants = AnimationConstants;

// The container starts transparent, so a cell stays unseen until SetupCell has filled it and
// ShowCell raises the alpha.
void MainMenuCell::SetParts(Parts parts) {
  _parts = std::move(parts);
  if (auto* container = _parts.ContainerCanvasGroup.Get()) container->SetAlpha(0.0f);
}

// Passes the references held in Parts through the map; a reference added to Parts needs its own
// line here. _shadow is left out, as SetupCell supplies it.
void MainMenuCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_parts.CartoonCard);
  map.Remap(_parts.NewCartoon);
  map.Remap(_parts.BreadCrumb);
  map.Remap(_parts.CartoonTitle);
  map.Remap(_parts.GenreTitle);
  map.Remap(_parts.Thumbnail);
  map.Remap(_parts.NewCartoonButton);
  for (auto& image : _parts.CharacterThumbnails) map.Remap(image);
  map.Remap(_parts.ShadowDriveTransform);
  map.Remap(_parts.ContainerCanvasGroup);
  map.Remap(_parts.TitleCanvasGroup);
}

void MainMenuCell::Start() {
  // Read at click time, so that later set-ups of the cell take effect.
  if (ButtonPrefabber* button = _parts.NewCartoonButton.Get()) {
    engine::Ref<MainMenuCell> self(this);
    button->OnClick().AddPersistentListener([self] {
      if (self && self->_newCartoonCallback) self->_newCartoonCallback();
    });
  }
}

void MainMenuCell::OnDisable() {
  if (auto* driver = _parts.ShadowDriveTransform.Get()) {
    // The shadows come from outside the cell, so disabling the cell does not hide them by itself.
    // They are switched off before the list is cleared, because afterwards the driver no longer
    // knows them.
    driver->ForEachSlave([](engine::SceneObject* shadow) { shadow->SetActive(false); });
    driver->ClearSlaves();
  }
}

void MainMenuCell::OnDestroy() { _loadSpriteCoroutine.Stop(); }

void MainMenuCell::SetupCell(const std::optional<Cartoons::Cartoon>& cartoon, std::function<void()> newCartoonCallback,
                             const std::vector<std::shared_ptr<engine::render::Sprite>>& characterThumbnails,
                             bool isAddCell, engine::ui::CanvasGroup* shadow, engine::ui::RectTransform* titleAnchor,
                             bool isInIntro) {
  _cartoon = cartoon;
  for (auto* group : {_parts.ContainerCanvasGroup.Get(), _parts.TitleCanvasGroup.Get(), shadow}) {
    if (!group) continue;
    // ShowCell tags its fades with the group as target, which is how they are found here. A fade
    // left running from the cell's previous use would overwrite the zero alpha set next.
    tw::Tweens::Kill(group);
    group->SetAlpha(0.0f);
  }
  sceneObject()->SetActive(true);
  if (auto* crumb = _parts.BreadCrumb.Get()) crumb->SetActive(isAddCell);

  _shadow = shadow;
  if (shadow) {
    shadow->sceneObject()->SetActive(true);
    if (auto* driver = _parts.ShadowDriveTransform.Get()) driver->AddSlave(shadow->sceneObject());
    engine::Transform* t = shadow->transform();
    const engine::Vector3 scale = t->localScale();
    // The add cell gets a shadow of half width. The full 1.0 is written for cards too, because the
    // same shadow may have served the add cell before.
    t->SetLocalScale(engine::Vector3(isAddCell ? 0.5f : 1.0f, scale.y, scale.z));
  }

  _newCartoonCallback = std::move(newCartoonCallback);
  if (auto* o = _parts.NewCartoon.Get()) o->SetActive(!cartoon);
  if (auto* o = _parts.CartoonCard.Get()) o->SetActive(cartoon.has_value());

  // Stopping the task does not hold back its callback, so the id is reset as well. If the cell
  // goes from cartoon 7 to cartoon 9, the answer for 7 finds 9 in _loadingFor and is ignored.
  _loadSpriteCoroutine.Stop();
  _loadingFor = 0;
  if (cartoon) {
    if (auto* title = _parts.CartoonTitle.Get()) title->SetTextString(Cartoons::CartoonPresentableNames::PresentableTitle(*cartoon));
    if (auto* genre = _parts.GenreTitle.Get()) {
      const std::optional<Cartoons::Genre> row = Cartoons::GenreMethods::GetGenre(cartoon->GenreId);
      genre->SetTextString(row ? row->HumanReadableTitle_en.value_or("") : "");
    }
    // Outside the intro the card appears without waiting for its picture, and the old sprite is
    // cleared so that the previous cartoon's picture does not show under the new title. In the
    // intro the load's callback calls ShowCell.
    if (!isInIntro) {
      if (auto* image = _parts.Thumbnail.Get()) image->SetSprite(nullptr);
      ShowCell(false, false);
    }
    _loadingFor = cartoon->Id;
    _loadSpriteCoroutine = StartTask(LoadThumbnail(*cartoon, isInIntro));
    return;
  }

  if (auto* title = _parts.TitleCanvasGroup.Get()) {
    if (auto* match = title->sceneObject()->GetComponent<UIMatchRectTransformPosition>()) match->Master = titleAnchor;
  }
  // The lists are matched by position, so they are used only when their lengths agree; with an
  // empty list the images stay as they are. A null sprite in a full list hides its image through
  // alpha 0.
  if (_parts.CharacterThumbnails.size() == characterThumbnails.size()) {
    for (std::size_t i = 0; i < characterThumbnails.size(); ++i) {
      engine::ui::Image* image = _parts.CharacterThumbnails[i].Get();
      if (!image) continue;
      image->SetSprite(characterThumbnails[i]);
      engine::Color c = image->color();
      c.a = characterThumbnails[i] ? 1.0f : 0.0f;
      image->SetColor(c);
    }
  }
  ShowCell(true, isInIntro);
}

engine::FrameTask MainMenuCell::LoadThumbnail(Cartoons::Cartoon cartoon, bool isInIntro) {
  engine::Ref<MainMenuCell> self(this);
  // Copied first, because cartoon is moved into the load below.
  const int id = cartoon.Id;
  engine::FrameTask load = Cartoons::CartoonMethods::LoadThumbnailSpriteCoroutine(
      std::move(cartoon), [self, id, isInIntro](std::shared_ptr<engine::render::Sprite> sprite) {
        // A stopped load still answers: only the cartoon it was started for counts.
        if (!self || self->_loadingFor != id) return;
        if (auto* image = self->_parts.Thumbnail.Get()) {
          image->SetSprite(sprite);
          image->SetColor(sprite ? engine::Color::White() : engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
        }
        // A card whose picture fails still shows.
        if (isInIntro) self->ShowCell(false, true);
      });
  co_await std::move(load);
}

void MainMenuCell::ShowCell(bool isAddCell, bool isInIntro) {
  engine::ui::CanvasGroup* container = _parts.ContainerCanvasGroup.Get();
  engine::ui::CanvasGroup* title = _parts.TitleCanvasGroup.Get();
  engine::ui::CanvasGroup* shadow = _shadow.Get();
  if (!isInIntro) {
    for (auto* group : {container, shadow, title}) {
      if (group) group->SetAlpha(1.0f);
    }
    return;
  }
  // In the intro the shadow fades in while the container slides. The add cell's title waits one
  // slide duration and then fades for another, so it is complete after two.
  if (shadow) tw::FadeTo(shadow, 1.0f, Constants::SLIDEONTOSCREEN_ANIMATION_DURATION).SetTarget(shadow);
  if (container) {
    container->SetAlpha(1.0f);
    StartTask(UIUtils::AnimateOn(container, UIUtils::EDirection::Down, engine::Vector2(0.0f),
                                 static_cast<float>(engine::Screen::height()), false,
                                 Constants::SLIDEONTOSCREEN_ANIMATION_DURATION));
  }
  if (isAddCell && title) {
    tw::FadeTo(title, 1.0f, Constants::SLIDEONTOSCREEN_ANIMATION_DURATION)
        .SetDelay(Constants::SLIDEONTOSCREEN_ANIMATION_DURATION)
        .SetTarget(title);
  }
}

bool MainMenuCell::ContainsPoint(const engine::Vector3& worldPoint) const {
  // The cast yields null for a target without a RectTransform, and a missing part counts as a
  // miss. Only x and y of the point are used.
  engine::SceneObject* target = _cartoon ? (_parts.Thumbnail ? _parts.Thumbnail->sceneObject() : nullptr)
                                         : _parts.NewCartoon.Get();
  auto* rect = target ? dynamic_cast<engine::ui::RectTransform*>(target->transform()) : nullptr;
  return rect && rect->ContainsWorldPoint(engine::Vector2(worldPoint.x, worldPoint.y));
}

void MainMenuCell::DisableBreadCrumbs() {
  if (auto* crumb = _parts.BreadCrumb.Get()) crumb->SetActive(false);
}

bool MainMenuCell::IsShown() const {
  const engine::ui::CanvasGroup* container = _parts.ContainerCanvasGroup.Get();
  // The margin below 1 tolerates rounding in the alpha; a cell in an inactive hierarchy is not
  // shown, whatever its alpha.
  return container && container->alpha() > 0.99f && sceneObject()->activeInHierarchy();
}

}  // namespace Skitmaster
