/*
 * Shows a prompt with a text field and passes the typed text to a callback. For the full dialog, a
 * detached template is built and copied under the parent; Awake on the copy finds the field and
 * hooks its edits and the forward arrow. The arrow fades the dialog and calls back, while removal
 * is a separate step through Dismiss. The smaller popup stays inactive as its own template:
 * opening it makes a copy, and an entry runs the action and destroys that copy.
 */
#include "ui/textinput/titling_dialog.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/math/math_utils.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/styled_label.h"
#include "ui/styles/ui_styles.h"
#include "ui/textinput/vorlo_input_field.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Vec2 = engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

namespace {

constexpr float kFocusDelay = 0.5f;
// Alpha of the prompt until typing starts; AnimateHeader fades it to 1.
constexpr float kHeaderStartAlpha = 0.75f;
constexpr float kBackdropAlpha = 0.84f;  // dark enough that the name reads over any screen

}  // namespace

// --- TitlingDialog --------------------------------------------------------------------

std::shared_ptr<SceneObject> TitlingDialog::BuildTemplate() {
  auto root = SceneObject::CreateDetached(TEMPLATE_NAME);
  root->AddComponent<RectTransform>()->StretchToParent();
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  // Starts invisible; Display fades the copy in.
  group->SetAlpha(0.0f);
  // The screen behind dims into a night sky, and takes no taps.
  auto* dim = root->AddComponent<engine::ui::Image>();
  UIStyles* styles = UIStyles::Instance();
  const Color night = styles ? styles->ColorOrDefault(UIStyles::EColorStyles::BackgroundVignette)
                             : Color(0.1f, 0.08f, 0.25f, 0.7f);
  dim->SetColor(ColorExtensions::GetWithAlpha(night, kBackdropAlpha));

  StyledLabel header =
      StyledLabel::Create(root.get(), "Header", "", UIStyles::EFontStyles::Display1, UIStyles::EColorStyles::Light);
  header.rect->PlaceAt(Vec2(0.5f), Vec2(0.0f), Vec2(1000.0f, 96.0f));
  auto* headerGroup = header.rect->sceneObject()->AddComponent<engine::ui::CanvasGroup>();
  headerGroup->SetAlpha(kHeaderStartAlpha);
  // The prompt lies over the name field until AnimateHeader moves it, so it must let taps through.
  headerGroup->SetBlocksRaycasts(false);

  auto* field = SceneObject::Create("NameField", root.get());
  field->AddComponent<RectTransform>()->PlaceAt(Vec2(0.5f), Vec2(0.0f, -20.0f), Vec2(760.0f, 110.0f));
  field->AddComponent<VorloInputField>(VorloInputField::StandardSettings("", "Type a name"));

  // These references point at the template's own parts; RemapReferences turns them to the copy's.
  root->AddComponent<TitlingDialog>()->SetParts(header.style, headerGroup, group);
  return root;
}

void TitlingDialog::RemapReferences(const engine::ReferenceMap& map) {
  // `_inputField` is left out because Awake looks it up in the copy. Without remapping, a copy
  // would fade and retitle the template's parts.
  map.Remap(_header);
  map.Remap(_headerGroup);
  map.Remap(_canvasGroup);
}

void TitlingDialog::Awake() {
  _inputField = sceneObject()->GetComponentInChildren<VorloInputField>(true);
  if (auto* field = _inputField.Get()) {
    engine::Ref<TitlingDialog> self(this);
    // The prompt moves up once the child starts typing.
    field->OnValueChange().Add([self](const std::string&) {
      if (self) self->AnimateHeader();
    });
  }
  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<TitlingDialog> self(this);
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &TitlingDialog::OnForward),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavLight, "",
        std::nullopt, false);
  }
  // On a phone the keyboard would cover the dialog: the child taps the field instead.
  if (!ScreenUtils::IsAndroidPhone()) {
    engine::Ref<TitlingDialog> self(this);
    ComponentExtensions::PerformAfter(this, kFocusDelay, [self] {
      if (!self) return;
      if (auto* field = self->_inputField.Get()) field->Focus();
    });
  }
}

void TitlingDialog::OnForward() {
  // A press that comes while the callback runs is dropped, not queued.
  if (_forwardRunning) return;
  _forwardRunning = true;
  if (auto* group = _canvasGroup.Get()) {
    platform::tween::FadeTo(group, 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION);
  }
  engine::Ref<TitlingDialog> self(this);
  // The text and the callback are copied first, because the callback may destroy the dialog or
  // replace `_callback`; `self` then tells whether the member can still be written.
  const std::string text = _inputField ? _inputField->Text() : std::string();
  if (auto callback = _callback) engine::Guarded([&] { callback(text); });
  if (self) _forwardRunning = false;
}

TitlingDialog* TitlingDialog::Display(const std::string& prompt, SceneObject* parent,
                                      std::function<void(const std::string&)> result,
                                      std::function<void()> onDialogDismiss) {
  std::shared_ptr<SceneObject> prefab = BuildTemplate();
  // Made into the parent's rectangle, which it covers.
  SceneObject* instance = engine::ui::InstantiateUI(*prefab, parent);
  auto* dialog = instance->GetComponent<TitlingDialog>();
  if (!dialog) {
    engine::Log::Error("The template \"TitlingDialog\" holds no titling dialog");
    engine::Object::Destroy(instance);
    return nullptr;
  }
  if (auto* header = dialog->_header.Get()) {
    header->SetTextString(prompt);
    // Comes before the field measures the prompt: SetAlternativePlaceholder reads its preferred
    // width to place the caret and widen the underline.
    header->Apply();
    // `_inputField` is set by Awake, so that must have run on the copy by now; otherwise this step
    // is skipped.
    if (auto* field = dialog->_inputField.Get()) field->SetAlternativePlaceholder(header->GetComponent<engine::ui::Text>());
  }
  dialog->_onDialogDismiss = std::move(onDialogDismiss);
  dialog->_callback = std::move(result);
  if (auto* group = dialog->_canvasGroup.Get()) {
    platform::tween::FadeTo(group, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION);
  }
  return dialog;
}

