#pragma once
// QuorvaAnalyticsLog: the logger in use. Every call becomes hits of the
// analytics tracker, each with two custom dimensions read afresh from the
// app-state row: 1 = cartoons finished, 2 = whole weeks since the first
// launch (rounded half to even). Both are 0 while the app database is not
// open yet or start-up has not recorded the first launch; the logger never
// opens or writes the database itself.
//
// Event parameters become hits as follows (category C, action A):
//   none                  -> (A, no label, 0)
//   one int  {k: v}       -> (A, "k", v)
//   one text {k: "t"}     -> (A, "t", 0)           the key is not sent
//   two or more           -> (A, no label, 0), then one hit per parameter,
//                            ints first, each in insertion order:
//                            (A-k, "k", v) or (A-k, "t", 0)
// A parameter whose key names a credential sends kRedacted or 0 in place of
// its value.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "bridge/analytics/log.h"
#include "data/db/rows.h"
#include "engine/core/object.h"
#include "platform/analytics/analytics_tracker.h"

namespace Qanalytics {

class QuorvaAnalyticsLog : public ILog {
 public:
  using Clock = std::function<Cartoons::DateTime()>;

  static constexpr std::int32_t CUSTOM_DIMENSION_NUMBER_OF_CREATIONS = 1;
  static constexpr std::int32_t CUSTOM_DIMENSION_WEEKS_SINCE_INITIAL_LAUNCH = 2;
  static constexpr std::string_view DURATION_SECONDS = "durationSeconds";

  // Marks the tracker's object to survive scene loads and keeps the tracker.
  // `clock` gives the current UTC time (tests pin it); the default is the
  // system clock.
  explicit QuorvaAnalyticsLog(platform::analytics::AnalyticsTracker* analytics, Clock clock = {});

  platform::analytics::AnalyticsTracker* Analytics() const { return _analytics.Get(); }

  void StartSession(Text appId) noexcept override;
  void LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                const StringParameters* sParameters) noexcept override;
  void LogError(Text errorId, Text message, const std::exception* exception) noexcept override;
  void TimedLogEventStart(Text eventCategory, Text eventAction) noexcept override;
  void TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                         const StringParameters* sParameters) noexcept override;

  // Whole weeks from `initialLaunch` to `now`, rounded half to even.
  static std::int32_t WeeksBetween(Cartoons::DateTime initialLaunch, Cartoons::DateTime now);
  // Whole seconds from `start` to `stop`, rounded half to even.
  static std::int32_t SecondsBetween(Cartoons::DateTime start, Cartoons::DateTime stop);

 private:
  // Sends one event hit with the two custom dimensions.
  void Log(Text eventCategory, Text eventAction, Text eventLabel, std::int64_t eventValue);
  void SendEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                 const StringParameters* sParameters);
  Cartoons::DateTime Now() const;

  engine::Ref<platform::analytics::AnalyticsTracker> _analytics;
  std::unordered_map<std::string, Cartoons::DateTime> _timedEvents;
  Clock _clock;
};

}  // namespace Qanalytics
