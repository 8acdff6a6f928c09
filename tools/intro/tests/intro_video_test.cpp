/*
 * Two tests render single frames in memory and check chosen pixels against the colours and timing
 * of the drawing code; the third writes a real file and opens it with the engine's media player.
 * The frame numbers are picked from the animation's time windows, so changing those windows or the
 * colours can mean changing the expectations here. SKIT_INTRO_FONT has to name a font FreeType can
 * read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/video/media_player.h"
#include "tools/intro/interstitial_video.h"
#include "tools/intro/intro_video.h"

namespace tools::intro {
namespace {

namespace fs = std::filesystem;

// The video ends on the main menu's sky, so that the menu takes over
// without a seam; before that it shows more than the sky.
TEST(IntroVideoTest, EndsOnTheMenuSky) {
  const int last = static_cast<int>(IntroVideo::SECONDS * IntroVideo::FPS) - 1;
  const auto end = IntroVideo::RenderFrame(last, SKIT_INTRO_FONT);
  // Frame 59 is at 1.97 s, after the last balloon has landed and the title has reached full size.
  const auto middle = IntroVideo::RenderFrame(last / 2, SKIT_INTRO_FONT);
  ASSERT_EQ(end.size(), static_cast<std::size_t>(IntroVideo::WIDTH) * IntroVideo::HEIGHT * 3);
  auto at = [](const std::vector<std::uint8_t>& rgb, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * IntroVideo::WIDTH + x) * 3];
  };
  // Top row: the sky's blue (0.56, 0.83, 1.0); bottom row: sand (1, 0.93, 0.8).
  EXPECT_NEAR(at(end, 480, 0)[0], 143, 2);
  // Blue 1.0 becomes 255, and the red above is 0.56 * 255 = 142.8, rounded to 143. The tolerance
  // of 2 leaves room for rounding.
  EXPECT_NEAR(at(end, 480, 0)[2], 255, 2);
  EXPECT_NEAR(at(end, 480, IntroVideo::HEIGHT - 1)[0], 255, 2);
  EXPECT_NEAR(at(end, 480, IntroVideo::HEIGHT - 1)[2], 204, 2);
  int differing = 0;
  // Compares the red byte of each pixel. The bytes are promoted to int, so the difference may be
  // negative before abs.
  for (std::size_t i = 0; i < end.size(); i += 3) differing += std::abs(end[i] - middle[i]) > 24;
  EXPECT_GT(differing, 10000) << "the middle of the intro shows balloons and the title";
  // The Font constructor throws before anything is drawn.
  EXPECT_THROW(IntroVideo::RenderFrame(0, "/no/such/font.ttf"), std::runtime_error);
}

// A scene type's video shows its picture on the medallion in the middle
// and its title, and ends on white for the screen that follows.
TEST(InterstitialVideoTest, ShowsThePictureAndTheTitleAndEndsOnWhite) {
  InterstitialVideo::Scene scene;
  scene.title = "Blast Off";
  scene.backgroundLight = {0.48f, 0.42f, 0.96f};
  scene.backgroundDark = {0.18f, 0.12f, 0.55f};
  scene.card = {0.93f, 0.91f, 1.0f};
  scene.accent = {1.0f, 0.7f, 0.0f};
  scene.button = {1.0f, 0.82f, 0.25f};
  scene.pictureSize = 4;
  scene.picture.assign(4 * 4 * 4, 0);
  // Bytes 0 and 3 of each pixel, red and alpha, are set; green and blue stay 0.
  for (std::size_t i = 0; i < scene.picture.size(); i += 4) scene.picture[i] = scene.picture[i + 3] = 255;  // red
  const int frames = static_cast<int>(InterstitialVideo::SECONDS * InterstitialVideo::FPS);
  // Frame 67 is at 2.23 s: the medallion landed at 1.3 s, the title settled at 1.7 s and the white
  // starts at 4.0 s.
  const auto middle = InterstitialVideo::RenderFrame(frames / 2, scene, SKIT_INTRO_FONT);
  const auto end = InterstitialVideo::RenderFrame(frames - 1, scene, SKIT_INTRO_FONT);
  auto at = [](const std::vector<std::uint8_t>& rgb, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * InterstitialVideo::WIDTH + x) * 3];
  };
  // The bob moves the medallion by at most 6 pixels, so this point stays well inside the 224-pixel
  // picture.
  const std::uint8_t* centre = at(middle, InterstitialVideo::WIDTH / 2, static_cast<int>(InterstitialVideo::HEIGHT * 0.4f));
  EXPECT_GT(centre[0], 240);
  EXPECT_LT(centre[1], 20);
  int accent = 0;  // the title's ribbon
  for (int x = 0; x < InterstitialVideo::WIDTH; ++x) {
    // Row 462 is below the title's baseline at 453 but still inside the ribbon, whose discs reach
    // 42 pixels from its centre.
    const std::uint8_t* p = at(middle, x, static_cast<int>(InterstitialVideo::HEIGHT * 0.8f) + 30);
    accent += p[0] > 240 && p[1] > 160 && p[1] < 200 && p[2] < 20;
  }
  // The eleven ribbon discs span about 450 pixels on this row, so 200 leaves a wide margin.
  EXPECT_GT(accent, 200);
  for (int y : {0, InterstitialVideo::HEIGHT / 2, InterstitialVideo::HEIGHT - 1}) {
    for (int c = 0; c < 3; ++c) EXPECT_GE(at(end, 100, y)[c], 250);
  }
}

TEST(IntroVideoTest, WritesAVideoThePlayerOpens) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("skit-intro-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The "Video" folder does not exist yet, so this also covers WriteVideo creating it.
  IntroVideo::Write((dir / "Video" / "Intro.mp4").string(), SKIT_INTRO_FONT);

  engine::Engine engine;
  engine::Application::Config config;
  // The player is given a path relative to this folder, so it must be set before the file is
  // opened.
  config.streamingAssetsPath = dir.string();
  config.headless = true;
  engine::Application::Configure(config);
  auto* player = engine::SceneObject::Create("Player")->AddComponent<platform::video::MediaPlayer>();
  ASSERT_TRUE(player->OpenVideoFromFile(platform::video::MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder,
                                        "Video/Intro.mp4", true));
  // Waits for the metadata, since the size and duration checked below depend on it.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return player->HasMetaData(); }, 120));
  EXPECT_EQ(player->VideoWidth(), IntroVideo::WIDTH);
  EXPECT_EQ(player->VideoHeight(), IntroVideo::HEIGHT);
  // 100 ms is the length of three frames.
  EXPECT_NEAR(static_cast<double>(player->DurationMs()), IntroVideo::SECONDS * 1000.0, 100.0);
  EXPECT_TRUE(player->IsPlaying());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tools::intro
