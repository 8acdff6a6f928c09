/*
 * Checks QuorvaAnalyticsLog end to end by reading back the hits that a real tracker writes to a
 * file, and then the secret-key rule, the ILogMethods shorthands and the single Log instance. The
 * Analytics fixture supplies a temporary folder, a tracker and a logger whose clock is now_, so a
 * test makes time pass by changing that field. Hits accumulate in one file, so tests that loop
 * over cases call ClearHits first. The last tests use RecordingLog or no logger at all and need no
 * tracker.
 */
#include "bridge/analytics/quorva_analytics_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bridge/analytics/events.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/core/exception.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/analytics/testing/hit_reader.h"

namespace Qanalytics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::analytics::AnalyticsTracker;
using platform::analytics::testing::HitRecord;
using platform::analytics::testing::ReadHits;
using SQLite::DateTime;

// (action, label, value) of an event hit; no label is nullopt.
struct Sent {
  std::string action;
  // Kept optional so that a missing label and an empty one compare as different.
  std::optional<std::string> label;
  std::int64_t value;
  friend bool operator==(const Sent&, const Sent&) = default;
  // Lets a failed comparison print the hits in readable form, for example (A-b, "b", 2).
  friend std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "(" << s.action << ", " << (s.label ? "\"" + *s.label + "\"" : "none") << ", " << s.value << ")";
  }
};

class Analytics : public engine::testing::EngineTest {
 protected:
  // The members are initialised before this body runs, so the temporary folder is in place before
  // the tracker is created.
  Analytics() {
    tracker_ = engine::SceneObject::Create("Global tracker")->AddComponent<AnalyticsTracker>();
    // The clock captures the fixture and not a copy of the time, so a change of now_ is seen by
    // the next call of the logger.
    log_ = std::make_unique<QuorvaAnalyticsLog>(tracker_, [this] { return now_; });
  }

  fs::path HitFile() const { return folder_.cache() / "analytics" / "hits.jsonl"; }
  // Reads the file again on each call, so the result reflects what has been written up to that
  // moment.
  std::vector<HitRecord> Hits() const { return ReadHits(HitFile()); }
  // Leaves out session and exception hits; tests about those use Hits().
  std::vector<HitRecord> Events() const {
    std::vector<HitRecord> out;
    for (auto& h : Hits()) {
      if (h.hit == "event") out.push_back(h);
    }
    return out;
  }
  std::vector<Sent> SentEvents() const {
    std::vector<Sent> out;
    for (const auto& h : Events()) out.push_back({h.action.value_or("<absent>"), h.label, h.value.value_or(-999)});
    return out;
  }
  // Removing a file that does not exist is not an error, so this also works before the first hit.
  void ClearHits() const { fs::remove(HitFile()); }
  // Opens the app database if it is still closed. Tests that need it closed must not call this
  // first.
  void SetMomentos(DateTime initialLaunch, int creations) {
    auto& conn = Cartoons::DB::Connection();
    auto m = Cartoons::AppMomentos::GetMomentos(conn);
    m.InitialLaunchTime = initialLaunch;
    m.NumberCreationsMade = creations;
    Cartoons::testing::Save(m, conn);
  }

  Cartoons::testing::TempDataFolder folder_;
  // A fixed time, so weeks and seconds come out the same on each run.
  DateTime now_ = *SQLite::ParseDate("2024-05-01 12:00:00");
  AnalyticsTracker* tracker_ = nullptr;
  std::unique_ptr<QuorvaAnalyticsLog> log_;
};

