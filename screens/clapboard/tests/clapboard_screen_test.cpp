// The clapboard on the booted app: reached from the story arc's FINISH after
// a take, the title and director typed on the keyboard, done stores both
// and plays the cartoon, and the first confirmation alone counts the
// creation and reports it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/export/export_video_controller.h"
#include "screens/record/animation_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {
namespace {

using EEditMode = ClapboardController::EEditMode;

TEST(ClapboardMinutes, CreationMinutesRoundHalvesToEven) {
  struct Case { double seconds; int minutes; };
  const Case cases[] = {{150.0, 2}, {210.0, 4}, {89.0, 1}, {0.0, 0}, {91.0, 2}};
  const SQLite::DateTime start = SQLite::UtcNow();
  for (const Case& c : cases) {
    const auto later = start + std::chrono::microseconds(static_cast<long long>(c.seconds * 1e6));
    EXPECT_EQ(ClapboardController::CreationMinutes(start, later), c.minutes) << c.seconds << " s";
  }
}

class ClapboardScreen : public testing::BootTest {
 protected:
  static ClapboardController* Screen() { return testing::ScreenOf<ClapboardController>(EScreens::Clapboard); }
  void TapForward() { ASSERT_TRUE(testing::TapForward(*this)); }
  bool WaitForClapboard() {
    return RunUntilInScreen(EScreens::Clapboard, 900) &&
           engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->IsEntered(); }, 900);
  }
  // A take of `frames` of the record screen's own cartoon, through the
  // music screen to the arc, whose FINISH opens the clapboard.
  void OpenAfterATake(int frames) {
    drawn = true;
    Boot("Animation");
    ASSERT_TRUE(testing::RecordShortTake(*this, frames));
    TapForward();
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 900));
    TapForward();
    ASSERT_TRUE(WaitForClapboard());
  }
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  int Count(const std::string& needle) const {
    const std::string hits = AnalyticsHits();
    int n = 0;
    for (std::size_t at = hits.find(needle); at != std::string::npos; at = hits.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(ClapboardScreen, TheTitleAndDirectorAreTypedAndOnlyTheFirstDoneCountsTheCreation) {
  ASSERT_NO_FATAL_FAILURE(OpenAfterATake(90));
  ClapboardController* screen = Screen();
  auto& db = Cartoons::DB::Connection();
  const int cartoonId = screen->Cartoon()->Id;

  // On a tablet the title has the keyboard at once; return moves on to the
  // director.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return screen->TitleField()->IsFocused(); }, 120));
  engine::testing::RunFrames(2);
  EXPECT_EQ(screen->CurrentEditMode(), EEditMode::Title);
  EXPECT_FALSE(GlobalUI::Instance()->ForwardButtonData()._breadCrumb->activeSelf());
  testing::Type(*this, "the robot's \"big\" day'); --");
  const std::string title = screen->TitleField()->Text();
  testing::PressKey(*this, engine::KeyCode::Return);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return screen->DirectorField()->IsFocused(); }, 120));
  engine::testing::RunFrames(2);
  EXPECT_EQ(screen->CurrentEditMode(), EEditMode::Director);
  testing::Type(*this, "ada");
  engine::testing::RunFrames(40);
  EXPECT_TRUE(GlobalUI::Instance()->ForwardButtonData()._breadCrumb->activeSelf()) << "both fields hold a text";
  Snapshot("clapboard-typed");

  // Two quick presses of the check mark: one creation.
  auto* done = GlobalUI::Instance()->ForwardButtonData()._button->sceneObject();
  Tap(CentreOf(done));
  Tap(CentreOf(done));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player, 900));
  const Cartoons::Cartoon stored = *Cartoons::testing::Stored<Cartoons::Cartoon>(cartoonId, db);
  EXPECT_EQ(stored.Title, title);
  EXPECT_EQ(stored.Director, std::string("Ada"));
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::Cartoon>(db).size(), 1u);
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::CartoonAnalytics>(db).size(), 1u);
  EXPECT_EQ(Cartoons::AppMomentos::GetMomentos(db).NumberCreationsMade, 1);
  EXPECT_EQ(Count("\"Finished\""), 1);
  EXPECT_NE(AnalyticsHits().find("sceneCount"), std::string::npos);
  EXPECT_NE(AnalyticsHits().find("genreSlug"), std::string::npos);

  // Opened on its own later, the clapboard titles the newest recorded
  // cartoon again: the texts change, the count does not.
  Shutdown();
  Boot("Clapboard");
  ASSERT_TRUE(WaitForClapboard());
  screen = Screen();
  ASSERT_EQ(screen->Cartoon()->Id, cartoonId);
  EXPECT_EQ(screen->TitleField()->Text(), title);
  EXPECT_EQ(screen->DirectorField()->Text(), "Ada");
  ASSERT_TRUE(engine::testing::RunUntil([&] { return screen->TitleField()->IsFocused(); }, 120));
  testing::Type(*this, "!");
  const std::string retitled = screen->TitleField()->Text();
  EXPECT_NE(retitled, title);
  TapForward();
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player, 900));
  EXPECT_EQ(Cartoons::testing::Stored<Cartoons::Cartoon>(cartoonId)->Title, retitled);
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::CartoonAnalytics>().size(), 1u);
  EXPECT_EQ(Cartoons::AppMomentos::GetMomentos(Cartoons::DB::Connection()).NumberCreationsMade, 1);
  EXPECT_EQ(Count("\"Finished\""), 1);
}

// Done with only a director typed: the title card says "My Cartoon", and so
// do the cartoon's row and the name of its film.
TEST_F(ClapboardScreen, AnEmptyTitleIsStoredAsTheTitleTheCardShowsAndNamesTheFilm) {
  ASSERT_NO_FATAL_FAILURE(OpenAfterATake(60));
  ClapboardController* screen = Screen();
  const int cartoonId = screen->Cartoon()->Id;
  ASSERT_TRUE(engine::testing::RunUntil([&] { return screen->TitleField()->IsFocused(); }, 120));
  testing::PressKey(*this, engine::KeyCode::Return);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return screen->DirectorField()->IsFocused(); }, 120));
  testing::Type(*this, "robot");
  engine::testing::RunFrames(40);
  ASSERT_EQ(screen->TitleField()->Text(), "");
  TapForward();
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player, 900));
  auto* player = engine::SceneManager::GetSceneByName("Player");
  ASSERT_NE(player, nullptr);
  engine::SceneObject* card = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      player->GetRootGameObjects()[0], "Title");
  ASSERT_NE(card, nullptr);
  const std::string shown = card->GetComponent<engine::ui::Text>()->text();
  EXPECT_EQ(shown, "My Cartoon");

  const Cartoons::Cartoon stored = *Cartoons::testing::Stored<Cartoons::Cartoon>(cartoonId);
  EXPECT_EQ(stored.Title, shown);
  EXPECT_EQ(stored.Director, std::string("Robot"));
  const std::string film = ExportVideoController::CalcExportFilename(stored);
  EXPECT_EQ(film.rfind(shown + " - Robot - ", 0), 0u) << film;
}

}  // namespace
}  // namespace Skitmaster
