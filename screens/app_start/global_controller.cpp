/*
 * Starts the analytics session once per process, checks that the built-in resources are there, and
 * supplies the alerts and exits for a start that fails. Start sets the shared log before the
 * resource check, so that a missing resource can itself be sent as an event. Failed starts end
 * through ShowStartupFailure with its own exit code, while QuitApp passes none.
 */
#include "screens/app_start/global_controller.h"

#include <memory>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "bridge/analytics/quorva_analytics_log.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "framework/device/device_services.h"
#include "framework/localisation/text_resources.h"
#include "ui/alerts/alert.h"

namespace Skitmaster {

void GlobalController::Start() {
  // A log that is already set means this has run before, so a second controller skips the resource
  // check as well.
  if (Qanalytics::Log::Instance()) return;
  auto logger = std::make_shared<Qanalytics::QuorvaAnalyticsLog>(_analytics.Get());
  Qanalytics::Log::SetInstance(logger);
  logger->StartSession(APP_IDENTIFIER);

  if (CheckResourceAvailability()) return;
  engine::Log::Error("GlobalController: the built-in resources are missing; the app cannot run");
  // The install counts as broken either way. The expansion content only decides which event is
  // sent: RESOURCE_LOAD_ERROR when it is there, OBB_ERROR when it is not.
  const auto action = CheckOBBFilePresence() ? QanalyticsEvents::App::RESOURCE_LOAD_ERROR : QanalyticsEvents::App::OBB_ERROR;
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::App::CATEGORY, action);
  ShowInstallError();
}

bool GlobalController::CheckResourceAvailability() {
  return TextResources::Load(RESOURCE_AVAILABILITY_CHECK).has_value();
}

bool GlobalController::CheckOBBFilePresence() {
  const auto folder = ExpansionFiles::GetExpansionFilePath();
  return folder && ExpansionFiles::GetMainExpansionFile(*folder).has_value();
}

void GlobalController::ShowInstallError() { ShowStartupFailure(INSTALL_ERROR_TITLE, INSTALL_ERROR_MESSAGE); }

void GlobalController::ShowStartupFailure(const std::string& title, const std::string& message) {
  auto quit = [] {
    engine::Log::Info("Quitting the app");
    engine::Application::Quit(STARTUP_FAILED_EXIT_CODE);
  };
  SystemAlert::Present(title, message, QUIT_BUTTON, quit, quit);
  if (engine::Application::isHeadless()) {
    engine::Log::Error("Start-up failed (" + title + "); the headless run ends");
    engine::Application::Quit(STARTUP_FAILED_EXIT_CODE);
  }
}

void GlobalController::QuitApp() {
  engine::Log::Info("Quitting the app");
  engine::Application::Quit();
}

}  // namespace Skitmaster