TEST_F(Analytics, ParametersBecomeHitsInInsertionOrder) {
  struct Case {
    const char* name;
    // No value here means a null pointer is passed, while an engaged but empty dictionary passes a
    // pointer to an empty one. Both must give the same single hit.
    std::optional<IntParameters> ints;
    std::optional<StringParameters> texts;
    std::vector<Sent> hits;
  };
  const std::vector<Case> cases = {
      {"none", std::nullopt, std::nullopt, {{"A", std::nullopt, 0}}},
      {"empty dictionaries", IntParameters{}, StringParameters{}, {{"A", std::nullopt, 0}}},
      {"one int", IntParameters{{"k", 5}}, std::nullopt, {{"A", "k", 5}}},
      {"one negative int", IntParameters{{"k", -12}}, StringParameters{}, {{"A", "k", -12}}},
      {"one text: its key is not sent", std::nullopt, StringParameters{{"k", "t"}}, {{"A", "t", 0}}},
      {"two ints, in insertion order",
       IntParameters{{"b", 2}, {"a", 1}},
       std::nullopt,
       {{"A", std::nullopt, 0}, {"A-b", "b", 2}, {"A-a", "a", 1}}},
      {"ints before texts",
       IntParameters{{"a", 1}},
       StringParameters{{"k", "t"}},
       {{"A", std::nullopt, 0}, {"A-a", "a", 1}, {"A-k", "t", 0}}},
  };
  for (const auto& c : cases) {
    ClearHits();
    log_->LogEvent("C", "A", c.ints ? &*c.ints : nullptr, c.texts ? &*c.texts : nullptr);
    EXPECT_EQ(SentEvents(), c.hits) << c.name;
    // The parameter's key is joined to the action only; the category is the same on each hit of an
    // event.
    for (const auto& h : Events()) EXPECT_EQ(h.category, "C") << c.name;
  }
}

// Four parameters make one hit without a label plus one for each parameter. The three ints come
// first, and the text follows with its value as the label.
TEST_F(Analytics, CreationFinishedSendsFiveHits) {
  IntParameters ints{{"sceneCount", 3}, {"cartoonLengthSeconds", 41}, {"cartoonCreationLengthMinutes", 12}};
  StringParameters texts{{"genreSlug", "Space-Adventure"}};
  log_->LogEvent(QanalyticsEvents::Creation::CATEGORY, QanalyticsEvents::Creation::FINISHED, &ints, &texts);
  EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"Finished", std::nullopt, 0},
                                             {"Finished-sceneCount", "sceneCount", 3},
                                             {"Finished-cartoonLengthSeconds", "cartoonLengthSeconds", 41},
                                             {"Finished-cartoonCreationLengthMinutes", "cartoonCreationLengthMinutes", 12},
                                             {"Finished-genreSlug", "Space-Adventure", 0}}));
}

// An empty action, as used for entering a screen, is a field of its own in the hit, while an
// absent text leaves the field out altogether.
TEST_F(Analytics, AbsentTextsAreLeftOutAndAnEmptyActionIsSent) {
  log_->LogEvent(QanalyticsEvents::MainMenu::CATEGORY, QanalyticsEvents::MainMenu::ENTER, nullptr, nullptr);
  log_->LogEvent(std::nullopt, std::nullopt, nullptr, nullptr);
  const auto hits = Events();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].category, "MAINMENU");
  EXPECT_EQ(hits[0].action, "");
  EXPECT_FALSE(hits[0].label.has_value());
  EXPECT_EQ(hits[0].value, 0);
  // Both custom dimensions are there even for an event without parameters.
  EXPECT_EQ(hits[0].cd.size(), 2u);
  EXPECT_FALSE(hits[1].category.has_value());
  EXPECT_FALSE(hits[1].action.has_value());
}

// The 10.5 and 17.5 day cases belong together: rounding half up would give 2 and 3, and rounding
// half down 1 and 2, so only half to even gives 2 for both.
TEST_F(Analytics, CustomDimensionsAreReadAfreshForEveryHit) {
  struct Case {
    double daysSinceFirstLaunch;
    int creations;
    const char* weeks;
  } cases[] = {
      {10.5, 4, "2"},  // 1.5 weeks rounds to the even 2
      {17.5, 0, "2"},  // 2.5 weeks rounds to the even 2
      {3.0, 7, "0"},
      {24.5, 1, "4"},  // 3.5 weeks rounds to 4
  };
  for (const auto& c : cases) {
    ClearHits();
    // The fractional day count is cast to whole microseconds before it is subtracted; 10.5 days
    // stay exact this way.
    SetMomentos(now_ - std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::duration<double, std::ratio<86400>>(c.daysSinceFirstLaunch)),
                c.creations);
    // The same logger serves each case, so a value remembered from an earlier hit would show up as
    // the wrong count.
    log_->LogEvent("C", "A", nullptr, nullptr);
    const auto hits = Events();
    ASSERT_EQ(hits.size(), 1u);
    // The map's keys are the dimension numbers as text: "1" holds the creations and "2" the weeks.
    EXPECT_EQ(hits[0].cd, (std::map<std::string, std::string>{{"1", std::to_string(c.creations)}, {"2", c.weeks}}))
        << c.daysSinceFirstLaunch << " days";
  }
}

