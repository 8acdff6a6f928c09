/*
 * Drives a tracker against real files and reads them back with ReadHits. The fixture gives every
 * test its own temporary folder, an explicit hit file in it and a fixed clock, so line contents
 * and sizes are predictable. The tests cover which fields are written, escaping, rotation, stores
 * that cannot be written, and the default location, for which a second tracker without an explicit
 * path is made.
 */
#include "platform/analytics/analytics_tracker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/analytics/testing/hit_reader.h"

namespace platform::analytics {
namespace {

namespace fs = std::filesystem;
using testing::ReadHits;

class Tracker : public engine::testing::EngineTest {
 protected:
  Tracker() {
    static std::atomic<int> n{0};
    // The process id separates test programs running at once, and the counter separates the tests
    // within one.
    root_ = fs::temp_directory_path() / ("skit_tracker_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_);
    tracker_ = engine::SceneObject::Create("Tracker")->AddComponent<AnalyticsTracker>();
    tracker_->SetHitFilePath(root_ / "hits.jsonl");
    tracker_->SetClock([] {
      // 1714555800 seconds after the epoch is 2024-05-01 09:30:00 UTC; the extra 250 ms show up as
      // .250 in the expected time.
      return std::chrono::system_clock::time_point{} + std::chrono::seconds(1714555800) +
             std::chrono::milliseconds(250);
    });
  }
  ~Tracker() override { fs::remove_all(root_); }

  fs::path root_;
  AnalyticsTracker* tracker_ = nullptr;
};

TEST_F(Tracker, WritesOneLinePerHitWithEveryFieldThatWasSet) {
  tracker_->StartSession();
  tracker_->LogEvent(EventHitBuilder()
                         .SetEventCategory("MAINMENU")
                         .SetEventAction("")
                         .SetEventValue(-7)
                         .SetCustomDimension(2, "3")
                         .SetCustomDimension(1, "0"));
  tracker_->LogEvent(EventHitBuilder().SetEventLabel("only a label"));
  // The line break in the description must be escaped, or this hit would take up two lines and
  // fail to parse.
  tracker_->LogException("\n  at frame", false);

  const auto hits = ReadHits(tracker_->HitFilePath());
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].hit, "session_start");
  EXPECT_EQ(hits[0].time, "2024-05-01T09:30:00.250Z");

  EXPECT_EQ(hits[1].hit, "event");
  // Comparing an optional with a text also fails when the field is absent, so one check covers
  // both.
  EXPECT_EQ(hits[1].category, "MAINMENU");
  EXPECT_EQ(hits[1].action, "");  // an empty action is sent, not left out
  EXPECT_FALSE(hits[1].label.has_value());
  EXPECT_EQ(hits[1].value, -7);
  EXPECT_EQ(hits[1].cd, (std::map<std::string, std::string>{{"1", "0"}, {"2", "3"}}));

  // Fields never set stay out of the line; the value defaults to 0.
  EXPECT_FALSE(hits[2].category.has_value());
  EXPECT_FALSE(hits[2].action.has_value());
  EXPECT_EQ(hits[2].label, "only a label");
  EXPECT_EQ(hits[2].value, 0);
  EXPECT_TRUE(hits[2].cd.empty());

  EXPECT_EQ(hits[3].hit, "exception");
  EXPECT_EQ(hits[3].description, "\n  at frame");
  EXPECT_EQ(hits[3].fatal, false);
}

TEST_F(Tracker, AnyTextStaysOneValidJsonLine) {
  // The explicit length of 18 keeps the NUL and the text after it; built from the bare literal,
  // the string would end at "nul ".
  const std::string texts[] = {
      "quote \" backslash \\ slash /",
      std::string("nul \0 bell \a del \x7f", 18),
      "line\nbreak\r\ttab",
      "caf\xC3\xA9 \xF0\x9F\x8E\xAC",     // UTF-8 passes through
  };
  for (const auto& t : texts) tracker_->LogEvent(EventHitBuilder().SetEventLabel(t));
  // Broken UTF-8 (a lone continuation byte, a truncated sequence, an
  // encoded surrogate) becomes U+FFFD.
  tracker_->LogEvent(EventHitBuilder().SetEventLabel("a\x80" "b\xE2\x82" "c\xED\xA0\x80"));

  const auto hits = ReadHits(tracker_->HitFilePath());
  ASSERT_EQ(hits.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hits[i].label, texts[i]);
  // Each broken byte gives its own U+FFFD: one for 80, two for E2 82 and three for ED A0 80.
  EXPECT_EQ(hits[4].label, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(Tracker, RotatesBeforeALineWouldPassTheLimit) {
  // The time differs from the tracker's clock, but its text has the same width, so the length
  // matches the lines written below.
  const std::string line = AnalyticsTracker::FormatException("x", false, {});
  const std::uint64_t perLine = line.size() + 1;
  tracker_->SetMaxFileBytes(3 * perLine);
  for (int i = 0; i < 7; ++i) tracker_->LogException("x", false);

  // 3 + 3 lines filled two files in turn; the seventh started a fresh one,
  // and only the file before it was kept.
  const fs::path current = tracker_->HitFilePath();
  const fs::path previous = root_ / "hits.1.jsonl";
  EXPECT_EQ(ReadHits(current).size(), 1u);
  EXPECT_EQ(ReadHits(previous).size(), 3u);
  EXPECT_LE(fs::file_size(previous), 3 * perLine);

  // A line larger than the limit still goes into a file of its own.
  tracker_->SetMaxFileBytes(8);
  tracker_->LogException("a description longer than the limit", false);
  ASSERT_EQ(ReadHits(current).size(), 1u);
  EXPECT_EQ(ReadHits(current)[0].description, "a description longer than the limit");
}

TEST_F(Tracker, AStoreThatCannotBeWrittenThrowsAndWritesNothing) {
  std::ofstream(root_ / "plain-file") << "x";
  fs::create_directories(root_ / "a-folder");
  // The first path fails because its parent is a plain file, the second because it is itself a
  // folder.
  const fs::path bad[] = {root_ / "plain-file" / "hits.jsonl", root_ / "a-folder"};
  for (const auto& path : bad) {
    tracker_->SetHitFilePath(path);
    EXPECT_THROW(tracker_->LogEvent(EventHitBuilder().SetEventAction("A")), engine::Exception) << path;
    EXPECT_THROW(tracker_->StartSession(), engine::Exception) << path;
  }
  // The folder must be neither moved away by rotation nor written into.
  EXPECT_TRUE(fs::is_directory(root_ / "a-folder"));
  EXPECT_TRUE(fs::is_empty(root_ / "a-folder"));
}

TEST_F(Tracker, DefaultFileLivesInTheCacheFolder) {
  engine::Application::Config config;
  config.dataPath = (root_ / "data").string();
  config.cachePath = (root_ / "cache").string();
  engine::Application::Configure(config);

  // Gets no explicit path, unlike tracker_, so it has to use the configured cache folder.
  auto* fresh = engine::SceneObject::Create("Fresh")->AddComponent<AnalyticsTracker>();
  EXPECT_EQ(fresh->HitFilePath(), root_ / "cache" / "analytics" / "hits.jsonl");
  fresh->StartSession();
  EXPECT_EQ(ReadHits(root_ / "cache" / "analytics" / "hits.jsonl").size(), 1u);
}

}  // namespace
}  // namespace platform::analytics
