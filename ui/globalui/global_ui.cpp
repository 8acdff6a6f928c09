/*
 * Runs the two navigation buttons and the back-key stack. Setting a callback stores it, restyles
 * the button and slides it on through AddButton; removing a button drops the callback and slides
 * it off. A click goes from the button's OnClick to OnBackClicked or OnForwardClicked, which run
 * the stored callback, and the handler pushed in Awake joins that path by pressing the back
 * button. The static helpers work on a ButtonData: _isAdded stops a slide from starting twice, and
 * _pendingAdd keeps a slide whose button has no canvas group yet until Update can run it.
 */
#include "ui/globalui/global_ui.h"

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/generic_tweener.h"
#include "framework/flow/screens_base.h"
#include "platform/dialogs/native_dialogs.h"
#include "platform/gallery/stand_in_gallery.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

void GlobalUI::Awake() {
  s_instance = this;
  // The bottom entry: the back key does what the back button does.
  PushHardwareBackButtonHandler([this] { PressBackButton(); });
  // A screen that leaves takes its navigation with it.
  engine::Ref<GlobalUI> self(this);
  // The subscription holds a Ref, so an event that arrives after this component is gone does
  // nothing. OnDestroy needs the stored connection to unsubscribe.
  _screenExiting = ScreensManagerBase::ScreenExiting().Add([self] {
    if (!self) return;
    self->RemoveBackButton(UIUtils::EDirection::Left);
    self->RemoveForwardButton(UIUtils::EDirection::Right);
  });
}

void GlobalUI::OnDestroy() {
  ScreensManagerBase::ScreenExiting().Remove(_screenExiting);
  // A newer GlobalUI may have taken the slot in its own Awake; clearing it regardless would leave
  // that one without an Instance.
  if (s_instance == this) s_instance = nullptr;
}

// Pending slides come first because the key handling below returns early on most frames.
void GlobalUI::Update() {
  RunPendingAdd(_backButtonData);
  RunPendingAdd(_forwardButtonData);
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  // A native dialog, and the gallery's overlay, take the key while they show.
  if (platform::dialogs::NativeDialogs::IsShowing() || platform::dialogs::NativeDialogs::BackKeyTakenThisFrame()) return;
  if (platform::gallery::StandInGallery::OverlayIsUp() || platform::gallery::StandInGallery::BackKeyTakenThisFrame()) return;
  if (_hardwareBackButtonHandlers.empty()) return;
  // Runs a copy: the handler may remove its own entry or push another, and either can invalidate a
  // reference into the vector.
  auto action = _hardwareBackButtonHandlers.back().action;
  if (action) engine::Guarded(action);
}

GlobalUI::HandlerToken GlobalUI::PushHardwareBackButtonHandler(std::function<void()> handler) {
  // The count is raised before use, so the first token is 1 and 0 can stand for "no handler".
  // Tokens are not reused after removal, so a stale one finds nothing.
  const HandlerToken token = ++_lastToken;
  _hardwareBackButtonHandlers.push_back({token, std::move(handler)});
  return token;
}

bool GlobalUI::RemoveHardwareBackButtonHandler(HandlerToken token) {
  for (auto it = _hardwareBackButtonHandlers.begin(); it != _hardwareBackButtonHandlers.end(); ++it) {
    if (it->token == token) {
      // Erasing invalidates the iterator, so the loop must end here.
      _hardwareBackButtonHandlers.erase(it);
      return true;
    }
  }
  return false;
}

void GlobalUI::PopHardwareBackButtonHandler() {
  if (_hardwareBackButtonHandlers.empty()) {
    throw engine::InvalidOperationException("the back-key handler stack is empty");
  }
  _hardwareBackButtonHandlers.pop_back();
}

// Uses the enum value as an index into the icon list. A type past the end of the list, or a list
// not set yet, gives a null icon.
std::shared_ptr<engine::render::Sprite> GlobalUI::IconFor(EButtonTypes type) const {
  const auto i = static_cast<std::size_t>(type);
  if (i < _buttonTypeIcons.size()) return _buttonTypeIcons[i];
  return nullptr;
}

void GlobalUI::SetBackButtonCallback(std::function<void()> callback, UIUtils::EDirection animDir, EButtonTypes type,
                                     UIStyles::EButtonStyles buttonStyleType, const std::string& text) {
  _backButtonData.Callback = nullptr;
  // A null callback only disarms the button: it stays on screen with its old look, and
  // RemoveBackButton is what slides it off.
  if (!callback) return;
  _backButtonData.Callback = std::move(callback);
  CustomizeButton(_backButtonData, IconFor(type), buttonStyleType, text, Color::White());
  // When the button is already on, AddButton returns at once, so a new screen's callback and style
  // replace the old ones in place without a second slide.
  AddButton(_backButtonData, animDir, Vector2(0.0f));
}

