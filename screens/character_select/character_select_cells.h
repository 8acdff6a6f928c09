#pragma once
// The cells of character select's character carousel: a thumbnail with an
// optional title (TitledImageCell), and the id of the character the cell was
// last filled with (CharacterSelectCell).
#include <string>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "ui/carousel/scroller_controller_cell.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class TitledImageCell : public engine::Component, public ScrollingMachine::IScrollerControllerCell {
 public:
  static constexpr float FADE_SECONDS = 0.25f;
  void SetParts(engine::ui::Image* thumbnail, engine::ui::Text* title, engine::ui::CanvasGroup* canvasGroup);
  engine::ui::Image* Thumbnail() const { return _thumbnail.Get(); }
  engine::ui::CanvasGroup* CanvasGroup() const { return _canvasGroup.Get(); }
  // Only the thumbnail counts.
  bool ContainsPoint(const engine::Vector3& worldPoint) const override;
  void FadeIn();
  void FadeOut();
  void Highlight();
  void Unhighlight();
  void SetText(const std::string& text);
  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  engine::Ref<engine::ui::Image> _thumbnail;
  engine::Ref<engine::ui::Text> _title;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
};

class CharacterSelectCell : public engine::Component {
 public:
  int CharacterId = -1;
};

}  // namespace Skitmaster