// Before start-up has opened the database (the install-error alert comes
// first) and recorded the first launch, the history is 0 creations and 0
// weeks, and the logger neither opens the database nor writes a row.
TEST_F(Analytics, EventsBeforeTheFirstLaunchIsRecordedReportNoWeeks) {
  // The cases build on each other and their order matters: the database, once opened by the second
  // case, is open for the third as well, so the closed state must come first.
  struct Case {
    const char* name;
    std::function<void()> state;
    const char* creations;
    int rowsAfter;  // -1: the database stays closed
  } cases[] = {
      {"database not open yet", [] {}, "0", -1},
      {"no app-state row yet", [] { Cartoons::DB::Connection(); }, "0", 0},
      {"first launch not recorded", [this] { SetMomentos(SQLite::ZeroDate, 3); }, "3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearHits();
    c.state();
    // Sent through the same path as any other event, so the hit must go out whatever the state of
    // the database.
    log_->LogEvent(QanalyticsEvents::App::CATEGORY, QanalyticsEvents::App::RESOURCE_LOAD_ERROR, nullptr, nullptr);
    const auto hits = Events();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].action, "ResourceLoadError");
    EXPECT_EQ(hits[0].cd, (std::map<std::string, std::string>{{"1", c.creations}, {"2", "0"}}));
    if (c.rowsAfter < 0) {
      EXPECT_FALSE(Cartoons::DB::IsOpen());
    } else {
      // A count of 0 after the second case proves that reading the history did not create the
      // missing row.
      EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::AppMomentos>(), c.rowsAfter);
    }
  }
}

// The 2500 ms and 3500 ms cases show the tie going to the even second, 2 and 4. 499 ms gives 0,
// and the hit is still sent with that value.
TEST_F(Analytics, TimedEventsReportWholeSecondsRoundedHalfToEven) {
  struct Case {
    std::chrono::milliseconds length;
    std::int64_t seconds;
  } cases[] = {{2500ms, 2}, {3500ms, 4}, {499ms, 0}, {61'600ms, 62}};
  for (const auto& c : cases) {
    ClearHits();
    log_->TimedLogEventStart(QanalyticsEvents::Background::CATEGORY, QanalyticsEvents::Background::CUSTOM);
    now_ += c.length;
    // The shorthand passes no dictionaries, so the duration is the only parameter and the event is
    // a single hit with "durationSeconds" as its label.
    Extensions::ILogMethods::TimedLogEventStop(log_.get(), QanalyticsEvents::Background::CATEGORY,
                                               QanalyticsEvents::Background::CUSTOM);
    EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"Custom", "durationSeconds", c.seconds}})) << c.length.count();
  }
}

// The second start comes 40 s after the first and the stop 12 s after that, so a duration of 52
// would mean that the first start had been kept.
TEST_F(Analytics, DrawnCharacterTimedEventEndsAsThreeHits) {
  log_->TimedLogEventStart("CHARACTER", "Custom");
  now_ += 40s;
  log_->TimedLogEventStart("CHARACTER", "Custom");  // a second start replaces the first
  now_ += 12s;
  Extensions::ILogMethods::TimedLogEventStop(log_.get(), QanalyticsEvents::Characters::CATEGORY,
                                             QanalyticsEvents::Characters::CUSTOM,
                                             StringParameters{{"depthValue", "0.50"}});
  // The duration counts as an int parameter. Together with the text that makes two, hence a plain
  // hit followed by one for each.
  EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"Custom", std::nullopt, 0},
                                             {"Custom-durationSeconds", "durationSeconds", 12},
                                             {"Custom-depthValue", "0.50", 0}}));

  // The start is used up: another stop sends the plain event.
  ClearHits();
  Extensions::ILogMethods::TimedLogEventStop(log_.get(), "CHARACTER", "Custom");
  EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"Custom", std::nullopt, 0}}));
}

// Called directly, the logger writes into the dictionary it is handed, and a caller that reuses
// that dictionary finds the duration in it.
TEST_F(Analytics, TimedStopAddsTheDurationToTheCallersDictionary) {
  log_->TimedLogEventStart("C", "A");
  now_ += 3s;
  IntParameters mine{{"n", 1}};
  log_->TimedLogEventStop("C", "A", &mine, nullptr);
  EXPECT_EQ(mine, (IntParameters{{"n", 1}, {"durationSeconds", 3}}));

  // The shorthand works on a copy.
  log_->TimedLogEventStart("C", "A");
  const IntParameters theirs{{"n", 1}};
  Extensions::ILogMethods::TimedLogEventStop(log_.get(), "C", "A", theirs);
  EXPECT_EQ(theirs, (IntParameters{{"n", 1}}));
}