void TitlingDialog::AnimateHeader() {
  if (_headerAnimationStarted) return;
  // Each text change calls this method; the flag keeps later ones from restarting the tweens.
  _headerAnimationStarted = true;
  auto* header = _header.Get();
  if (!header) return;
  const float duration = AnimationConstants::DEFAULT_ANIMATION_DURATION;
  auto ease = AnimationConstants::ONSCREEN_TWEEN_EASE();
  if (auto* rt = dynamic_cast<RectTransform*>(header->transform())) {
    // Measured from the centre anchor: 250 units up clears the 110-unit field, and the scale below
    // makes the 1000-unit prompt 700 wide.
    platform::tween::AnchorPosTo(rt, Vec2(0.0f, 250.0f), duration).SetEase(ease);
  }
  // Flat UI keeps its depth scale: a zero would leave no inverse for hit tests.
  platform::tween::ScaleTo(header->transform(), Vector3(0.7f, 0.7f, 1.0f), duration).SetEase(ease);
  if (auto* group = _headerGroup.Get()) platform::tween::FadeTo(group, 1.0f, duration).SetEase(ease);
}

void TitlingDialog::Dismiss() {
  // A second call would start a second fade and run `_onDialogDismiss` twice.
  if (_dismissing) return;
  _dismissing = true;
  StartTask(FadeOutAndDestroy());
}

engine::FrameTask TitlingDialog::FadeOutAndDestroy() {
  if (auto* group = _canvasGroup.Get()) {
    // A fade from Display or OnForward may still be driving this alpha and would work against the
    // new one.
    platform::tween::Tweens::Kill(group);
    platform::tween::Tween fade = platform::tween::FadeTo(group, 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION);
    auto wait = fade.WaitForCompletion();
    co_await wait;
  }
  // Runs after the fade and before Destroy, so the dialog still exists during the call.
  if (_onDialogDismiss) {
    auto dismissed = _onDialogDismiss;
    engine::Guarded(dismissed);
  }
  engine::Object::Destroy(sceneObject());
}

// --- InputPopup ----------------------------------------------------------------------------

InputPopup* InputPopup::Create(SceneObject* parent) {
  auto* root = SceneObject::Create("InputPopup", parent);
  root->AddComponent<RectTransform>()->StretchToParent();
  UIStyles* styles = UIStyles::Instance();
  root->AddComponent<engine::ui::Image>()->SetColor(
      styles ? styles->ColorOrDefault(UIStyles::EColorStyles::BackgroundVignette) : Color(0.1f, 0.08f, 0.25f, 0.7f));
  auto* fieldObject = SceneObject::Create("Field", root);
  fieldObject->AddComponent<RectTransform>()->PlaceAt(Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 90.0f));
  // This image is both the faint box and the tap target; the text on top ignores taps so that they
  // reach it.
  auto* hit = fieldObject->AddComponent<engine::ui::Image>();
  hit->SetColor(Color(1.0f, 1.0f, 1.0f, 0.15f));
  auto* field = fieldObject->AddComponent<engine::ui::InputField>();
  field->SetTargetGraphic(hit);
  auto* textObject = SceneObject::Create("Text", fieldObject);
  textObject->AddComponent<RectTransform>()->StretchToParent();
  auto* text = textObject->AddComponent<engine::ui::Text>();
  text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  text->SetRaycastTarget(false);
  if (styles) {
    const auto style = styles->FontStyleOrDefault(UIStyles::EFontStyles::Headline2);
    text->SetFont(style.Font);
    text->SetFontSize(style.Size);
    text->SetColor(styles->ColorOrDefault(UIStyles::EColorStyles::Light));
  }
  field->SetTextComponent(text);
  // The root is off before the component joins it: Awake reads `_inputField`, which is filled in
  // after AddComponent, so it must not run until Open activates a copy.
  root->SetActive(false);
  auto* popup = root->AddComponent<InputPopup>();
  popup->_inputField = field;
  return popup;
}

void InputPopup::Awake() {
  if (auto* field = _inputField.Get()) {
    engine::Ref<InputPopup> self(this);
    // Return on the keyboard enters the text.
    field->onSubmit().Add([self](const std::string&) {
      if (self) self->OnInputEntry();
    });
  }
}

InputPopup* InputPopup::Open(std::function<void(const std::string&)> action) {
  // This object stays inactive, so it can be opened again; RemapReferences gives the copy its own
  // field.
  SceneObject* copy = SceneObject::Instantiate(*sceneObject(), sceneObject()->parent(), false);
  copy->SetActive(true);
  auto* popup = copy->GetComponent<InputPopup>();
  if (popup) popup->_inputAction = std::move(action);
  return popup;
}

void InputPopup::OnInputEntry() {
  if (_inputAction) {
    const std::string text = _inputField ? _inputField->text() : std::string();
    // Copied so that the function being run survives if the action replaces or clears
    // `_inputAction`.
    auto action = _inputAction;
    try {
      // A throw stops at the handlers below, so the popup still closes.
      action(text);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("InputPopup: ") + e.what());
    } catch (...) {
      engine::Log::Error("InputPopup: the input action failed");
    }
  }
  // Cleared so that a further entry arriving before the object is gone hands over nothing.
  _inputAction = nullptr;
  engine::Object::Destroy(sceneObject());
}

}  // namespace Skitmaster
