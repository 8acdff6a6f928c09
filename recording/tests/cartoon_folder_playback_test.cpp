// A recorded cartoon written to a cartoon folder, taken out of the library
// and read back from the folder plays on the stage as it was acted: the
// same screens at the same times of its voice.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/share/cartoon_serializer.h"
#include "data/testing/stored_rows.h"
#include "engine/testing/test_files.h"
#include "recording/playback/cartoon_player.h"
#include "recording/testing/scripted_take.h"
#include "recording/tests/screen_difference.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using Cartoons::CartoonScene;
using Skitmaster::testing::Sample;
using Skitmaster::testing::ScriptedTake;
using Skitmaster::testing::StageHarness;

class CartoonFolderPlayback : public ::testing::Test {
 protected:
  // The order of the members matters: the take runs the harness in its constructor, and the stage
  // pointer is read from the finished take. It may be null, which the test checks first.
  CartoonFolderPlayback() : h(SKIT_CONTENT_DIR, 640, 360), takes(h), stage(takes.Stage()) {}

  // Plays the scene from its rows and files; the screens shown at the
  // samples `shots` of the take.
  std::map<std::size_t, engine::render::Image> PlayAndShoot(const CartoonScene& scene, const std::vector<Sample>& take,
                                                            const std::vector<std::size_t>& shots) {
    std::map<std::size_t, engine::render::Image> screens;
    std::shared_ptr<IPlayhead> playhead;
    CartoonPlayer::PlayFunction play = takes.Play(scene, playhead);
    // A scene that cannot play gives an empty map, which the caller notices by its size.
    if (!play) return screens;
    play();
    while (playhead->IsPlaying() && screens.size() < shots.size()) {
      // The time is read before the frame runs, because that is the time the players use in it;
      // read afterwards, it could point to a later sample than the one on screen.
      const float t = playhead->Time();
      h.RunFrames(1);
      // At() returns a reference into the take, so its distance from the first element is the
      // sample's index.
      const std::size_t shown = static_cast<std::size_t>(&ScriptedTake::At(take, t) - take.data());
      // Several frames can show the same sample, and only the first of them is kept. A sample that
      // no frame lands on stays out of the map.
      if (std::find(shots.begin(), shots.end(), shown) != shots.end() && !screens.count(shown)) screens[shown] = h.Screen();
    }
    CartoonPlayer::StopPlayback(stage);
    return screens;
  }

  StageHarness h;
  ScriptedTake takes;
  SkitCanvas* stage;
};

TEST_F(CartoonFolderPlayback, ACartoonReadBackFromItsFolderPlaysAsItWasActed) {
  // The comparison needs rendered screens, so without GL there is nothing to test.
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  ASSERT_NE(stage, nullptr);
  auto& conn = Cartoons::DB::Connection();
  CartoonScene scene = takes.NewScene();
  auto cartoon = *Cartoons::testing::Stored<Cartoons::Cartoon>(scene.CartoonId, conn);
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(conn);
  ASSERT_TRUE(genre);
  // NewScene() uses a genre built in memory, so the cartoon is given one that the database really
  // holds before it is written out.
  cartoon.GenreId = genre->Id;
  cartoon.Title = "Round Trip";
  Cartoons::testing::Save(cartoon, conn);
  // The screens as the take was acted.
  const std::vector<std::size_t> shots = {20, 50, 70};
  std::map<std::size_t, engine::render::Image> original;
  // The screens are taken during the acting, since the cast is gone once Record() returns.
  const std::vector<Sample> take = takes.Record(scene, {0, 1, 2}, 1.25f, [&](std::size_t sample) {
    if (std::find(shots.begin(), shots.end(), sample) != shots.end()) original[sample] = h.Screen();
  });
  ASSERT_EQ(original.size(), shots.size());

  engine::testing::TempDir out;
  const std::string folder = out.File("round-trip");
  Cartoons::CartoonSerializer::Serialize(conn, cartoon, folder, nullptr);
  // The voice's path is read before the deletion, while the scene's row can still be looked up.
  const auto voice = *ScriptedTake::Reload(scene).AudioRecordingPath;
  Cartoons::CartoonMethods::Delete(cartoon, conn);
  ASSERT_FALSE(fs::exists(h.Folder().data() / voice)) << "the library no longer holds the take";
  // Counted between deletion and reading back, so that a character added by the reading would
  // change the number.
  const int characters = Cartoons::testing::CountOf<Cartoons::Character>(conn);

  const int id = Cartoons::CartoonSerializer::Deserialize(conn, folder, nullptr);
  EXPECT_NE(id, cartoon.Id);
  EXPECT_EQ(Cartoons::testing::Stored<Cartoons::Cartoon>(id, conn)->Title, "Round Trip");
  EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::Character>(conn), characters) << "the stock cast is the library's own";
  const auto scenes = Cartoons::testing::ScenesOf(id, conn);
  ASSERT_EQ(scenes.size(), 1u);
  // The voice is expected at the same relative path as before the deletion, where it was just
  // shown to be absent.
  EXPECT_TRUE(fs::exists(h.Folder().data() / voice));
  const auto copy = PlayAndShoot(scenes[0], take, shots);
  ASSERT_EQ(copy.size(), shots.size());
  // Both maps hold exactly the indices in shots by now, so at() cannot throw. Small rendering
  // differences are tolerated: a mean below 0.01 and fewer than 0.03 by the changed measure.
  for (std::size_t k : shots) {
    const auto d = testing::Compare(original.at(k), copy.at(k));
    std::cout << "screen at " << take[k].ms << " ms: mean difference " << d.mean << ", pixels changed " << d.changed
              << "\n";
    EXPECT_LT(d.mean, 0.01) << take[k].ms << " ms";
    EXPECT_LT(d.changed, 0.03) << take[k].ms << " ms";
  }
  // With the variable set, the middle shot, sample 50, is written from both runs for comparing by
  // eye.
  if (const char* keep = std::getenv("SKIT_SCREENSHOTS")) {
    engine::render::png::WriteFile(std::string(keep) + "/folder_acted.png", original.at(shots[1]));
    engine::render::png::WriteFile(std::string(keep) + "/folder_read_back.png", copy.at(shots[1]));
  }
}

}  // namespace
}  // namespace Skitmaster
