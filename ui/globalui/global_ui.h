#pragma once
// The global navigation of every screen: a back button and a forward button
// (with a breadcrumb marker) that slide on when a screen sets their action
// and off when it leaves (on ScreensManagerBase::ScreenExiting, the back
// button towards the left, the forward one towards the right), and the
// stack of handlers for the platform back key. Each frame in which the back key goes down, the top handler runs,
// and only that one; the bottom handler presses the back button, so the key
// does what the screen's back button does.
//
// Pushing a handler returns a token; removing by token takes out exactly
// that entry wherever it stands, so owners that close out of order (an
// alert closing after a screen pushed its own handler) never take away
// someone else's.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/motion/ui_utils.h"
#include "ui/styles/ui_styles.h"

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class GlobalUI : public engine::Component {
 public:
  enum class EButtonTypes { BackArrow = 0, ForwardArrow = 1, Home = 2, X = 3, CheckMark = 4, Play = 5 };
  using HandlerToken = std::uint64_t;
  static constexpr float BUTTON_SLIDE_DURATION = 0.5f;

  struct ButtonData {
    engine::Ref<ButtonPrefabber> _button;
    engine::Ref<engine::SceneObject> _breadCrumb;
    bool _isAdded = false;
    std::function<void()> Callback;
    // A slide asked for before the button was built runs once it is.
    std::optional<std::pair<UIUtils::EDirection, engine::Vector2>> _pendingAdd;
  };

  static GlobalUI* Instance() { return s_instance; }

  // Builds the navigation canvas with its two buttons, breadcrumb and icons
  // under `parent` (the scene root when null) and returns its GlobalUI.
  static GlobalUI* Create(engine::SceneObject* parent = nullptr);

  void SetBackButtonCallback(std::function<void()> callback, UIUtils::EDirection animDir, EButtonTypes type,
                             UIStyles::EButtonStyles buttonStyleType, const std::string& text);
  void SetForwardButtonCallback(std::function<void()> callback, UIUtils::EDirection animDir, EButtonTypes type,
                                UIStyles::EButtonStyles buttonStyleType, const std::string& text,
                                std::optional<engine::Color> buttonColorMultiply = std::nullopt,
                                bool enableBreadCrumb = false);
  void RemoveBackButton(UIUtils::EDirection animDir);
  void RemoveForwardButton(UIUtils::EDirection animDir);
  void SetBackButtonInteractable(bool v) { SetButtonInteractable(_backButtonData, v); }
  void SetForwardButtonInteractable(bool v) { SetButtonInteractable(_forwardButtonData, v); }
  void SetForwardBreadCrumbEnabled(bool enabled) { SetBreadCrumbEnabled(_forwardButtonData, enabled); }
  void RemoveAllCallbacks();
  void OnBackClicked();
  void OnForwardClicked();
  void PressBackButton();
  void PressForwardButton();

  HandlerToken PushHardwareBackButtonHandler(std::function<void()> handler);
  // Removes the entry of `token` wherever it stands; false when it is gone already.
  bool RemoveHardwareBackButtonHandler(HandlerToken token);
  // Removes the top entry. Throws InvalidOperationException on an empty stack.
  void PopHardwareBackButtonHandler();
  std::size_t HardwareBackButtonHandlerCount() const { return _hardwareBackButtonHandlers.size(); }

  static void CustomizeButton(ButtonData& data, std::shared_ptr<engine::render::Sprite> icon,
                              UIStyles::EButtonStyles buttonStyleType, const std::string& text,
                              const engine::Color& buttonColorMultiply);
  static void AddButton(ButtonData& data, UIUtils::EDirection animDir, const engine::Vector2& desiredPosition);
  static void RemoveButton(ButtonData& data, UIUtils::EDirection animDir);
  static void SetButtonInteractable(ButtonData& data, bool interactable);
  static void SetBreadCrumbEnabled(ButtonData& data, bool enabled);

  ButtonData& BackButtonData() { return _backButtonData; }
  ButtonData& ForwardButtonData() { return _forwardButtonData; }
  void SetButtons(ButtonPrefabber* back, ButtonPrefabber* forward, engine::SceneObject* forwardBreadCrumb);
  void SetButtonTypeIcons(std::vector<std::shared_ptr<engine::render::Sprite>> icons) {
    _buttonTypeIcons = std::move(icons);
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::render::Sprite> IconFor(EButtonTypes type) const;
  static void RunPendingAdd(ButtonData& data);

  struct Handler {
    HandlerToken token;
    std::function<void()> action;
  };
  static inline GlobalUI* s_instance = nullptr;
  ButtonData _backButtonData, _forwardButtonData;
  std::vector<std::shared_ptr<engine::render::Sprite>> _buttonTypeIcons;
  std::vector<Handler> _hardwareBackButtonHandlers;
  HandlerToken _lastToken = 0;
  engine::Connection _screenExiting = 0;
};

}  // namespace Skitmaster
