#pragma once
// The end credits of a cartoon: a column that rolls up the screen. Its first
// two children are fixed (the cartoon's title line and a row of stars);
// the credit sections go in from child index 2 on, each a header above a
// block of lines; the last child, "THE END", stays last. The column's
// height is set from its children (PlayerCredits::AdjustCreditsHeight).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class EndCredits : public engine::Component {
 public:
  // Width of the column and of every section's block of lines.
  static constexpr float WIDTH = 900.0f;
  // Height of a section's header line.
  static constexpr float HEADER_HEIGHT = 56.0f;
  static constexpr float SPACING = 36.0f;
  // How far below the top of the last child "THE END" is centred.
  static constexpr float THE_END_DROP = 75.0f;

  // The column under `parent`, anchored at the bottom middle of its parent
  // with its top edge there (so that it starts just below the screen), with
  // its fixed head and tail and no sections. `tailHeight` is the room the
  // last child takes: half the screen's height plus THE_END_DROP leaves
  // "THE END" in the middle of the screen when the roll stops.
  static EndCredits* Create(engine::SceneObject* parent, float tailHeight);

  // The template of one section: a root with a layout element, child 0 the
  // header (a styled label of fixed height), child 1 the lines (a styled
  // label that reports the height its text needs).
  static std::shared_ptr<engine::SceneObject> MakeSectionPrefab();

  UIFontStyle* Title() const { return _title.Get(); }
  const engine::SceneObject* SectionPrefab() const { return _sectionPrefab.get(); }
  engine::ui::RectTransform* Rect() const;
  engine::ui::VerticalLayoutGroup* Layout() const { return GetComponent<engine::ui::VerticalLayoutGroup>(); }

  void SetTitle(UIFontStyle* title) { _title = title; }
  void SetSectionPrefab(std::shared_ptr<engine::SceneObject> prefab) { _sectionPrefab = std::move(prefab); }

 private:
  engine::Ref<UIFontStyle> _title;
  std::shared_ptr<engine::SceneObject> _sectionPrefab;
};

}  // namespace Skitmaster
