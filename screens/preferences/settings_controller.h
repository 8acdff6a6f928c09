#pragma once
// The debug settings panel (development builds): a pop-up over the
// preferences screen that switches the stored app settings (easy mode,
// half-resolution rendering, the character drag scheme) and can delete
// every cartoon, after asking.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/ui/dropdown.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SettingsController : public engine::Component {
 public:
  struct Layout {
    engine::Ref<UIFontStyle> VersionText, SignedInText;
    engine::Ref<engine::SceneObject> SignedInView, SignedOutView, EasyModeCheckMark, HalfResBufferCheckMark;
    engine::Ref<engine::ui::Dropdown> ControlScheme;
  };

  // Builds the panel over `parent` and returns its controller.
  static SettingsController* Create(engine::SceneObject* parent);

  // Raised after every cartoon was deleted.
  engine::Event<> OnDeleteUserContentEvent;

  void OnEasyModeToggle();
  void OnHalfResBufferToggle();
  void OnControlSchemeChanged(int index);
  // Asks first ("DeleteOrCancelAlert"); the confirmed delete removes every
  // cartoon with its scenes and recordings.
  void OnDeleteData();
  void DeleteData();
  void OnPrivacyPolicy();
  void OnDismiss();
  void OnVorloSignIn();
  void OnVorloSignOut() {}
  void UpdateVorloSignedIn(bool isSignedIn);

  void SetLayout(Layout layout) { _layout = std::move(layout); }
  const Layout& GetLayout() const { return _layout; }

 protected:
  void Start() override;

 private:
  Layout _layout;
};

}  // namespace Skitmaster
