/*
 * Builds the standard button from a detached template, then styles, sizes and animates it. On
 * Start the host clones the template under itself and pushes style, content and click wiring into
 * the clone through the ButtonData on its root. A measurement at the end of the frame then gives
 * the host the size of the drawn background. A restyle requested before the build just stores its
 * arguments, which the build applies later. The other components stand apart: one clones a
 * template unstyled, one tints several graphics with a button's state, and one flips a boolean on
 * each click and recolours a graphic.
 */
#include "ui/buttons/button_prefabber.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/generic_tweener.h"
#include "framework/anim/animation_constants.h"
#include "framework/math/math_utils.h"
#include "platform/tween/ui_tweens.h"
#include "ui/graphics/drawn_graphics.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

// --- ButtonData ---------------------------------------------------------------

void ButtonData::Wire(SceneObject* background, SceneObject* dropShadow, engine::ui::Button* button,
                      engine::ui::Image* icon, engine::ui::Text* text, engine::ui::CanvasGroup* group) {
  _background = background;
  _dropShadow = dropShadow;
  _button = button;
  _icon = icon;
  _text = text;
  _canvasGroup = group;
}

// Passes each reference through the map so that a copied ButtonData can name the parts of its own
// copy instead of those it was copied from. A part added to Wire needs a line here as well.
void ButtonData::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_background);
  map.Remap(_dropShadow);
  map.Remap(_button);
  map.Remap(_icon);
  map.Remap(_text);
  map.Remap(_canvasGroup);
}

// --- The template ---------------------------------------------------------------

namespace {

// A rectangle of `size` in the middle of its parent, for the layout group to place.
void AddRect(SceneObject* o, Vector2 size) { o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), size); }

}  // namespace

// Builds the whole tree without a parent and hands ownership to the caller. The parts are created
// from back to front: shadow, background, then icon and label.
std::shared_ptr<SceneObject> ButtonTemplates::Standard() {
  auto root = SceneObject::CreateDetached("Button");
  // A band across its host, as high as the button.
  auto* rootRect = root->AddComponent<RectTransform>();
  // The anchors span the host's width but meet at half its height. The width therefore follows the
  // host, while sizeDelta.y is the height itself, which UpdateButtonStyle writes and UpdateSize
  // reads back.
  rootRect->StretchBetween(Vector2(0.0f, 0.5f), Vector2(1.0f, 0.5f));
  rootRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 96.0f);
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  auto* layout = root->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Without forced expansion the icon and label stay together in the middle instead of spreading
  // over the band.
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  auto* data = root->AddComponent<ButtonData>();

  auto* shadow = SceneObject::Create("DropShadow", root.get());
  AddRect(shadow, Vector2(96.0f));
  auto* shadowCircle = shadow->AddComponent<UICircle>();
  shadowCircle->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  shadowCircle->SetFadeWidth(12);
  shadowCircle->SetRaycastTarget(false);
  // The shadow takes no slot in the row; UpdateSize places it by copying the background's
  // rectangle.
  shadow->AddComponent<engine::ui::LayoutElement>()->SetIgnoreLayout(true);

  auto* background = SceneObject::Create("Background", root.get());
  AddRect(background, Vector2(96.0f));
  auto* circle = background->AddComponent<UICircle>();
  circle->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  // Starts without a preferred size. UpdateSize fills it in and decides, by whether there is an
  // icon or label, if the background takes part in the row.
  background->AddComponent<engine::ui::LayoutElement>();
  auto* button = background->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(circle);
  engine::ui::ColorBlock colors;
  colors.pressedColor = Color(0.85f, 0.85f, 0.85f, 1.0f);
  button->SetColors(colors);

  auto* iconObject = SceneObject::Create("Icon", root.get());
  AddRect(iconObject, Vector2(48.0f));
  auto* icon = iconObject->AddComponent<engine::ui::Image>();
  // The icon and the label ignore the pointer, so a press on them reaches the background, which
  // carries the Button.
  icon->SetRaycastTarget(false);
  icon->SetPreserveAspect(true);
  iconObject->AddComponent<engine::ui::LayoutElement>();

  auto* textObject = SceneObject::Create("Text", root.get());
  AddRect(textObject, Vector2(10.0f, 40.0f));
  auto* text = textObject->AddComponent<engine::ui::Text>();
  text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  text->SetRaycastTarget(false);

  // The click every standard button answers a tap with (the host plays it).
  auto* click = SceneObject::Create("ClickSound", root.get());
  click->AddComponent<RectTransform>();
  // Kept out of the layout so that this invisible object adds neither width nor spacing to the
  // row. UpdateButtonStyle later finds its AudioSource by searching the instance's children.
  click->AddComponent<engine::ui::LayoutElement>()->SetIgnoreLayout(true);
  click->AddComponent<engine::AudioSource>();
  click->AddComponent<UISoundStyle>()->SetSoundKey(UIStyles::ESoundStyles::NavigationClick);

  data->Wire(background, shadow, button, icon, text, group);
  return root;
}

