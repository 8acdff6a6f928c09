/*
 * Exercises the loggers that stay on the device: ConsoleLog through the lines it writes, NoopLog
 * through the absence of effects, and LocalLog through the rows in its analytics.db. LocalLog also
 * listens to the engine log, so several tests watch both sides at once, with LogCapture for the
 * lines and the Store() connection for the rows. The failure tests depend on order: what breaks
 * the database, and the capture that counts the lines, must be in place at the right moment
 * relative to the logger's construction.
 */
#include "bridge/analytics/local_loggers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/core/exception.h"
#include "engine/testing/engine_fixture.h"

namespace Qanalytics {
namespace {

using engine::LogType;
using engine::testing::LogCapture;

std::vector<std::string> Lines(const LogCapture& logs) {
  std::vector<std::string> out;
  for (const auto& e : logs.entries()) out.push_back(e.message);
  return out;
}

TEST(ConsoleLogger, WritesOneLinePerCall) {
  LogCapture logs;
  ConsoleLog log;
  IntParameters ints{{"b", 2}, {"a", -1}};
  // The credential key shows that the console line redacts the value but still names the key.
  StringParameters texts{{"k", "t"}, {"apiClientKey", "not-for-logs"}};
  const engine::Exception e("hidden");
  log.StartSession("com.example.app");
  log.LogEvent("A", "B", nullptr, nullptr);
  log.LogEvent("A", "B", &ints, &texts);
  log.LogEvent("A", "", &ints, nullptr);
  log.LogError("Error", "a message", &e);
  log.TimedLogEventStart("C", "D");
  log.TimedLogEventStop("C", "D", nullptr, &texts);
  // An empty dictionary prints as {}, while a null one prints nothing and leaves only its
  // separating space, as the first and last LogEvent lines below show.
  const IntParameters empty;
  log.LogEvent("A", "B", &empty, nullptr);
  EXPECT_EQ(Lines(logs), (std::vector<std::string>{
                             "StartSession:com.example.app",
                             "LogEvent:A B  ",
                             "LogEvent:A B {(b, 2)(a, -1)} {(k, t)(apiClientKey, [redacted])}",
                             "LogEvent:A  {(b, 2)(a, -1)} ",
                             "LogError",
                             "TimedLogEventStart:C D",
                             "TimeLogEventStop:C D  {(k, t)(apiClientKey, [redacted])}",
                             "LogEvent:A B {} ",
                         }));
}

TEST(NoopLogger, IgnoresEveryCall) {
  LogCapture logs;
  NoopLog log;
  IntParameters ints{{"a", 1}};
  log.StartSession("x");
  log.LogEvent("A", "B", &ints, nullptr);
  log.LogError("E", "m", nullptr);
  log.TimedLogEventStart("A", "B");
  log.TimedLogEventStop("A", "B", &ints, nullptr);
  EXPECT_TRUE(logs.entries().empty());
  // NoopLog leaves the caller's dictionary alone, so a timed stop adds no "durationSeconds" here.
  EXPECT_EQ(ints, (IntParameters{{"a", 1}}));
}

class LocalLogger : public engine::testing::EngineTest {
 protected:
  // Gives each test its own data folder, so analytics.db starts out absent. The loggers are locals
  // of the test bodies and are gone before this folder is.
  Cartoons::testing::TempDataFolder folder_;
};

TEST_F(LocalLogger, RecordsEventsWithTheirParametersInOrder) {
  LocalLog log;
  ASSERT_NE(log.Store(), nullptr);
  EXPECT_EQ(log.Store()->Connection().DatabasePath(), folder_.data() / "analytics.db");
  // The keys are out of alphabetical order, so the rows below can only match if insertion order
  // was kept.
  IntParameters ints{{"z", 3}, {"a", 1}};
  StringParameters texts{{"slug", "Beach"}, {"accessToken", "abc"}};
  log.LogEvent("SETTINGS", "Stock", &ints, &texts);
  log.LogEvent("MAINMENU", "", nullptr, nullptr);

  auto& c = log.Store()->Connection();
  const auto events = Cartoons::testing::Every<LocalLog::Event>(c);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].EventCategory, "SETTINGS");
  EXPECT_EQ(events[0].EventAction, "Stock");
  EXPECT_EQ(events[1].EventAction, "");
  EXPECT_GT(events[0].Time, SQLite::ZeroDate);

  const auto intRows = Cartoons::testing::Every<LocalLog::IntParameter>(c);
  ASSERT_EQ(intRows.size(), 2u);
  EXPECT_EQ(intRows[0].Key, "z");
  EXPECT_EQ(intRows[0].Value, 3);
  EXPECT_EQ(intRows[1].Key, "a");
  // Both parameters belong to the first event; the second event had none and adds no parameter
  // rows.
  for (const auto& r : intRows) EXPECT_EQ(r.EventId, events[0].Id);

  const auto textRows = Cartoons::testing::Every<LocalLog::StringParameter>(c);
  ASSERT_EQ(textRows.size(), 2u);
  EXPECT_EQ(textRows[0].Value, "Beach");
  EXPECT_EQ(textRows[1].Value, "[redacted]");
}

