/*
 * Shows modal alerts built from named templates, and native one- or two-button dialogs. A template
 * is built once and cached as a detached object tree; presenting it instantiates a copy, fills in
 * the texts and slots, and returns a handle that refers to the copy's root component. Buttons,
 * timer, back key and handle all end an alert through the same method, whose done flag lets it
 * take effect once. Native dialogs skip the templates: a scene object holds the callbacks, listens
 * to the dialog events and destroys itself after the answer.
 */
#include "ui/alerts/alert.h"

#include <map>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/dialogs/native_dialogs.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

// --- Alert ---------------------------------------------------------------------

Alert::Alert(AlertPrefabBase* prefab) : _prefab(prefab) {}

AlertPrefabBase* Alert::Prefab() const { return _prefab.Get(); }

// A handle whose reference is empty counts as dismissed. That covers a default-constructed Alert
// and the one Present returns when it fails, so callers can poll the result without checking for
// failure first.
bool Alert::IsDismissed() const {
  AlertPrefabBase* p = _prefab.Get();
  return !p || p->IsDone();
}

void Alert::Dismiss() {
  if (AlertPrefabBase* p = _prefab.Get()) p->OnAlertDone();
}

// Both failures are logged and give an empty handle rather than an exception. In that case no
// callback from presentData is kept, so AlertDoneAction will not run.
Alert Alert::Present(const std::string& templateName, const PresentData& presentData) {
  std::shared_ptr<SceneObject> prefab = AlertTemplates::Get(templateName);
  if (!prefab) {
    engine::Log::Error("Alert: there is no alert template \"" + templateName + "\"");
    return Alert();
  }
  // The texts and actions below go onto this copy. Writing them to the cached template would carry
  // them over into the next alert of the same name.
  SceneObject* instance = SceneObject::Instantiate(*prefab);
  auto* alert = instance->GetComponent<AlertPrefabBase>();
  if (!alert) {
    engine::Log::Error("Alert: the template \"" + templateName + "\" has no alert on its root");
    engine::Object::Destroy(instance);
    return Alert();
  }
  // The alert answers its buttons from the frame it is drawn, also while the
  // screen under it is still entering or already leaving (its own events
  // are off then): it brings an event system of its own, which goes with it.
  if (!instance->GetComponent<engine::ui::EventSystem>()) instance->AddComponent<engine::ui::EventSystem>();
  alert->SetTitleText(presentData.Title);
  alert->SetMessageText(presentData.Message);
  // An empty std::function throws when it is called, so only a set action is added.
  if (presentData.AlertDoneAction) alert->AlertDone.Add(presentData.AlertDoneAction);
  // The index in Buttons is the slot number, so {nullopt, b} leaves slot 0 as the template made it
  // and configures slot 1 with b.
  for (std::size_t i = 0; i < presentData.Buttons.size(); ++i) {
    if (presentData.Buttons[i]) alert->SetupButton(static_cast<int>(i), *presentData.Buttons[i]);
  }
  return Alert(alert);
}

// Packs the flat arguments into a PresentData with exactly two button entries. A template with
// fewer slots ignores the surplus: on "StandardAlert" a second button text falls past the end of
// both lists in SetupButton.
Alert Alert::Present(const std::string& templateName, const std::string& title, const std::string& message,
                     const std::string& button1Text, std::function<void()> button1Action,
                     const std::string& button2Text, std::function<void()> button2Action,
                     std::function<void()> alertDoneAction) {
  PresentData data;
  data.Title = title;
  data.Message = message;
  data.AlertDoneAction = std::move(alertDoneAction);
  auto slot = [&](const std::string& text, std::function<void()> action) {
    // Either a text or an action is enough to configure a slot. An action with an empty text keeps
    // the template's own label, for example "OK" on "StandardAlert", because SetupButton skips
    // empty texts.
    if (action || !text.empty()) {
      ButtonData b;
      b.Text = text;
      b.Action = std::move(action);
      data.Buttons.emplace_back(std::move(b));
    } else {
      // The placeholder keeps the positions right: without it, a call that gives only button 2
      // would configure slot 0.
      data.Buttons.emplace_back(std::nullopt);
    }
  };
  slot(button1Text, std::move(button1Action));
  slot(button2Text, std::move(button2Action));
  return Present(templateName, data);
}

// --- AlertPrefabBase ---------------------------------------------------------------

