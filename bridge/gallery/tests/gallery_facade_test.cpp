// The gallery facade's own work: the gallery's analytics events forwarded
// as analytics hits (numbers told from texts, errors reported by their
// stack trace), and the development facade's fake download, which copies
// only a plain item name from the assets folder and always completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bridge/analytics/log.h"
#include "bridge/gallery/tot_nest.h"
#include "engine/core/application.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace Sharing {
namespace {

namespace fs = std::filesystem;
using Qanalytics::IntParameters;
using Qanalytics::StringParameters;

// Keeps the events and errors it is sent in one list, in order of arrival. An error uses the same
// slots as an event: its id goes into category and its message into action.
class RecordingLog : public Qanalytics::ILog {
 public:
  struct Call {
    std::string op, category, action;
    IntParameters ints;
    StringParameters texts;
  };
  std::vector<Call> calls;
  void StartSession(Qanalytics::Text) noexcept override {}
  // Copies both dictionaries, since the pointers need not outlive the call. A null one is stored
  // as empty, so a test can't tell the two apart.
  void LogEvent(Qanalytics::Text category, Qanalytics::Text action, const IntParameters* n,
                const StringParameters* s) noexcept override {
    calls.push_back({"LogEvent", std::string(category.value_or("")), std::string(action.value_or("")),
                     n ? *n : IntParameters{}, s ? *s : StringParameters{}});
  }
  void LogError(Qanalytics::Text errorId, Qanalytics::Text message, const std::exception*) noexcept override {
    calls.push_back({"LogError", std::string(errorId.value_or("")), std::string(message.value_or("")), {}, {}});
  }
  void TimedLogEventStart(Qanalytics::Text, Qanalytics::Text) noexcept override {}
  void TimedLogEventStop(Qanalytics::Text, Qanalytics::Text, IntParameters*, const StringParameters*) noexcept override {}
};

class GalleryAnalytics : public ::testing::Test {
 protected:
  GalleryAnalytics() {
    // The log is process-wide: it is reset before the double goes in and again in the destructor,
    // so no other test writes to this one's recorder. The member log_ is already built when this
    // body runs.
    Qanalytics::Log::ResetForTesting();
    Qanalytics::Log::SetInstance(log_);
  }
  ~GalleryAnalytics() override { Qanalytics::Log::ResetForTesting(); }
  std::shared_ptr<RecordingLog> log_ = std::make_shared<RecordingLog>();
};

TEST_F(GalleryAnalytics, ParametersThatReadAsNumbersGoInAsNumbersAndTheRestAsTexts) {
  struct Case {
    const char* name;
    const char* value;
    std::optional<std::int32_t> number;  // none: it stays a text
  };
  // Surrounding blanks are dropped (" \t7 \n" gives 7) and one sign is allowed. The range is that
  // of int32: -2147483648 is still a number, while 2147483648, one above the maximum, stays a
  // text. A no-break space is no blank here, so that value stays a text. Its literal is split
  // because the 5 would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"count", "12", 12},        {"name", "twelve", {}},        {"padded", " \t7 \n", 7},
      {"negative", "-3", -3},     {"plus", "+4", 4},             {"lowest", "-2147483648", INT32_MIN},
      {"decimal", "1.5", {}},     {"empty", "", {}},             {"tooBig", "2147483648", {}},
      {"signs", "+-1", {}},       {"inner", "1 2", {}},          {"nbsp", "\xC2\xA0" "5", {}},
  };
  // All cases travel as parameters of a single event, so the test also shows that numbers and
  // texts are separated within one call.
  StringParameters params;
  IntParameters numbers;
  StringParameters texts;
  for (const Case& c : cases) {
    params.Add(c.name, c.value);
    if (c.number) {
      numbers.Add(c.name, *c.number);
    } else {
      texts.Add(c.name, c.value);
    }
  }
  RealTotNest::ForwardGalleryAnalytics("ItemViewed", params);
  ASSERT_EQ(log_->calls.size(), 1u);
  const auto& call = log_->calls[0];
  EXPECT_EQ(call.op, "LogEvent");
  EXPECT_EQ(call.category, "GALLERY");
  EXPECT_EQ(call.action, "ItemViewed");
  EXPECT_EQ(call.ints, numbers);
  EXPECT_EQ(call.texts, texts);

  // No parameters: the event with two empty dictionaries.
  RealTotNest::ForwardGalleryAnalytics("Opened", {});
  ASSERT_EQ(log_->calls.size(), 2u);
  EXPECT_EQ(log_->calls[1].action, "Opened");
  EXPECT_TRUE(log_->calls[1].ints.empty());
  EXPECT_TRUE(log_->calls[1].texts.empty());
}

