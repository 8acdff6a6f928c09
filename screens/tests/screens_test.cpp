#include <gtest/gtest.h>

#include "screens/app_start/interstitial_controller.h"
#include "screens/flow/app_screen_flow.h"
#include "screens/layout/screen_layout.h"
#include "screens/placeholder/placeholder_screen.h"

namespace Skitmaster {
namespace {

TEST(InterstitialControllerTest, AspectFillCropsTheLongerSide) {
  struct Case {
    float screen, content;
    engine::Rect expected;
  };
  const Case cases[] = {
      {16.0f / 10.0f, 16.0f / 9.0f, engine::Rect(0.05f, 0.0f, 0.9f, 1.0f)},  // a tablet shows a film
      {2.0f, 1.0f, engine::Rect(0.0f, 0.25f, 1.0f, 0.5f)},                     // a wide screen, square content
      {1.5f, 1.5f, engine::Rect(0.0f, 0.0f, 1.0f, 1.0f)},                      // the same aspect: all of it
  };
  for (const Case& c : cases) {
    const engine::Rect r = InterstitialController::AspectFillUVRect(c.screen, c.content);
    EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-6f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-6f);
  }
}

TEST(PlaceholderScreenTest, ButtonsLeadAlongMovesTheFlowKnows) {
  for (int v = static_cast<int>(EScreens::AppStart); v <= static_cast<int>(EScreens::AppCredits); ++v) {
    const auto screen = static_cast<EScreens>(v);
    const std::string name(AppScreensEnum::Name(screen));
    for (auto target : {PlaceholderScreenController::BackTarget(screen), PlaceholderScreenController::ForwardTarget(screen)}) {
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