void AlertPrefabBase::Awake() {
  // The token is kept so that exactly this entry can be removed later, and _hasHandler records
  // that there is one to remove. Without a GlobalUI the alert still works through its buttons,
  // timer and Dismiss.
  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<AlertPrefabBase> self(this);
    _backKeyToken = ui->PushHardwareBackButtonHandler(engine::WhileAlive(self, &AlertPrefabBase::OnAlertDone));
    _hasHandler = true;
  } else {
    engine::Log::Warning("Alert: no GlobalUI; the back key will not close this alert");
  }
}

// The delay is set on the template and reaches the presented copy through the copy constructor,
// which carries over _autoDismissAfter but not the done flag, the back-key token or the AlertDone
// listeners.
void AlertPrefabBase::Start() {
  if (_autoDismissAfter > 0.0f) StartTask(AutoDismiss());
}

engine::FrameTask AlertPrefabBase::AutoDismiss() {
  co_await engine::Seconds(_autoDismissAfter);
  // If a button or the back key was quicker, the done flag turns this call into nothing.
  OnAlertDone();
}

void AlertPrefabBase::OnAlertDone() {
  if (_done) return;
  // Set before anything else runs, so an AlertDone listener that calls Dismiss returns at the
  // check above instead of ending the alert a second time.
  _done = true;
  if (_hasHandler) {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveHardwareBackButtonHandler(_backKeyToken);
    // Cleared so that OnDestroy does not remove the same token again.
    _hasHandler = false;
  }
  engine::Object::Destroy(sceneObject());
  // AlertDone is a member of the component just passed to Destroy, so this step relies on the
  // component outliving that call. Listeners already see IsDone() as true.
  if (!AlertDone.Empty()) AlertDone.Invoke();
}

// Runs after a normal end as well, where the handler is already gone. When the object is destroyed
// without OnAlertDone, the alert ends silently: AlertDone is not invoked here.
void AlertPrefabBase::OnDestroy() {
  // Taken away with its scene: its back-key entry must not outlive it.
  if (_hasHandler) {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveHardwareBackButtonHandler(_backKeyToken);
    _hasHandler = false;
  }
  _done = true;
}

// --- With prefabber buttons ---------------------------------------------------------

void AlertPrefabWithPrefabberButtons::SetParts(UIFontStyle* title, UIFontStyle* message,
                                               std::vector<ButtonPrefabber*> buttons,
                                               std::vector<UIFontStyle*> buttonTexts) {
  // Positions in the two lists are slot numbers, so buttons[i] and buttonTexts[i] must belong to
  // the same slot.
  _title = title;
  _message = message;
  _buttons.assign(buttons.begin(), buttons.end());
  _buttonTexts.assign(buttonTexts.begin(), buttonTexts.end());
}

// A copied component starts with references to the template's parts, and the map gets the chance
// to redirect them to the copy's own. A new Ref member has to be added here too, or the copy would
// go on pointing at the template.
void AlertPrefabWithPrefabberButtons::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_title);
  map.Remap(_message);
  for (auto& b : _buttons) map.Remap(b);
  for (auto& t : _buttonTexts) map.Remap(t);
}

void AlertPrefabWithPrefabberButtons::Awake() {
  AlertPrefabBase::Awake();
  // Every button of the template ends the alert (after its own action).
  engine::Ref<AlertPrefabBase> self(this);
  // Only buttons already in the list get the ending listener. One handed over by a later SetParts
  // would run its action but leave the alert open.
  for (auto& b : _buttons) {
    if (ButtonPrefabber* button = b.Get()) {
      button->OnClick().AddPersistentListener(engine::WhileAlive(self, &AlertPrefabBase::OnAlertDone));
    }
  }
}

void AlertPrefabWithPrefabberButtons::SetTitleText(const std::string& title) {
  if (auto* t = _title.Get()) t->SetTextString(title);
}

void AlertPrefabWithPrefabberButtons::SetMessageText(const std::string& message) {
  if (auto* m = _message.Get()) m->SetTextString(message);
}

