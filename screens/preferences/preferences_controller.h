#pragma once
// The preferences screen, in the studio's cosy corner: the app's version,
// a switch between full motion and easy mode, and the way to the credits,
// the licences of the libraries the app uses, the privacy policy and the
// terms of service (pages open in the system's browser). Development
// builds also offer the debug settings panel.
#include <string>

#include "data/bundles/asset_providers.h"
#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/objects/drive_transform.h"
#include "screens/flow/app_screens.h"
#include "screens/menu/studio_stage.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SkitCanvas;

class PreferencesController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::Preferences;
  static constexpr const char* LOCALE_CONTEXT = "Preferences";
  static constexpr float DEHIGHLIGHT_ALPHA = 0.7f;
  static constexpr const char* CAMERA_STATE = "Preferences";
  static constexpr float CAMERA_WAIT_PERIOD = 5.0f;
  static constexpr const char* LICENSES_PAGE = "licenses.html";
  static constexpr const char* BUILD_INFO_RESOURCE = "BuildInfo";

  struct Layout {
    engine::Ref<engine::ui::CanvasGroup> RootCanvasGroup, ShadowsCanvasGroup, FullMotionGroup, EasyModeGroup;
    engine::Ref<UIFontStyle> VersionText;
    engine::Ref<engine::ui::Toggle> EasyModeToggle;
    engine::Ref<engine::ui::RectTransform> EasyModeHighlight;
  };

  PreferencesController() = default;
  explicit PreferencesController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  static bool ProceedToScreen();
  // `data` holds the build settings that the version line shows; it
  // outlives the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& data);
  // "Version 1.0.0 - <BuildInfo>", the version of `data`'s build settings.
  static std::string VersionText(const Cartoons::ApplicationData& data);
  // The web address with "{0}" replaced by `languageCode` when that is a
  // plain code (letters, digits, "-" and "_", at most 16), by "en" otherwise.
  static std::string LocalizedAddress(const std::string& address, const std::string& languageCode);
  // The privacy page in the system's browser, in the device's language.
  static void OpenPrivacyPolicy();
  // When no browser could show a page (a machine without a desktop), an
  // alert titled `title` gives its address instead.
  static constexpr const char* NO_BROWSER_MESSAGE = "No web browser could open this page here. You can find it at:";
  static void SayWhereThePageIs(const std::string& title, const std::string& address);
  // The device's language code, from the locale the system reports.
  static std::string DeviceLanguageCode();

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnBack();
  void OnEasyModeToggle();
  void OnAppCredits();
  void OnThirdPartyLicenses();
  void OnPrivacyPolicy();
  void OnTermsOfService();
  void OnDebugSettings();
  // Development builds only: the developer scenes of the exporters, loaded
  // in place of everything loaded.
  static constexpr const char* CHARACTER_EXPORTER_SCENE = "CharacterExporter";
  static constexpr const char* BACKGROUND_EXPORTER_SCENE = "BackgroundExporter";
  void OnCharacterExporter();
  void OnBackgroundExporter();

  void SetLayout(Layout layout);
  const Layout& GetLayout() const { return _layout; }
  engine::Animator* CameraAnimator() const { return _camera.Animator(); }
  bool IsEntered() const { return _entered; }

 protected:
  void ScreenStart() override;

 private:
  void ApplyEasyModeLook(bool easyMode, bool animate);
  void OnStudioLoaded(SkitCanvas* skitCanvas, const std::string& previousState);

  Layout _layout;
  StudioStage::ScreenCamera _camera;
  bool _entered = false;
  bool _leaving = false;
  GlobalUI::HandlerToken _backKeyToken = 0;
  const Cartoons::ApplicationData* _data = nullptr;
};

}  // namespace Skitmaster