// --- ButtonPrefabber ----------------------------------------------------------------

void ButtonPrefabber::Start() { ReloadPrefab(); }

// Clears the host, clones the template, styles the clone and then records the resting scales.
// _instance and _data have to be set before the styling call, which returns early without them.
void ButtonPrefabber::ReloadPrefab() {
  auto* self = sceneObject();
  // Hosts are stored without children; anything found is left over.
  auto children = self->children();
  for (auto& child : children) {
    engine::Log::Error("ButtonPrefabber should be saved with no children, they are getting trashed: " + child->name());
    engine::Object::DestroyImmediate(child.get());
  }
  // A template given through SetTemplate before Start wins; otherwise this host builds a standard
  // one of its own.
  if (!_template) _template = ButtonTemplates::Standard();
  SceneObject* instance = SceneObject::Instantiate(*_template, self, false);
  _instance = instance;
  // A localized text set before Start is kept. Without one the plain text becomes the label, and
  // raising the flag lets a later SetLocalizedText with that same string return at once.
  if (!_hasLocalizedText) {
    _localizedText = _text;
    _hasLocalizedText = true;
  }
  _data = instance->GetComponent<ButtonData>();
  // Passing the stored fields back in assigns each to itself, except _text, which takes over the
  // localized label.
  UpdateButtonStyle(_buttonStyleType, _icon, _localizedText, _backgroundColorMultiply);
  // Has to follow the styling, which sets interactability itself. As long as the button reports
  // that it is not interactable, Update finds no change from the initial false of
  // _lastChangedButtonInteractable and leaves the alpha at zero.
  if (_startInvisibleAndNonInteractable) {
    SetInteractable(false);
    SetAlpha(0.0f);
  }
  if (ButtonData* d = _data.Get()) {
    // The pulse starts from and returns to these scales. Taking them once at build time, rather
    // than at each click, keeps a second click during a pulse from adopting an enlarged size as
    // the resting one.
    if (d->Background()) _backgroundInitScale = d->Background()->transform()->localScale();
    if (d->DropShadow()) _dropShadowInitScale = d->DropShadow()->transform()->localScale();
  }
}