// Label and button are looked up separately, so a slot with a label but no button still gets its
// text. Negative or too large indices are ignored.
void AlertPrefabWithPrefabberButtons::SetupButton(int i, const Alert::ButtonData& data) {
  if (i < 0) return;
  const auto index = static_cast<std::size_t>(i);
  if (!data.Text.empty() && index < _buttonTexts.size()) {
    if (auto* label = _buttonTexts[index].Get()) label->SetTextString(data.Text);
  }
  if (index >= _buttons.size()) return;
  ButtonPrefabber* button = _buttons[index].Get();
  if (!button) return;
  if (data.Action) button->OnClick().AddListener(data.Action);
  // UpdateButtonStyle takes all four values at once, so whatever the caller left out is read back
  // from the button. Giving only an icon for slot 0 of "DeleteOrCancelAlert" therefore keeps the
  // AlertWarning style. The caller's text is not passed here, as it went to the separate label
  // above.
  const UIStyles::EButtonStyles style = data.StyleType.value_or(button->ButtonStyleType());
  auto icon = data.Icon ? data.Icon : button->Icon();
  button->UpdateButtonStyle(style, icon, button->Text(), button->BackgroundColorMultiply());
}

// --- With engine buttons -------------------------------------------------------------

void AlertPrefabWithEngineButtons::SetParts(UIFontStyle* title, UIFontStyle* message,
                                            std::vector<engine::ui::Button*> buttons) {
  _title = title;
  _message = message;
  _buttons.assign(buttons.begin(), buttons.end());
}

// Keep this in step with the Ref members, as each of them needs remapping after a copy.
void AlertPrefabWithEngineButtons::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_title);
  map.Remap(_message);
  for (auto& b : _buttons) map.Remap(b);
}

void AlertPrefabWithEngineButtons::Awake() {
  AlertPrefabBase::Awake();
  engine::Ref<AlertPrefabBase> self(this);
  for (auto& b : _buttons) {
    if (auto* button = b.Get()) button->onClick().Add(engine::WhileAlive(self, &AlertPrefabBase::OnAlertDone));
  }
}

void AlertPrefabWithEngineButtons::SetTitleText(const std::string& title) {
  if (auto* t = _title.Get()) t->SetTextString(title);
}

void AlertPrefabWithEngineButtons::SetMessageText(const std::string& message) {
  if (auto* m = _message.Get()) m->SetTextString(message);
}

void AlertPrefabWithEngineButtons::AddClickEvent(int i, std::function<void()> action) {
  if (i < 0 || static_cast<std::size_t>(i) >= _buttons.size()) return;
  if (auto* button = _buttons[static_cast<std::size_t>(i)].Get()) {
    button->onClick().Add(std::move(action));
  }
}

// The label is found by searching under the button, since this variant is given no list of labels.
// The search must find exactly one text; with none or several the target is unclear, so nothing is
// changed and a warning is logged unless the text is empty.
void AlertPrefabWithEngineButtons::SetButtonText(int i, const std::string& text) {
  if (i < 0 || static_cast<std::size_t>(i) >= _buttons.size()) return;
  auto* button = _buttons[static_cast<std::size_t>(i)].Get();
  if (!button) return;
  auto texts = button->sceneObject()->GetComponentsInChildren<engine::ui::Text>(true);
  if (texts.size() == 1) {
    texts[0]->SetText(text);
  } else if (!text.empty()) {
    engine::Log::Warning("Invalid alert prefab.");
  }
}

void AlertPrefabWithEngineButtons::SetupButton(int i, const Alert::ButtonData& data) {
  if (i < 0 || static_cast<std::size_t>(i) >= _buttons.size()) return;
  if (data.Action) AddClickEvent(i, data.Action);
  if (!data.Text.empty()) SetButtonText(i, data.Text);
  // Icon and style are not applied by this variant. The action and text from the same data have
  // already taken effect by now.
  if (data.Icon || data.StyleType) engine::Log::Warning("Unsupported button data.");
}

// --- Templates ----------------------------------------------------------------------

namespace {

// Holds the builders by name and, apart from them, the templates already built. A name can be in
// the first map and not yet in the second.
struct TemplateRegistry {
  std::map<std::string, AlertTemplates::Builder> builders;
  std::map<std::string, std::shared_ptr<SceneObject>> built;
  TemplateRegistry() {
    builders["StandardAlert"] = &AlertTemplates::BuildStandardAlert;
    builders["TimedMessageAlert"] = &AlertTemplates::BuildTimedMessageAlert;
    builders["DeleteOrCancelAlert"] = &AlertTemplates::BuildDeleteOrCancelAlert;
  }
};

TemplateRegistry& Templates() {
  // Created on the first call, so Register can be used even during static initialisation, and the
  // built-in names are in place before a caller's builder can replace one of them.
  static TemplateRegistry r;
  return r;
}

// A rectangle centred `pos` from the middle of its parent.
RectTransform* Centred(SceneObject* o, Vector2 pos, Vector2 size) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->PlaceAt(Vector2(0.5f), pos, size);
  return rt;
}

