// The content the build made: the catalog merges with every genre, and the
// music theme lists its moods with clips in both places.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "data/catalog/asset_catalog.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/testing/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Cartoons;

// Adds nothing of its own. It gives the catalog test a component on a scene object to start its
// task from.
class Runner : public engine::Component {};

// Each test gets a new fixture: resources and streaming assets are read from the build's output,
// while data and cache go to a temporary folder, so the tests share no database file there.
class BuiltContent : public engine::testing::EngineTest {
 protected:
  BuiltContent() {
    engine::Application::Config c;
    c.dataPath = folder_.data().string();
    c.cachePath = folder_.cache().string();
    c.resourcesPath = SKIT_CONTENT_DIR "/Resources";
    c.streamingAssetsPath = SKIT_CONTENT_DIR "/StreamingAssets";
    engine::Application::Configure(c);
    RegisterCatalogComponents();
    // Made here rather than in an initializer, so the provider does not exist until the paths are
    // configured.
    provider_ = std::make_shared<AssetFromBundle>(std::make_shared<StreamingAssetsBundleProvider>());
  }
  std::shared_ptr<IAssetProvider> provider_;
  Cartoons::testing::TempDataFolder folder_;
};

TEST_F(BuiltContent, CatalogMergesEveryGenreWithDistinctSceneTypes) {
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  bool done = false;
  // The lambda captures nothing because a coroutine copies its parameters into its frame, while
  // captures would stay behind in the lambda object. `done` points at a local of the test, which
  // must outlive every resumption of the task.
  auto task = [](Runner* r, bool* done, std::shared_ptr<IAssetProvider> provider) -> engine::FrameTask {
    auto merge = AssetCatalog::LoadAndMergeCatalog(r, DB::Connection(), std::move(provider));
    co_await std::move(merge);
    *done = true;
  };
  runner->StartTask(task(runner, &done, provider_));
  // Stops as soon as the task reports completion. Otherwise it gives up after 5000 frames, which
  // with the 1 ms sleeps is at least five seconds.
  for (int i = 0; i < 5000 && !done; ++i) {
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Fatal, so the checks below never judge a half-merged database.
  ASSERT_TRUE(done);
  auto& c = DB::Connection();
  ASSERT_TRUE(AssetCatalog::GetMyCreationsPlayset(c));
  const auto genres = Cartoons::testing::Every<Genre>(c);
  ASSERT_GE(genres.size(), 3u);
  // Declared outside the genre loop, so a title must be unique across all genres: `insert` returns
  // false in `second` for a repeat, even one from another genre.
  std::set<std::string> titles;
  for (const auto& g : genres) {
    const auto types = Cartoons::testing::SceneTypesOf(g.Id, c);
    EXPECT_GE(types.size(), 3u) << *g.HumanReadableTitle_en;
    EXPECT_LE(types.size(), 5u) << *g.HumanReadableTitle_en;
    for (const auto& t : types) EXPECT_TRUE(titles.insert(*t.HumanReadableTitle_en).second) << *t.HumanReadableTitle_en;
    // Checks only the length, not the characters.
    EXPECT_EQ(g.BackgroundLightHexColor->size(), 7u);
  }
}

TEST_F(BuiltContent, GenreBundlesCarryPosterAndIcons) {
  for (const char* name : {"genres/space", "genres/sea", "genres/castle"}) {
    auto bundle = engine::AssetBundle::FromFile(SKIT_CONTENT_DIR "/StreamingAssets/AssetBundles/" + std::string(name), name);
    ASSERT_TRUE(bundle) << name;
    // The cast gives null when the first asset is not a scene object, which the next assertion
    // reports.
    auto root = std::dynamic_pointer_cast<engine::SceneObject>(bundle->LoadAsset(bundle->GetAllAssetNames().front()));
    ASSERT_TRUE(root) << name;
    auto* genre = root->GetComponent<GenreBundle>();
    ASSERT_TRUE(genre && genre->Poster) << name;
    for (const auto& t : genre->SceneTypes) EXPECT_TRUE(t.Icon) << t.Title;
  }
}

TEST_F(BuiltContent, MusicThemeStartsSilentAndShipsEveryClipTwice) {
  auto theme = engine::Resources::Load<engine::SceneObject>("Music/Music");
  ASSERT_TRUE(theme);
  auto* music = theme->GetComponent<Skitmaster::MusicTheme>();
  ASSERT_TRUE(music);
  // Guarantees that the loop below, which skips the silent mood 0, checks at least one mood.
  ASSERT_GE(music->MoodCount(), 2);
  EXPECT_EQ(music->GetMood(0).GetName(), "NO MUSIC");
  for (int i = 1; i < music->MoodCount(); ++i) {
    const auto mood = music->GetMood(i);
    EXPECT_GE(mood.GetIntensityLevelCount(), 2) << mood.GetName();
    EXPECT_LE(mood.GetIntensityLevelCount(), 3) << mood.GetName();
    EXPECT_TRUE(mood.GetIconSprite()) << mood.GetName();
    for (const auto& level : mood._levels) {
      EXPECT_TRUE(fs::is_regular_file(SKIT_CONTENT_DIR "/Resources/" + level.audioClipName + ".mp3")) << level.audioClipName;
      // The line above builds its path from the clip name; this one asks the mood for the path by
      // intensity, so the lookup is tested too.
      EXPECT_TRUE(fs::is_regular_file(*mood.GetAudioClipPath(level.intensity))) << level.audioClipName;
    }
  }
}

TEST_F(BuiltContent, TheApplauseIsABuiltInClip) {
  auto applause = engine::Resources::Load<engine::AudioClip>("Music/Applause");
  ASSERT_TRUE(applause);
  // Built-in clips decode in the background.
  for (int i = 0; i < 500 && applause->loadState() == engine::AudioClip::LoadState::Loading; ++i) {
    // Up to 500 waits of 10 ms, about five seconds; a clip still loading then fails the next
    // assertion.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(applause->isReadyToPlay()) << applause->loadError();
  // Accepts 5.9 to 6.1 seconds.
  EXPECT_NEAR(applause->length(), 6.0f, 0.1f);
  EXPECT_EQ(applause->channels(), 2);
}

}  // namespace