void ButtonPrefabber::UpdateButtonStyle(UIStyles::EButtonStyles buttonStyleType,
                                        std::shared_ptr<engine::render::Sprite> icon, const std::string& text,
                                        const Color& backgroundColorMultiply) {
  // True until a styling has reached a built instance. Calls made before the build return below
  // without raising the flag, so the build still counts as the first styling.
  const bool fromBuild = !_lastStyleApplied;
  _buttonStyleType = buttonStyleType;
  _icon = std::move(icon);
  _text = text;
  _backgroundColorMultiply = backgroundColorMultiply;
  ButtonData* data = _data.Get();
  if (!_instance || !data) return;
  _lastStyleApplied = true;

  UIStyles* styles = UIStyles::Instance();
  UIStyles::ButtonStyle style;
  if (styles) {
    style = styles->ButtonStyleOrDefault(buttonStyleType);
  } else {
    engine::Log::Warning("ButtonPrefabber: no UIStyles; the button is unstyled");
    // The other style fields keep their defaults; this height matches the one the template starts
    // with.
    style.Height = 96;
  }
  // On a small screen a height of 96 is enlarged, while one of 100 is not. The same factor goes
  // into the height, icon size, spacing and side paddings, so their proportions hold.
  const float scale = (ScreenUtils::IsSmallScreen() && style.Height < 100) ? UIStyles::SMALL_SCREEN_SIZE_SCALE : 1.0f;
  const Color background = styles ? styles->ColorOrDefault(style.BackgroundColor) : Color::White();
  const Color content = styles ? styles->ColorOrDefault(style.ContentColor) : Color::Black();
  const Color shadow = styles ? styles->ColorOrDefault(style.ShadowColor) : Color(0, 0, 0, 0.25f);
  UIStyles::FontStyle font = styles ? styles->FontStyleOrDefault(style.FontStyle) : UIStyles::FontStyle{};

  auto* rootRect = dynamic_cast<RectTransform*>(_instance->transform());
  const float height = scale * static_cast<float>(style.Height);
  // Zero width here means no difference from the host's width, because the root's anchors stretch
  // across it.
  if (rootRect) rootRect->SetSizeDelta(Vector2(0.0f, height));

  // Click wiring: the instance's button raises this host's event.
  if (engine::ui::Button* button = data->Button()) {
    // Cleared first, or every restyle would add another listener and one tap would raise the
    // host's event several times.
    button->onClick().Clear();
    button->onClick().Add([this] { _onClick.Invoke(); });
  }
  // The first styling keeps listeners that screens added before the build. A later restyle drops
  // the runtime ones, among them the sound and the pulse added below, which would otherwise
  // double. A screen has to add its own listeners again after a restyle.
  if (!fromBuild) _onClick.RemoveAllListeners();
  if (auto* source = _instance->GetComponentInChildren<engine::AudioSource>(true)) {
    // The listener holds a Ref and tests it on each click, since the source may be destroyed while
    // the event lives on.
    engine::Ref<engine::AudioSource> src(source);
    _onClick.AddListener([src] {
      if (src) src->Play();
    });
  }
  _onClick.AddListener([this] { PlayClickAnimation(); });

  if (SceneObject* bg = data->Background()) {
    // The two colours multiply, so a white multiplier leaves the style's colour as it is.
    if (auto* g = bg->GetComponent<engine::ui::Graphic>()) g->SetColor(background * backgroundColorMultiply);
  }
  if (SceneObject* ds = data->DropShadow()) {
    if (auto* g = ds->GetComponent<engine::ui::Graphic>()) g->SetColor(shadow);
  }
  if (engine::ui::Image* iconImage = data->Icon()) {
    // Switching the object off, rather than just clearing the sprite, frees its slot in the row
    // and tells UpdateSize that there is no icon.
    iconImage->sceneObject()->SetActive(_icon != nullptr);
    if (_icon) {
      iconImage->SetColor(content);
      iconImage->SetSprite(_icon);
      if (auto* le = iconImage->GetComponent<engine::ui::LayoutElement>()) {
        le->SetPreferredWidth(scale * static_cast<float>(style.IconSize));
        le->SetPreferredHeight(scale * static_cast<float>(style.IconSize));
      }
    }
  }
  if (engine::ui::Text* label = data->Text()) {
    UIStyles::UpdateText(label, styles ? &font : nullptr, text, content);
    // A label sits on one line; the button grows to it.
    label->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Overflow);
    label->sceneObject()->SetActive(!text.empty());
  }
  if (auto* layout = _instance->GetComponent<engine::ui::HorizontalLayoutGroup>()) {
    layout->SetSpacing(scale * static_cast<float>(style.Spacing));
    // Starting from the current padding keeps its top and bottom. The casts cut off any fraction
    // of the scaled sides.
    engine::ui::RectOffset pad = layout->padding();
    pad.left = static_cast<int>(scale * static_cast<float>(style.LeftPadding));
    pad.right = static_cast<int>(scale * static_cast<float>(style.RightPadding));
    layout->SetPadding(pad);
  }
  // Has to come before the raycast setting below: on a change SetInteractable also writes the
  // group's raycast blocking, and the override must have the last word here.
  SetInteractable(!_disableButtonInteraction);
  if (engine::ui::CanvasGroup* group = data->ButtonCanvasGroup()) {
    const bool blocks = _blocksRaycastsOverride == BlocksRaycastsOverride::BlocksRaycasts ||
                        (_blocksRaycastsOverride == BlocksRaycastsOverride::BlocksRaycastsIfInteractable &&
                         !_disableButtonInteraction);
    group->SetBlocksRaycasts(blocks);
  }
  if (engine::ui::Button* button = data->Button()) button->SetEnabled(!_disableButtonInteraction);
  // Activation comes before scheduling, which tests whether the host is active. If it already runs
  // OnEnable and queues a measurement, the call below finds the flag raised and adds no second
  // one.
  sceneObject()->SetActive(true);
  ScheduleSizeUpdate();
}

