#pragma once
// Modal alerts with fixed texts, made from named templates ("StandardAlert",
// "TimedMessageAlert", "DeleteOrCancelAlert"), and native dialogs
// (SystemAlert). While an alert shows, the back key closes it.
//
// An alert ends once: whatever ends it first (a button, the timer, the back
// key, Dismiss), everything that tries in the same frame finds it ended.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "ui/styles/ui_styles.h"

namespace engine::render {
class Sprite;
}
namespace engine::ui {
class Button;
}

namespace Skitmaster {

class AlertPrefabBase;
class ButtonPrefabber;
class UIFontStyle;

class Alert {
 public:
  struct ButtonData {
    std::string Text;
    std::function<void()> Action;
    std::shared_ptr<engine::render::Sprite> Icon;
    std::optional<UIStyles::EButtonStyles> StyleType;
  };
  struct PresentData {
    std::string Title;
    std::string Message;
    // Entry i configures slot i; an empty entry leaves the slot as the template has it.
    std::vector<std::optional<ButtonData>> Buttons;
    std::function<void()> AlertDoneAction;
  };

  static Alert Present(const std::string& templateName, const PresentData& presentData);
  static Alert Present(const std::string& templateName, const std::string& title, const std::string& message,
                       const std::string& button1Text = {}, std::function<void()> button1Action = {},
                       const std::string& button2Text = {}, std::function<void()> button2Action = {},
                       std::function<void()> alertDoneAction = {});

  Alert() = default;
  // True once the alert has ended (and for an alert that never showed).
  bool IsDismissed() const;
  // Ends the alert as the back key would; nothing once it has ended.
  void Dismiss();
  AlertPrefabBase* Prefab() const;

 private:
  explicit Alert(AlertPrefabBase* prefab);
  engine::Ref<AlertPrefabBase> _prefab;
};

// The root of every alert template.
class AlertPrefabBase : public engine::Component {
 public:
  engine::Event<> AlertDone;

  virtual void SetTitleText(const std::string& title) = 0;
  virtual void SetMessageText(const std::string& message) = 0;
  virtual void SetupButton(int buttonIndex, const Alert::ButtonData& buttonData) = 0;
  // Ends the alert: its back-key entry goes, its object is destroyed and
  // AlertDone runs. Only the first call does anything.
  void OnAlertDone();
  bool IsDone() const { return _done; }

  // Seconds after which the alert ends by itself (0: never).
  void SetAutoDismissAfter(float seconds) { _autoDismissAfter = seconds; }

 protected:
  AlertPrefabBase() = default;
  AlertPrefabBase(const AlertPrefabBase& other) : Component(other), _autoDismissAfter(other._autoDismissAfter) {}
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::FrameTask AutoDismiss();
  bool _done = false;
  bool _hasHandler = false;
  std::uint64_t _backKeyToken = 0;
  float _autoDismissAfter = 0.0f;
};

class AlertPrefabWithPrefabberButtons : public AlertPrefabBase {
 public:
  void SetTitleText(const std::string& title) override;
  void SetMessageText(const std::string& message) override;
  void SetupButton(int buttonIndex, const Alert::ButtonData& buttonData) override;
  void SetParts(UIFontStyle* title, UIFontStyle* message, std::vector<ButtonPrefabber*> buttons,
                std::vector<UIFontStyle*> buttonTexts);
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;

 private:
  std::vector<engine::Ref<ButtonPrefabber>> _buttons;
  std::vector<engine::Ref<UIFontStyle>> _buttonTexts;
  engine::Ref<UIFontStyle> _title, _message;
};

class AlertPrefabWithEngineButtons : public AlertPrefabBase {
 public:
  void SetTitleText(const std::string& title) override;
  void SetMessageText(const std::string& message) override;
  void SetupButton(int buttonIndex, const Alert::ButtonData& buttonData) override;
  void AddClickEvent(int i, std::function<void()> action);
  void SetButtonText(int i, const std::string& text);
  void SetParts(UIFontStyle* title, UIFontStyle* message, std::vector<engine::ui::Button*> buttons);
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;

 private:
  std::vector<engine::Ref<engine::ui::Button>> _buttons;
  engine::Ref<UIFontStyle> _title, _message;
};

// The alert templates of the built-in resources, by name.
class AlertTemplates {
 public:
  using Builder = std::function<std::shared_ptr<engine::SceneObject>()>;
  // Adds or replaces a template.
  static void Register(const std::string& name, Builder builder);
  // The template, built on first use; null for an unknown name.
  static std::shared_ptr<engine::SceneObject> Get(const std::string& name);

  static std::shared_ptr<engine::SceneObject> BuildStandardAlert();
  static std::shared_ptr<engine::SceneObject> BuildTimedMessageAlert();
  static std::shared_ptr<engine::SceneObject> BuildDeleteOrCancelAlert();
  static constexpr float TIMED_MESSAGE_SECONDS = 2.5f;
  // The gap between the screen's top edge and a card that hangs from it.
  static constexpr float CARD_TOP_MARGIN = 56.0f;
};

// A native dialog with one or two buttons. Buttons are told apart by their
// slot, so two buttons with the same label keep their own actions.
class SystemAlert : public engine::Component {
 public:
  static void Present(const std::string& title, const std::string& message, const std::string& button1Text,
                      std::function<void()> button1Action, std::function<void()> backButtonAction);
  static void Present(const std::string& title, const std::string& message, const std::string& button1Text,
                      std::function<void()> button1Action, const std::optional<std::string>& button2Text,
                      std::function<void()> button2Action, std::function<void()> backButtonAction);

 protected:
  void OnDestroy() override;

 private:
  void OnButtonClicked(int slot, const std::string& label);
  void OnCancelled();
  void Unsubscribe();

  std::string _button1Text, _button2Text;
  std::function<void()> _button1Action, _button2Action, _backButtonAction;
  engine::Connection _clickedConnection = 0, _cancelledConnection = 0;
  bool _subscribed = false;
};

}  // namespace Skitmaster
