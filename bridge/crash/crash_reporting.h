#pragma once
// The crash-report hooks and the user's consent to uploading crash reports.
// No crash reporter is attached and no consent question is shown, so the
// three hooks that start-up and the main menu call do nothing but, for the
// ask, write ASK_LOG_LINE to the engine log; a reporter
// put behind them keeps their call points and stores the user's answer with
// RecordCrashReportUploadPermissionsAnswer.
//
// The main menu asks on entry:
//
//   if (CrashReporting::ShouldAskForCrashReportUploadPermissions(momentos))
//     CrashReporting::AskForCrashReportUploadPermissions();
namespace Cartoons {
struct AppMomentos;
}

namespace Skitmaster {

class CrashReporting {
 public:
  // What the ask writes to the engine log, where a real question would be shown.
  static constexpr const char* ASK_LOG_LINE = "CrashReporting: asking for permission to upload crash reports";
  // Start-up, once per launch, right after the engine log handler is
  // installed.
  static void SetupCrashReports();
  // Start-up, once per launch, when the user has allowed uploading.
  static void SetUploadingCrashReportsEnabledTrue();
  // Main menu, on every entry while the user allowed nothing, was never
  // asked, and the app has been launched more than twice.
  static void AskForCrashReportUploadPermissions();
  // Whether the main menu asks: the user allowed nothing, was never asked,
  // and this is the third launch or a later one.
  static bool ShouldAskForCrashReportUploadPermissions(const Cartoons::AppMomentos& momentos);
  // Stores the answer in the app-state row: asked, and allowed = canUpload.
  // Database failures reach the caller.
  static void RecordCrashReportUploadPermissionsAnswer(bool canUpload);
};

}  // namespace Skitmaster