UIFontStyle* StyledText(SceneObject* parent, const char* name, UIStyles::EFontStyles style, UIStyles::EColorStyles color,
                        Vector2 pos, Vector2 size, const std::string& text = {}) {
  StyledLabel label = StyledLabel::Create(parent, name, text, style, color);
  label.rect->PlaceAt(Vector2(0.5f), pos, size);
  return label.style;
}

// The title and the message keep every word inside their part of the card.
UIFontStyle* FittedText(SceneObject* parent, const char* name, UIStyles::EFontStyles style, Vector2 pos, Vector2 size) {
  UIFontStyle* text = StyledText(parent, name, style, UIStyles::EColorStyles::Dark, pos, size);
  text->SetShrinkToFit(true);
  return text;
}

// The root pointer owns the whole tree. The other pointers look into it and are valid only while
// the root lives, which is why the builders return root.
struct Frame {
  std::shared_ptr<SceneObject> root;
  SceneObject* card = nullptr;
  UIFontStyle* title = nullptr;
  UIFontStyle* message = nullptr;
};

// Dimmed backdrop, a friendly card with a title and a message: in the
// middle of the screen, or hanging from its top edge (over a stage's sky,
// clear of a cast that stands on the middle line, so that nobody seems to
// vanish while the card shows).
Frame MakeFrame(const char* name, Vector2 cardSize, bool atTop = false) {
  // Shared by card and shadow so that both get the same size and anchoring and differ only in
  // dropY. At the top, the card's upper edge lies 56 below the screen edge and the shadow's, with
  // dropY -10, lies 66 below it.
  auto place = [&](SceneObject* o, float dropY) {
    auto* rt = o->AddComponent<RectTransform>();
    if (atTop) {
      rt->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -AlertTemplates::CARD_TOP_MARGIN + dropY), cardSize, Vector2(0.5f, 1.0f));
    } else {
      rt->PlaceAt(Vector2(0.5f), Vector2(0.0f, dropY), cardSize);
    }
  };
  Frame f;
  f.root = SceneObject::CreateDetached(name);
  f.root->AddComponent<RectTransform>();
  f.root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(20000);
  auto* dim = SceneObject::Create("Dim", f.root.get());
  dim->AddComponent<RectTransform>()->StretchToParent();
  dim->AddComponent<engine::ui::Image>()->SetColor(Color(0.1f, 0.05f, 0.2f, 0.55f));
  dim->AddComponent<UIColorStyle>()->SetColorKey(UIStyles::EColorStyles::HalfTransparentBlack);

  auto* shadow = SceneObject::Create("CardShadow", f.root.get());
  place(shadow, -10.0f);
  auto* shadowQuad = shadow->AddComponent<DrawSystem::UIQuad>();
  shadowQuad->SetColor(Color(0.1f, 0.05f, 0.25f, 0.35f));
  shadowQuad->SetRaycastTarget(false);

  f.card = SceneObject::Create("Card", f.root.get());
  place(f.card, 0.0f);
  auto* quad = f.card->AddComponent<DrawSystem::UIQuad>();
  quad->SetTopColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
  quad->SetBottomColor(Color(1.0f, 0.95f, 0.86f, 1.0f));

  auto* stripe = SceneObject::Create("Stripe", f.card);
  // A band 16 high along the card's top edge.
  auto* stripeRect = stripe->AddComponent<RectTransform>();
  stripeRect->StretchToParent();
  // Has to follow the stretch: that gives the full width, and this then replaces the full height
  // with 16.
  stripeRect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0.0f, 16.0f);
  auto* stripeQuad = stripe->AddComponent<DrawSystem::UIQuad>();
  stripeQuad->SetBottomColor(Color(1.0f, 0.55f, 0.3f, 1.0f));
  stripeQuad->SetTopColor(Color(1.0f, 0.78f, 0.25f, 1.0f));
  stripeQuad->SetRaycastTarget(false);
  return f;
}

struct Slot {
  ButtonPrefabber* button;
  UIFontStyle* label;
};

