/*
 * Shows one mood in the carousel and turns touches on its slider into callbacks for its owner.
 * Setup binds the cell to a shared Data object and ends in Select or Deselect, which set the
 * background's alpha and show or hide the slider. The cell reads Data but does not write it: a
 * slider move goes out through the intensity callback, and the owner stores the new value.
 * MusicSliderPress sends the handle's press and release here, where they scale the handle and are
 * passed on.
 */
#include "screens/music/music_cell.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

namespace tw = platform::tween;
using engine::Vector2;

namespace {
// Select runs in two halves of this length, the slider first and its fill second, so the whole
// takes one default animation duration.
constexpr float kHalfTime = AnimationConstants::DEFAULT_ANIMATION_DURATION / 2.0f;
}

// The slider group's rect is not passed in but looked up on the group's own object, and stays null
// without a group.
void MusicCell::SetParts(const Parts& p) {
  _rootCanvasGroup = p.root;
  _background = p.background;
  _icon = p.icon;
  _nameLabel = p.name;
  _moodLabel = p.moodLabel;
  _slider = p.slider;
  _sliderCanvasGroup = p.sliderGroup;
  _sliderFillGroup = p.sliderFillGroup;
  _sliderBackground = p.sliderBackground;
  _sliderHandle = p.sliderHandle;
  _sliderGroupRect = p.sliderGroup ? p.sliderGroup->sceneObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
}

// Lists each reference that SetParts fills, the derived slider rect included. A part added there
// needs a line here too.
void MusicCell::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_rootCanvasGroup);
  map.Remap(_sliderCanvasGroup);
  map.Remap(_sliderFillGroup);
  map.Remap(_background);
  map.Remap(_sliderBackground);
  map.Remap(_icon);
  map.Remap(_nameLabel);
  map.Remap(_moodLabel);
  map.Remap(_slider);
  map.Remap(_sliderGroupRect);
  map.Remap(_sliderHandle);
}

void MusicCell::Awake() {
  engine::Ref<MusicCell> self(this);
  if (engine::ui::Slider* slider = _slider.Get()) {
    _valueChanged = slider->onValueChanged().Add(engine::WhileAlive(self, &MusicCell::OnSliderValueChanged));
  }
  // The resting place is read once, before Select first moves the rect. Read in the middle of an
  // animation, it would take an offset position for the resting one.
  if (auto* rect = _sliderGroupRect.Get()) _sliderAnchorPos = rect->anchoredPosition();
  if (auto* group = _sliderCanvasGroup.Get()) group->SetAlpha(0.0f);
}

void MusicCell::OnDestroy() {
  StopSelectTweens();
  // Zero stands for no connection, so a cell that never connected skips the removal.
  if (engine::ui::Slider* slider = _slider.Get(); slider && _valueChanged) slider->onValueChanged().Remove(_valueChanged);
  _valueChanged = 0;
}

// Can run again on the same cell with other data, since it resets the icon, name, label, slider
// and selection. The callbacks are stored before the null check, so a call without data replaces
// them but leaves the visuals as they were.
void MusicCell::Setup(std::shared_ptr<Data> data, IntensityChanged onIntensityChanged, SliderHandler onPointerDown,
                      SliderHandler onPointerUp) {
  _cellData = std::move(data);
  _onIntensityChanged = std::move(onIntensityChanged);
  _onPointerDown = std::move(onPointerDown);
  _onPointerUp = std::move(onPointerUp);
  if (!_cellData) return;
  if (auto* icon = _icon.Get()) {
    icon->SetSprite(_cellData->Mood.GetIconSprite());
    // Without a sprite the image is made fully transparent and shows no blank box.
    icon->SetColor(_cellData->Mood.GetIconSprite() ? engine::Color::White() : engine::Color::Clear());
  }
  if (auto* name = _nameLabel.Get()) name->SetTextString(_cellData->Mood.GetName());
  SetIntensity(_cellData->Intensity);
  if (_cellData->Selected) {
    Select();
  } else {
    Deselect();
  }
}

