/*
 * Checks the path from a bundle name to a loaded asset against bundle files written to a test
 * folder, and besides that the hash text, the music mood look-up and the callback guarantee. The
 * provider tests share a fixture that puts a weakly caching provider on top of a counting bundle
 * source, so a test can tell an answer from the cache from one that opened a bundle. Requests run
 * as frame tasks: a test starts them, steps frames until the callback has fired, then examines the
 * recorded result.
 */
#include <gtest/gtest.h>

#include "data/bundles/asset_providers.h"
#include "data/bundles/catalog_components.h"
#include "data/catalog/tests/catalog_fixture.h"
#include "engine/assets/text_asset.h"

namespace Cartoons::testing {
namespace {

using engine::LogType;
using engine::SceneObject;
using engine::TextAsset;

// The test framework builds a new fixture for each test, so every test starts with an empty cache
// and a count of 0.
class Providers : public ContentTest {
 protected:
  // Counts the bundle opens that reach the folder.
  struct CountingProvider : IAssetBundleProvider {
    StreamingAssetsBundleProvider inner;
    int opens = 0;
    // Counts at the call, before the inner task runs, so opens that fail are counted too.
    engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> cb) override {
      ++opens;
      return inner.Get(std::move(bundle), std::move(cb));
    }
  };

  template <typename T>
  struct Result {
    // `called` with a null `value` is a request that was answered with nothing; `calls` shows up a
    // second callback, which the flag alone would hide.
    bool called = false;
    int calls = 0;
    std::shared_ptr<T> value;
  };
  template <typename T>
  void Request(IAssetProvider& p, const std::string& bundle, Result<T>& r) {
    // The callback keeps a reference to `r`, so the result has to outlive the task.
    runner_->StartTask(p.Get<T>(bundle, [&r](std::shared_ptr<T> v) {
      r.called = true;
      ++r.calls;
      r.value = std::move(v);
    }));
  }
  template <typename T>
  Result<T> Fetch(IAssetProvider& p, const std::string& bundle) {
    Result<T> r;
    Request(p, bundle, r);
    // An EXPECT, because ASSERT macros return void and can't stand in a function that returns a
    // value.
    EXPECT_TRUE(RunUntilDone([&] { return r.called; })) << bundle;
    return r;
  }

  std::shared_ptr<CountingProvider> counting_ = std::make_shared<CountingProvider>();
  // Must stay below counting_: members are built in order of declaration, and this one's
  // initialiser reads that pointer.
  AssetFromBundle provider_{counting_};
};

TEST_F(Providers, OneRequestPerBundleAtATimeThenTheWeakCache) {
  WriteBundle("toys/ball", {{"ball", engine::AssetKind::Text, Bytes("round")}});
  Result<TextAsset> first, second;
  Request(provider_, "toys/ball", first);
  // Starts before any frame is stepped here, so it has to join the first load: one open, one
  // shared object, and a callback for each request.
  Request(provider_, "toys/ball", second);
  ASSERT_TRUE(RunUntilDone([&] { return first.called && second.called; }));
  EXPECT_EQ(counting_->opens, 1);
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->text(), "round");
  EXPECT_EQ(second.value, first.value);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);

  // While the asset lives, a request is answered in its first step.
  Result<TextAsset> third;
  Request(provider_, "toys/ball", third);
  EXPECT_TRUE(third.called);
  EXPECT_EQ(third.value, first.value);
  EXPECT_EQ(counting_->opens, 1);

  // The cache never keeps an asset alive: once dropped, the bundle loads again.
  std::weak_ptr<TextAsset> weak = first.value;
  // The three results share ownership, so the asset dies only when the last lets go; the expired
  // weak pointer shows the provider held no share.
  first.value.reset(), second.value.reset(), third.value.reset();
  EXPECT_TRUE(weak.expired());
  auto again = Fetch<TextAsset>(provider_, "toys/ball");
  EXPECT_TRUE(again.value);
  EXPECT_EQ(counting_->opens, 2);

  // A destroyed asset is not handed out either.
  engine::Object::DestroyImmediate(again.value.get());
  // `again` still owns the object, so expiry alone would not rule out the cached entry; the
  // provider has to notice the destruction itself.
  auto fresh = Fetch<TextAsset>(provider_, "toys/ball");
  ASSERT_TRUE(fresh.value);
  // The old object is still owned, so its address can't have been reused and a different pointer
  // does mean a new asset.
  EXPECT_NE(fresh.value, again.value);
  EXPECT_EQ(counting_->opens, 3);
}