// Builds one slot of 200 by 170: a 112-wide square button with its label underneath. The button's
// centre is 60 below the holder's top, so it covers 4 to 116; the label is 40 high and centred 60
// below the middle, so it covers 125 to 165. That leaves a gap of 9 between them.
Slot MakeSlot(SceneObject* card, const char* name, float x, float y, UIStyles::EButtonStyles style, UIIcons::EIcon icon,
              const std::string& label) {
  auto* holder = SceneObject::Create(name, card);
  Centred(holder, Vector2(x, y), Vector2(200.0f, 170.0f));
  auto* host = SceneObject::Create("Button", holder);
  host->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -60.0f), Vector2(112.0f));
  auto* button = host->AddComponent<ButtonPrefabber>();
  button->UpdateButtonStyle(style, UIIcons::Get(icon), "", Color::White());
  auto* text = StyledText(holder, "Label", UIStyles::EFontStyles::ButtonSm, UIStyles::EColorStyles::Dark,
                          Vector2(0.0f, -60.0f), Vector2(200.0f, 40.0f), label);
  return {button, text};
}

}  // namespace

void AlertTemplates::Register(const std::string& name, Builder builder) {
  auto& r = Templates();
  r.builders[name] = std::move(builder);
  // Drops the template built by the previous builder, which Get would otherwise keep returning.
  // Holders of the old shared pointer keep their tree.
  r.built.erase(name);
}

std::shared_ptr<SceneObject> AlertTemplates::Get(const std::string& name) {
  auto& r = Templates();
  auto b = r.built.find(name);
  if (b != r.built.end()) return b->second;
  auto it = r.builders.find(name);
  // A name registered with an empty builder is treated like an unknown name, because calling it
  // would throw.
  if (it == r.builders.end() || !it->second) return nullptr;
  auto prefab = it->second();
  // The result is cached whatever it is. A builder that returns null is not asked again until
  // Register is called for that name.
  r.built[name] = prefab;
  return prefab;
}

std::shared_ptr<SceneObject> AlertTemplates::BuildStandardAlert() {
  // A wide, low card along the top, the button beside the words.
  Frame f = MakeFrame("StandardAlert", Vector2(1000.0f, 210.0f), true);
  // The texts are 720 wide around x -110, so they span -470 to 250. The slot at x 370 begins at
  // 270, which keeps 20 between words and button.
  f.title = FittedText(f.card, "Title", UIStyles::EFontStyles::Headline2, Vector2(-110.0f, 50.0f), Vector2(720.0f, 60.0f));
  f.message = FittedText(f.card, "Message", UIStyles::EFontStyles::Subhead, Vector2(-110.0f, -32.0f), Vector2(720.0f, 90.0f));
  Slot ok = MakeSlot(f.card, "Slot0", 370.0f, -10.0f, UIStyles::EButtonStyles::AlertHighlight, UIIcons::EIcon::CheckMark, "OK");
  auto* alert = f.root->AddComponent<AlertPrefabWithPrefabberButtons>();
  alert->SetParts(f.title, f.message, {ok.button}, {ok.label});
  return f.root;
}

std::shared_ptr<SceneObject> AlertTemplates::BuildTimedMessageAlert() {
  Frame f = MakeFrame("TimedMessageAlert", Vector2(700.0f, 260.0f));
  f.title = FittedText(f.card, "Title", UIStyles::EFontStyles::Headline2, Vector2(0.0f, 50.0f), Vector2(640.0f, 76.0f));
  f.message = FittedText(f.card, "Message", UIStyles::EFontStyles::Headline3, Vector2(0.0f, -40.0f), Vector2(640.0f, 90.0f));
  auto* alert = f.root->AddComponent<AlertPrefabWithPrefabberButtons>();
  alert->SetParts(f.title, f.message, {}, {});
  // There is no button to press, so the timer is what ends this alert by itself; the back key and
  // Dismiss still work earlier.
  alert->SetAutoDismissAfter(TIMED_MESSAGE_SECONDS);
  return f.root;
}