// Folds several requests within a frame into one measurement at its end. A host that is not active
// and enabled starts no task and is measured on the spot.
void ButtonPrefabber::ScheduleSizeUpdate() {
  if (_sizeUpdateQueued || !isActiveAndEnabled()) {
    // Measured when the host is next enabled.
    if (!isActiveAndEnabled()) UpdateSize();
    return;
  }
  _sizeUpdateQueued = true;
  StartTask(SizeAtEndOfFrame());
}

engine::FrameTask ButtonPrefabber::SizeAtEndOfFrame() {
  co_await engine::EndOfFrame();
  // Lowered before measuring, so that a request made from here on can queue a new task.
  _sizeUpdateQueued = false;
  UpdateSize();
}

void ButtonPrefabber::OnEnable() {
  // The first enabling may come before Start, when there is nothing to measure yet; the build then
  // schedules its own measurement.
  if (_instance) ScheduleSizeUpdate();
}

// Settles the background's width, lets the circle draw at that size, and passes the drawn size on
// to the host, the background and its layout element. The row and the shadow come last because
// both depend on that result.
void ButtonPrefabber::UpdateSize() {
  ButtonData* data = _data.Get();
  if (!data || !data->Background()) return;
  SceneObject* bg = data->Background();
  auto* bgRect = dynamic_cast<RectTransform*>(bg->transform());
  auto* circle = bg->GetComponent<UICircle>();
  auto* rootRect = dynamic_cast<RectTransform*>(_instance->transform());
  auto* layout = _instance->GetComponent<engine::ui::HorizontalLayoutGroup>();
  auto* le = bg->GetComponent<engine::ui::LayoutElement>();
  if (!bgRect || !circle || !rootRect) return;
  const bool hasContent = (data->Icon() && data->Icon()->sceneObject()->activeSelf()) ||
                          (data->Text() && data->Text()->sceneObject()->activeSelf());
  // With content the background lies behind the row; without it the background is what the row
  // lays out. This is set before LayoutPreferred is read, so that a preferred width left from an
  // earlier pass does not count as content.
  if (le) le->SetIgnoreLayout(hasContent);
  const float height = rootRect->sizeDelta().y;
  // The background spans the content; the circle then says what it drew.
  if (hasContent) {
    // Out of the layout it sits centred behind the content, as wide as the
    // content (the layout may have placed it by its edges while it took part).
    const Vector2 size = layout ? Vector2(layout->LayoutPreferred(0), height) : bgRect->sizeDelta();
    bgRect->PlaceAt(Vector2(0.5f), Vector2(0.0f), size);
  }
  // Called for its effect, not its result: coming after the resize, it lets the width and height
  // read below describe the new shape.
  circle->GetMesh();
  const float w = circle->MeshWidth(), h = circle->MeshHeight();
  // The root stretches across the host, so the host is resized before SetLayout centres the row in
  // it.
  if (auto* hostRect = dynamic_cast<RectTransform*>(transform())) hostRect->SetSizeDelta(Vector2(w, h));
  bgRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, w);
  bgRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
  if (le) {
    le->SetPreferredWidth(w);
    le->SetPreferredHeight(h);
  }
  if (layout) layout->SetLayout();
  // The shadow lies under the background, a little lower.
  if (SceneObject* ds = data->DropShadow()) {
    if (auto* dsRect = dynamic_cast<RectTransform*>(ds->transform())) {
      // Placed after SetLayout, which may move the background. For a drawn height of 100 the
      // shadow sits 6 units lower.
      dsRect->CopyPlacementFrom(*bgRect, Vector2(0.0f, -0.06f * h));
    }
  }
}

