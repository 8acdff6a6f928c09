#pragma once
// Stand-in loggers for development: LocalLog records every call in
// "analytics.db" in the data folder, ConsoleLog writes every call to the
// engine log, NoopLog ignores every call. The app installs none of them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/analytics/log.h"
#include "engine/core/log.h"
#include "platform/sqlite/connection.h"

namespace Qanalytics {

class LocalLog : public ILog {
 public:
  using OptText = std::optional<std::string>;

  struct Event {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    OptText EventCategory;
    OptText EventAction;
    static const SQLite::TableMapping<Event>& Mapping();
  };
  struct IntParameter {
    int Id = 0;
    std::int64_t EventId = 0;
    OptText Key;
    std::int64_t Value = 0;
    static const SQLite::TableMapping<IntParameter>& Mapping();
  };
  struct StringParameter {
    int Id = 0;
    std::int64_t EventId = 0;
    OptText Key;
    OptText Value;
    static const SQLite::TableMapping<StringParameter>& Mapping();
  };
  // StartTime and StopTime: seconds of running time since the app started.
  struct TimedEvent {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    float StartTime = 0.0f;
    float StopTime = 0.0f;
    OptText EventCategory;
    OptText EventAction;
    static const SQLite::TableMapping<TimedEvent>& Mapping();
  };
  struct Error {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    OptText ErrorId;
    OptText Message;
    OptText Backtrace;
    static const SQLite::TableMapping<Error>& Mapping();
  };

  // Opens "analytics.db" in the data folder, creates the missing tables and
  // listens to the engine log for exceptions. A database that cannot be
  // opened is logged; every call then logs that it has nowhere to write.
  LocalLog();
  ~LocalLog() override;
  LocalLog(const LocalLog&) = delete;
  LocalLog& operator=(const LocalLog&) = delete;

  void StartSession(Text appId) noexcept override;
  void LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                const StringParameters* sParameters) noexcept override;
  void LogError(Text errorId, Text message, const std::exception* exception) noexcept override;
  void LogError(Text errorId, Text message, Text stackTrace) noexcept;
  void TimedLogEventStart(Text eventCategory, Text eventAction) noexcept override;
  // The parameters are not stored.
  void TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                         const StringParameters* sParameters) noexcept override;

  // The engine log listener: an exception entry becomes
  // LogError("uncaught exception", message, stack trace).
  void HandleException(const std::string& condition, const std::string& stackTrace, engine::LogType type) noexcept;

  SQLite::SQLiteConnection* Connection() const { return _conn.get(); }

 private:
  struct Listener;
  template <typename F>
  void Recorded(const char* operation, F&& body) noexcept;

  std::unique_ptr<SQLite::SQLiteConnection> _conn;
  std::unordered_map<std::string, std::int64_t> _timedEvents;
  std::shared_ptr<Listener> _listener;
};

class ConsoleLog : public ILog {
 public:
  void StartSession(Text appId) noexcept override;
  void LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                const StringParameters* sParameters) noexcept override;
  void LogError(Text errorId, Text message, const std::exception* exception) noexcept override;
  void TimedLogEventStart(Text eventCategory, Text eventAction) noexcept override;
  void TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                         const StringParameters* sParameters) noexcept override;

  // "" for null; otherwise "{" + "(key, value)" per entry, in order, + "}".
  static std::string DictionaryText(const IntParameters* parameters);
  static std::string DictionaryText(const StringParameters* parameters);
};

class NoopLog : public ILog {
 public:
  void StartSession(Text) noexcept override {}
  void LogEvent(Text, Text, const IntParameters*, const StringParameters*) noexcept override {}
  void LogError(Text, Text, const std::exception*) noexcept override {}
  void TimedLogEventStart(Text, Text) noexcept override {}
  void TimedLogEventStop(Text, Text, IntParameters*, const StringParameters*) noexcept override {}
};

}  // namespace Qanalytics
