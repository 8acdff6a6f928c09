/*
 * Checks the way of content from server to asset: bundle names, the order of downloads, the record
 * of cached versions, the stored manifests and the manager that joins them. The queue tests use
 * fake requests that finish when the test says so, which makes the order of starts exact. The
 * end-to-end tests publish real bundles into a server folder below the fixture's root and read
 * them through file addresses. Asynchronous work runs as FrameTasks on runner_, and nothing moves
 * unless the test runs frames and pumps Update on the queue or manager. Several tests build a
 * second manager over the same storage to act as the next run of the app.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

#include "data/catalog/asset_bundle_manager.h"
#include "data/catalog/tests/catalog_fixture.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/web_request.h"
#include "framework/containers/singleton.h"
#include "framework/files/file_utils.h"

namespace Cartoons::testing {
namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::BundleCache;
using engine::Hash128;
using engine::LogType;
using engine::TextAsset;
using Priority = DownloadQueue::Priority;

// Builds the bytes of a bundle with one text asset. Equal arguments have to give equal bytes,
// because some tests hash the result of one call and publish the result of another under that
// hash.
std::vector<std::uint8_t> TextBundle(const std::string& asset, const std::string& text) {
  return engine::AssetBundle::Write({{asset, AssetKind::Text, {text.begin(), text.end()}}});
}

// Builds the bytes that a server delivers as its manifest: the list as YAML, packed as a bundle
// with one manifest asset. The order of the pairs is kept, and tests rely on it for the order of
// downloads.
std::vector<std::uint8_t> ManifestBundle(const std::vector<std::pair<std::string, Hash128>>& bundles) {
  engine::AssetBundleManifest m;
  for (const auto& [name, hash] : bundles) m.Add(name, hash);
  const std::string yaml = m.ToYaml();
  return engine::AssetBundle::Write({{"AssetBundleManifest", AssetKind::Manifest, {yaml.begin(), yaml.end()}}});
}

// Gives the same kind of list as an object in memory, for tests that hand a manifest over directly
// and need neither bundle bytes nor a YAML round trip.
std::shared_ptr<IAssetBundleManifest> Manifest(const std::vector<std::pair<std::string, Hash128>>& bundles) {
  auto m = std::make_shared<engine::AssetBundleManifest>();
  for (const auto& [name, hash] : bundles) m->Add(name, hash);
  return std::make_shared<EngineAssetBundleManifest>(m);
}

// Makes distinct hashes that are easy to read in a test: HashOf(2) has the words {2, 0, 0, 0}.
// They are computed from no content, so they suit only tests that compare hashes and never check
// bytes against them.
Hash128 HashOf(std::uint32_t w) {
  Hash128 h;
  h.words = {w, 0, 0, 0};
  return h;
}

// A loopback port with nothing listening on it.
int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to pick a free port, and getsockname below reads back which one it was.
  // After the socket is closed, a connection to that port is refused at once, so the test need not
  // wait for a timeout.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// --- Fakes -------------------------------------------------------------------------

struct FakeWWW : IWWW {
  std::string url;
  // Set by the test to finish the request. Cancel leaves it alone and only records the call, so a
  // cancelled fake does not count as done.
  bool done = false;
  bool cancelled = false;
  std::vector<std::uint8_t> bytes;
  explicit FakeWWW(std::string u) : url(std::move(u)) {}
  engine::FrameTask Wait() override {
    // The condition captures this, so the fake must live as long as the wait. StartLog keeps a
    // reference to each request that Begin makes, which covers the tests that drop their own.
    auto finished = engine::Until([this] { return done; });
    co_await finished;
  }
  std::string URL() const override { return url; }
  bool IsDone() const override { return done; }
  std::optional<std::string> Error() const override { return std::nullopt; }
  float Progress() const override { return done ? 1.0f : 0.0f; }
  void Cancel() override { cancelled = true; }
  const std::vector<std::uint8_t>& Bytes() const override { return bytes; }
  std::shared_ptr<IAssetBundle> AssetBundle() override { return nullptr; }
};

// Records every request it begins, in order.
struct StartLog {
  std::vector<std::string> started;
  std::vector<std::shared_ptr<FakeWWW>> requests;
};

// Each Begin makes a new FakeWWW and logs it, so a restarted download appears as a second entry
// with the same name. With fails set, Begin returns null and logs nothing, which imitates a
// request that cannot even start.
struct FakeDeferred : IDeferredWWW {
  std::string name;
  std::shared_ptr<StartLog> log;
  bool fails = false;
  FakeDeferred(std::string n, std::shared_ptr<StartLog> l) : name(std::move(n)), log(std::move(l)) {}
  std::shared_ptr<IWWW> Begin() override {
    if (fails) return nullptr;
    auto www = std::make_shared<FakeWWW>(name);
    log->started.push_back(name);
    log->requests.push_back(www);
    return www;
  }
};

// A bundle cache in memory that records removals.
struct FakeCache : CachedBundleHashes::IBundleCache {
  // Keyed by name and hash words together, so several versions of one bundle can be held at the
  // same time and an eviction has to name the right one.
  std::set<std::pair<std::string, std::array<std::uint32_t, 4>>> held;
  std::vector<std::pair<std::string, Hash128>> removed;
  void Put(const std::string& b, const Hash128& h) { held.insert({b, h.words}); }
  bool IsInCache(const std::string& b, const Hash128& h) override { return held.count({b, h.words}) != 0; }
  engine::FrameTask RemoveFromCache(std::string b, Hash128 h) override {
    // There is nothing to wait for here: the removal is complete as soon as the task has run, and
    // co_return only makes the function a coroutine.
    held.erase({b, h.words});
    removed.emplace_back(b, h);
    co_return;
  }
};

// Plain fetches, counted by address.
struct CountingFetch : IFetchURL {
  EngineFetchURL inner;
  std::vector<std::string> urls;
  std::shared_ptr<IWWW> Fetch(const std::string& url) override {
    // Noted before the fetch, so an address that fails to load is counted like one that succeeds.
    urls.push_back(url);
    return inner.Fetch(url);
  }
};

class Downloads : public ContentTest {
 protected:
  // The factory keeps its first manager in a process-wide singleton. Without this release, a later
  // test that uses the factory would get a manager bound to an earlier test's source.
  ~Downloads() override { Singleton<AssetBundleManager>::Release(); }

  // Runs a task to its end on the test runner.
  void Run(engine::FrameTask task, const std::function<void()>& eachFrame = {}) {
    bool ended = false;
    // Task and flag are passed as parameters because a coroutine copies its parameters into its
    // own frame. Captures would stay in the temporary lambda object, which is gone by the time the
    // coroutine resumes after a suspension.
    runner_->StartTask([](engine::FrameTask t, bool* flag) -> engine::FrameTask {
      co_await std::move(t);
      *flag = true;
    }(std::move(task), &ended));
    // A failing ASSERT_TRUE returns from Run only, and the calling test goes on. A caller that
    // needs the task's result therefore has to check that it arrived.
    ASSERT_TRUE(RunUntilDone([&] {
      if (eachFrame) eachFrame();
      return ended;
    }));
  }

  fs::path ServerDir() const { return folder_.root() / "server"; }
  std::string BaseURL() const { return engine::WebRequest::FileUri(ServerDir().string()); }
  std::string ManifestFolder(const std::string& version = "1.0.5") const {
    return (fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / "AssetBundleManifests" / version).string();
  }
  std::size_t StoredManifests(const std::string& version = "1.0.5") const {
    // The error_code overload reports failure by returning false, so a folder that does not exist
    // or cannot be queried counts as zero manifests and throws nothing.
    std::error_code ec;
    if (!fs::is_directory(ManifestFolder(version), ec)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(ManifestFolder(version)), fs::directory_iterator()));
  }

  // Puts a bundle on the server and returns its hash.
  Hash128 Publish(const std::string& name, const std::string& text) {
    // Publishing a name again replaces the file and returns the hash of the new bytes. A manifest
    // written earlier still names the old hash until PublishManifest is called, and some tests use
    // exactly that gap.
    const auto bytes = TextBundle("main", text);
    WriteFile(ServerDir() / "Android" / name, bytes);
    return Hash128::Of(bytes);
  }
  void PublishManifest(const std::vector<std::pair<std::string, Hash128>>& bundles) {
    // The manifest is a file named like the platform inside the platform's folder, hence Android
    // twice.
    WriteFile(ServerDir() / "Android" / "Android", ManifestBundle(bundles));
  }
  void WriteDefaults(const std::string& yamlComponents) {
    // The caller's text is appended directly below "components:", so its entries must bring their
    // own indentation, four spaces in the tests below.
    std::ofstream(folder_.root() / "res" / "DefaultAssets.prefab")
        << "prefab: 1\nroot:\n  name: DefaultAssets\n  components:\n" << yamlComponents;
  }

  std::shared_ptr<AssetBundleManager> NewManager(const std::string& base, std::shared_ptr<IFetchURL> fetch = nullptr) {
    // By default managers share the fixture's counting fetch, so fetch_->urls covers them
    // together. The version is fixed at 1.0.5, which makes successive managers of one test use the
    // same manifest folder.
    if (!fetch) fetch = fetch_;
    return std::make_shared<AssetBundleManager>(AssetBundleSource(base, "1.0.5"), fetch);
  }

  // Asks the provider for a text asset, pumping the manager meanwhile.
  std::shared_ptr<TextAsset> Ask(IAssetProvider& provider, AssetBundleManager& manager, const std::string& bundle) {
    // A null asset is a valid answer, so called and not got tells when the request has ended.
    // Update has to run in each round, because downloads that the request queues advance only when
    // they are pumped.
    bool called = false;
    std::shared_ptr<TextAsset> got;
    runner_->StartTask(provider.Get<TextAsset>(bundle, [&](std::shared_ptr<TextAsset> t) {
      called = true;
      got = std::move(t);
    }));
    EXPECT_TRUE(RunUntilDone([&] {
      manager.Update();
      return called;
    })) << bundle;
    return got;
  }
  void Initialize(const std::shared_ptr<AssetBundleManager>& manager) {
    bool called = false;
    // Waiting for the provider is what starts the initialisation. The provider itself is dropped
    // here; tests that need one build an AutomaticAssetProvider over the same manager.
    runner_->StartTask(manager->WaitForAssetProvider([&](std::shared_ptr<IAssetProvider>) { called = true; }));
    ASSERT_TRUE(RunUntilDone([&] {
      manager->Update();
      return called;
    }));
    ASSERT_TRUE(manager->IsInitialized());
  }
  int CountLines(const engine::testing::LogCapture& log, const std::string& fragment) const {
    int n = 0;
    // A log entry counts once, however often the fragment occurs in its message.
    for (const auto& e : log.entries()) n += e.message.find(fragment) != std::string::npos;
    return n;
  }

  std::shared_ptr<CountingFetch> fetch_ = std::make_shared<CountingFetch>();
};

// --- Names and addresses ---------------------------------------------------------------

TEST(BundleNames, OnlyPlainRelativeNamesPass) {
  // The table fixes the rule from both sides. Dots, dashes, underscores and tildes are fine inside
  // a segment, while segments that are empty or consist of one or two dots are refused. So are
  // absolute paths, backslashes, white space and characters that have a meaning in an address,
  // such as ?, # and %.
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"character/template", true}, {"toys/ball", true},     {"a-b_c.d~e", true},      {"Android", true},
      {"", false},                  {"../evil", false},      {"a/../../evil", false},  {"/etc/passwd", false},
      {"a//b", false},              {"a/./b", false},        {"a/", false},            {"..", false},
      {"a\\..\\b", false},          {"x?y=1", false},        {"x#frag", false},        {"a%2F..%2Fb", false},
      {"with space", false},        {"http://evil/x", false}, {"a\nb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeBundleName(c.name), c.safe) << c.name;
  // The explicit length of 3 keeps the zero byte inside the string. Built from the bare literal,
  // the string would end after "a", and the case would no longer test a control character.
  EXPECT_FALSE(IsSafeBundleName(std::string("a\0b", 3)));
}

TEST(BundleNames, ServerLayoutIsBasePlatformFolderName) {
  AssetBundleSource source("https://content.example/skit", "1.0.5");
  EXPECT_EQ(AssetBundleSource::BuildTargetName(), "Android");
  EXPECT_EQ(source.RootURL(), "https://content.example/skit/Android/");
  // The manifest is addressed like a bundle whose name is the platform name.
  EXPECT_EQ(source.ManifestURL(), "https://content.example/skit/Android/Android");
  EXPECT_EQ(source.BundleURL("character/template"), "https://content.example/skit/Android/character/template");
  // A name that fails the name rule yields no address at all, so a caller has nothing it could
  // fetch.
  EXPECT_FALSE(source.BundleURL("../../other"));
  EXPECT_EQ(std::string(CurrentBundleVersion::version), "1.0.5");
}

// --- The download queue ---------------------------------------------------------------

class Queue : public Downloads {
 protected:
  std::shared_ptr<StartLog> log_ = std::make_shared<StartLog>();
  std::shared_ptr<DownloadQueue::Handle> Add(DownloadQueue& q, const std::string& name, Priority p) {
    return q.Add(std::make_shared<FakeDeferred>(name, log_), p);
  }
  // Finishes the active request and pumps once, until the queue is empty.
  void Drain(DownloadQueue& q) {
    // The queue runs one request at a time and the fake logs it on start, so the last logged
    // request is the running one. The limit of 100 rounds turns a queue that never empties into a
    // failed check instead of a hang.
    for (int guard = 0; guard < 100 && q.ActiveDownload(); ++guard) {
      log_->requests.back()->done = true;
      q.Update();
    }
  }
};

// The first Add starts its download at once, which is why a leads every expected list. In the
// fourth case c interrupts a; afterwards b goes first because it is High, and a comes back before
// d because it keeps its earlier place among the Low ones. With two immediates, c interrupts b, so
// b restarts first and a last.
TEST_F(Queue, OrderByPriorityThenArrivalAndOnlyImmediateInterrupts) {
  struct Step {
    const char* name;
    Priority priority;
  };
  struct Case {
    const char* what;
    std::vector<Step> adds;
    std::vector<std::string> starts;
  } cases[] = {
      {"equal priority in queuing order", {{"a", Priority::Low}, {"b", Priority::Low}, {"c", Priority::Low}}, {"a", "b", "c"}},
      {"high waits for the running one, then goes first",
       {{"a", Priority::Low}, {"b", Priority::Low}, {"c", Priority::High}},
       {"a", "c", "b"}},
      {"immediate interrupts, the interrupted restarts after it",
       {{"a", Priority::Low}, {"b", Priority::Immediate}},
       {"a", "b", "a"}},
      {"after an immediate, the highest waiting one",
       {{"a", Priority::Low}, {"b", Priority::High}, {"c", Priority::Immediate}, {"d", Priority::Low}},
       {"a", "c", "b", "a", "d"}},
      {"two immediates: the later one runs first",
       {{"a", Priority::Low}, {"b", Priority::Immediate}, {"c", Priority::Immediate}},
       {"a", "b", "c", "b", "a"}},
      {"high among highs keeps arrival order",
       {{"a", Priority::High}, {"b", Priority::Low}, {"c", Priority::High}, {"d", Priority::High}},
       {"a", "c", "d", "b"}},
  };
  for (const auto& c : cases) {
    // A fresh log for each case keeps the starts and requests of the previous case out of the
    // comparison. The fakes hold their own reference to the log they were made with.
    log_ = std::make_shared<StartLog>();
    DownloadQueue q;
    for (const auto& a : c.adds) Add(q, a.name, a.priority);
    Drain(q);
    EXPECT_EQ(log_->started, c.starts) << c.what;
    EXPECT_TRUE(q.Handles().empty()) << c.what;
    // Exactly the interrupted requests were cancelled.
    std::size_t cancelled = 0;
    for (const auto& r : log_->requests) cancelled += r->cancelled;
    // A start beyond the one per added download is a restart after an interruption, so the
    // difference is the number of cancellations. For two immediates that is 5 starts minus 3 adds,
    // so 2 cancelled requests.
    EXPECT_EQ(cancelled, c.starts.size() - c.adds.size()) << c.what;
  }
}

TEST_F(Queue, OneRequestAtATimeAndOnePerHandle) {
  DownloadQueue q;
  auto a = Add(q, "a", Priority::Low);
  auto b = Add(q, "b", Priority::Low);
  EXPECT_EQ(q.ActiveDownload(), a);
  EXPECT_EQ(log_->started, std::vector<std::string>{"a"});
  for (int i = 0; i < 5; ++i) q.Update();  // a is not done: nothing else starts
  EXPECT_EQ(log_->started, std::vector<std::string>{"a"});
  // Finishing the request changes what the handle reports at once, but the queue moves on to b
  // only in the next Update.
  log_->requests[0]->done = true;
  EXPECT_TRUE(a->IsDone());
  q.Update();
  EXPECT_EQ(q.ActiveDownload(), b);
  log_->requests[1]->done = true;
  q.Update();
  EXPECT_FALSE(q.ActiveDownload());
  // Pumping an empty queue must start nothing and must not bring a finished download back.
  q.Update();
  EXPECT_EQ(log_->started, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a->Priority(), Priority::Low);
}

TEST_F(Queue, ImmediateDoesNotRestartADownloadThatHasFinished) {
  DownloadQueue q;
  auto a = Add(q, "a", Priority::Low);
  std::shared_ptr<IWWW> gotA;
  bool calledA = false;
  runner_->StartTask(a->Wait([&](std::shared_ptr<IWWW> w) {
    calledA = true;
    gotA = w;
  }));
  log_->requests[0]->done = true;  // finished, not yet pumped
  // No Update has run since a finished, so a still occupies the queue. Interrupting it now would
  // throw away a complete download; instead it counts as finished, b starts, and a's waiter
  // receives the first request.
  Add(q, "b", Priority::Immediate);
  Drain(q);
  EXPECT_EQ(log_->started, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(log_->requests[0]->cancelled);
  ASSERT_TRUE(RunUntilDone([&] { return calledA; }));
  EXPECT_EQ(gotA, log_->requests[0]);
}

TEST_F(Queue, WaitersGetTheRequestTheRestartedRequestOrNothing) {
  DownloadQueue q;
  struct Waiter {
    // Separates "not answered yet" from "answered with nothing", which a null www alone could not
    // do.
    bool called = false;
    std::shared_ptr<IWWW> www;
  };
  auto wait = [&](const std::shared_ptr<DownloadQueue::Handle>& h, Waiter& w) {
    runner_->StartTask(h->Wait([&w](std::shared_ptr<IWWW> r) {
      w.called = true;
      w.www = std::move(r);
    }));
  };
  Waiter wa, wb, wc;
  auto a = Add(q, "a", Priority::Low);
  wait(a, wa);
  auto b = Add(q, "b", Priority::Immediate);  // a is interrupted
  wait(b, wb);
  auto c = Add(q, "c", Priority::Low);
  wait(c, wc);
  // Gives the waiting tasks frames in which to notice that a's first request was cancelled. If
  // they took that for the end of the wait, wa would be called here.
  engine::testing::RunFrames(2);
  EXPECT_FALSE(wa.called);  // interrupted: keeps waiting for its new request
  c->Cancel();               // queued, never started
  c->Cancel();               // twice is harmless
  engine::testing::RunFrames(1);
  EXPECT_TRUE(wc.called);
  EXPECT_FALSE(wc.www);
  Drain(q);
  ASSERT_TRUE(RunUntilDone([&] { return wa.called && wb.called; }));
  // Requests are logged in the order of their starts: 0 is the first a, 1 is b and 2 is the
  // restarted a.
  EXPECT_EQ(wb.www, log_->requests[1]);
  EXPECT_EQ(wa.www, log_->requests[2]);  // the restarted request, not the cancelled one
  EXPECT_EQ(log_->started, (std::vector<std::string>{"a", "b", "a"}));
  // Cancelling a handle that has left the queue changes nothing.
  b->Cancel();
  EXPECT_TRUE(b->IsDone());
}

TEST_F(Queue, CancelledActiveStartsTheNextAndAFailedStartEndsTheHandle) {
  DownloadQueue q;
  auto failing = std::make_shared<FakeDeferred>("broken", log_);
  failing->fails = true;
  auto a = Add(q, "a", Priority::Low);
  auto broken = q.Add(failing, Priority::Low);
  auto b = Add(q, "b", Priority::Low);
  bool brokenCalled = false;
  // Starts out non-null, so the last check proves that the callback really delivered null and did
  // not just leave the variable untouched.
  std::shared_ptr<IWWW> brokenGot = std::make_shared<FakeWWW>("x");
  runner_->StartTask(broken->Wait([&](std::shared_ptr<IWWW> w) {
    brokenCalled = true;
    brokenGot = w;
  }));
  // Cancelling the active download moves the queue on within this call, without an Update. The
  // start of broken yields no request, which ends that handle as cancelled, and the queue goes
  // straight on to b.
  a->Cancel();
  EXPECT_TRUE(log_->requests[0]->cancelled);
  EXPECT_EQ(q.ActiveDownload(), b);  // the broken one ended at its start
  EXPECT_TRUE(broken->IsCancelled());
  ASSERT_TRUE(RunUntilDone([&] { return brokenCalled; }));
  EXPECT_FALSE(brokenGot);
}

TEST_F(Queue, ADestroyedQueueReleasesItsWaiters) {
  bool called = false;
  // Declared outside the block so that the handle outlives its queue. The destructor has to answer
  // waiters with null, because nothing could finish the download afterwards and their tasks would
  // wait forever.
  std::shared_ptr<DownloadQueue::Handle> h;
  {
    DownloadQueue q;
    h = Add(q, "a", Priority::Low);
    Add(q, "b", Priority::Low);
    runner_->StartTask(h->Wait([&](std::shared_ptr<IWWW> w) {
      called = true;
      EXPECT_FALSE(w);
    }));
  }
  EXPECT_TRUE(log_->requests[0]->cancelled);
  ASSERT_TRUE(RunUntilDone([&] { return called; }));
  h->Cancel();  // no queue any more: nothing happens
}

// --- Cached bundle versions ---------------------------------------------------------------

TEST_F(Downloads, ReplayRecordsCachedVersionsAndForgetsLostOnes) {
  auto cache = std::make_shared<FakeCache>();
  auto hashes = std::make_shared<CachedBundleHashes>();
  auto first = Manifest({{"in/cache", HashOf(1)}, {"lost", HashOf(2)}, {"other", HashOf(3)}});
  cache->Put("in/cache", HashOf(1));
  Run(hashes->OnBundleCached("lost", HashOf(2), cache));    // recorded once, gone from the cache since
  Run(hashes->OnBundleCached("other", HashOf(30), cache));  // a version this manifest does not name
  // Replay compares each listed version with the cache. in/cache is held and gets recorded. lost
  // was recorded at the very version the manifest names, but the cache no longer has it, so the
  // record goes. other keeps 30, because the manifest speaks of version 3, which is not cached and
  // so says nothing about 30.
  Run(hashes->ProcessManifest(first, cache));
  EXPECT_EQ(hashes->GetCachedHash("in/cache"), HashOf(1));
  EXPECT_FALSE(hashes->GetCachedHash("lost"));
  EXPECT_EQ(hashes->GetCachedHash("other"), HashOf(30));
  EXPECT_TRUE(cache->removed.empty());
}

TEST_F(Downloads, ANewVersionEvictsTheOldOneFromTheCache) {
  auto cache = std::make_shared<FakeCache>();
  CachedBundleHashes hashes;
  struct Step {
    Hash128 hash;
    std::vector<std::uint32_t> removed;  // first words of the evicted versions, in order
  } steps[] = {{HashOf(1), {}}, {HashOf(1), {}}, {HashOf(2), {1}}, {HashOf(3), {1, 2}}};
  // The fake's removal list grows across the steps, so each step names all evictions so far.
  // Recording version 1 twice removes nothing, recording 2 evicts 1, and recording 3 then evicts
  // 2.
  for (const auto& s : steps) {
    Run(hashes.OnBundleCached("b", s.hash, cache));
    EXPECT_EQ(hashes.GetCachedHash("b"), s.hash);
    std::vector<std::uint32_t> removed;
    for (const auto& [name, h] : cache->removed) removed.push_back(h.words[0]);
    EXPECT_EQ(removed, s.removed);
  }
}

TEST_F(Downloads, ManifestEntriesKeepOrderAndDropEscapingNames) {
  auto wrapped = Manifest({{"z/last-first", HashOf(1)}, {"../../outside", HashOf(2)}, {"a", HashOf(3)},
                           {"/abs", HashOf(4)}, {"q?x", HashOf(5)}});
  engine::testing::LogCapture log;
  const auto entries = CachedBundleHashes::GetManifestEntries(*wrapped);
  // Of five entries, the ones with "..", a leading slash and a question mark are dropped. The
  // other two stay in manifest order, z before a, which a sorted container would turn round.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].bundle, "z/last-first");
  EXPECT_EQ(entries[0].hash, HashOf(1));
  EXPECT_EQ(entries[1].bundle, "a");
  EXPECT_TRUE(log.Contains(LogType::Error, "Refused bundle name '../../outside'"));
}

TEST_F(Downloads, EngineCacheRemovesOnlyTheNamedVersion) {
  const std::vector<std::uint8_t> v1 = TextBundle("main", "one"), v2 = TextBundle("main", "two");
  // Two versions of one bundle lie side by side in the engine cache, told apart by their hashes.
  // Removing v1 by name alone would take v2 with it.
  ASSERT_TRUE(BundleCache::Store("toys/ball", Hash128::Of(v1), v1));
  ASSERT_TRUE(BundleCache::Store("toys/ball", Hash128::Of(v2), v2));
  CachedBundleHashes::EngineBundleCache cache;
  EXPECT_TRUE(cache.IsInCache("toys/ball", Hash128::Of(v1)));
  engine::testing::LogCapture log;
  Run(cache.RemoveFromCache("toys/ball", Hash128::Of(v1)));
  EXPECT_FALSE(cache.IsInCache("toys/ball", Hash128::Of(v1)));
  EXPECT_TRUE(cache.IsInCache("toys/ball", Hash128::Of(v2)));
  EXPECT_TRUE(log.Contains(LogType::Info, "After remove:False"));
}

// --- Stored manifests ---------------------------------------------------------------------

TEST(ManifestHash, Md5InUpperCasePairsJoinedByDashes) {
  struct Case {
    std::string data;
    const char* name;
  } cases[] = {
      {"", "D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E"},
      {"abc", "90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72"},
  };
  for (const auto& c : cases) {
    const std::string name = ManifestCache::ComputeHash({c.data.begin(), c.data.end()});
    EXPECT_EQ(name, c.name);
    // An MD5 has 16 bytes, which makes 32 hex digits and 15 dashes between the pairs, 47
    // characters together.
    EXPECT_EQ(name.size(), 47u);
  }
}

TEST_F(Downloads, ManifestsAreStoredOnceByTheirBytes) {
  ManifestCache cache("1.0.5");
  ASSERT_TRUE(cache.Path());
  EXPECT_EQ(fs::path(*cache.Path()), fs::path(ManifestFolder()));
  const auto one = ManifestBundle({{"a", HashOf(1)}}), two = ManifestBundle({{"a", HashOf(2)}});
  struct Case {
    const std::vector<std::uint8_t>* data;
    bool isNew;
    std::size_t stored;
  } cases[] = {{&one, true, 1}, {&one, false, 1}, {&two, true, 2}, {&two, false, 2}};
  for (const auto& c : cases) {
    // The optional separates a callback that never came from the answer false.
    std::optional<bool> added;
    Run(cache.AddManifest(*c.data, [&](bool b) { added = b; }));
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, c.isNew);
    EXPECT_EQ(StoredManifests(), c.stored);
    // The file name is computed from the bytes, so adding the same manifest again finds its file
    // already there and a changed one gets a file of its own. Reading it back shows that the bytes
    // are stored unaltered.
    std::ifstream in(fs::path(ManifestFolder()) / ManifestCache::ComputeHash(*c.data), std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), *c.data);
  }
  // Another version starts an empty folder.
  ManifestCache next("1.0.6");
  std::shared_ptr<CachedBundleHashes> hashes;
  // With no stored manifest there is nothing to load: the result is an empty record rather than a
  // null pointer, and no address is fetched.
  Run(next.ComputeCachedBundleHashes(fetch_, [&](std::shared_ptr<CachedBundleHashes> h) { hashes = h; }));
  ASSERT_TRUE(hashes);
  EXPECT_TRUE(hashes->Hashes().empty());
  EXPECT_TRUE(fetch_->urls.empty());
}

TEST_F(Downloads, AVersionThatLeavesTheFolderStoresNothing) {
  const auto data = ManifestBundle({{"a", HashOf(1)}});
  for (const char* version : {"../escaped", "../../escaped", "/tmp/abs", "", "a/../../b"}) {
    ManifestCache cache(version);
    // A version that is empty or would lead out of the manifest folder yields no path. AddManifest
    // then answers false through its callback and does not throw, so initialisation can go on
    // without stored manifests.
    EXPECT_FALSE(cache.Path()) << version;
    std::optional<bool> added;
    EXPECT_NO_THROW(Run(cache.AddManifest(data, [&](bool b) { added = b; })));
    EXPECT_EQ(added, false) << version;
  }
  EXPECT_FALSE(fs::exists(folder_.data() / "escaped"));
  EXPECT_FALSE(fs::exists(folder_.root() / "escaped"));
}

TEST_F(Downloads, AFailedWriteIsReportedAndLeavesNoFile) {
  WriteFile(ManifestFolder(), {'x'});  // a file where the folder belongs
  ManifestCache cache("1.0.5");
  engine::testing::LogCapture log;
  std::optional<bool> added;
  Run(cache.AddManifest(ManifestBundle({{"a", HashOf(1)}}), [&](bool b) { added = b; }));
  // AddManifest answers false both for a manifest it already holds and for a failed write. The log
  // line is what tells the two apart here.
  EXPECT_EQ(added, false);
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to write manifest!"));
}

TEST_F(Downloads, StoredManifestsReplayOldestFirstAndDamagedOnesAreSkipped) {
  auto cache = std::make_shared<FakeCache>();
  cache->Put("b", HashOf(1));
  cache->Put("b", HashOf(2));
  cache->Put("c", HashOf(7));
  const auto older = ManifestBundle({{"b", HashOf(1)}, {"c", HashOf(7)}});
  const auto newer = ManifestBundle({{"b", HashOf(2)}});
  const fs::path folder = ManifestFolder();
  WriteFile(folder / ManifestCache::ComputeHash(newer), newer);
  WriteFile(folder / ManifestCache::ComputeHash(older), older);
  WriteFile(folder / "00-DAMAGED", {'n', 'o'});
  // The files are written newest first and their names are hashes, so neither gives the age. The
  // times set here fix the replay order: the older manifest at minus two hours, the damaged one at
  // minus one, the newer one now.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(folder / ManifestCache::ComputeHash(older), now - std::chrono::hours(2));
  fs::last_write_time(folder / "00-DAMAGED", now - std::chrono::hours(1));
  fs::last_write_time(folder / ManifestCache::ComputeHash(newer), now);

  engine::testing::LogCapture log;
  ManifestCache manifests("1.0.5");
  std::shared_ptr<CachedBundleHashes> hashes;
  Run(manifests.ComputeCachedBundleHashes(fetch_, [&](std::shared_ptr<CachedBundleHashes> h) { hashes = h; }, cache));
  ASSERT_TRUE(hashes);
  EXPECT_EQ(hashes->GetCachedHash("b"), HashOf(2));
  // Only the older manifest names c. A later manifest that leaves a bundle out does not remove its
  // record.
  EXPECT_EQ(hashes->GetCachedHash("c"), HashOf(7));
  // The older manifest records b at version 1; the newer one then records version 2, which evicts
  // 1. In the reverse order the current version would be the one thrown out.
  ASSERT_EQ(cache->removed.size(), 1u);  // the older version of b
  EXPECT_EQ(cache->removed[0].second, HashOf(1));
  // The damaged file is fetched like the others and fails only when it is read as a manifest. The
  // replay logs that and carries on with the next file.
  EXPECT_EQ(fetch_->urls.size(), 3u);
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to load manifest " + (folder / "00-DAMAGED").string()));
  EXPECT_TRUE(log.Contains(LogType::Info, "Processing " + ManifestCache::ComputeHash(newer)));
}

// --- The manager end to end, over a server folder ---------------------------------------------

TEST_F(Downloads, FirstRunDownloadsEveryBundleThenServesFromTheCache) {
  const auto ball = Publish("toys/ball", "round");
  const auto hat = Publish("hats/red", "red hat");
  PublishManifest({{"toys/ball", ball}, {"hats/red", hat}});
  {
    // The enclosing block destroys the first manager before the second run, so what carries over
    // is the bundle cache and the stored manifest, not state in memory.
    auto manager = NewManager(BaseURL());
    EXPECT_FLOAT_EQ(manager->DownloadProgress(), 0.0f);
    EXPECT_FALSE(manager->IsInitialized());
    engine::testing::LogCapture log;
    Initialize(manager);
    EXPECT_EQ(manager->UpdatedBundleCount(), 2);
    EXPECT_FLOAT_EQ(manager->DownloadProgress(), 1.0f);
    EXPECT_TRUE(BundleCache::IsCached("toys/ball", ball));
    EXPECT_TRUE(BundleCache::IsCached("hats/red", hat));
    EXPECT_EQ(manager->CachedHashes()->GetCachedHash("toys/ball"), ball);
    EXPECT_EQ(StoredManifests(), 1u);
    EXPECT_TRUE(log.Contains(LogType::Info, "Downloading manifest from " + BaseURL() + "/Android/Android"));
    EXPECT_TRUE(log.Contains(LogType::Info, "Bundle updated, downloading from " + BaseURL() + "/Android/toys/ball:" +
                                                EngineAssetBundle::HashToString(ball)));
    // Downloaded in manifest order.
    std::vector<std::string> order;
    for (const auto& e : log.entries()) {
      // rfind with start position 0 can match only at the beginning, so this picks the lines with
      // that prefix.
      if (e.message.rfind("Bundle updated, downloading from ", 0) == 0) order.push_back(e.message);
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0].find("toys/ball"), std::string::npos);
    AssetBundleManager::AutomaticAssetProvider provider(manager);
    auto got = Ask(provider, *manager, "toys/ball");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text(), "round");
  }
  // The next run: the same manifest is not replayed again, nothing is
  // downloaded, and the asset comes from the cache.
  fs::remove_all(ServerDir() / "Android" / "toys");
  // The bundle's file is gone from the server by now, so a correct answer below can come only from
  // the cache.
  auto again = NewManager(BaseURL());
  engine::testing::LogCapture log;
  Initialize(again);
  EXPECT_TRUE(log.Contains(LogType::Info, "Manifest already exists locally"));
  EXPECT_EQ(again->UpdatedBundleCount(), 0);
  // With nothing to update, progress stays at 0 even though the manager is ready. IsInitialized,
  // not the progress, tells when initialisation is over.
  EXPECT_FLOAT_EQ(again->DownloadProgress(), 0.0f);
  EXPECT_EQ(CountLines(log, "Bundle updated"), 0);
  AssetBundleManager::AutomaticAssetProvider provider(again);
  auto got = Ask(provider, *again, "toys/ball");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text(), "round");
  EXPECT_TRUE(log.Contains(LogType::Info, "Loading from cache toys/ball"));
}

TEST_F(Downloads, AChangedBundleIsTheOnlyDownloadAndReplacesTheOldVersion) {
  const auto ball1 = Publish("toys/ball", "round");
  const auto hat = Publish("hats/red", "red hat");
  PublishManifest({{"toys/ball", ball1}, {"hats/red", hat}});
  // Acts as the earlier run: it fills the cache with both bundles and stores the first manifest.
  Initialize(NewManager(BaseURL()));
  const auto ball2 = Publish("toys/ball", "rounder");
  PublishManifest({{"toys/ball", ball2}, {"hats/red", hat}});
  auto manager = NewManager(BaseURL());
  engine::testing::LogCapture log;
  Initialize(manager);
  EXPECT_EQ(manager->UpdatedBundleCount(), 1);
  EXPECT_EQ(CountLines(log, "Bundle updated, downloading from"), 1);
  EXPECT_TRUE(BundleCache::IsCached("toys/ball", ball2));
  EXPECT_FALSE(BundleCache::IsCached("toys/ball", ball1));
  EXPECT_EQ(manager->CachedHashes()->GetCachedHash("toys/ball"), ball2);
  // The manifests differ in one hash and therefore in their bytes, so the new one is stored beside
  // the old one and does not replace it.
  EXPECT_EQ(StoredManifests(), 2u);
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  auto got = Ask(provider, *manager, "toys/ball");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text(), "rounder");
}

TEST_F(Downloads, ABundleThatDoesNotMatchItsHashIsDiscarded) {
  // Keeps the hash of the first content. The next Publish overwrites the file and its hash is
  // ignored, so the manifest promises bytes that the server no longer has.
  const auto ball = Publish("toys/ball", "round");
  Publish("toys/ball", "tampered");  // the server now serves other bytes
  PublishManifest({{"toys/ball", ball}});
  auto manager = NewManager(BaseURL());
  engine::testing::LogCapture log;
  Initialize(manager);
  EXPECT_EQ(manager->UpdatedBundleCount(), 1);
  EXPECT_FLOAT_EQ(manager->DownloadProgress(), 1.0f);  // counted, though failed
  EXPECT_FALSE(manager->CachedHashes()->GetCachedHash("toys/ball"));
  EXPECT_FALSE(BundleCache::IsCached("toys/ball", ball));
  EXPECT_TRUE(log.Contains(LogType::Error, "content hash mismatch"));
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  // Asking on demand must fail as well. Neither the update nor this request may leave the
  // mismatched bytes in the cache under the promised hash.
  EXPECT_FALSE(Ask(provider, *manager, "toys/ball"));
  EXPECT_FALSE(BundleCache::IsCached("toys/ball", ball));
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to load asset toys/ball"));
}

TEST_F(Downloads, ADamagedCachedCopyIsDiscardedAndDownloadedAgain) {
  const auto ball = Publish("toys/ball", "round");
  PublishManifest({{"toys/ball", ball}});
  Initialize(NewManager(BaseURL()));
  ASSERT_TRUE(BundleCache::IsCached("toys/ball", ball));
  // The replacement is a well-formed bundle with another text. Only comparing its content with the
  // hash can reveal it; merely opening it would succeed.
  WriteFile(BundleCache::PathOf("toys/ball", ball), TextBundle("main", "swapped"));
  auto manager = NewManager(BaseURL());
  Initialize(manager);
  ASSERT_EQ(manager->CachedHashes()->GetCachedHash("toys/ball"), ball);  // the map trusts the file name
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  engine::testing::LogCapture log;
  auto got = Ask(provider, *manager, "toys/ball");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text(), "round");  // not "swapped": the download layer fetched the real one
  EXPECT_TRUE(log.Contains(LogType::Info, "Downloading from " + BaseURL() + "/Android/toys/ball"));
}

TEST_F(Downloads, NoServerOrNoFileGivesNothingAndNeverThrows) {
  WriteFile(folder_.root() / "res" / "Defaults" / "ball.txt", {'d', 'e', 'f'});
  WriteDefaults("    - type: DefaultAssetCatalog\n      assets: [{bundle: toys/ball, resource: Defaults/ball}]\n");
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  const std::string emptyServer = engine::WebRequest::FileUri((folder_.root() / "empty").string());
  fs::create_directories(folder_.root() / "empty" / "Android");
  WriteFile(folder_.root() / "junk" / "Android" / "Android", {'n', 'o', 't'});
  const std::string junk = engine::WebRequest::FileUri((folder_.root() / "junk").string());
  // Five ways to get no manifest: a refused connection, a platform folder without the file, a file
  // that is no bundle, a folder that does not exist and an empty base. In each one initialisation
  // must still finish, with the same error line, and the built-in defaults must still answer.
  for (const std::string& base : {closed, emptyServer, junk, std::string("file:///no/such/server"), std::string("")}) {
    Singleton<AssetBundleManager>::Release();
    auto manager = NewManager(base);
    engine::testing::LogCapture log;
    EXPECT_NO_THROW(Initialize(manager)) << base;
    EXPECT_FALSE(manager->LatestManifest()) << base;
    EXPECT_EQ(manager->UpdatedBundleCount(), 0) << base;
    EXPECT_TRUE(log.Contains(LogType::Error, "Failed to load manifest from " + base + "/Android/Android")) << base;
    AssetBundleManager::AutomaticAssetProvider provider(manager);
    auto fallback = Ask(provider, *manager, "toys/ball");
    ASSERT_TRUE(fallback) << base;
    EXPECT_EQ(fallback->text(), "def");
    EXPECT_FALSE(Ask(provider, *manager, "toys/none")) << base;
  }
}

TEST_F(Downloads, ANewManifestThatCannotBeStoredIsStillReplayed) {
  const auto bytes = TextBundle("main", "round");
  const auto ball = Publish("toys/ball", "round");
  PublishManifest({{"toys/ball", ball}});
  ASSERT_TRUE(BundleCache::Store("toys/ball", ball, bytes));  // cached by an earlier run
  WriteFile(ManifestFolder(), {'x'});                         // the manifest folder cannot be made
  auto manager = NewManager(BaseURL());
  engine::testing::LogCapture log;
  Initialize(manager);
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to write manifest!"));
  EXPECT_FALSE(log.Contains(LogType::Info, "Manifest already exists locally"));
  // The replay finds the version in the cache and records it. If a failed write skipped the
  // replay, the bundle would look absent and be downloaded again, and the count below would be 1.
  EXPECT_EQ(manager->CachedHashes()->GetCachedHash("toys/ball"), ball);
  EXPECT_EQ(manager->UpdatedBundleCount(), 0);  // the cached version is known: no download
}

TEST_F(Downloads, AListedBundleMissingOnTheServerIsCountedAndNotRecorded) {
  const auto ball = Publish("toys/ball", "round");
  const Hash128 ghost = Hash128::Of(TextBundle("main", "ghost"));
  // The missing bundle comes first, so the test also shows that its failure does not stop the
  // download of the next one.
  PublishManifest({{"toys/ghost", ghost}, {"toys/ball", ball}});
  auto manager = NewManager(BaseURL());
  Initialize(manager);
  EXPECT_EQ(manager->UpdatedBundleCount(), 2);
  // A failed download counts as handled, otherwise the progress could not reach its end. Whether a
  // bundle really arrived shows only in the cached hashes.
  EXPECT_EQ(manager->DownloadedBundleCount(), 2);
  EXPECT_FALSE(manager->CachedHashes()->GetCachedHash("toys/ghost"));
  EXPECT_EQ(manager->CachedHashes()->GetCachedHash("toys/ball"), ball);
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  EXPECT_FALSE(Ask(provider, *manager, "toys/ghost"));
}

TEST_F(Downloads, ManifestNamesThatLeaveTheFolderAreNeverFetched) {
  // Seen from the platform folder, both escaping names resolve to this file, which exists, is a
  // valid bundle and matches the listed hash. Nothing but the name rule can keep it from being
  // fetched.
  WriteFile(folder_.root() / "secret", TextBundle("main", "secret"));
  const Hash128 secret = Hash128::Of(TextBundle("main", "secret"));
  const auto ball = Publish("toys/ball", "round");
  PublishManifest({{"../../secret", secret}, {"toys/../../../secret", secret}, {"toys/ball", ball}});
  auto manager = NewManager(BaseURL());
  engine::testing::LogCapture log;
  Initialize(manager);
  EXPECT_EQ(manager->UpdatedBundleCount(), 1);
  EXPECT_EQ(CountLines(log, "secret:"), 0);  // no download line names it
  EXPECT_TRUE(log.Contains(LogType::Error, "Refused bundle name '../../secret'"));
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  EXPECT_FALSE(Ask(provider, *manager, "../../secret"));
  EXPECT_EQ(CountLines(log, "Downloading from"), 0);
  EXPECT_TRUE(manager->CachedHashes()->Hashes().count("toys/ball"));
  EXPECT_EQ(manager->CachedHashes()->Hashes().size(), 1u);
}

TEST_F(Downloads, TheProviderFallsBackCacheThenDownloadThenDefaults) {
  WriteFile(folder_.root() / "res" / "Defaults" / "d.txt", {'d', 'e', 'f'});
  WriteDefaults("    - type: DefaultAssetCatalog\n      assets: [{bundle: only/default, resource: Defaults/d},"
                " {bundle: listed, resource: Defaults/d}]\n");
  const auto cached = Publish("cached", "from cache");
  PublishManifest({{"cached", cached}});
  Initialize(NewManager(BaseURL()));  // "cached" is now in the cache
  // The next manifest lists "listed", which reaches the server only after
  // this run's update: the download layer must fetch it on demand.
  const Hash128 listed = Hash128::Of(TextBundle("main", "downloaded"));
  PublishManifest({{"cached", cached}, {"listed", listed}});
  auto manager = NewManager(BaseURL());
  Initialize(manager);
  ASSERT_TRUE(manager->LatestManifest());
  // The file was not on the server during this run's update, so that download failed and no
  // version was recorded. The cache layer therefore has to pass the request on.
  ASSERT_FALSE(manager->CachedHashes()->GetCachedHash("listed"));
  Publish("listed", "downloaded");
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  struct Case {
    const char* bundle;
    const char* text;     // null: nothing
    const char* logLine;  // a line the layer that answered leaves
  } cases[] = {
      {"cached", "from cache", "Loading from cache cached"},
      {"listed", "downloaded", "Downloading from "},
      {"only/default", "def", "Cached hash missing for only/default"},
      {"nowhere", nullptr, "Failed to load asset nowhere"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that a line logged for an earlier bundle cannot satisfy the
    // check for this one.
    engine::testing::LogCapture log;
    auto got = Ask(provider, *manager, c.bundle);
    if (c.text) {
      ASSERT_TRUE(got) << c.bundle;
      EXPECT_EQ(got->text(), c.text) << c.bundle;
    } else {
      EXPECT_FALSE(got) << c.bundle;
    }
    EXPECT_TRUE(CountLines(log, c.logLine) > 0) << c.bundle;
  }
}

TEST_F(Downloads, MissingOrIncompleteDefaultsLeaveNoDefaultLayer) {
  struct Case {
    const char* prefab;  // null: no resource
    const char* error;
  } cases[] = {
      {nullptr, "Missing Resources/DefaultAssets"},
      {"    - type: AssetInfo\n", "DefaultAssets object missing DefaultAssetCatalog component"},
  };
  for (const auto& c : cases) {
    fs::remove(folder_.root() / "res" / "DefaultAssets.prefab");
    // Drops loaded resources that are no longer in use, so that each round looks up DefaultAssets
    // from the folder as it is now and not from the round before.
    engine::Resources::UnloadUnusedAssets();
    if (c.prefab) WriteDefaults(c.prefab);
    auto manager = NewManager("file:///no/such/server");
    engine::testing::LogCapture log;
    Initialize(manager);
    EXPECT_TRUE(log.Contains(LogType::Error, c.error)) << c.error;
    AssetBundleManager::AutomaticAssetProvider provider(manager);
    EXPECT_FALSE(Ask(provider, *manager, "toys/ball"));
  }
}

TEST_F(Downloads, ConcurrentFirstRequestsShareOneInitialisation) {
  const auto ball = Publish("toys/ball", "round");
  PublishManifest({{"toys/ball", ball}});
  auto manager = NewManager(BaseURL());
  AssetBundleManager::AutomaticAssetProvider provider(manager);
  // Given its full size at once and not grown afterwards, because the callbacks below hold
  // references to its elements.
  std::vector<std::shared_ptr<TextAsset>> got(3);
  int calls = 0;
  for (auto& g : got) {
    runner_->StartTask(provider.Get<TextAsset>("toys/ball", [&](std::shared_ptr<TextAsset> t) {
      g = std::move(t);
      ++calls;
    }));
  }
  ASSERT_TRUE(RunUntilDone([&] {
    manager->Update();
    return calls == 3;
  }));
  for (const auto& g : got) {
    ASSERT_TRUE(g);
    EXPECT_EQ(g->text(), "round");
  }
  // All three requests arrive before the manager is initialised. A single manifest fetch shows
  // that the later ones joined the initialisation the first had started.
  const auto manifestFetches =
      std::count(fetch_->urls.begin(), fetch_->urls.end(), BaseURL() + "/Android/Android");
  EXPECT_EQ(manifestFetches, 1);
}

TEST_F(Downloads, TheFactoryKeepsTheFirstManagerForTheProcess) {
  auto first = AssetBundleManager::CreateAssetProvider(AssetBundleSource("file:///one", "1.0.5"));
  auto second = AssetBundleManager::CreateAssetProvider(AssetBundleSource("file:///two", "2.0"));
  auto* a = dynamic_cast<AssetBundleManager::AutomaticAssetProvider*>(first.get());
  auto* b = dynamic_cast<AssetBundleManager::AutomaticAssetProvider*>(second.get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Manager(), b->Manager());
  // The source passed to the second call has no effect, so whoever asks first decides the server
  // for the process.
  EXPECT_EQ(a->Manager()->Source().BaseURL(), "file:///one");
  EXPECT_EQ(Singleton<AssetBundleManager>::Instance(), a->Manager());
}

TEST_F(Downloads, AStoppedRequestCancelsItsQueuedDownload) {
  const auto ball = Publish("toys/ball", "round");
  auto queue = std::make_shared<DownloadQueue>();
  auto blocker = std::make_shared<StartLog>();
  queue->Add(std::make_shared<FakeDeferred>("blocker", blocker), Priority::Low);  // never finishes
  DownloadBundleProvider provider(AssetBundleSource(BaseURL(), "1.0.5"), Manifest({{"toys/ball", ball}}), queue);
  bool called = false;
  auto task = runner_->StartTask(provider.Get("toys/ball", [&](std::shared_ptr<IAssetBundle> b) {
    called = true;
    EXPECT_FALSE(b);
  }));
  // The blocker occupies the only running slot, so the request for toys/ball is still waiting in
  // the queue when it is stopped.
  EXPECT_EQ(queue->Handles().size(), 2u);
  // Stopping the task has to clean up within this call: the handle leaves the queue and the
  // callback gets null before another frame runs. Otherwise the queue would later download a
  // bundle that nobody waits for.
  task.Stop();
  EXPECT_TRUE(called);
  EXPECT_EQ(queue->Handles().size(), 1u);
  // A bundle the manifest does not list is not requested at all.
  bool unlisted = false;
  runner_->StartTask(provider.Get("toys/other", [&](std::shared_ptr<IAssetBundle> b) {
    unlisted = true;
    EXPECT_FALSE(b);
  }));
  // No frame has run since StartTask, so the answer came at once, and the unchanged queue size
  // shows that no download was added.
  EXPECT_TRUE(unlisted);
  EXPECT_EQ(queue->Handles().size(), 1u);
}

}  // namespace
}  // namespace Cartoons::testing
