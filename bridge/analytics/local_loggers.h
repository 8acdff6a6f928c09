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
#include "data/logs/local_log_store.h"
#include "engine/core/log.h"

namespace Qanalytics {

class LocalLog : public ILog {
 public:
  using OptText = std::optional<std::string>;

  // The rows of "analytics.db", kept by the data layer's store.
  using Event = Cartoons::LocalLogStore::Event;
  using IntParameter = Cartoons::LocalLogStore::IntParameter;
  using StringParameter = Cartoons::LocalLogStore::StringParameter;
  using TimedEvent = Cartoons::LocalLogStore::TimedEvent;
  using Error = Cartoons::LocalLogStore::Error;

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

  // The store, null when "analytics.db" could not be opened.
  const Cartoons::LocalLogStore* Store() const { return _store.get(); }

 private:
  struct Listener;
  template <typename F>
  void Recorded(const char* operation, F&& body) noexcept;

  std::unique_ptr<Cartoons::LocalLogStore> _store;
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
