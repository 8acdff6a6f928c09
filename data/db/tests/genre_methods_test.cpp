// Genres and scene types: the queries over their rows, their stored colours,
// and the poster and icon loaders, which always end, also when the genre's
// bundle cannot be delivered.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "data/bundles/asset_providers.h"
#include "data/bundles/catalog_components.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/data_fixture.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace Cartoons {
namespace {

using engine::testing::LogCapture;

// Delivers one genre bundle, "genres/sea", with a poster and two icons.
class SeaBundle : public IAssetProvider {
 public:
  // The members below have their values before this body runs, so the bundle gets finished
  // pictures. "Dive In" carries the shell and "Deep Down" the fish; the icon tests rely on that
  // pairing.
  SeaBundle() {
    root_ = engine::SceneObject::CreateDetached("sea");
    auto* g = root_->AddComponent<GenreBundle>();
    g->Title = "Under the Sea";
    g->Poster = poster;
    g->SceneTypes = {{"Dive In", 0.2f, {}, shell}, {"Deep Down", 0.7f, {}, fish}};
  }
  // Answers each request exactly once, one frame late. An unknown name or a wrong type gives null
  // instead of silence, which is how a test plays a bundle that cannot be delivered. The name is
  // compared first, so isType runs only for "genres/sea".
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override {
    co_await engine::NextFrame();  // bundles arrive in a later frame
    ++requests;
    callback(bundle == "genres/sea" && isType(*root_) ? root_ : nullptr);
  }
  // Stands before the two icons because their initialisers cut them out of it, and members are
  // initialised in the order of declaration: shell is the left 4x4 half of the 8x4 picture, fish
  // the right half.
  std::shared_ptr<engine::render::Texture2D> poster = engine::render::Texture2D::Create(8, 4);
  std::shared_ptr<engine::render::Sprite> shell = engine::render::Sprite::Create(poster, {0, 0, 4, 4}, {0.5f, 0.5f});
  std::shared_ptr<engine::render::Sprite> fish = engine::render::Sprite::Create(poster, {4, 0, 4, 4}, {0.5f, 0.5f});
  int requests = 0;

 private:
  std::shared_ptr<engine::SceneObject> root_;
};

// Adds nothing to Component; the fixture needs an object in the scene on which it can start the
// loaders' tasks.
class Runner : public engine::Component {};

// Gives every test a temporary data folder, a provider and one stored genre. The folder is a
// member, so it exists before the constructor body opens the database.
class Genres : public engine::testing::EngineTest {
 protected:
  Genres() {
    runner_ = engine::SceneObject::Create("runner")->AddComponent<Runner>();
    sea_ = {.BundleName = "genres/sea", .HumanReadableTitle_en = "Under the Sea", .BackgroundLightHexColor = "#00FF00"};
    // The insert also fills in sea_.Id, which AddType and the queries use afterwards.
    DB::Connection().Insert(sea_);
  }

  // A genre of 0 stands for the sea genre. Row ids start at 1, so 0 can never be a real one. The
  // returned row carries its new Id.
  SceneType AddType(const std::string& title, int startIndex, int genre = 0) {
    SceneType t{.HumanReadableTitle_en = title, .Genre = genre ? genre : sea_.Id, .StartIndex = startIndex};
    DB::Connection().Insert(t);
    return t;
  }
  // Runs a loader to its end; the number of calls and the last value.
  template <typename T>
  std::pair<int, std::shared_ptr<T>> Run(std::function<engine::FrameTask(std::function<void(std::shared_ptr<T>)>)> start) {
    int calls = 0;
    std::shared_ptr<T> got;
    auto handle = runner_->StartTask(start([&](std::shared_ptr<T> v) {
      ++calls;
      got = std::move(v);
    }));
    // Waits for the task to end, not for the first call. A loader that calls twice is therefore
    // counted as 2, and one that ends without calling as 0.
    EXPECT_TRUE(engine::testing::RunUntil([&] { return !handle.IsRunning(); }, 30));
    return {calls, got};
  }