TEST_F(Providers, AnotherTypeDropsTheCachedEntryAndGetsNothing) {
  WriteBundle("toys/ball", {{"ball", engine::AssetKind::Text, Bytes("round")}});
  auto text = Fetch<TextAsset>(provider_, "toys/ball");
  ASSERT_TRUE(text.value);
  // `text` keeps the cached asset alive, so this request meets a live entry of another type. It
  // opens the bundle a second time and still calls back, with null.
  auto object = Fetch<SceneObject>(provider_, "toys/ball");
  EXPECT_TRUE(object.called);
  EXPECT_FALSE(object.value);
  EXPECT_EQ(counting_->opens, 2);
}

TEST_F(Providers, MissingDamagedAndEscapingBundlesGiveNothing) {
  WriteFile(BundlePath("junk"), Bytes("this is not a bundle"));
  WriteBundle("empty", {});
  // A readable bundle outside the bundle folder: a name that got through to it would load, and the
  // test would notice, instead of failing merely for want of a file.
  WriteFile(folder_.root() / "sa" / "outside", engine::AssetBundle::Write({{"x", engine::AssetKind::Text, Bytes("secret")}}));
  // Names that leave the folder log the same message as a bundle that doesn't exist.
  // `a/../../outside` enters `a`, steps back out and then one folder higher, so it is `../outside`
  // in another form.
  struct Case {
    const char* bundle;
    const char* logged;  // an error line the request leaves, or null
  } cases[] = {
      {"no/such/bundle", "Web request failed with error:"},
      {"junk", "Asset bundle 'junk' cannot be read: not an asset bundle"},
      {"empty", "Asset bundle 'empty' holds no assets"},
      {"../outside", "Web request failed with error:"},
      {"a/../../outside", "Web request failed with error:"},
      {"/etc/passwd", "Web request failed with error:"},
      {"", "Web request failed with error:"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so an error logged by an earlier one can't satisfy the check.
    engine::testing::LogCapture log;
    Result<TextAsset> r;
    EXPECT_NO_THROW(r = Fetch<TextAsset>(provider_, c.bundle));
    EXPECT_TRUE(r.called) << c.bundle;
    EXPECT_FALSE(r.value) << c.bundle;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(LogType::Error, c.logged)) << c.bundle;
    }
  }
}

TEST_F(Providers, SubfolderNamesResolveUnderTheBundleFolder) {
  const auto path = StreamingAssetsBundleProvider::BundlePath("character/template");
  ASSERT_TRUE(path);
  EXPECT_EQ(std::filesystem::path(*path), BundlePath("character/template"));
  EXPECT_FALSE(StreamingAssetsBundleProvider::BundlePath("../../etc/passwd"));
}

TEST_F(Providers, MultiProviderFallsThroughAndLogsWhenNothingDelivers) {
  WriteBundle("b", {{"b", engine::AssetKind::Text, Bytes("second")}});
  struct Nothing : IAssetProvider {
    int asked = 0;
    engine::FrameTask GetObject(std::string, TypeTest, ObjectCallback cb) override {
      ++asked;
      // Null is how a provider says it has nothing, which sends the request on to the next in the
      // list.
      cb(nullptr);
      co_return;
    }
  };
  auto nothing = std::make_shared<Nothing>();
  AssetMultiProvider multi({nothing, std::make_shared<AssetFromBundle>(std::make_shared<StreamingAssetsBundleProvider>())});
  auto found = Fetch<TextAsset>(multi, "b");
  ASSERT_TRUE(found.value);
  EXPECT_EQ(found.value->text(), "second");
  engine::testing::LogCapture log;
  auto missing = Fetch<TextAsset>(multi, "none");
  EXPECT_FALSE(missing.value);
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to load asset none"));
  // It stands first in the list, so it is asked in both fetches, including the one that the second
  // provider answered.
  EXPECT_EQ(nothing->asked, 2);
}

