#pragma once
// Native dialogs: a title, a message and one or two buttons, closed by a
// button or by the back key. The live backend draws the dialog as a modal
// overlay of the engine's UI; tests install a scriptable fake.
//
// Buttons are reported by slot (0: the first or positive button, 1: the
// negative one) together with the label they were shown with, exactly as
// given, so that two buttons with the same label stay apart.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace platform::dialogs {

struct DialogRequest {
  int theme = 0;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // one or two labels, slot order
};

class IDialogBackend {
 public:
  virtual ~IDialogBackend() = default;
  virtual void Show(const DialogRequest& request) = 0;
  // Takes the dialog down without an answer (the app is leaving).
  virtual void Close() = 0;
};

class NativeDialogs {
 public:
  // The theme of the next dialog.
  static void SetTheme(int theme);
  static void ShowAlert(const std::string& title, const std::string& message, const std::string& button);
  static void ShowDialog(const std::string& title, const std::string& message, const std::string& positive,
                         const std::string& negative);

  // (slot, label) of the clicked button.
  static engine::Event<int, const std::string&>& ButtonClicked();
  // The dialog was closed with the back key.
  static engine::Event<>& Cancelled();

  // A dialog is showing; it takes the back key while it does.
  static bool IsShowing();
  // The back key of this frame was taken by a dialog.
  static bool BackKeyTakenThisFrame();

  // Replaces the backend (null: the modal UI). Closes a showing dialog.
  static void SetBackend(std::shared_ptr<IDialogBackend> backend);

  // Backend side: the answer to the dialog that shows.
  static void ReportClicked(int slot);
  static void ReportCancelled(bool byBackKey);
  static const std::optional<DialogRequest>& Showing();

 private:
  static void Show(DialogRequest request);
};

// A backend for tests: remembers what was shown and answers when told.
class FakeDialogBackend : public IDialogBackend {
 public:
  void Show(const DialogRequest& request) override { shown.push_back(request); }
  void Close() override {}
  // Answers the showing dialog as a tap on `slot` would.
  void Click(int slot) { NativeDialogs::ReportClicked(slot); }
  void Cancel() { NativeDialogs::ReportCancelled(false); }
  std::vector<DialogRequest> shown;
};

// The live backend: a modal overlay drawn with the engine's UI on a canvas
// above everything, dimming what lies behind it.
class ModalDialogBackend : public IDialogBackend {
 public:
  ~ModalDialogBackend() override;
  void Show(const DialogRequest& request) override;
  void Close() override;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::dialogs