TEST_F(LocalLogger, RecordsErrorsAndLoggedExceptions) {
  LocalLog log;
  const engine::Exception e("capture failed");
  log.LogError("Error", "with exception", &e);
  log.LogError("Error", std::nullopt, nullptr);
  // Nobody calls LogError here: the logger's own listener turns a logged exception into a row. The
  // plain error line after it adds none, which leaves three rows.
  engine::Log::Exception(engine::Exception("escaped a task"));
  engine::Log::Error("an error line is not an exception");

  const auto rows = Cartoons::testing::Every<LocalLog::Error>(log.Store()->Connection());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ErrorId, "Error");
  EXPECT_EQ(rows[0].Message, "with exception");
  EXPECT_EQ(rows[0].Backtrace, e.StackTrace());
  // An absent message or exception is stored as null, not as an empty text.
  EXPECT_FALSE(rows[1].Message.has_value());
  EXPECT_FALSE(rows[1].Backtrace.has_value());
  EXPECT_EQ(rows[2].ErrorId, "uncaught exception");
  EXPECT_EQ(rows[2].Message, "escaped a task");
  EXPECT_FALSE(rows[2].Backtrace->empty());
}

TEST_F(LocalLogger, TimedEventsKeepRunningTimeAndAStopWithoutStartWritesNothing) {
  LocalLog log;
  // Thirty frames before the start keep StartTime away from zero. At 60 frames a second the start
  // falls at 0.5 s and the stop, 60 frames later, at 1.5 s.
  engine::testing::RunFrames(30);
  log.TimedLogEventStart("CHARACTER", "Custom");
  engine::testing::RunFrames(60);
  log.TimedLogEventStop("CHARACTER", "Custom", nullptr, nullptr);

  const auto rows = Cartoons::testing::Every<LocalLog::TimedEvent>(log.Store()->Connection());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows[0].StartTime, 30.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(rows[0].StopTime, 90.0f / 60.0f, 1e-4f);

  // Captured from here on, so the count covers just the two stops that have no running start.
  LogCapture logs;
  log.TimedLogEventStop("CHARACTER", "Custom", nullptr, nullptr);  // already stopped
  log.TimedLogEventStop("SETTINGS", "Custom", nullptr, nullptr);   // never started
  EXPECT_EQ(logs.Count(LogType::Error), 2);
  EXPECT_TRUE(logs.Contains(LogType::Error, "SETTINGSCustom"));
  EXPECT_EQ(Cartoons::testing::CountOf<LocalLog::TimedEvent>(log.Store()->Connection()), 1);
  // These complaints are error lines, not exceptions, so the listener does not record them as
  // rows.
  EXPECT_EQ(Cartoons::testing::CountOf<LocalLog::Error>(log.Store()->Connection()), 0);
}

TEST_F(LocalLogger, AFailingDatabaseIsLoggedOnceAndDoesNotRecurse) {
  LogCapture logs;  // first, so that the logger's listener forwards to it
  LocalLog log;
  // The tables go after the logger has opened its database, so opening succeeds and the later
  // writes fail.
  Cartoons::testing::DropTable("Error", log.Store()->Connection());
  Cartoons::testing::DropTable("Event", log.Store()->Connection());
  EXPECT_NO_THROW({
    log.LogEvent("A", "B", nullptr, nullptr);
    log.LogError("Error", "m", nullptr);
    // A logged exception reaches the listener, whose insert fails in turn.
    engine::Log::Exception(engine::Exception("outside"));
  });
  EXPECT_EQ(logs.Count(LogType::Exception), 1);  // only the one logged above
  // LogEvent, LogError and the listener's insert each fail once. They report as error lines, which
  // the listener passes over, and that ends the chain.
  EXPECT_EQ(logs.Count(LogType::Error), 3);       // one per failed write
  EXPECT_TRUE(logs.Contains(LogType::Error, "LocalLog.LogEvent failed"));
}

TEST_F(LocalLogger, AnUnopenableDatabaseLeavesALoggerThatOnlyLogs) {
  // Filler bytes are not a valid database. The temporary stream closes at the end of this
  // statement, so the file is complete before the logger tries to open it.
  std::ofstream(folder_.data() / "analytics.db") << std::string(4096, 'x');
  LogCapture logs;
  LocalLog log;
  EXPECT_EQ(log.Store(), nullptr);
  EXPECT_NO_THROW({
    log.LogEvent("A", "B", nullptr, nullptr);
    log.TimedLogEventStart("A", "B");
    engine::Log::Exception(engine::Exception("outside"));
  });
  EXPECT_TRUE(logs.Contains(LogType::Error, "cannot open analytics.db"));
  // One line for the failed open and one for each of the three calls.
  EXPECT_EQ(logs.Count(LogType::Error), 4);
}

TEST_F(LocalLogger, StopsListeningWhenDestroyed) {
  LogCapture logs;
  { LocalLog log; }
  // The capture was installed before the logger, so it gets this entry only if the destroyed
  // logger took its listener out and left the earlier one working.
  engine::Log::Exception(engine::Exception("after the logger"));
  EXPECT_EQ(logs.Count(LogType::Exception), 1);  // still forwarded
  EXPECT_EQ(logs.Count(LogType::Error), 0);
}

}  // namespace
}  // namespace Qanalytics