  testing::TempDataFolder folder_;
  std::shared_ptr<SeaBundle> provider_ = std::make_shared<SeaBundle>();
  Runner* runner_ = nullptr;
  Genre sea_;
};

TEST_F(Genres, RowsAreFoundByIdAndSceneTypesComeInStartIndexOrder) {
  Genre space{.BundleName = "genres/space", .HumanReadableTitle_en = "Space"};
  DB::Connection().Insert(space);
  // Inserted out of order on purpose, so row order cannot pass for StartIndex order. "Elsewhere"
  // shares StartIndex 0 with "First" and would show up in the list if the genre were not filtered.
  AddType("Third", 2);
  AddType("First", 0);
  AddType("Elsewhere", 0, space.Id);
  AddType("Second", 1);

  ASSERT_EQ(GenreMethods::Genres().size(), 2u);
  EXPECT_EQ(GenreMethods::GetGenre(space.Id)->BundleName, "genres/space");
  EXPECT_FALSE(GenreMethods::GetGenre(space.Id + 10));
  std::vector<std::string> titles;
  for (const auto& t : GenreMethods::GetSceneTypes(sea_)) titles.push_back(*t.HumanReadableTitle_en);
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second", "Third"}));
  // In order of insertion, index 1 would be "First"; only the sorted list gives "Second".
  EXPECT_EQ(GenreMethods::GetSceneType(sea_, 1)->HumanReadableTitle_en, "Second");
  // With three scene types, 3 is one past the last and -1 lies before the first. Both give an
  // empty result, not an exception or a neighbour.
  EXPECT_FALSE(GenreMethods::GetSceneType(sea_, 3));
  EXPECT_FALSE(GenreMethods::GetSceneType(sea_, -1));
}

TEST_F(Genres, StoredColoursParseAndBadOnesGiveBlackWithOneErrorNamingTheGenre) {
  // Six digits leave alpha at 1. With eight, the last pair is the alpha, so 80 in the next check
  // becomes 128 of 255. Lower-case digits count too: 3f is 63, a3 is 163 and 5a is 90.
  EXPECT_EQ(GenreMethods::GetBackgroundLightColor(sea_), engine::Color(0, 1, 0, 1));
  EXPECT_EQ(SceneTypeMethods::GetCurveColor({.StoryArcCurveHexColor = "#FF000080"}),
            engine::Color(engine::Color32(255, 0, 0, 128)));
  EXPECT_EQ(GenreMethods::ParseHtmlString("#3fa35a", sea_), engine::Color(engine::Color32(0x3F, 0xA3, 0x5A, 255)));

  // Among these are a digit beyond F, a missing #, five digits and ten digits.
  for (const char* bad : {"", "#12345G", "00FF00", "#00FF0", "#00FF00FF00"}) {
    // A new capture for each text, so the count of one error belongs to that text alone.
    LogCapture log;
    EXPECT_EQ(GenreMethods::ParseHtmlString(bad, sea_), engine::Color::Black()) << bad;
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << bad;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("Couldn't parse color: ") + bad + " for genre: Under the Sea"));
  }
  LogCapture log;
  EXPECT_EQ(GenreMethods::GetButtonLightColor(sea_), engine::Color::Black());  // no text stored
  EXPECT_EQ(SceneTypeMethods::GetCurveColor({.HumanReadableTitle_en = "Dive In", .StoryArcCurveHexColor = "#zz"}),
            engine::Color::Black());
  // Scene types have their own wording, with the scene type's title in place of the genre's.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Couldn't parse curve color: #zz for scenetype: Dive In"));
}

TEST_F(Genres, PosterAndIconsComeOutOfTheGenreBundle) {
  // The picture type is spelt out because it cannot be deduced from a generic lambda.
  auto [calls, poster] = Run<engine::render::Texture2D>(
      [&](auto cb) { return GenreMethods::LoadPosterSpriteCoroutine(provider_, sea_, cb); });
  EXPECT_EQ(calls, 1);
  // Compares pointers: the loader hands on the bundle's own texture, not a copy.
  EXPECT_EQ(poster, provider_->poster);

  // The second entry in the bundle, so a loader that took the first icon it found would fail here.
  const SceneType deep = AddType("Deep Down", 1);
  auto [iconCalls, icon] = Run<engine::render::Sprite>(
      [&](auto cb) { return SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(provider_, deep, cb); });
  EXPECT_EQ(iconCalls, 1);
  EXPECT_EQ(icon, provider_->fish);

  // A title the bundle lacks (the match is exact): one error, no call.
  const SceneType wrong = AddType("deep down", 2);
  LogCapture log;
  auto [missCalls, none] = Run<engine::render::Sprite>(
      [&](auto cb) { return SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(provider_, wrong, cb); });
  // The bundle did arrive here. Only a missing title ends without a call; a missing bundle calls
  // back with null, as the next test shows.
  EXPECT_EQ(missCalls, 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Missing story arc icon: deep down"));

  int splashCalls = 0;
  SceneTypeMethods::LoadSplash(deep, [&](std::shared_ptr<engine::render::Sprite> s) {
    ++splashCalls;
    EXPECT_FALSE(s);
  });
  EXPECT_EQ(splashCalls, 1);  // at once, on the calling frame
}

TEST_F(Genres, ABundleThatCannotBeDeliveredStillCallsBackWithNothing) {
  Genre lost{.BundleName = "genres/lost", .HumanReadableTitle_en = "Lost"};
  DB::Connection().Insert(lost);
  // "Dive In" is a title the sea bundle has, so the null icon can only come from the undelivered
  // bundle.
  const SceneType lostType = AddType("Dive In", 0, lost.Id);
  LogCapture log;
  auto [calls, poster] = Run<engine::render::Texture2D>(
      [&](auto cb) { return GenreMethods::LoadPosterSpriteCoroutine(provider_, lost, cb); });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(poster);
  auto [iconCalls, icon] = Run<engine::render::Sprite>(
      [&](auto cb) { return SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(provider_, lostType, cb); });
  EXPECT_EQ(iconCalls, 1);
  EXPECT_FALSE(icon);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "genres/lost"));

  // No provider at all.
  std::tie(calls, poster) = Run<engine::render::Texture2D>(
      [&](auto cb) { return GenreMethods::LoadPosterSpriteCoroutine(nullptr, sea_, cb); });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(poster);
}

}  // namespace
}  // namespace Cartoons
