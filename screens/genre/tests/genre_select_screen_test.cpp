// Genre select on the booted app, reached from the main menu's add cell by
// scripted taps: one poster per genre in the studio, a tap on a poster
// starts a cartoon of that genre and opens its story arc, and the back
// button goes home with the studio still on the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/testing/boot_fixture.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "framework/math/math_utils.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/genre/genre_cell.h"
#include "screens/genre/genre_select_controller.h"
#include "screens/menu/studio_stage.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {
namespace {

using engine::Vector2;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

class GenreSelectScreenTest : public BootTest {
 protected:
  GenreSelectScreenTest() { drawn = std::getenv("SKIT_SCREENSHOTS") != nullptr; }
  static GenreSelectController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("GenreSelect");
    if (!scene) return nullptr;
    for (auto* root : scene->GetRootGameObjects()) {
      if (auto* c = root->GetComponent<GenreSelectController>()) return c;
    }
    return nullptr;
  }
  // Home, then the add cell's button: genre select has entered.
  void OpenGenreSelect() {
    MainMenuController* menu = BootToEnteredMainMenu();
    ASSERT_NE(menu, nullptr);
    engine::SceneObject* add = menu->GetLayout().CartoonScroller->FindCell(0);
    ASSERT_NE(add, nullptr);
    Tap(CentreOf(Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(add, "AddButtonPrefabber")));
    ASSERT_TRUE(RunUntilInScreen(EScreens::GenreSelect, 900));
    ASSERT_TRUE(Screen() && Screen()->IsEntered());
    RunFrames(40);
  }
  static GenreCell* Poster(int index) {
    engine::SceneObject* cell = Screen()->GetLayout().GenreScroller->FindCell(index);
    return cell ? cell->GetComponent<GenreCell>() : nullptr;
  }
};

TEST_F(GenreSelectScreenTest, APosterStartsACartoonOfItsGenreAndOpensItsArc) {
  OpenGenreSelect();
  const std::vector<Cartoons::Genre> genres = Cartoons::GenreMethods::Genres();
  ASSERT_GE(genres.size(), 2u);
  ASSERT_EQ(Screen()->Genres().size(), genres.size());
  // The carousel starts between the first two posters, each with its picture.
  EXPECT_NEAR(Screen()->GetLayout().GenreScroller->Offset(), -0.5f * Screen()->GetLayout().GenreScroller->CellWidth(), 1.0f);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Poster(i), nullptr);
    EXPECT_NE(Poster(i)->GetParts().Poster->texture(), nullptr) << i;
    EXPECT_GT(Poster(i)->GetParts().Container->alpha(), 0.99f) << i;
  }
  ASSERT_NE(Screen()->CameraAnimator(), nullptr);
  EXPECT_TRUE(Screen()->CameraAnimator()->GetCurrentAnimatorStateInfo(0).IsName("GenreSelectScrollerBlendTree"));
  if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot(std::string(dir) + "/genre_select.png");

  const std::size_t cartoonsBefore = Cartoons::testing::Every<Cartoons::Cartoon>().size();
  Tap(CentreOf(Poster(1)->GetParts().PosterRect->sceneObject()));
  // A second tap does nothing more.
  Tap(CentreOf(Poster(1)->GetParts().PosterRect->sceneObject()));
  const std::string slug = TextUtils::GetSlug(genres[1].BundleName.value_or(""));
  ASSERT_TRUE(RunUntil([&] { return !InScreen(EScreens::GenreSelect); }, 300));
  const std::string hits = AnalyticsHits();
  EXPECT_NE(hits.find("\"Started\""), std::string::npos) << hits;
  EXPECT_NE(hits.find(slug), std::string::npos) << hits;
  EXPECT_EQ(hits.find("\"Started\""), hits.rfind("\"Started\"")) << "logged once";
  // The genre's interstitial, tapped away, leads to the arc of a new cartoon.
  for (int i = 0; i < 40 && !InScreen(EScreens::StoryArc); ++i) {
    Tap(Vector2(640.0f, 400.0f));
    RunFrames(20);
  }
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 900));
  const auto cartoons = Cartoons::testing::Every<Cartoons::Cartoon>();
  ASSERT_EQ(cartoons.size(), cartoonsBefore + 1);
  EXPECT_EQ(cartoons.back().GenreId, genres[1].Id);
}

TEST_F(GenreSelectScreenTest, BackGoesHomeWithTheStudioStillOnTheStage) {
  OpenGenreSelect();
  const auto studio = StudioStage::FindSetting();
  ASSERT_TRUE(studio.has_value());
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  engine::Ref<SkitCanvas> canvas(stage->SkitCanvas());
  ASSERT_TRUE(canvas);
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 900));
  // The same stage, never unloaded, and the camera back on the main menu's row.
  EXPECT_TRUE(canvas);
  EXPECT_TRUE(stage->IsShown());
  EXPECT_TRUE(canvas->IsBgLoaded(*studio));
  ASSERT_NE(MainMenu()->CameraAnimator(), nullptr);
  EXPECT_TRUE(MainMenu()->CameraAnimator()->GetCurrentAnimatorStateInfo(0).IsName("MainMenuScrollerBlendTree"));
}

}  // namespace
}  // namespace Skitmaster::testing
