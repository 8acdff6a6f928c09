/*
 * Decides from the stored launch count and consent flags whether to ask, and writes an answer back
 * to the app-state row.
 */
#include "bridge/crash/crash_reporting.h"

#include "data/db/app_queries.h"
#include "data/db/rows.h"
#include "engine/core/log.h"

namespace Skitmaster {

void CrashReporting::SetupCrashReports() {}

void CrashReporting::SetUploadingCrashReportsEnabledTrue() {}

void CrashReporting::AskForCrashReportUploadPermissions() {
  // No reporter is attached, so there is no question to show and no answer to store.
  engine::Log::Info(ASK_LOG_LINE);
}

bool CrashReporting::ShouldAskForCrashReportUploadPermissions(const Cartoons::AppMomentos& momentos) {
  // With both flags false, launch 3 asks and launch 2 does not; a permission already held also
  // stops the question.
  return !momentos.HasCrashReportUploadPermissions && momentos.LaunchCount > 2 &&
         !momentos.DidAskCrashReportUploadPermissions;
}

void CrashReporting::RecordCrashReportUploadPermissionsAnswer(bool canUpload) {
  Cartoons::AppStateQueries state = Cartoons::AppDatabase().state;
  // The whole row is loaded before two flags change, so saving it keeps fields such as
  // LaunchCount.
  Cartoons::AppMomentos momentos = state.Momentos();
  momentos.DidAskCrashReportUploadPermissions = true;
  momentos.HasCrashReportUploadPermissions = canUpload;
  state.Save(momentos);
}

}  // namespace Skitmaster
