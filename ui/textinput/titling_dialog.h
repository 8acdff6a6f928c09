#pragma once
// The naming dialog of the character and setting screens: a prompt, one
// text field and the global forward arrow to accept. And a minimal popup
// that hands the text typed into it to an action.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "ui/textinput/vorlo_input_field.h"

namespace Skitmaster {

class UIFontStyle;

class TitlingDialog : public engine::Component {
 public:
  static constexpr const char* TEMPLATE_NAME = "TitlingDialog";
  // Opens a dialog under `parent`: `result` gets the typed text (unchanged,
  // also when empty) when the forward arrow is pressed; `onDialogDismiss`
  // (may be empty) runs once the dialog has faded out after Dismiss.
  static TitlingDialog* Display(const std::string& prompt, engine::SceneObject* parent,
                                std::function<void(const std::string&)> result,
                                std::function<void()> onDialogDismiss);
  // The dialog's template: a dimmed backdrop, the prompt and a name field.
  static std::shared_ptr<engine::SceneObject> BuildTemplate();

  void Dismiss();
  // Moves the prompt up out of the way of the typed name; once per dialog.
  void AnimateHeader();
  const std::function<void(const std::string&)>& Callback() const { return _callback; }
  void SetCallback(std::function<void(const std::string&)> callback) { _callback = std::move(callback); }

  void SetParts(UIFontStyle* header, engine::ui::CanvasGroup* headerGroup, engine::ui::CanvasGroup* dialogGroup) {
    _header = header;
    _headerGroup = headerGroup;
    _canvasGroup = dialogGroup;
  }
  VorloInputField* InputField() const { return _inputField.Get(); }
  UIFontStyle* Header() const { return _header.Get(); }
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;

 private:
  void OnForward();
  engine::FrameTask FadeOutAndDestroy();

  engine::Ref<UIFontStyle> _header;
  engine::Ref<engine::ui::CanvasGroup> _headerGroup;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  bool _headerAnimationStarted = false;
  engine::Ref<VorloInputField> _inputField;
  std::function<void()> _onDialogDismiss;
  std::function<void(const std::string&)> _callback;
  bool _forwardRunning = false;  // a press is being handled: further presses wait for its end
  bool _dismissing = false;
};

class InputPopup : public engine::Component {
 public:
  // A popup (inactive until opened) with a text field under `parent`.
  static InputPopup* Create(engine::SceneObject* parent);

  // Shows a copy of this popup whose entry goes to `action`.
  InputPopup* Open(std::function<void(const std::string&)> action);
  // Hands the text to the action (a throw is logged) and closes the popup.
  void OnInputEntry();
  const std::function<void(const std::string&)>& InputAction() const { return _inputAction; }
  void SetInputAction(std::function<void(const std::string&)> action) { _inputAction = std::move(action); }
  void SetInputField(engine::ui::InputField* field) { _inputField = field; }
  engine::ui::InputField* InputFieldComponent() const { return _inputField.Get(); }
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_inputField); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::InputField> _inputField;
  std::function<void(const std::string&)> _inputAction;
};

}  // namespace Skitmaster
