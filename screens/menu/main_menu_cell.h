#pragma once
// One recycled cell of the main menu's carousel: the add cell (entry 0),
// with the three add-cell characters around its new-cartoon button, or the
// card of a saved cartoon, with its picture, title and genre. The cell
// answers the carousel's hit test, plays its part of the menu's intro and
// drives the blob shadow under it.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/graphic.h"
#include "framework/objects/drive_transform.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class MainMenuCell : public engine::Component {
 public:
  // The cell's parts, made by the menu's cell template.
  struct Parts {
    engine::Ref<engine::SceneObject> CartoonCard, NewCartoon, BreadCrumb;
    engine::Ref<UIFontStyle> CartoonTitle, GenreTitle;
    engine::Ref<engine::ui::Image> Thumbnail;
    engine::Ref<ButtonPrefabber> NewCartoonButton;
    std::vector<engine::Ref<engine::ui::Image>> CharacterThumbnails;
    engine::Ref<Vorlo::Core::SceneObjectUtils::DriveTransform> ShadowDriveTransform;
    engine::Ref<engine::ui::CanvasGroup> ContainerCanvasGroup, TitleCanvasGroup;
  };

  void SetParts(Parts parts);
  const Parts& GetParts() const { return _parts; }

  // Fills the cell for `cartoon` (none: the add cell). `shadow` may be
  // null (no blob shadow); `titleAnchor` is what the add cell's title
  // follows.
  void SetupCell(const std::optional<Cartoons::Cartoon>& cartoon, std::function<void()> newCartoonCallback,
                 const std::vector<std::shared_ptr<engine::render::Sprite>>& characterThumbnails, bool isAddCell,
                 engine::ui::CanvasGroup* shadow, engine::ui::RectTransform* titleAnchor, bool isInIntro);
  // Whether the world point lies on the card's picture, or on the add
  // cell's new-cartoon area.
  bool ContainsPoint(const engine::Vector3& worldPoint) const;
  void DisableBreadCrumbs();
  const std::optional<Cartoons::Cartoon>& Cartoon() const { return _cartoon; }
  // Whether the cell is shown (its content visible).
  bool IsShown() const;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowCell(bool isAddCell, bool isInIntro);
  engine::FrameTask LoadThumbnail(Cartoons::Cartoon cartoon, bool isInIntro);

  Parts _parts;
  std::optional<Cartoons::Cartoon> _cartoon;
  std::function<void()> _newCartoonCallback;
  engine::TaskHandle _loadSpriteCoroutine;
  // The cartoon the running load was started for: a late answer for
  // another is dropped.
  int _loadingFor = 0;
  engine::Ref<engine::ui::CanvasGroup> _shadow;
};

}  // namespace Skitmaster