TEST_F(Providers, StoppedRequestStillCallsBackOnceAndFreesTheBundle) {
  WriteBundle("toys/ball", {{"ball", engine::AssetKind::Text, Bytes("round")}});
  Result<TextAsset> r;
  auto handle = runner_->StartTask(provider_.Get<TextAsset>("toys/ball", [&r](std::shared_ptr<TextAsset> v) {
    r.called = true;
    ++r.calls;
    r.value = v;
  }));
  // No frame is stepped between the stop and the checks, so the callback must have fired by the
  // time Stop returns.
  handle.Stop();
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.value);
  // A new request for the same bundle has to succeed, which it couldn't if the stopped one had
  // left the load marked as under way.
  auto after = Fetch<TextAsset>(provider_, "toys/ball");
  EXPECT_TRUE(after.value);
}

TEST(HashToString, WordsInUpperCaseHexWithoutLeadingZeros) {
  engine::Hash128 h;
  // Each word is written by itself: 255 becomes FF, 4096 becomes 1000, and a zero word still gives
  // a single 0.
  h.words = {1, 0, 255, 4096};
  EXPECT_EQ(EngineAssetBundle::HashToString(h), "#1-0-FF-1000");
  h.words = {0xDEADBEEF, 0x10, 0, 0xFFFFFFFF};
  EXPECT_EQ(EngineAssetBundle::HashToString(h), "#DEADBEEF-10-0-FFFFFFFF");
}

TEST_F(Providers, MusicMoodLevelsCoverUpToTheirBounds) {
  Skitmaster::MusicTheme::Mood mood;
  mood._name = "Happy";
  // A level covers intensities up to and including its bound: 0.33 gives index 0 and 0.34 gives 1.
  // Negative values fall into the first level, and anything above the last bound gives -1, even
  // 1.0000001f, the next float after 1.
  mood._levels = {{0.33f, "Music/happy-1", "Calm"}, {0.66f, "Music/happy-2", "Lively"}, {1.0f, "Music/happy-3", "Wild"}};
  struct Case {
    float intensity;
    int index;
  } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.66f, 1}, {1.0f, 2}, {1.0000001f, -1}, {1.2f, -1}};
  for (const auto& c : cases) EXPECT_EQ(mood.GetIntensityIndex(c.intensity), c.index) << c.intensity;
  EXPECT_EQ(mood.GetDisplayString(0.5f), "Lively");
  EXPECT_EQ(*mood.GetAudioClipPath(0.1f),
            (std::filesystem::path(engine::Application::streamingAssetsPath()) / "Music/happy-1.mp3").string());
  engine::testing::LogCapture log;
  // 1.5 lies above the last bound, so no level matches; the failed match and the missing music are
  // each logged.
  EXPECT_FALSE(mood.GetAudioClipPath(1.5f));
  EXPECT_TRUE(log.Contains(LogType::Error, "Couldn't match intenisty level (intensity=1.5, name=Happy"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Couldn't find music for: Happy"));
  EXPECT_FALSE(mood.GetAudioClip(0.1f));  // no such resource here
}

TEST(CallbackGuaranteeTest, ExecuteTwiceLogsOnceAndCallsOnce) {
  engine::testing::LogCapture log;
  int calls = 0;
  {
    // The inner scope ends before the checks, so a call made by the destructor would be counted as
    // well.
    CallbackGuarantee<int> g([&](int) { ++calls; });
    g.Execute(1);
    g.Execute(2);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "callback guarentee called twice"));
  {
    // Adds 100 for an empty pointer and 10 for a set one, so the total of 101 proves one call with
    // nothing; no call would leave 1.
    CallbackGuarantee<std::shared_ptr<int>> dropped([&](std::shared_ptr<int> v) { calls += v ? 10 : 100; });
  }
  EXPECT_EQ(calls, 101);  // dropped unfired: called once, with nothing
}

}  // namespace
}  // namespace Cartoons::testing
