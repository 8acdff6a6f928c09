/*
 * Tests the single app-state row and the analytics marks against a real database in a temporary
 * folder. The screen values the tests set are global, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>

#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "engine/core/application.h"

namespace Cartoons {
namespace {

class AppState : public ::testing::Test {
 protected:
  ~AppState() override {
    engine::Screen::SetSize(1280, 800);
    engine::Screen::SetDpi(160.0f);
  }
  testing::TempDataFolder folder_;
};

TEST_F(AppState, FirstMomentosRowTakesEasyModeFromTheScreen) {
  struct Case {
    int width, height;
    float dpi;
    bool easy;
  } cases[] = {
      {1920, 1080, 367.0f, true},  // a 6-inch phone
      {2560, 1600, 300.0f, false}, // a 10-inch tablet
      {520, 390, 0.0f, true},      // no reported dpi counts as 100: 6.5 inches exactly
  };
  for (const auto& k : cases) {
    // The connection is closed before its file is removed, so that the next DB::Connection()
    // starts on an empty table and a new row is made under this case's screen.
    DB::CloseForTesting();
    std::filesystem::remove(DB::DBPath());
    engine::Screen::SetSize(k.width, k.height);
    engine::Screen::SetDpi(k.dpi);
    const AppMomentos m = AppMomentos::GetMomentos(DB::Connection());
    EXPECT_EQ(m.EasyModeEnabled, k.easy) << k.width << "x" << k.height;
    EXPECT_EQ(m.Id, 1);
    EXPECT_EQ(m.LaunchCount, 0);
    EXPECT_EQ(m.CharacterDragScheme, Drag3D::Scheme::Classic);
    EXPECT_EQ(m.SessionStartTime, SQLite::ZeroDate);
    // Decided once: a later screen does not change the stored row.
    engine::Screen::SetDpi(k.easy ? 10.0f : 1000.0f);
    // The screen would now decide the other way: 1920 by 1080 at 10 dpi is far above 6.5 inches,
    // and 2560 by 1600 at 1000 dpi is about 3.
    EXPECT_EQ(AppMomentos::GetMomentos(DB::Connection()).EasyModeEnabled, k.easy);
  }
}

TEST_F(AppState, WritersReadChangeAndSaveTheOneRow) {
  auto& c = DB::Connection();
  const auto now = SQLite::UtcNow();  // once: the launches must not straddle a second
  for (int start = 0; start < 3; ++start) {
    AppMomentos m = AppMomentos::GetMomentos(c);
    if (m.LaunchCount == 0) m.InitialLaunchTime = now;
    m.SessionStartTime = now + std::chrono::hours{start};
    ++m.LaunchCount;
    m.CharacterDragScheme = Drag3D::Scheme::ClassicWithSnapToZ;
    c.Update(m);
  }
  const AppMomentos m = AppMomentos::GetMomentos(c);
  EXPECT_EQ(c.Table<AppMomentos>().Count(), 1);
  EXPECT_EQ(m.LaunchCount, 3);
  // InitialLaunchTime is set in the first pass only, where LaunchCount is still 0; the last pass
  // sets the session to now plus 2 hours.
  EXPECT_EQ(m.SessionStartTime - m.InitialLaunchTime, std::chrono::hours{2});
  EXPECT_EQ(m.CharacterDragScheme, Drag3D::Scheme::ClassicWithSnapToZ);
}

TEST_F(AppState, AnalyticsMarkPerCartoon) {
  auto& c = DB::Connection();
  Cartoon cartoon;
  c.Insert(cartoon);
  EXPECT_FALSE(CartoonAnalytics::GetAnalytics(c, cartoon));
  CartoonAnalytics mark{0, cartoon.Id, true};
  c.Insert(mark);
  const auto found = CartoonAnalytics::GetAnalytics(c, cartoon);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->DidTitle);
  Cartoon other;
  c.Insert(other);
  EXPECT_FALSE(CartoonAnalytics::GetAnalytics(c, other));
}

}  // namespace
}  // namespace Cartoons