TEST_F(Analytics, TimedStopWhoseDictionaryHoldsTheDurationSendsNothingAndKeepsTheStart) {
  log_->TimedLogEventStart("C", "A");
  now_ += 5s;
  // The key is already taken, so adding the measured duration is refused before anything is sent.
  IntParameters clash{{"durationSeconds", 99}};
  {
    // The capture ends with this block, so it covers only the refused stop.
    engine::testing::LogCapture logs;
    EXPECT_NO_THROW(log_->TimedLogEventStop("C", "A", &clash, nullptr));
    EXPECT_TRUE(logs.Contains(engine::LogType::Exception, "durationSeconds"));
  }
  EXPECT_TRUE(Events().empty());
  now_ += 2s;
  log_->TimedLogEventStop("C", "A", nullptr, nullptr);
  // 5 s before the refused stop and 2 s after it make 7: the start was still held and was not
  // reset.
  EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"A", "durationSeconds", 7}}));
}

// The description is the message, a line break and the trace, and the last two appear only when an
// exception is given. The message of the exception itself must not appear in it.
TEST_F(Analytics, ErrorHitsCarryTheMessageAndTheStackTraceOnly) {
  const engine::Exception thrown("the exception's own message");
  // A standard exception carries no trace, so its description ends right after the line break.
  const std::runtime_error plain("plain");
  const ReportedException reported("from the log", "  at frame 1\n");
  struct Case {
    Text message;
    const std::exception* exception;
    std::string description;
  } cases[] = {
      {std::nullopt, &thrown, "\n" + thrown.StackTrace()},
      {"capture failed", &reported, "capture failed\n  at frame 1\n"},
      {"message alone", nullptr, "message alone"},
      {std::nullopt, nullptr, ""},
      {"no trace", &plain, "no trace\n"},
  };
  // With an empty trace the first case would expect a bare line break and prove nothing about the
  // trace.
  ASSERT_FALSE(thrown.StackTrace().empty());
  for (const auto& c : cases) {
    ClearHits();
    log_->LogError(QanalyticsEvents::Session::ERROR, c.message, c.exception);
    // Reads all hits and not just events, so the size check also shows that no event is sent along
    // with the error.
    const auto hits = Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].hit, "exception");
    EXPECT_EQ(hits[0].description, c.description);
    EXPECT_EQ(hits[0].fatal, false);
    EXPECT_EQ(hits[0].description->find("the exception's own message"), std::string::npos);
    EXPECT_EQ(hits[0].description->find("Error"), std::string::npos);  // the error id is not sent
  }
}

// The app id passed in is not part of what is checked; the logger does not hand it to the tracker.
TEST_F(Analytics, StartSessionWritesASessionStart) {
  log_->StartSession("com.example.skitmaster");
  const auto hits = Hits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hit, "session_start");
}

TEST_F(Analytics, AFailingStoreNeverReachesTheCaller) {
  // A regular file stands where the hit file's folder would have to be, so each write fails.
  std::ofstream(folder_.cache() / "not-a-folder") << "x";
  tracker_->SetHitFilePath(folder_.cache() / "not-a-folder" / "hits.jsonl");
  engine::testing::LogCapture logs;
  IntParameters two{{"a", 1}, {"b", 2}};
  EXPECT_NO_THROW({
    log_->StartSession("id");
    log_->LogEvent("C", "A", &two, nullptr);
    log_->TimedLogEventStart("C", "T");
    log_->TimedLogEventStop("C", "T", nullptr, nullptr);
  });
  // Each failed call is one exception entry: a multi-hit event stops at its
  // first failed hit.
  EXPECT_EQ(logs.Count(engine::LogType::Exception), 3);
  EXPECT_TRUE(logs.Contains(engine::LogType::Exception, "not-a-folder"));

  // LogError drops its own failure without a trace, so a log handler that
  // reports exceptions through it cannot loop.
  const engine::Exception e("boom");
  // Compares the number of entries of any type, so a plain error or warning line would be noticed
  // too.
  const std::size_t before = logs.entries().size();
  EXPECT_NO_THROW(log_->LogError("Error", "m", &e));
  EXPECT_EQ(logs.entries().size(), before);
}

