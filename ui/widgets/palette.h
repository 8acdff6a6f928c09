#pragma once
// The colour palette of the recolouring and drawing screens: a carousel of
// round swatches that zigzag up and down, one of them ticked as the
// selected colour, some ringed as highlighted. It is its carousel's data
// source. Colours come from a text resource: a YAML list of hexadecimal
// RRGGBB numbers.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/containers/lazy_value.h"
#include "ui/carousel/scroller_controller.h"

namespace Skitmaster {

class PaletteCell;

class Palette : public engine::Component, public ScrollingMachine::ScrollerController::IDataSource {
 public:
  using ColorChangeEvent = engine::Event<const engine::Color&>;
  static constexpr float GLIDE_TO_COLOR_SECONDS = 2.0f;

  explicit Palette(std::string paletteResource = {});
  Palette(const Palette& other);

  // The colours of a text resource; the readable part of a damaged one (logged).
  static std::vector<engine::Color> LoadColors(const std::string& resourseName);
  static std::vector<engine::Color> ParseColors(const std::string& yaml, const std::string& name);
  // A palette cell: a shadowed round swatch with its highlight ring and tick.
  static std::shared_ptr<engine::SceneObject> BuildCellTemplate(float swatchSize = 96.0f);

  int SelectedIndex() const { return _selectedIndex; }
  void SetSelectedIndex(int value);
  ColorChangeEvent& OnColorSelected() { return _onColorSelected; }
  const std::vector<engine::Color>& Colors() { return _colors.Value(); }

  // The carousel's data source.
  int GetItemCount() override;
  void SetupCell(engine::SceneObject* cell, int index) override;
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& worldPoint) override;
  void OnItemClicked(engine::SceneObject* cell, int index);

  // The nearest palette colour (alpha aside; the first of equals); -1 when there is none.
  int GetColorIndex(const engine::Color& color);
  // The squared distance of two colours' red, green and blue.
  static float RMS(const engine::Color& c1, const engine::Color& c2);
  void SelectColor(const engine::Color& color);
  void GlideToColor(const engine::Color& color);
  void SelectRandomStartingColor();
  void HighlightColor(const engine::Color& color);
  void DehighlightColor(const engine::Color& color);
  // The items ringed as colours the work wears.
  const std::set<int>& HighlightedIndices() const { return _highlightedIndices; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // Runs `action` on every shown cell of item `index`.
  void ForShownCells(int index, void (PaletteCell::*action)());
  std::string _paletteResource;
  ColorChangeEvent _onColorSelected;
  engine::Ref<ScrollingMachine::ScrollerController> _scrollerController;
  engine::Connection _clickConnection = 0;
  std::set<int> _highlightedIndices;
  int _selectedIndex = -1;
  LazyValue<std::vector<engine::Color>> _colors;
};

}  // namespace Skitmaster
