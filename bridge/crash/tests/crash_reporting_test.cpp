/*
 * Checks the consent logic from both ends: storing an answer through the real database, and
 * deciding whether to ask from rows built in memory. The storage test works in a temporary data
 * folder; the decision test needs none, because the decision reads only the row it is given.
 */
#include "bridge/crash/crash_reporting.h"

#include <gtest/gtest.h>

#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"

namespace Skitmaster {
namespace {

using Cartoons::AppMomentos;
using Cartoons::DB;

TEST(CrashReporting, AnAnswerIsStoredInTheAppStateRow) {
  Cartoons::testing::TempDataFolder folder;
  // With no row yet, the answer creates it.
  CrashReporting::RecordCrashReportUploadPermissionsAnswer(false);
  AppMomentos m = AppMomentos::GetMomentos(DB::Connection());
  EXPECT_TRUE(m.DidAskCrashReportUploadPermissions);
  EXPECT_FALSE(m.HasCrashReportUploadPermissions);
  EXPECT_EQ(Cartoons::testing::CountOf<AppMomentos>(), 1);

  // A later answer replaces it and leaves the rest of the row alone.
  m.LaunchCount = 5;
  m.NumberCreationsMade = 2;
  // These nonzero values would be lost if recording an answer wrote a fresh row instead of
  // changing the loaded one.
  Cartoons::testing::Save(m);
  CrashReporting::RecordCrashReportUploadPermissionsAnswer(true);
  m = AppMomentos::GetMomentos(DB::Connection());
  EXPECT_TRUE(m.DidAskCrashReportUploadPermissions);
  EXPECT_TRUE(m.HasCrashReportUploadPermissions);
  EXPECT_EQ(m.LaunchCount, 5);
  EXPECT_EQ(m.NumberCreationsMade, 2);
  // Still one row: the second answer updated the first one's row instead of adding another.
  EXPECT_EQ(Cartoons::testing::CountOf<AppMomentos>(), 1);
}

TEST(CrashReporting, TheMainMenuAsksFromTheThirdLaunchUntilAnAnswerIsStored) {
  struct Case {
    int launchCount;
    bool didAsk, has;
    bool asks;
  };
  // Launch counts 2 and 3 pin the threshold; the last three rows show that either flag alone, or
  // both, silences the question on launch 3.
  const Case cases[] = {
      {0, false, false, false}, {1, false, false, false}, {2, false, false, false}, {3, false, false, true},
      {40, false, false, true}, {3, true, false, false},  {3, true, true, false},   {3, false, true, false},
  };
  for (const Case& c : cases) {
    AppMomentos m;
    m.LaunchCount = c.launchCount;
    m.DidAskCrashReportUploadPermissions = c.didAsk;
    m.HasCrashReportUploadPermissions = c.has;
    EXPECT_EQ(CrashReporting::ShouldAskForCrashReportUploadPermissions(m), c.asks)
        << c.launchCount << " launches, asked " << c.didAsk << ", allowed " << c.has;
  }
}

}  // namespace
}  // namespace Skitmaster