std::shared_ptr<SceneObject> AlertTemplates::BuildDeleteOrCancelAlert() {
  Frame f = MakeFrame("DeleteOrCancelAlert", Vector2(700.0f, 440.0f));
  f.title = FittedText(f.card, "Title", UIStyles::EFontStyles::Headline2, Vector2(0.0f, 140.0f), Vector2(640.0f, 76.0f));
  f.message = FittedText(f.card, "Message", UIStyles::EFontStyles::Subhead, Vector2(0.0f, 50.0f), Vector2(620.0f, 90.0f));
  // Slot 0 deletes and slot 1 cancels, and callers configure them by these numbers, so the order
  // in SetParts matters. Each slot is 200 wide, so centres at -140 and 140 leave 80 between them.
  Slot del = MakeSlot(f.card, "Slot0", -140.0f, -110.0f, UIStyles::EButtonStyles::AlertWarning, UIIcons::EIcon::Trash, "DELETE");
  Slot cancel = MakeSlot(f.card, "Slot1", 140.0f, -110.0f, UIStyles::EButtonStyles::AlertCancel, UIIcons::EIcon::X, "CANCEL");
  auto* alert = f.root->AddComponent<AlertPrefabWithPrefabberButtons>();
  alert->SetParts(f.title, f.message, {del.button, cancel.button}, {del.label, cancel.label});
  return f.root;
}

// --- SystemAlert ------------------------------------------------------------------------

void SystemAlert::Present(const std::string& title, const std::string& message, const std::string& button1Text,
                          std::function<void()> button1Action, std::function<void()> backButtonAction) {
  // Passing nullopt, not an empty string, is what selects the one-button dialog.
  Present(title, message, button1Text, std::move(button1Action), std::nullopt, {}, std::move(backButtonAction));
}

void SystemAlert::Present(const std::string& title, const std::string& message, const std::string& button1Text,
                          std::function<void()> button1Action, const std::optional<std::string>& button2Text,
                          std::function<void()> button2Action, std::function<void()> backButtonAction) {
  using platform::dialogs::NativeDialogs;
  // This object exists only to hold the callbacks and connections until the dialog is answered.
  auto* o = SceneObject::Create("SystemAlert");
  auto* alert = o->AddComponent<SystemAlert>();
  alert->_button1Text = button1Text;
  alert->_button2Text = button2Text.value_or("");
  alert->_button1Action = std::move(button1Action);
  alert->_button2Action = std::move(button2Action);
  alert->_backButtonAction = std::move(backButtonAction);
  engine::Ref<SystemAlert> self(alert);
  // Both connections and the _subscribed flag are set before the dialog is shown, since the
  // handlers ignore events while the flag is false.
  alert->_clickedConnection = NativeDialogs::ButtonClicked().Add(engine::WhileAlive(self, &SystemAlert::OnButtonClicked));
  alert->_cancelledConnection = NativeDialogs::Cancelled().Add(engine::WhileAlive(self, &SystemAlert::OnCancelled));
  alert->_subscribed = true;
  NativeDialogs::SetTheme(2);
  // Tests whether a second label was given, not whether it has text: an empty string still asks
  // for two buttons.
  if (button2Text) {
    NativeDialogs::ShowDialog(title, message, button1Text, *button2Text);
  } else {
    NativeDialogs::ShowAlert(title, message, button1Text);
  }
}

// Can be called repeatedly; the flag makes sure each connection is removed once, whether an answer
// or OnDestroy comes first.
void SystemAlert::Unsubscribe() {
  if (!_subscribed) return;
  _subscribed = false;
  platform::dialogs::NativeDialogs::ButtonClicked().Remove(_clickedConnection);
  platform::dialogs::NativeDialogs::Cancelled().Remove(_cancelledConnection);
}

void SystemAlert::OnButtonClicked(int slot, const std::string& label) {
  if (!_subscribed) return;
  engine::Log::Info("alertText = " + label);
  // Done before the action runs, so that an action which opens another dialog does not leave this
  // object listening to that dialog's events.
  Unsubscribe();
  // Chosen by slot, as labels may be equal. Any slot other than 0 or 1 gives an empty function,
  // and the object is then destroyed without running an action.
  auto action = slot == 0 ? _button1Action : slot == 1 ? _button2Action : nullptr;
  if (action) engine::Guarded(action);
  engine::Object::Destroy(sceneObject());
}

// Follows the same order as a button click: stop listening, run the action if there is one, then
// destroy the object.
void SystemAlert::OnCancelled() {
  if (!_subscribed) return;
  Unsubscribe();
  if (_backButtonAction) engine::Guarded(_backButtonAction);
  engine::Object::Destroy(sceneObject());
}

// Covers removal before an answer: the connections go and none of the actions runs.
void SystemAlert::OnDestroy() { Unsubscribe(); }

}  // namespace Skitmaster