TEST_F(Analytics, AnUnreadableAppStateIsLoggedAndTheEventStillGoesOut) {
  // Leaves the database open but without the table, so the logger does try to read the history and
  // that read fails.
  Cartoons::testing::DropTable("AppMomentos");
  engine::testing::LogCapture logs;
  EXPECT_NO_THROW(log_->LogEvent("C", "A", nullptr, nullptr));
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "analytics: the app state cannot be read"));
  const auto hits = Events();
  ASSERT_EQ(hits.size(), 1u);
  // The same zeros as with a closed database; the warning is what sets this case apart.
  EXPECT_EQ(hits[0].cd, (std::map<std::string, std::string>{{"1", "0"}, {"2", "0"}}));
}

// The logger's reference notices that the object is gone and reads as null, so use of the tracker
// becomes an exception that the logger catches.
TEST_F(Analytics, ADestroyedTrackerIsLoggedNotDereferenced) {
  engine::Object::DestroyImmediate(tracker_->sceneObject());
  engine::testing::LogCapture logs;
  EXPECT_NO_THROW({
    log_->StartSession("id");
    log_->LogEvent("C", "A", nullptr, nullptr);
    log_->LogError("Error", "m", nullptr);
  });
  // From StartSession and LogEvent. LogError fails as well but drops its failure.
  EXPECT_EQ(logs.Count(engine::LogType::Exception), 2);
  EXPECT_EQ(log_->Analytics(), nullptr);
}

TEST_F(Analytics, TheTrackerSurvivesSceneLoads) {
  engine::SceneManager::RegisterScene("AnalyticsTestScene", [](engine::Scene&) {});
  engine::SceneManager::LoadScene("AnalyticsTestScene");
  // Gives the scene load frames to complete in before the tracker is looked at.
  engine::testing::RunFrames(2);
  // The tracker's object belonged to the earlier scene and is still there because the logger's
  // constructor marked it to survive loads.
  ASSERT_NE(log_->Analytics(), nullptr);
  log_->LogEvent("C", "A", nullptr, nullptr);
  EXPECT_EQ(Events().size(), 1u);
}

// Covers both shapes of an event, since the one-parameter hit and the hits of a larger event are
// built in different branches.
TEST_F(Analytics, SecretParametersNeverReachAHit) {
  const std::string secret = "Zx9-this-is-the-gallery-client-key-0000";
  StringParameters texts{{"apiClientKey", secret}, {"status", "ok"}};
  IntParameters ints{{"auth_token", 424242}};
  log_->LogEvent(QanalyticsEvents::Gallery::CATEGORY, "Init", &ints, &texts);
  StringParameters single{{"password", secret}};
  log_->LogEvent("GALLERY", "SignIn", nullptr, &single);

  std::stringstream raw;
  // Searches the raw file text and not the parsed fields, so a value that ended up in any other
  // place of a hit would be found too.
  raw << std::ifstream(HitFile()).rdbuf();
  EXPECT_EQ(raw.str().find(secret), std::string::npos);
  EXPECT_EQ(raw.str().find("424242"), std::string::npos);
  // Keys are still sent where the shape includes them, as in "Init-auth_token"; only the values
  // are replaced. The lone password sends neither its key nor its value.
  EXPECT_EQ(SentEvents(), (std::vector<Sent>{{"Init", std::nullopt, 0},
                                             {"Init-auth_token", "auth_token", 0},
                                             {"Init-apiClientKey", "[redacted]", 0},
                                             {"Init-status", "ok", 0},
                                             {"SignIn", "[redacted]", 0}}));
}

// The first list shows that capitals and separators make no difference: "apiClientKey",
// "api_client_key" and "API-KEY" are all recognised. The second guards against matching too much,
// since a key wrongly taken for a credential would lose its value in each report.
TEST(SecretKeys, NamesOfCredentialsAreRecognised) {
  for (const char* key : {"apiClientKey", "api_client_key", "API-KEY", "token", "accessToken", "refresh_token",
                          "password", "clientSecret", "Authorization", "session.cookie", "apikey"}) {
    EXPECT_TRUE(IsSecretParameterKey(key)) << key;
  }
  // Every key of the event catalogue, and the gallery's ordinary ones, stays readable.
  for (const char* key : {"selectedMood", "intensity", "numberCharacters", "numberCharactersSeen", "characterSlug",
                          "characterInfo", "assetId", "addedThisSession", "depthValue", "durationSeconds",
                          "numberSettingsSeen", "settingSlug", "genreSlug", "sceneCount", "cartoonLengthSeconds",
                          "cartoonCreationLengthMinutes", "description", "key", "k", "author", "keyframe"}) {
    // "author" and "keyframe" come close to "Authorization" and "apikey", so a plain search for
    // "auth" or "key" would fail here.
    EXPECT_FALSE(IsSecretParameterKey(key)) << key;
  }
}

