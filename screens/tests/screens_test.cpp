/*
 * Pins down the pure, static helpers behind the screens with tables of inputs and expected
 * results, so no scene, database or frame loop is needed. The crop, path and name tests call a
 * helper for each row of their table. The navigation test instead compares two parts with each
 * other: the buttons of a placeholder screen may lead only along moves that the app's flow
 * accepts.
 */
#include <gtest/gtest.h>

#include "screens/flow/app_screen_flow.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/layout/screen_layout.h"
#include "screens/placeholder/placeholder_screen.h"

namespace Skitmaster {
namespace {

// The expected rectangle is the part of the content left visible, in shares of its size and
// centred. A 16:10 screen showing 16:9 content keeps 1.6 / 1.778 = 0.9 of the width, so x is (1 -
// 0.9) / 2 = 0.05.
TEST(InterstitialControllerTest, AspectFillCropsTheLongerSide) {
  struct Case {
    float screen, content;
    engine::Rect expected;
  };
  const Case cases[] = {
      {16.0f / 10.0f, 16.0f / 9.0f, engine::Rect(0.05f, 0.0f, 0.9f, 1.0f)},  // a tablet shows a film
      {2.0f, 1.0f, engine::Rect(0.0f, 0.25f, 1.0f, 0.5f)},                     // a wide screen, square content
      {1.5f, 1.5f, engine::Rect(0.0f, 0.0f, 1.0f, 1.0f)},                      // the same aspect: all of it
      {16.0f / 9.0f, 4.0f / 3.0f, engine::Rect(0.0f, 0.125f, 1.0f, 0.75f)},
      {4.0f / 3.0f, 16.0f / 9.0f, engine::Rect(0.125f, 0.0f, 0.75f, 1.0f)},
  };
  for (const Case& c : cases) {
    const engine::Rect r = InterstitialController::AspectFillUVRect(c.screen, c.content);
    EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-6f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-6f);
  }
}

// The genre loses its spaces but keeps its hyphen and capitals, while the scene type keeps its
// spaces and has only its first letter in upper case.
TEST(InterstitialControllerTest, VideoPathsFollowTheGenreAndSceneTypeTitles) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"Space Trip", "THE END"}, "GENRES/SpaceTrip/GENRE-SpaceTrip-The end-Video.mp4"},
      {{"Fairy-Tale Castle", "Once Upon a Time"}, "GENRES/Fairy-TaleCastle/GENRE-Fairy-TaleCastle-Once upon a time-Video.mp4"},
      {{"Ocean Voyage", "set SAIL"}, "GENRES/OceanVoyage/GENRE-OceanVoyage-Set sail-Video.mp4"},
      {{"", ""}, "GENRES//GENRE--" "-Video.mp4"},  // a missing row: a path that is not there
  };
  for (const auto& [titles, path] : cases) {
    EXPECT_EQ(InterstitialController::StoryArcVideoPath(titles.first, titles.second), path);
  }
  EXPECT_EQ(InterstitialController::ToPascalCase(""), "");
  EXPECT_EQ(InterstitialController::ToPascalCase("mIxEd Case"), "Mixed case");
}

TEST(PlaceholderScreenTest, ButtonsLeadAlongMovesTheFlowKnows) {
  // Walks the enum by number, so a screen added between the first and last value is covered
  // without a change here.
  for (int v = static_cast<int>(EScreens::AppStart); v <= static_cast<int>(EScreens::AppCredits); ++v) {
    const auto screen = static_cast<EScreens>(v);
    const std::string name(AppScreensEnum::Name(screen));
    for (auto target : {PlaceholderScreenController::BackTarget(screen), PlaceholderScreenController::ForwardTarget(screen)}) {
      // Either target may be absent, which means that the screen offers no such button.
      if (target) {
        EXPECT_TRUE(AppScreenFlow::IsRequested(screen, *target))
            << name << " -> " << AppScreensEnum::Name(*target) << " is no move of the flow";
      }
    }
  }
  // The main road of a new cartoon can be walked forward on plain screens.
  EScreens at = EScreens::GenreSelect;
  const EScreens road[] = {EScreens::StoryArc, EScreens::BackgroundSelect, EScreens::CharacterSelect,
                           EScreens::Animation, EScreens::MusicSelect, EScreens::StoryArc};
  for (EScreens next : road) {
    // An absent target compares unequal to any screen, so a road that ends early fails here too,
    // with the screen it stopped at.
    ASSERT_EQ(PlaceholderScreenController::ForwardTarget(at), next) << AppScreensEnum::Name(at);
    at = next;
  }
  // Screens with no way back go home by jumping.
  EXPECT_FALSE(PlaceholderScreenController::BackTarget(EScreens::ExportTitle));
}

TEST(ScreenLayoutTest, SpacedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"StoryArcInterstitial", "Story Arc Interstitial"}, {"Animation", "Animation"}, {"AppCredits", "App Credits"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ScreenLayout::SpacedName(in), out);
}

}  // namespace
}  // namespace Skitmaster