void ButtonPrefabber::SetInteractable(bool value) {
  // A repeated value leaves the group untouched. On a change raycast blocking goes along with
  // interactability, so a button switched off here lets the pointer through to what lies behind.
  if (value == _interactable) return;
  _interactable = value;
  if (engine::ui::CanvasGroup* g = CanvasGroup()) {
    g->SetInteractable(value);
    g->SetBlocksRaycasts(value);
  }
}

engine::ui::CanvasGroup* ButtonPrefabber::CanvasGroup() const {
  ButtonData* d = _data.Get();
  return d ? d->ButtonCanvasGroup() : nullptr;
}

void ButtonPrefabber::SetAlpha(float alpha) {
  if (engine::ui::CanvasGroup* g = CanvasGroup()) g->SetAlpha(alpha);
}

// Polls the button, so a change is noticed whichever way it came about. The alpha is written just
// on a change, which leaves values set elsewhere, such as the brief hiding in SetLocalizedText,
// alone in between.
void ButtonPrefabber::Update() {
  ButtonData* d = _data.Get();
  if (!d || !d->Button()) return;
  const bool interactable = d->Button()->IsInteractable();
  if (interactable != _lastChangedButtonInteractable) {
    // A button that turns non-interactable fades to 0.1, but one whose interaction is disabled by
    // setting stays at full alpha, as it serves for display.
    SetAlpha(interactable || _disableButtonInteraction ? 1.0f : NON_INTERACTABLE_ALPHA);
    _lastChangedButtonInteractable = interactable;
  }
}

void ButtonPrefabber::SetLocalizedText(const std::string& value) {
  // The flag tells "not set yet" from an empty string, so a first empty value is still recorded.
  if (_hasLocalizedText && value == _localizedText) return;
  _localizedText = value;
  _hasLocalizedText = true;
  ButtonData* d = _data.Get();
  if (!_instance || !d || !d->Text()) return;
  // Writes straight to the label instead of restyling, so the runtime click listeners survive a
  // change of language or wording.
  d->Text()->SetText(value);
  d->Text()->sceneObject()->SetActive(!_text.empty());
  if (sceneObject()->activeInHierarchy()) {
    ScheduleSizeUpdate();
    // The new text would show for a moment on a background of the old size. The button is hidden
    // until the next frame, by which time the measurement at the end of this one has run.
    SetAlpha(0.0f);
    StartTask(ShowNextFrame());
  }
}

engine::FrameTask ButtonPrefabber::ShowNextFrame() {
  co_await engine::NextFrame();
  SetAlpha(1.0f);
}

