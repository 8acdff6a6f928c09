// The gallery bridge against a scripted SDK: the requests it sends (fresh
// unguessable keys, the API key in no log line), and the answers that come
// back by key, in every order the SDK may send them: absent, empty and
// damaged payloads, a key sent twice, keys after the gallery closed, keys
// nobody registered. A key is read back from the SDK only when it has an
// entry, and a one-shot key only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "bridge/analytics/log.h"
#include "bridge/gallery/mosaiq.h"
#include "bridge/gallery/tot_nest.h"
#include "engine/core/exception.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/gallery/testing/fake_gallery_sdk.h"

namespace Quorva::Mosaiq {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using platform::gallery::Bytes;
using platform::gallery::testing::FakeGallerySdk;
namespace adapter = kids::mosaiq::adapter;

constexpr const char* kApiKey = "AIzaSyD-test-gallery-key-0123456789abcde";
constexpr const char* kNotFound = "Could not find action for key: ";

class MosaiqBridge : public engine::testing::EngineTest {
 protected:
  MosaiqBridge() { platform::gallery::SetCurrentSdk(fake); }
  ~MosaiqBridge() override { platform::gallery::SetCurrentSdk(nullptr); }

  // The bridge on its object, initialised, showing the gallery once and
  // downloading one item, with recording actions.
  Mosaiq& Bridge() {
    if (!mosaiq) {
      engine::SceneObject* object = engine::SceneObject::Create(Sharing::RealTotNest::OBJECT_NAME);
      mosaiq = object->AddComponent<Mosaiq>();
    }
    return *mosaiq;
  }
  void Show(const std::string& tag) {
    Bridge().ShowGallery(
        [this, tag](const quorva::mosaiq::v1::Asset* asset) {
          assets.push_back(tag + ":" + (asset ? asset->resource_name() : std::string("(none)")));
        },
        [this, tag] {
          exits.push_back(tag);
          if (exitThrows) throw std::runtime_error("the exit action failed");
        },
        [this](const std::string& key, const Qanalytics::StringParameters& params) { events.push_back({key, params}); });
  }
  void Download() {
    Bridge().DownloadContent(
        "castle", "/cache/castle.zip",
        [this](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); },
        [this](Mosaiq::DownloadResult r) { completions.push_back(r); });
  }
  int ReadsOf(const std::string& key) const {
    return static_cast<int>(std::count(fake->resultKeysRead.begin(), fake->resultKeysRead.end(), key));
  }
  static Bytes Garbage() { return {0xff, 0xff, 0xff, 0xff}; }

  std::shared_ptr<FakeGallerySdk> fake = std::make_shared<FakeGallerySdk>();
  Mosaiq* mosaiq = nullptr;
  std::vector<std::string> assets, exits;
  std::vector<std::pair<std::string, Qanalytics::StringParameters>> events;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  std::vector<Mosaiq::DownloadResult> completions;
  bool exitThrows = false;
};

TEST_F(MosaiqBridge, RequestsCarryFreshUnguessableKeysAndNeedAnInitialiseFirst) {
  LogCapture log;
  // Nothing is sent, or registered, before the SDK is initialised.
  EXPECT_THROW(Show("early"), engine::InvalidOperationException);
  EXPECT_THROW(Download(), engine::InvalidOperationException);
  EXPECT_EQ(Bridge().PendingGalleryAnswers() + Bridge().PendingResults() + Bridge().PendingProgressAnswers(), 0u);
  EXPECT_TRUE(fake->shown.empty());
  EXPECT_TRUE(fake->downloads.empty());

  Bridge().Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  ASSERT_EQ(fake->initialized.size(), 1u);
  EXPECT_EQ(fake->initialized[0].app_name(), "Skitmaster");
  EXPECT_EQ(fake->initialized[0].app_icon_path(), "");
  EXPECT_EQ(fake->initialized[0].api_client_key(), kApiKey);
  EXPECT_EQ(fake->initialized[0].partition_name(), "Skitmaster");
  Show("a");
  Download();
  ASSERT_EQ(fake->shown.size(), 1u);
  ASSERT_EQ(fake->downloads.size(), 1u);
  EXPECT_EQ(fake->downloads[0].resource_name(), "castle");
  EXPECT_EQ(fake->downloads[0].file_path(), "/cache/castle.zip");

  const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> keys;
  for (const adapter::AppAdapterCallback* callback :
       {&fake->shown[0].add_asset_callback(), &fake->shown[0].exit_callback(), &fake->shown[0].analytics_callback(),
        &fake->downloads[0].progress_callback(), &fake->downloads[0].completion_callback()}) {
    EXPECT_EQ(callback->object_name(), "RealTotNest");
    EXPECT_EQ(callback->method_name(), "ActionCallback");
    EXPECT_TRUE(std::regex_match(callback->result_key(), guid)) << callback->result_key();
    keys.insert(callback->result_key());
  }
  EXPECT_EQ(keys.size(), 5u);
  EXPECT_EQ(Bridge().PendingGalleryAnswers(), 3u);
  EXPECT_EQ(Bridge().PendingProgressAnswers(), 1u);
  EXPECT_EQ(Bridge().PendingResults(), 1u);
  // The API key reaches the SDK and no log line.
  for (const auto& entry : log.entries()) EXPECT_EQ(entry.message.find(kApiKey), std::string::npos) << entry.message;
}