// Moves the slider without raising its change event. The owner uses this to copy one cell's value
// to the others, and a notification from each of them would come back to it as a new change.
void MusicCell::SetIntensity(float intensity) {
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetValueWithoutNotify(intensity);
  if (!_cellData) return;
  if (_cellData->IsSilentCell()) {
    if (auto* label = _moodLabel.Get()) label->SetTextString("");
    return;
  }
  if (auto* label = _moodLabel.Get()) label->SetTextString(_cellData->Mood.GetDisplayString(intensity).value_or(""));
}

// Drops changes from an unselected mood and values equal to the stored one. Data still holds the
// old intensity when the callback runs, which lets the owner compare the old level with the new.
void MusicCell::OnSliderValueChanged(float value) {
  if (!_cellData || !_cellData->Selected || value == _cellData->Intensity) return;
  if (auto* label = _moodLabel.Get()) label->SetTextString(_cellData->Mood.GetDisplayString(value).value_or(""));
  if (_onIntensityChanged) _onIntensityChanged(this, value);
}

void MusicCell::StopSelectTweens() {
  _selectSequence.Kill();
  _popoutAnimationSequence.Kill();
}

// Stops running animations first, so that an earlier selection cannot keep writing to the same
// parts. A silent mood only fades its background in, as it has no intensity to set. Other moods
// get an opaque background at once and then the slider's entrance.
void MusicCell::Select() {
  StopSelectTweens();
  if (_cellData && _cellData->IsSilentCell()) {
    if (auto* bg = _background.Get()) {
      _selectSequence = tw::Tweens::NewSequence();
      _selectSequence.Append(tw::FadeTo(bg, 1.0f, kHalfTime)).SetTarget(this);
    }
    return;
  }
  if (auto* bg = _background.Get()) {
    engine::Color c = bg->color();
    c.a = 1.0f;
    bg->SetColor(c);
  }
  engine::ui::CanvasGroup* group = _sliderCanvasGroup.Get();
  engine::ui::RectTransform* rect = _sliderGroupRect.Get();
  if (!group || !rect) return;
  group->sceneObject()->SetActive(true);
  group->SetAlpha(0.0f);
  // The entrance starts 10 units below the resting place at 0.8 of full size, and the tweens below
  // bring both back to rest.
  rect->SetAnchoredPosition(_sliderAnchorPos + Vector2(0.0f, SLIDER_ANIMATION_OFFSET));
  rect->transform()->SetLocalScale(engine::Vector3(SLIDER_ANIMATION_SCALE));
  if (auto* fill = _sliderFillGroup.Get()) fill->SetAlpha(0.0f);
  const auto ease = AnimationConstants::ONSCREEN_TWEEN_EASE();
  // The scale is written by a lambda that may run after the rect is gone, so it holds a checked
  // reference instead of the raw pointer.
  engine::Ref<engine::ui::RectTransform> rectRef(rect);
  tw::Sequence s = tw::Tweens::NewSequence();
  s.Append(tw::FadeTo(group, 1.0f, kHalfTime).SetEase(ease));
  s.Join(tw::AnchorPosTo(rect, _sliderAnchorPos, kHalfTime).SetEase(ease));
  s.Join(tw::Tweens::Float(SLIDER_ANIMATION_SCALE, 1.0f, kHalfTime, [rectRef](float v) {
           if (rectRef) rectRef->transform()->SetLocalScale(engine::Vector3(v));
         }).SetEase(ease));
  // Inserted at the half-time mark: with a default duration of 0.4 s the slider would arrive from
  // 0 to 0.2 s and the fill from 0.2 to 0.4 s.
  if (auto* fill = _sliderFillGroup.Get()) s.Insert(kHalfTime, tw::FadeTo(fill, 1.0f, kHalfTime).SetEase(ease));
  s.SetTarget(this);
  _selectSequence = s;
}

void MusicCell::Deselect() {
  StopSelectTweens();
  if (auto* group = _sliderCanvasGroup.Get()) {
    group->SetAlpha(0.0f);
    group->sceneObject()->SetActive(false);
  }
  if (auto* bg = _background.Get()) {
    engine::Color c = bg->color();
    c.a = 0.0f;
    bg->SetColor(c);
  }
  // The slider has just been hidden under the finger, so its release is run by hand. The owner
  // then gets the matching call for the press it saw. This comes after StopSelectTweens, which
  // would otherwise kill the handle's shrink.
  if (_held) OnSliderPointerUp();
}