void ButtonPrefabber::PlayClickAnimation() {
  ButtonData* d = _data.Get();
  if (!d) return;
  using Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions;
  auto pulse = [](SceneObject* part, Vector3 initial) {
    if (!part) return;
    // The tween can outlast the part, so its callback holds a Ref and stops writing once the part
    // is gone.
    engine::Ref<SceneObject> ref(part);
    // The task only measures the length; the tweener runs by itself.
    (void)GenericTweenerExtensions::SetGenericTweener(
        part, AnimationConstants::DEFAULT_ANIMATION_DURATION, &AnimationConstants::ONSCREEN_TWEEN_CURVE,
        [ref, initial](float p) {
          if (!ref) return;
          // A triangle over the progress: p = 0 gives t = 0, 0.25 gives 0.5, 0.5 gives 1, and p =
          // 1 gives 0 again. The scale thus runs from 1 through 1.2 to 1.4 times the resting size
          // and back.
          const float t = 1.0f - 2.0f * std::abs(p - 0.5f);
          ref->transform()->SetLocalScale(initial + (initial * 1.4f - initial) * t);
        });
  };
  pulse(d->Background(), _backgroundInitScale);
  pulse(d->DropShadow(), _dropShadowInitScale);
}

// --- GenericPrefabber ---------------------------------------------------------------

void GenericPrefabber::Awake() {
  auto children = sceneObject()->children();
  for (auto& child : children) {
    engine::Log::Error("GenericPrefabber should be saved with no children, they are getting trashed");
    engine::Object::DestroyImmediate(child.get());
  }
  // The template has to be set before Awake runs; without one, Instance() stays null.
  if (_template) _instance = SceneObject::Instantiate(*_template, sceneObject(), false);
}

// --- MultiGraphicButton ---------------------------------------------------------------

void MultiGraphicButton::SetAdditionalTargetGraphics(std::vector<engine::ui::Graphic*> graphics) {
  // Replaces the earlier list. Null entries may be stored, since the transition skips empty
  // references.
  m_additionalTargetGraphics.clear();
  for (auto* g : graphics) m_additionalTargetGraphics.emplace_back(g);
}

void MultiGraphicButton::Update() {
  Button::Update();
  const State state = currentState();
  // _shownState starts as Normal, so the separate flag is needed to apply the colours on the first
  // update. That first change is instant; later ones fade.
  if (!_shownOnce || state != _shownState) {
    DoStateTransition(state, !_shownOnce);
    _shownState = state;
    _shownOnce = true;
  }
}

void MultiGraphicButton::DoStateTransition(State state, bool instant) {
  if (!sceneObject()->activeInHierarchy()) return;
  const engine::ui::ColorBlock& c = colors();
  Color target;
  switch (state) {
    case State::Normal: target = c.normalColor; break;
    case State::Highlighted: target = c.highlightedColor; break;
    case State::Pressed: target = c.pressedColor; break;
    case State::Disabled: target = c.disabledColor; break;
    default: target = Color::Black(); break;
  }
  target = target * c.colorMultiplier;
  const float duration = instant ? 0.0f : c.fadeDuration;
  if (auto* g = targetGraphic()) g->CrossFadeColor(target, duration, true);
  // The extra graphics get the same target and duration as the main one, which keeps the fades in
  // step.
  for (auto& ref : m_additionalTargetGraphics) {
    if (auto* g = ref.Get()) g->CrossFadeColor(target, duration, true);
  }
}

// --- ToggleButton ----------------------------------------------------------------

void ToggleButton::Awake() {
  if (auto* button = GetComponent<engine::ui::Button>()) {
    // The listener belongs to the button, which can outlive this component, so it holds a Ref and
    // does nothing once the toggle is gone.
    engine::Ref<ToggleButton> self(this);
    button->onClick().Add([self] {
      if (self) self->SetState(!self->_state);
    });
  }
  // The starting colour is set at once, without the tween and without raising the toggle event.
  if (auto* g = _targetGraphic.Get()) g->SetColor(_state ? _activeStateColor : _inactiveStateColor);
}

void ToggleButton::SetState(bool state) {
  if (state == _state) return;
  // Stored before recolouring and notifying, so that a listener reading State() sees the new
  // value.
  _state = state;
  Recolor();
  _onToggle.Invoke(_state);
}

void ToggleButton::Recolor() {
  if (auto* g = _targetGraphic.Get()) {
    platform::tween::ColorTo(g, _state ? _activeStateColor : _inactiveStateColor, 0.25f);
  }
}

}  // namespace Skitmaster
