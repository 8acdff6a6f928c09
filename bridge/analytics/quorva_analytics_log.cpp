/*
 * Turns logger calls into hits on the analytics tracker and keeps failures away from the caller.
 * LogEvent and TimedLogEventStop both go through SendEvent, which decides how many hits an event
 * needs, and then through Log, which builds and sends one hit with the two custom dimensions. A
 * timed event lives in _timedEvents between its start and its stop. The private helpers may throw;
 * the public operations are the boundary, where LoggedOnFailure logs the failure and LogError
 * swallows it.
 */
#include "bridge/analytics/quorva_analytics_log.h"

#include <chrono>
#include <cmath>

#include "data/db/app_queries.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace Qanalytics {

namespace {

// An absent text counts as empty, so a start given null matches a stop given an empty text.
// "CHARACTER" and "Custom" give "CHARACTERCustom".
std::string TimedKey(Text category, Text action) {
  std::string key(category.value_or(""));
  key += action.value_or("");
  return key;
}

std::string Joined(Text action, std::string_view key) {
  std::string out(action.value_or(""));
  out += '-';
  out += key;
  return out;
}

// Every failure of an operation other than LogError goes to the engine log.
template <typename F>
void LoggedOnFailure(F&& body) noexcept {
  // The enclosing function is noexcept, so an exception that got past both handlers would end the
  // process.
  try {
    body();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("analytics: a non-standard exception was caught");
  }
}

}  // namespace

QuorvaAnalyticsLog::QuorvaAnalyticsLog(platform::analytics::AnalyticsTracker* analytics, Clock clock)
    : _analytics(analytics), _clock(std::move(clock)) {
  // A null tracker is accepted here, and a failure to mark its object is logged, so neither stops
  // the logger from being built.
  LoggedOnFailure([&] {
    if (analytics && analytics->sceneObject()) engine::SceneManager::DontDestroyOnLoad(analytics->sceneObject());
  });
}

SQLite::DateTime QuorvaAnalyticsLog::Now() const { return _clock ? _clock() : SQLite::UtcNow(); }

std::int32_t QuorvaAnalyticsLog::WeeksBetween(SQLite::DateTime initialLaunch, SQLite::DateTime now) {
  // Fractional days keep the part of a week that decides the rounding: 10.5 days are 1.5 weeks and
  // give 2, and 17.5 days are 2.5 weeks and also give 2.
  const std::chrono::duration<double, std::ratio<86400>> days = now - initialLaunch;
  return static_cast<std::int32_t>(std::nearbyint(days.count() / 7.0));
}

std::int32_t QuorvaAnalyticsLog::SecondsBetween(SQLite::DateTime start, SQLite::DateTime stop) {
  const std::chrono::duration<double> seconds = stop - start;
  return static_cast<std::int32_t>(std::nearbyint(seconds.count()));
}

void QuorvaAnalyticsLog::Log(Text eventCategory, Text eventAction, Text eventLabel, std::int64_t eventValue) {
  // The database is only read once start-up has opened it: an event of the
  // install-error path comes before that. Until start-up has recorded the
  // first launch, no week has passed.
  std::int32_t creations = 0;
  std::int32_t weeks = 0;
  if (Cartoons::DB::IsOpen()) {
    try {
      if (auto momentos = Cartoons::AppDatabase().state.StoredMomentos()) {
        creations = momentos->NumberCreationsMade;
        if (momentos->InitialLaunchTime != SQLite::ZeroDate) weeks = WeeksBetween(momentos->InitialLaunchTime, Now());
      }
    } catch (const std::exception& e) {
      // The event still goes out, without the history.
      engine::Log::Warning(std::string("analytics: the app state cannot be read: ") + e.what());
    }
  }

  // An absent text leaves its field unset, while an empty one is set as empty, so a hit can tell
  // the two apart.
  platform::analytics::EventHitBuilder hit;
  if (eventCategory) hit.SetEventCategory(std::string(*eventCategory));
  if (eventAction) hit.SetEventAction(std::string(*eventAction));
  if (eventLabel) hit.SetEventLabel(std::string(*eventLabel));
  hit.SetEventValue(eventValue);
  hit.SetCustomDimension(CUSTOM_DIMENSION_NUMBER_OF_CREATIONS, std::to_string(creations));
  hit.SetCustomDimension(CUSTOM_DIMENSION_WEEKS_SINCE_INITIAL_LAUNCH, std::to_string(weeks));
  _analytics->LogEvent(hit);
}