void MusicCell::SetInteractable(bool interactable) {
  if (auto* root = _rootCanvasGroup.Get()) {
    root->SetInteractable(interactable);
    root->SetBlocksRaycasts(interactable);
  }
}

// A cell without a root group counts as interactable.
bool MusicCell::IsInteractable() const {
  const auto* root = _rootCanvasGroup.Get();
  return !root || root->interactable();
}

// Goes by the active state and not by alpha, so a slider that FadeOutSlider has faded to nothing
// still counts as shown.
bool MusicCell::IsSliderShown() const {
  const auto* group = _sliderCanvasGroup.Get();
  return group && group->sceneObject()->activeInHierarchy();
}

// The background's alpha says whether the mood is selected, so only the colour is replaced and the
// present alpha is kept. The slider's background takes the colour whole.
void MusicCell::SetBackgroundColor(const engine::Color& color) {
  if (auto* bg = _background.Get()) {
    engine::Color c = color;
    c.a = bg->color().a;
    bg->SetColor(c);
  }
  if (auto* bg = _sliderBackground.Get()) bg->SetColor(color);
}

void MusicCell::FadeOutSlider() {
  if (auto* group = _sliderCanvasGroup.Get()) tw::FadeTo(group, 0.0f, kHalfTime);
}

bool MusicCell::ContainsPoint(const engine::Vector3& worldPoint) const {
  const auto* rect = sceneObject()->GetComponent<engine::ui::RectTransform>();
  return rect && rect->ContainsWorldPoint(Vector2(worldPoint));
}

void MusicCell::OnSliderPointerDown() {
  _held = true;
  _popoutAnimationSequence.Kill();
  if (engine::ui::RectTransform* handle = _sliderHandle.Get()) {
    engine::Ref<engine::ui::RectTransform> ref(handle);
    // Starts from the present scale: a press that catches the shrinking handle at 1.1 grows it
    // from 1.1 to 1.2 without a jump.
    const float from = handle->transform()->localScale().x;
    _popoutAnimationSequence = tw::Tweens::Float(from, SLIDER_HANDLE_GROW_SCALE, AnimationConstants::DEFAULT_ANIMATION_DURATION,
                                                 [ref](float v) {
                                                   if (ref) ref->transform()->SetLocalScale(engine::Vector3(v));
                                                 })
                                   .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE())
                                   .SetTarget(this);
  }
  if (_onPointerDown) _onPointerDown(this);
}

// Mirrors the press, back to a scale of 1. Deselect also calls it, so the release does not always
// come from a pointer.
void MusicCell::OnSliderPointerUp() {
  _held = false;
  _popoutAnimationSequence.Kill();
  if (engine::ui::RectTransform* handle = _sliderHandle.Get()) {
    engine::Ref<engine::ui::RectTransform> ref(handle);
    const float from = handle->transform()->localScale().x;
    _popoutAnimationSequence = tw::Tweens::Float(from, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION,
                                                 [ref](float v) {
                                                   if (ref) ref->transform()->SetLocalScale(engine::Vector3(v));
                                                 })
                                   .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE())
                                   .SetTarget(this);
  }
  if (_onPointerUp) _onPointerUp(this);
}

// Spreads the levels evenly from 0 to 1: with four levels, index 1 gives 1/3 and index 3 gives 1.
// With one level or none the answer is 0, which also avoids dividing by zero.
float MusicCell::CalculateSliderValueFromIntensityIndex(float index) const {
  const int levels = _cellData ? _cellData->Mood.GetIntensityLevelCount() : 0;
  return levels > 1 ? index / static_cast<float>(levels - 1) : 0.0f;
}

void MusicSliderPress::OnPointerDown(engine::ui::PointerEventData&) {
  if (MusicCell* cell = _cell.Get()) cell->OnSliderPointerDown();
}

void MusicSliderPress::OnPointerUp(engine::ui::PointerEventData&) {
  if (MusicCell* cell = _cell.Get()) cell->OnSliderPointerUp();
}

}  // namespace Skitmaster
