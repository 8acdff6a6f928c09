// The whole road of a new cartoon, on the app booted from empty data and
// cache folders and driven by scripted fingers and keys only: home, a new
// cartoon, its genre, the story arc, a scene through its interstitial and
// the setting and cast screens, a short take, its music (a mood and an
// intensity dragged across a level), the arc again, FINISH, the clapboard
// (title and director typed), the whole cartoon played, and home on it.
// The rows and the analytics hits it leaves are checked at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "framework/math/math_utils.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/genre/genre_select_controller.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/music/music_select_controller.h"
#include "screens/record/animation_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {
namespace {

using engine::Vector2;

class WholeRoad : public testing::BootTest {
 protected:
  template <class T>
  static T* ScreenOf(EScreens screen) {
    return testing::ScreenOf<T>(screen);
  }
  static engine::SceneObject* Part(engine::SceneObject* root, const char* name) { return testing::PartOf(root, name); }
  void TapPart(engine::SceneObject* root, const char* name) {
    engine::SceneObject* part = Part(root, name);
    ASSERT_TRUE(part) << "no " << name << " on the screen";
    Tap(CentreOf(part));
  }
  void TapForward() { ASSERT_TRUE(testing::TapForward(*this)); }
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  // The analytics hit lines that name `action`.
  std::vector<std::string> HitsOf(const std::string& action) const {
    std::vector<std::string> lines;
    std::istringstream in(AnalyticsHits());
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"" + action + "\"") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(WholeRoad, FromHomeToPlaybackAndHomeAgainOnTheNewCartoon) {
  drawn = true;
  ASSERT_TRUE(std::filesystem::is_empty(data()));
  Boot("Global");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 3000));
  MainMenuController* menu = ScreenOf<MainMenuController>(EScreens::MainMenu);
  ASSERT_TRUE(menu);
  // The intro plays over home: a tap sends it away.
  engine::Ref<platform::video::MediaPlayer> intro = menu->Record() ? menu->Record()->AppIntroMediaPlayer : nullptr;
  Tap(Vector2(640.0f, 400.0f));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !intro; }, 300));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return menu->IsScreenEnterCompleted(); }, 600));
  engine::testing::RunFrames(30);
  TapPart(menu->GetLayout().CartoonScroller->FindCell(0), "AddButtonPrefabber");

  // The genre: the first poster, then its interstitial, tapped away.
  ASSERT_TRUE(RunUntilInScreen(EScreens::GenreSelect, 900));
  GenreSelectController* genres = ScreenOf<GenreSelectController>(EScreens::GenreSelect);
  ASSERT_TRUE(genres && genres->IsEntered());
  engine::testing::RunFrames(40);
  engine::SceneObject* poster = genres->GetLayout().GenreScroller->FindCell(0);
  ASSERT_TRUE(poster);
  Tap(CentreOf(poster));
  for (int i = 0; i < 40 && !InScreen(EScreens::StoryArc); ++i) {
    Tap(Vector2(640.0f, 400.0f));
    engine::testing::RunFrames(20);
  }

  // The arc of the new cartoon; its first scene.
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 900));
  StoryArcController* arc = ScreenOf<StoryArcController>(EScreens::StoryArc);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return arc && arc->IsEntered(); }, 3000));
  engine::testing::RunFrames(60);
  auto& db = Cartoons::DB::Connection();
  ASSERT_EQ(Cartoons::testing::Every<Cartoons::Cartoon>(db).size(), 1u);
  const Cartoons::Cartoon made = Cartoons::testing::Every<Cartoons::Cartoon>(db).front();
  const int sceneCount = static_cast<int>(arc->Scenes().size());
  ASSERT_GE(sceneCount, 1);
  const int sceneId = arc->Scenes()[0].Id;
  Tap(CentreOf(Part(arc->StoryArcScenes()[0]->sceneObject(), "Frame")));

  // Its interstitial, then the setting and the cast.
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArcInterstitial, 900));
  auto* interstitial = ScreenOf<InterstitialController>(EScreens::StoryArcInterstitial);
  ASSERT_TRUE(interstitial);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return interstitial->Player()->IsPlaying(); }, 600));
  engine::testing::RunFrames(20);
  TapPart(interstitial->sceneObject(), "Video");
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 900));
  testing::SelectionDriver selection(*this);
  ASSERT_TRUE(selection.WaitForLiveCard());
  ASSERT_TRUE(selection.PickCentredSetting());
  selection.AddCharacters(2);
  TapForward();

  // A short take.
  ASSERT_TRUE(testing::RecordShortTake(*this, 120));

  // Its music: HAPPY, the intensity dragged from its first level to its last.
  auto* music = ScreenOf<MusicSelectController>(EScreens::MusicSelect);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return music && music->AreControlsShown(); }, 3000));
  engine::testing::RunFrames(60);
  music->Carousel()->CutToItem(1.0f);
  engine::testing::RunFrames(3);
  MusicCell* happy = music->FindVisibleCell(1);
  ASSERT_TRUE(happy);
  Tap(CentreOf(Part(happy->sceneObject(), "Icon")));
  engine::testing::RunFrames(20);
  ASSERT_EQ(music->SelectedCell()->MoodIndex, 1);
  const auto corners = dynamic_cast<const engine::ui::RectTransform*>(happy->Slider()->transform())->GetWorldCorners();
  auto sliderAt = [&](float v) { return Vector2(corners[0].x + (corners[2].x - corners[0].x) * v, (corners[0].y + corners[2].y) * 0.5f); };
  input->Push(engine::InputEvent::TouchDown(4, sliderAt(0.2f)));
  engine::testing::RunFrames(1);
  const auto gentle = music->Stage()->MusicAudioSource()->clip();
  for (int i = 1; i <= 6; ++i) {
    input->Push(engine::InputEvent::TouchMove(4, sliderAt(0.2f + 0.1f * static_cast<float>(i))));
    engine::testing::RunFrames(1);
  }
  input->Push(engine::InputEvent::TouchUp(4, sliderAt(0.8f)));
  engine::testing::RunFrames(20);
  EXPECT_NE(music->Stage()->MusicAudioSource()->clip(), gentle) << "the music followed the level";
  const float intensity = music->SelectedCell()->Intensity;
  EXPECT_NEAR(intensity, 0.8f, 0.02f);
  Snapshot("road-music");
  TapForward();

  // The arc again; FINISH.
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 900));
  arc = ScreenOf<StoryArcController>(EScreens::StoryArc);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return arc && arc->IsEntered(); }, 3000));
  TapForward();

  // The clapboard: a title, return, a director, done.
  ASSERT_TRUE(RunUntilInScreen(EScreens::Clapboard, 900));
  auto* clapboard = ScreenOf<ClapboardController>(EScreens::Clapboard);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return clapboard && clapboard->IsEntered(); }, 3000));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return clapboard->TitleField()->IsFocused(); }, 120));
  testing::Type(*this, "the moon picnic");
  testing::PressKey(*this, engine::KeyCode::Return);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return clapboard->DirectorField()->IsFocused(); }, 120));
  testing::Type(*this, "ada");
  const std::string title = clapboard->TitleField()->Text(), director = clapboard->DirectorField()->Text();
  Snapshot("road-clapboard");
  TapForward();

  // The cartoon plays from its title card to its credits, then home shows it.
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player, 900));
  engine::testing::RunFrames(200);
  Snapshot("road-player");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 6000));
  menu = ScreenOf<MainMenuController>(EScreens::MainMenu);
  ASSERT_TRUE(menu && menu->Record() && menu->Record()->HighlightedCartoon);
  EXPECT_EQ(menu->Record()->HighlightedCartoon->Id, made.Id);
  // Home shows one NEW CARTOON: the add cell beside the new cartoon's card
  // is not repeated by the corner button.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return menu->IsScreenEnterCompleted(); }, 900));
  engine::testing::RunFrames(60);
  Snapshot("road-home-again");
  EXPECT_EQ(CountOnScreen("NEW CARTOON"), 1);
  // Nor a way back: the add cell shows already.
  auto backArrowShows = [] {
    GlobalUI* ui = GlobalUI::Instance();
    ButtonPrefabber* back = ui ? ui->BackButtonData()._button.Get() : nullptr;
    return back && back->CanvasGroup() && IsOnScreen(back->CanvasGroup()->sceneObject());
  };
  EXPECT_FALSE(backArrowShows()) << "a back arrow shows on the home after playback";
  // SAVE VIDEO: on the way to the export screen no home button stays behind.
  TapPart(menu->sceneObject(), "ExportButton");
  // Once home's slides are over (half a second), nothing of it stays.
  engine::testing::RunFrames(40);
  int strays = 0;
  for (int i = 0; i < 900 && !InScreen(EScreens::ExportVideo); ++i) {
    strays = std::max(strays, CountOnScreen("NEW CARTOON"));
    engine::testing::RunFrames(1);
  }
  ASSERT_TRUE(InScreen(EScreens::ExportVideo));
  EXPECT_EQ(strays, 0) << "a NEW CARTOON button stayed on the way to the export screen";
  EXPECT_FALSE(backArrowShows()) << "home's back arrow stayed on the way to the export screen";
  engine::testing::RunFrames(30);
  Snapshot("road-export");
  EXPECT_EQ(CountOnScreen("NEW CARTOON"), 0);

  // What the road left.
  const auto cartoons = Cartoons::testing::Every<Cartoons::Cartoon>(db);
  ASSERT_EQ(cartoons.size(), 1u);
  EXPECT_EQ(cartoons[0].Title, title);
  EXPECT_EQ(title, "The Moon Picnic");
  EXPECT_EQ(cartoons[0].Director, director);
  const Cartoons::CartoonScene scene = *Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db);
  ASSERT_TRUE(scene.AudioRecordingPath);
  EXPECT_TRUE(std::filesystem::is_regular_file(data() / *scene.AudioRecordingPath));
  EXPECT_EQ(scene.MusicThemeId, 1);
  EXPECT_EQ(scene.MusicMoodIndex, 1);
  EXPECT_FLOAT_EQ(scene.Intensity, intensity);
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::CartoonAnalytics>(db).size(), 1u);
  EXPECT_EQ(Cartoons::AppMomentos::GetMomentos(db).NumberCreationsMade, 1);

  // The mood and the finished creation, with their parameters as hits of
  // their own.
  ASSERT_EQ(HitsOf("SelectedMood").size(), 1u) << AnalyticsHits();
  ASSERT_EQ(HitsOf("Finished").size(), 1u) << AnalyticsHits();
  const auto genre = Cartoons::CartoonMethods::Genre(cartoons[0]);
  ASSERT_TRUE(genre && genre->BundleName);
  const float seconds = Cartoons::CartoonMethods::Duration(cartoons[0]);
  struct Hit { std::string action, part; };
  const Hit expected[] = {
      {"SelectedMood-selectedMood", "\"label\":\"MUSIC-Happy\""},
      {"SelectedMood-intensity", "\"label\":\"" + TextUtils::FormatFixed(intensity, 2) + "\""},
      {"Finished-sceneCount", "\"value\":" + std::to_string(sceneCount)},
      {"Finished-cartoonLengthSeconds", "\"value\":" + std::to_string(static_cast<int>(seconds))},
      {"Finished-cartoonCreationLengthMinutes", "\"value\":"},
      {"Finished-genreSlug", "\"label\":\"" + TextUtils::GetSlug(*genre->BundleName) + "\""},
  };
  for (const Hit& hit : expected) {
    const auto lines = HitsOf(hit.action);
    ASSERT_EQ(lines.size(), 1u) << hit.action << " in " << AnalyticsHits();
    EXPECT_NE(lines[0].find(hit.part), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(hit.action.find("Finished") == 0 ? "\"CREATION\"" : "\"MOOD\""), std::string::npos) << lines[0];
  }
}

}  // namespace
}  // namespace Skitmaster