void QuorvaAnalyticsLog::SendEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                                   const StringParameters* sParameters) {
  const std::size_t n = nParameters ? nParameters->size() : 0;
  const std::size_t s = sParameters ? sParameters->size() : 0;
  auto intValue = [](const IntParameters::Entry& e) -> std::int64_t {
    return IsSecretParameterKey(e.first) ? 0 : e.second;
  };
  // The returned view points into the entry, so the entry is taken by reference and the dictionary
  // must outlive the Log call.
  auto textValue = [](const StringParameters::Entry& e) -> std::string_view {
    return IsSecretParameterKey(e.first) ? kRedacted : std::string_view(e.second);
  };

  // Below two parameters one hit carries everything. Here n == 1 implies that there are no texts,
  // so no parameter is dropped.
  if (n + s < 2) {
    if (n == 1) {
      const auto& e = *nParameters->begin();
      Log(eventCategory, eventAction, e.first, intValue(e));
    } else if (s == 1) {
      Log(eventCategory, eventAction, textValue(*sParameters->begin()), 0);
    } else {
      Log(eventCategory, eventAction, std::nullopt, 0);
    }
    return;
  }
  // With {a: 1} and {k: "t"} this sends A without a label, and the loops then send A-a and A-k. A
  // hit that throws ends the sequence, and hits already sent stay sent.
  Log(eventCategory, eventAction, std::nullopt, 0);
  if (nParameters) {
    for (const auto& e : *nParameters) Log(eventCategory, Joined(eventAction, e.first), e.first, intValue(e));
  }
  if (sParameters) {
    for (const auto& e : *sParameters) Log(eventCategory, Joined(eventAction, e.first), textValue(e), 0);
  }
}

void QuorvaAnalyticsLog::StartSession(Text appId) noexcept {
  LoggedOnFailure([&] { _analytics->StartSession(); });
}

void QuorvaAnalyticsLog::LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                                  const StringParameters* sParameters) noexcept {
  LoggedOnFailure([&] { SendEvent(eventCategory, eventAction, nParameters, sParameters); });
}

void QuorvaAnalyticsLog::LogError(Text errorId, Text message, const std::exception* exception) noexcept {
  // Failures here are dropped: the app's log handler reports logged
  // exceptions through this call, so logging them would loop.
  try {
    // The error id is not part of the report. Message "m" with an exception gives "m", a line
    // break and the trace; the line break stays even when the trace is empty.
    std::string description(message.value_or(""));
    if (exception) {
      description += '\n';
      description += StackTraceOf(*exception);
    }
    _analytics->LogException(description, false);
  } catch (...) {
  }
}

void QuorvaAnalyticsLog::TimedLogEventStart(Text eventCategory, Text eventAction) noexcept {
  // A second start under the same key overwrites the first, so the duration counts from the latest
  // start.
  LoggedOnFailure([&] { _timedEvents[TimedKey(eventCategory, eventAction)] = Now(); });
}

void QuorvaAnalyticsLog::TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                                           const StringParameters* sParameters) noexcept {
  LoggedOnFailure([&] {
    const std::string key = TimedKey(eventCategory, eventAction);
    IntParameters own;
    if (auto it = _timedEvents.find(key); it != _timedEvents.end()) {
      const std::int32_t seconds = SecondsBetween(it->second, Now());
      // Only the local pointer is redirected; `own` lives until SendEvent below has returned.
      if (!nParameters) nParameters = &own;
      // Refused when the caller already has the key: nothing is sent and the
      // start stays held.
      nParameters->Add(std::string(DURATION_SECONDS), seconds);
      // Erased before sending, so a start is used up even when the send then fails.
      _timedEvents.erase(it);
    }
    // Without a running start this is an ordinary event with no duration.
    SendEvent(eventCategory, eventAction, nParameters, sParameters);
  });
}

}  // namespace Qanalytics
