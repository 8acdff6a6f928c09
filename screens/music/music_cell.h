#pragma once
// One mood of the music screen's carousel: the mood's icon and name, the
// label of the intensity level, and, while the mood is the chosen one, an
// intensity slider whose handle grows while it is held. Every mood shares
// the scene's one intensity; only the chosen mood's slider moves it.
#include <functional>
#include <memory>

#include "data/bundles/catalog_components.h"
#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/tween/tween.h"
#include "ui/carousel/scroller_controller_cell.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class MusicCell : public engine::Component, public ScrollingMachine::IScrollerControllerCell {
 public:
  static constexpr float SLIDER_ANIMATION_OFFSET = -10.0f;
  static constexpr float SLIDER_ANIMATION_SCALE = 0.8f;
  static constexpr float SLIDER_HANDLE_GROW_SCALE = 1.2f;
  static constexpr const char* SILENT_MOOD_NAME = "NO MUSIC";

  // One per mood of the theme; the carousel's items.
  struct Data {
    Skitmaster::MusicTheme::Mood Mood;
    int MoodIndex = 0;
    float Intensity = 0.0f;
    bool Selected = false;
    bool IsSilentCell() const { return Mood.GetName() == SILENT_MOOD_NAME; }
  };
  using IntensityChanged = std::function<void(MusicCell*, float)>;
  using SliderHandler = std::function<void(MusicCell*)>;

  // The parts the cell's template is built from.
  struct Parts {
    engine::ui::CanvasGroup* root = nullptr;
    engine::ui::Graphic* background = nullptr;
    engine::ui::Image* icon = nullptr;
    UIFontStyle* name = nullptr;
    UIFontStyle* moodLabel = nullptr;
    engine::ui::Slider* slider = nullptr;
    engine::ui::CanvasGroup* sliderGroup = nullptr;
    engine::ui::CanvasGroup* sliderFillGroup = nullptr;
    engine::ui::Graphic* sliderBackground = nullptr;
    engine::ui::RectTransform* sliderHandle = nullptr;
  };
  void SetParts(const Parts& parts);

  void Setup(std::shared_ptr<Data> data, IntensityChanged onIntensityChanged, SliderHandler onPointerDown,
             SliderHandler onPointerUp);
  void SetIntensity(float intensity);
  void Select();
  void Deselect();
  void SetInteractable(bool interactable);
  void SetBackgroundColor(const engine::Color& color);
  void FadeOutSlider();
  bool ContainsPoint(const engine::Vector3& worldPoint) const override;
  // The slider handle's press and release.
  void OnSliderPointerDown();
  void OnSliderPointerUp();
  float CalculateSliderValueFromIntensityIndex(float index) const;

  const std::shared_ptr<Data>& CellData() const { return _cellData; }
  engine::ui::Slider* Slider() const { return _slider.Get(); }
  UIFontStyle* MoodLabel() const { return _moodLabel.Get(); }
  bool IsSliderShown() const;
  bool IsInteractable() const;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnSliderValueChanged(float value);
  void StopSelectTweens();

  engine::Ref<engine::ui::CanvasGroup> _rootCanvasGroup, _sliderCanvasGroup, _sliderFillGroup;
  engine::Ref<engine::ui::Graphic> _background, _sliderBackground;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<UIFontStyle> _nameLabel, _moodLabel;
  engine::Ref<engine::ui::Slider> _slider;
  engine::Ref<engine::ui::RectTransform> _sliderGroupRect, _sliderHandle;
  engine::Vector2 _sliderAnchorPos{0.0f};
  std::shared_ptr<Data> _cellData;
  IntensityChanged _onIntensityChanged;
  SliderHandler _onPointerDown, _onPointerUp;
  engine::Connection _valueChanged = 0;
  platform::tween::Sequence _selectSequence;
  platform::tween::Tween _popoutAnimationSequence;
  bool _held = false;
};

// Passes the slider's press and release on to its cell.
class MusicSliderPress : public engine::Component,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler {
 public:
  void SetCell(MusicCell* cell) { _cell = cell; }
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_cell); }

 private:
  engine::Ref<MusicCell> _cell;
};

}  // namespace Skitmaster
