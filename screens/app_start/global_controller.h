#pragma once
// GlobalController: the process-wide controller of the "Global" scene.
// Before the scene's first frame it starts analytics and checks that the
// app's resources were installed; when they were not, it says so in a
// native alert whose only way out is to quit (a headless run ends at once,
// with a non-zero exit code).
#include <string>

#include "engine/core/component.h"
#include "platform/analytics/analytics_tracker.h"

namespace Skitmaster {

class GlobalController : public engine::Component {
 public:
  // The app's package identifier, which opens the analytics session.
  static constexpr const char* APP_IDENTIFIER = "com.quorva.skitmaster";
  // The built-in text resource whose presence shows a complete install.
  static constexpr const char* RESOURCE_AVAILABILITY_CHECK = "resource_availability_check";

  static constexpr const char* INSTALL_ERROR_TITLE = "Skitmaster didn\u2019t download correctly";
  static constexpr const char* INSTALL_ERROR_MESSAGE = "Please uninstall and re-download it from the Storlyx";
  static constexpr const char* QUIT_BUTTON = "QUIT";

  platform::analytics::AnalyticsTracker* Analytics() const { return _analytics.Get(); }
  void SetAnalytics(platform::analytics::AnalyticsTracker* analytics) { _analytics = analytics; }

  // The exit code of a run whose start-up failed.
  static constexpr int STARTUP_FAILED_EXIT_CODE = 1;

  static bool CheckResourceAvailability();
  // Whether the content beyond the program (its expansion folder and the
  // main content in it) is there.
  static bool CheckOBBFilePresence();
  // The native install-error alert; its button and the back key quit.
  static void ShowInstallError();
  // A native alert that start-up failed, whose button and back key end the
  // run with STARTUP_FAILED_EXIT_CODE. A headless run, where nobody can
  // answer it, ends so at once.
  static void ShowStartupFailure(const std::string& title, const std::string& message);
  // Ends the run after this frame.
  static void QuitApp();

 protected:
  void Start() override;

 private:
  engine::Ref<platform::analytics::AnalyticsTracker> _analytics;
};

}  // namespace Skitmaster