TEST_F(MosaiqBridge, AnswersReachTheirActionsInAnyOrderAndAKeyWithoutAnEntryIsNeverRead) {
  Bridge().Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  Show("a");
  Download();
  const adapter::ShowGalleryRequest showing = fake->Showing(-1);
  const adapter::DownloadContentRequest download = fake->Download(-1);
  LogCapture log;

  // Added items: a whole asset, an empty payload (an answer without an
  // asset), one that carries only the reserved field 1, and payloads that
  // are absent or damaged, which fail and leave the gallery's entries.
  quorva::mosaiq::v1::Asset castle;
  castle.set_resource_name("castle");
  fake->AnswerAsset(castle);
  fake->Answer(showing.add_asset_callback(), Bytes{});
  fake->Answer(showing.add_asset_callback(), Bytes{0x0a, 0x02, 'h', 'i'});
  fake->Answer(showing.add_asset_callback(), std::nullopt);
  fake->Answer(showing.add_asset_callback(), Garbage());
  RunFrames(2);
  EXPECT_EQ(assets, (std::vector<std::string>{"a:castle", "a:(none)", "a:(none)"}));
  EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
  EXPECT_EQ(Bridge().PendingGalleryAnswers(), 3u);

  // Analytics: the parameters in order; none at all; a repeated name fails.
  fake->AnswerAnalytics("ItemViewed", {{"count", "12"}, {"name", "castle"}});
  fake->AnswerAnalytics("", {});
  fake->AnswerAnalytics("Twice", {{"k", "1"}, {"k", "2"}});
  RunFrames(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "ItemViewed");
  EXPECT_EQ(events[0].second, (Qanalytics::StringParameters{{"count", "12"}, {"name", "castle"}}));
  EXPECT_EQ(events[1].first, "");
  EXPECT_TRUE(events[1].second.empty());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 3);

  // Progress any number of times, the completion once: a second completion
  // and a progress after it find nothing and read nothing.
  for (int i = 1; i <= 10; ++i) fake->AnswerProgress(i * 100, 1000);
  fake->Answer(download.progress_callback(), Garbage());
  RunFrames(2);
  ASSERT_EQ(progress.size(), 10u);
  EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>(1000, 1000)));
  fake->AnswerCompletion();
  RunFrames(2);
  EXPECT_EQ(completions, (std::vector<Mosaiq::DownloadResult>{Mosaiq::DownloadResult::SUCCESS}));
  EXPECT_EQ(Bridge().PendingResults(), 0u);
  EXPECT_EQ(Bridge().PendingProgressAnswers(), 0u);
  const std::string completionKey = download.completion_callback().result_key();
  const std::string progressKey = download.progress_callback().result_key();
  const int progressReads = ReadsOf(progressKey);
  fake->AnswerCompletion();
  fake->AnswerProgress(1000, 1000);
  RunFrames(2);
  EXPECT_EQ(completions.size(), 1u);
  EXPECT_EQ(progress.size(), 10u);
  EXPECT_EQ(ReadsOf(completionKey), 1);
  EXPECT_EQ(ReadsOf(progressKey), progressReads);
  EXPECT_EQ(log.CountContaining(engine::LogType::Warning, kNotFound + completionKey), 1);
  EXPECT_EQ(log.CountContaining(engine::LogType::Warning, kNotFound + progressKey), 1);

  // A key nobody registered is not read either.
  fake->SendKey("RealTotNest", "ActionCallback", "00000000-0000-4000-8000-000000000000");
  RunFrames(2);
  EXPECT_EQ(ReadsOf("00000000-0000-4000-8000-000000000000"), 0);
  EXPECT_EQ(log.CountContaining(engine::LogType::Warning, kNotFound), 3);
}