void GlobalUI::SetForwardButtonCallback(std::function<void()> callback, UIUtils::EDirection animDir,
                                        EButtonTypes type, UIStyles::EButtonStyles buttonStyleType,
                                        const std::string& text, std::optional<Color> buttonColorMultiply,
                                        bool enableBreadCrumb) {
  _forwardButtonData.Callback = nullptr;
  if (callback) {
    _forwardButtonData.Callback = std::move(callback);
    CustomizeButton(_forwardButtonData, IconFor(type), buttonStyleType, text,
                    buttonColorMultiply.value_or(Color::White()));
    AddButton(_forwardButtonData, animDir, Vector2(0.0f));
  }
  // Must follow AddButton: the breadcrumb shows only while _isAdded is set, so asking earlier
  // would leave it hidden on the first add. It also runs for a null callback, which lets that call
  // hide the breadcrumb.
  SetBreadCrumbEnabled(_forwardButtonData, enableBreadCrumb);
}

void GlobalUI::RemoveBackButton(UIUtils::EDirection animDir) { RemoveButton(_backButtonData, animDir); }

void GlobalUI::RemoveForwardButton(UIUtils::EDirection animDir) {
  // RemoveButton does not touch the breadcrumb, so it is hidden here, even when the button was not
  // added.
  SetBreadCrumbEnabled(_forwardButtonData, false);
  RemoveButton(_forwardButtonData, animDir);
}

// Leaves both buttons where they are; clicking them does nothing until a callback is set again.
void GlobalUI::RemoveAllCallbacks() {
  _backButtonData.Callback = nullptr;
  _forwardButtonData.Callback = nullptr;
}

void GlobalUI::OnBackClicked() {
  // Calls a copy, because the callback may lead to a screen change that clears or replaces the
  // stored one while it is still running.
  if (auto cb = _backButtonData.Callback) cb();
}

void GlobalUI::OnForwardClicked() {
  if (auto cb = _forwardButtonData.Callback) cb();
}

// Goes through OnClick rather than calling OnBackClicked, so other listeners on the button hear
// the press too.
void GlobalUI::PressBackButton() {
  if (auto* b = _backButtonData._button.Get()) b->OnClick().Invoke();
}

void GlobalUI::PressForwardButton() {
  if (auto* b = _forwardButtonData._button.Get()) b->OnClick().Invoke();
}

void GlobalUI::CustomizeButton(ButtonData& data, std::shared_ptr<engine::render::Sprite> icon,
                               UIStyles::EButtonStyles buttonStyleType, const std::string& text,
                               const Color& buttonColorMultiply) {
  if (auto* b = data._button.Get()) b->UpdateButtonStyle(buttonStyleType, std::move(icon), text, buttonColorMultiply);
}

void GlobalUI::AddButton(ButtonData& data, UIUtils::EDirection animDir, const Vector2& desiredPosition) {
  if (data._isAdded) return;
  // Set before the button is checked: a slide that has to wait already counts as added, so a
  // repeated call is ignored and RemoveButton can cancel it.
  data._isAdded = true;
  ButtonPrefabber* button = data._button.Get();
  if (!button || !button->CanvasGroup()) {
    data._pendingAdd = std::make_pair(animDir, desiredPosition);
    return;
  }
  engine::ui::CanvasGroup* group = button->CanvasGroup();
  // Create has its buttons start non-interactable, so input is turned on as the slide begins.
  button->SetInteractable(true);
  const float distance = UIUtils::GetDistanceToOnscreen(group, animDir, desiredPosition);
  (void)UIUtils::AnimateOn(group, animDir, desiredPosition, distance, false, BUTTON_SLIDE_DURATION);
}

void GlobalUI::RunPendingAdd(ButtonData& data) {
  if (!data._pendingAdd) return;
  ButtonPrefabber* button = data._button.Get();
  if (!button || !button->CanvasGroup()) return;
  auto [dir, pos] = *data._pendingAdd;
  data._pendingAdd.reset();
  // AddButton returns early while _isAdded is true, and the waiting request set it. The request is
  // copied out and cleared first, so it runs once.
  data._isAdded = false;
  AddButton(data, dir, pos);
}