// A logger that records the calls it gets.
class RecordingLog : public ILog {
 public:
  struct Call {
    std::string op;
    // Copies, not pointers, because a shorthand may pass a dictionary that lives only for the
    // length of the call.
    std::optional<IntParameters> ints;
    std::optional<StringParameters> texts;
  };
  std::vector<Call> calls;
  void StartSession(Text) noexcept override { calls.push_back({"StartSession", {}, {}}); }
  void LogEvent(Text, Text, const IntParameters* n, const StringParameters* s) noexcept override {
    // A null pointer is recorded as no value, which lets the test tell it from an empty
    // dictionary.
    calls.push_back({"LogEvent", n ? std::optional(*n) : std::nullopt, s ? std::optional(*s) : std::nullopt});
  }
  void LogError(Text, Text, const std::exception*) noexcept override { calls.push_back({"LogError", {}, {}}); }
  void TimedLogEventStart(Text, Text) noexcept override { calls.push_back({"TimedLogEventStart", {}, {}}); }
  void TimedLogEventStop(Text, Text, IntParameters* n, const StringParameters* s) noexcept override {
    calls.push_back({"TimedLogEventStop", n ? std::optional(*n) : std::nullopt, s ? std::optional(*s) : std::nullopt});
  }
};

// The calls are made in a fixed pattern, three for LogEvent and then three for TimedLogEventStop,
// each time without a dictionary, with texts and with ints. The loop below relies on that order.
TEST(LogMethods, ShorthandsPassNullForTheDictionaryNotGiven) {
  using Extensions::ILogMethods;
  RecordingLog log;
  const IntParameters ints{{"i", 1}};
  const StringParameters texts{{"s", "t"}};
  ILogMethods::LogEvent(&log, "C", "A");
  ILogMethods::LogEvent(&log, "C", "A", texts);
  ILogMethods::LogEvent(&log, "C", "A", ints);
  ILogMethods::TimedLogEventStop(&log, "C", "A");
  ILogMethods::TimedLogEventStop(&log, "C", "A", texts);
  ILogMethods::TimedLogEventStop(&log, "C", "A", ints);
  // Stops the test on a wrong count, because the loop indexes the first six entries.
  ASSERT_EQ(log.calls.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(log.calls[i].op, i < 3 ? "LogEvent" : "TimedLogEventStop");
    // 0 stands for no dictionary, 1 for texts and 2 for ints. Call 4 gives 4 % 3 = 1: a timed stop
    // with texts and null ints.
    const int form = i % 3;
    EXPECT_EQ(log.calls[i].ints, form == 2 ? std::optional(ints) : std::nullopt) << i;
    EXPECT_EQ(log.calls[i].texts, form == 1 ? std::optional(texts) : std::nullopt) << i;
  }
  // No logger yet: nothing happens.
  EXPECT_NO_THROW(ILogMethods::LogEvent(nullptr, "C", "A", ints));
}

TEST(LogInstance, IsSetOnceAndASecondSetThrows) {
  // The instance belongs to the whole process, so one left by an earlier test would make the first
  // SetInstance throw.
  Log::ResetForTesting();
  EXPECT_EQ(Log::Instance(), nullptr);
  auto first = std::make_shared<RecordingLog>();
  Log::SetInstance(first);
  EXPECT_EQ(Log::Instance(), first.get());
  // Tries another logger and then null: once a logger is held, null is refused too and cannot be
  // used to clear it.
  for (std::shared_ptr<ILog> next : {std::shared_ptr<ILog>(std::make_shared<RecordingLog>()), std::shared_ptr<ILog>()}) {
    try {
      Log::SetInstance(next);
      ADD_FAILURE() << "a second set was accepted";
    } catch (const engine::InvalidOperationException& e) {
      EXPECT_STREQ(e.what(), "Log.Instance is already set");
    }
    // The refused call must leave the first logger in place.
    EXPECT_EQ(Log::Instance(), first.get());
  }
  // Leaves no logger behind for tests that run later in the same process.
  Log::ResetForTesting();
}

}  // namespace
}  // namespace Qanalytics