TEST_F(MosaiqBridge, TheExitEmptiesTheGalleryEntriesOfEveryShowingEvenWhenItsActionFails) {
  Bridge().Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  Show("a");
  Show("b");
  const adapter::ShowGalleryRequest a = fake->Showing(0), b = fake->Showing(1);
  EXPECT_EQ(Bridge().PendingGalleryAnswers(), 6u);
  // A second initialise keeps what was registered before it working.
  Bridge().Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  EXPECT_EQ(fake->initialized.size(), 2u);
  quorva::mosaiq::v1::Asset robot;
  robot.set_resource_name("robot");
  fake->AnswerAsset(robot, 0);
  fake->AnswerAsset(robot, 1);
  RunFrames(2);
  EXPECT_EQ(assets, (std::vector<std::string>{"a:robot", "b:robot"}));

  LogCapture log;
  exitThrows = true;
  fake->Answer(a.exit_callback(), std::nullopt);
  RunFrames(2);
  EXPECT_EQ(exits, (std::vector<std::string>{"a"}));
  EXPECT_EQ(log.CountContaining(engine::LogType::Exception, "the exit action failed"), 1);
  EXPECT_EQ(Bridge().PendingGalleryAnswers(), 0u);
  // After the exit, no key of either showing finds anything, and none is read.
  const int reads = static_cast<int>(fake->resultKeysRead.size());
  fake->AnswerAsset(robot, 1);
  fake->Answer(b.exit_callback(), std::nullopt);
  fake->AnswerAnalytics("Late", {});
  RunFrames(2);
  EXPECT_EQ(assets.size(), 2u);
  EXPECT_EQ(exits.size(), 1u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(static_cast<int>(fake->resultKeysRead.size()), reads);
  EXPECT_EQ(log.CountContaining(engine::LogType::Warning, kNotFound), 3);
}

// The facade over the bridge: a handler that has gone hears nothing, and a
// bridge object found without its component gets one.
class GalleryHandlerDouble : public engine::Component, public Sharing::IGalleryHandler {
 public:
  void OnDismissGallery(Sharing::IGallery*) override { ++dismissed; }
  void OnAddAsset(Sharing::IGallery*, const quorva::mosaiq::v1::Asset* asset) override {
    added.push_back(asset ? asset->resource_name() : "(none)");
  }
  int dismissed = 0;
  std::vector<std::string> added;
};

TEST_F(MosaiqBridge, TheFacadeMakesOneBridgeThatOutlivesSceneLoads) {
  engine::SceneManager::RegisterScene("Menu", [](engine::Scene&) {});
  Sharing::RealTotNest nest;
  nest.Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  engine::SceneManager::LoadScene("Menu");
  RunFrames(2);
  // The bridge initialised before the load shows the gallery and downloads.
  nest.PresentGallery(Sharing::GalleryHandlerHandle());
  nest.Download("castle", "/cache/castle.zip", nullptr, nullptr);
  EXPECT_EQ(fake->shown.size(), 1u);
  EXPECT_EQ(fake->downloads.size(), 1u);
  engine::SceneObject* bridge = engine::SceneObject::Find(Sharing::RealTotNest::OBJECT_NAME);
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->scene()->name(), "DontDestroyOnLoad");
}

TEST_F(MosaiqBridge, TheFacadeDropsAnswersForAHandlerThatHasGone) {
  // An object of the bridge's name without the component: the facade adds it.
  engine::SceneObject::Create(Sharing::RealTotNest::OBJECT_NAME);
  Sharing::RealTotNest nest;
  nest.Initialize("Skitmaster", "", kApiKey, "Skitmaster");
  engine::SceneObject* screen = engine::SceneObject::Create("Screen");
  auto* handler = screen->AddComponent<GalleryHandlerDouble>();
  nest.PresentGallery(Sharing::GalleryHandlerHandle(handler));
  quorva::mosaiq::v1::Asset castle;
  castle.set_resource_name("castle");
  fake->AnswerAsset(castle);
  RunFrames(2);
  EXPECT_EQ(handler->added, (std::vector<std::string>{"castle"}));
  EXPECT_EQ(engine::SceneObject::Find(Sharing::RealTotNest::OBJECT_NAME)->GetComponents<Mosaiq>().size(), 1u);

  LogCapture log;
  engine::Object::Destroy(screen);
  RunFrames(1);
  fake->AnswerAsset(castle);
  fake->AnswerExit();
  RunFrames(2);
  EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "handler is gone"), 2);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

}  // namespace
}  // namespace Quorva::Mosaiq