void GlobalUI::RemoveButton(ButtonData& data, UIUtils::EDirection animDir) {
  // A button that is not added is left alone, its callback included. Otherwise the callback goes
  // before the slide, so a click on the departing button does nothing.
  if (!data._isAdded) return;
  data._isAdded = false;
  data.Callback = nullptr;
  // The slide on never ran, so there is nothing to slide off; dropping the request is enough.
  if (data._pendingAdd) {
    data._pendingAdd.reset();
    return;
  }
  ButtonPrefabber* button = data._button.Get();
  if (!button || !button->CanvasGroup()) return;
  engine::ui::CanvasGroup* group = button->CanvasGroup();
  (void)UIUtils::AnimateOff(group, animDir, UIUtils::GetDistanceToOffscreen(group, animDir), false,
                            BUTTON_SLIDE_DURATION);
}

void GlobalUI::SetButtonInteractable(ButtonData& data, bool interactable) {
  if (auto* b = data._button.Get()) b->SetInteractable(interactable);
}

void GlobalUI::SetBreadCrumbEnabled(ButtonData& data, bool enabled) {
  // Enabling has no effect unless the button is added. The back button's data gets no breadcrumb
  // from SetButtons, so the call does nothing there.
  if (SceneObject* crumb = data._breadCrumb.Get()) crumb->SetActive(enabled && data._isAdded);
}

void GlobalUI::SetButtons(ButtonPrefabber* back, ButtonPrefabber* forward, SceneObject* forwardBreadCrumb) {
  _backButtonData._button = back;
  _forwardButtonData._button = forward;
  _forwardButtonData._breadCrumb = forwardBreadCrumb;
  // Each call adds click listeners and takes none away, so Create calls it once for its pair of
  // buttons.
  engine::Ref<GlobalUI> self(this);
  if (back) back->OnClick().AddPersistentListener(engine::WhileAlive(self, &GlobalUI::OnBackClicked));
  if (forward) forward->OnClick().AddPersistentListener(engine::WhileAlive(self, &GlobalUI::OnForwardClicked));
}

GlobalUI* GlobalUI::Create(SceneObject* parent) {
  using Vorlo::Core::AnimUtils::GenericTweenerManager;
  auto* root = SceneObject::Create("GlobalUI", parent);
  root->AddComponent<RectTransform>();
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(100);
  // The button slides need a tween manager; one is added here only if none exists.
  if (!GenericTweenerManager::Instance()) root->AddComponent<GenericTweenerManager>();

  auto host = [&](const char* name, Vector2 anchor, Vector2 offset) {
    auto* o = SceneObject::Create(name, root);
    // The anchor doubles as the pivot, so the offset is the gap from the screen corner: with
    // anchor (1, 1) and offset (-28, -28) the holder's top right corner lies 28 units in from both
    // edges.
    o->AddComponent<RectTransform>()->PlaceAt(anchor, offset, Vector2(96.0f), anchor);
    return o;
  };
  auto* backHolder = host("BackButton", Vector2(0.0f, 1.0f), Vector2(28.0f, -28.0f));
  auto* forwardHolder = host("ForwardButton", Vector2(1.0f, 1.0f), Vector2(-28.0f, -28.0f));
  // Each button grows away from its screen corner as its label asks.
  auto makeButton = [](SceneObject* holder) {
    auto* o = SceneObject::Create("Button", holder);
    const Vector2 corner = static_cast<RectTransform*>(holder->transform())->pivot();
    o->AddComponent<RectTransform>()->PlaceAt(corner, Vector2(0.0f), Vector2(96.0f), corner);
    auto* b = o->AddComponent<ButtonPrefabber>();
    b->SetStartInvisibleAndNonInteractable(true);
    return b;
  };
  auto* back = makeButton(backHolder);
  auto* forward = makeButton(forwardHolder);
  // The breadcrumb: a small bright dot that tells the child where to go next.
  auto* crumb = SceneObject::Create("BreadCrumb", forwardHolder);
  crumb->AddComponent<RectTransform>()->PlaceAt(Vector2(0.0f), Vector2(6.0f), Vector2(26.0f));
  auto* dot = crumb->AddComponent<UICircle>();
  dot->SetColor(Color(1.0f, 0.82f, 0.2f, 1.0f));
  dot->SetRaycastTarget(false);
  crumb->SetActive(false);

  auto* ui = root->AddComponent<GlobalUI>();
  ui->SetButtons(back, forward, crumb);
  // The order must match the values of EButtonTypes, since IconFor indexes by them: BackArrow is 0
  // and Play is 5.
  ui->SetButtonTypeIcons({UIIcons::Get(UIIcons::EIcon::BackArrow), UIIcons::Get(UIIcons::EIcon::ForwardArrow),
                          UIIcons::Get(UIIcons::EIcon::Home), UIIcons::Get(UIIcons::EIcon::X),
                          UIIcons::Get(UIIcons::EIcon::CheckMark), UIIcons::Get(UIIcons::EIcon::Play)});
  return ui;
}

}  // namespace Skitmaster