TEST_F(GalleryAnalytics, AnErrorIsReportedByItsStackTraceAloneAndOneWithoutItReachesOnlyTheEngineLog) {
  // Both the bare word and a longer name ending in it take the error path.
  for (const char* key : {"Error", "DownloadError"}) {
    SCOPED_TRACE(key);
    log_->calls.clear();
    // The "code" parameter has no place in an error hit: only the stack trace arrives, as the
    // message.
    RealTotNest::ForwardGalleryAnalytics(key, {{"stacktrace", "at Gallery.Load"}, {"code", "5"}});
    ASSERT_EQ(log_->calls.size(), 1u);
    EXPECT_EQ(log_->calls[0].op, "LogError");
    EXPECT_EQ(log_->calls[0].category, "GALLERY");
    EXPECT_EQ(log_->calls[0].action, "at Gallery.Load");
  }
  log_->calls.clear();
  engine::testing::LogCapture engineLog;
  // Without a stack trace there is nothing to send as the message, so no hit of either kind goes
  // out. The engine log gets one exception that names the absent parameter.
  RealTotNest::ForwardGalleryAnalytics("DownloadError", {{"code", "5"}});
  EXPECT_TRUE(log_->calls.empty());
  EXPECT_EQ(engineLog.CountContaining(engine::LogType::Exception, "stacktrace"), 1);
  // "Errors" does not end in "Error": an ordinary event.
  RealTotNest::ForwardGalleryAnalytics("Errors", {{"code", "5"}});
  ASSERT_EQ(log_->calls.size(), 1u);
  EXPECT_EQ(log_->calls[0].op, "LogEvent");
}

// The development facade over an assets folder of the test's own.
class MockDownload : public engine::testing::EngineTest {
 protected:
  MockDownload() {
    fs::create_directories(assets_);
    fs::create_directories(cache_);
    engine::Application::Config config;
    config.dataPath = root_.File("data");
    config.cachePath = cache_.string();
    config.streamingAssetsPath = assets_.string();
    engine::Application::Configure(config);
    // The file carries the .zip ending, while the tests ask for "MrQuillow" without it.
    std::ofstream(assets_ / "MrQuillow.zip") << "a shared character";
  }
  struct Outcome {
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::optional<DownloadResult> result;
  };
  // The callbacks write into a local by reference, so the frames must run here until the
  // completion has come. The facade is a temporary that is gone before those frames, so whatever
  // is still to come has to run without it. If no completion arrived, result would stay empty and
  // match no expected value.
  Outcome Download(const std::string& name, const std::string& path) {
    Outcome outcome;
    MockTotNest().Download(
        name, path, [&](std::int64_t soFar, std::int64_t total) { outcome.progress.emplace_back(soFar, total); },
        [&](DownloadResult r) { outcome.result = r; });
    engine::testing::RunUntil([&] { return outcome.result.has_value(); }, 11 * 60);
    return outcome;
  }
  // Declared before the two paths because their initialisers call it.
  engine::testing::TempDir root_;
  fs::path assets_ = root_.File("assets"), cache_ = root_.File("cache");
};

TEST_F(MockDownload, ItReportsTenStepsThenCopiesTheItemAndCompletes) {
  const std::string target = (cache_ / "item.zip").string();
  engine::testing::LogCapture log;
  const Outcome outcome = Download("MrQuillow", target);
  ASSERT_EQ(outcome.progress.size(), 10u);
  // Steps count from 1: i = 0 expects (1, 10) and i = 9 expects (10, 10).
  for (int i = 0; i < 10; ++i) EXPECT_EQ(outcome.progress[i], (std::pair<std::int64_t, std::int64_t>(i + 1, 10)));
  EXPECT_EQ(outcome.result, DownloadResult::SUCCESS);
  const auto bytes = engine::testing::ReadBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a shared character");
  EXPECT_EQ(log.CountContaining(engine::LogType::Info, "downloading:MrQuillow"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogType::Info, "download:10 10"), 1);
}

TEST_F(MockDownload, ANameThatIsNoPlainFileNameAMissingItemOrAnExistingTargetFailsAndStillCompletes) {
  // Placed beside the assets folder, so "../outside" would lead to a real file. The refusal
  // therefore comes from the name and not from a missing file.
  std::ofstream(root_.File("outside.zip")) << "not an asset";
  std::ofstream(cache_ / "taken.zip") << "already here";
  struct Case {
    const char* name;
    const char* target;
  };
  // Each case has a target of its own, so none can fail because of a file left by another. Only
  // "taken.zip" exists beforehand, and it is paired with a good name, which leaves the target as
  // the sole cause of that failure.
  const Case cases[] = {{"../outside", "a.zip"}, {"sub/MrQuillow", "b.zip"}, {"..", "c.zip"},    {"", "d.zip"},
                        {"NoSuchItem", "e.zip"}, {"MrQuillow", "taken.zip"}, {"Mr Quillow", "f.zip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::LogCapture log;
    const Outcome outcome = Download(c.name, (cache_ / c.target).string());
    // A failing download still reports all ten steps; the failure shows only in the completion's
    // result and in one logged exception.
    EXPECT_EQ(outcome.progress.size(), 10u);
    EXPECT_EQ(outcome.result, DownloadResult::ERROR);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  }
  EXPECT_FALSE(fs::exists(cache_ / "a.zip"));
  EXPECT_FALSE(fs::exists(cache_ / "e.zip"));
  // The existing file must keep its content: a refused copy neither overwrites nor empties it.
  const auto kept = engine::testing::ReadBytes((cache_ / "taken.zip").string());
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "already here");
  // The next download works.
  EXPECT_EQ(Download("MrQuillow", (cache_ / "next.zip").string()).result, DownloadResult::SUCCESS);
}

}  // namespace
}  // namespace Sharing
