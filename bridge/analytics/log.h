#pragma once
// The analytics interface of the app: ILog, its one process-wide instance
// (Log::Instance) and the shorthand overloads of ILogMethods. Category and
// action names come from QanalyticsEvents (events.h).
//
// An ILog never throws to its caller: every operation is noexcept, and the
// implementations catch their own failures.
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bridge/analytics/parameters.h"

namespace Qanalytics {

// A text argument that may be absent (null).
using Text = std::optional<std::string_view>;

class ILog {
 public:
  virtual ~ILog() = default;

  virtual void StartSession(Text appId) noexcept = 0;
  // Either dictionary may be null; an empty one counts as none.
  virtual void LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                        const StringParameters* sParameters) noexcept = 0;
  // `exception` may be null; when given, its stack trace is reported
  // (StackTraceOf), never its message.
  virtual void LogError(Text errorId, Text message, const std::exception* exception) noexcept = 0;
  virtual void TimedLogEventStart(Text eventCategory, Text eventAction) noexcept = 0;
  // A running timed event adds the int parameter "durationSeconds" to
  // `nParameters` (a caller's dictionary gains the entry).
  virtual void TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                                 const StringParameters* sParameters) noexcept = 0;
};

// An exception rebuilt from a log entry (its message and the stack trace
// recorded with it), so that a log handler can report an entry through
// ILog::LogError.
class ReportedException : public std::runtime_error {
 public:
  ReportedException(const std::string& message, std::string stackTrace)
      : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
  const std::string& StackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

// The stack trace an exception carries: that of an engine::Exception (taken
// where it was made) or of a ReportedException; empty for other exceptions.
std::string StackTraceOf(const std::exception& exception);

class Log {
 public:
  // The current logger, null until start-up sets it.
  static ILog* Instance() { return s_raw.load(std::memory_order_acquire); }
  // Stores the logger. When one is already held this throws
  // engine::InvalidOperationException "Log.Instance is already set",
  // whatever the new value (null included). Nothing clears it.
  static void SetInstance(std::shared_ptr<ILog> instance);

  // Tests only: forgets the logger.
  static void ResetForTesting();

 private:
  static std::shared_ptr<ILog> s_instance;
  static std::atomic<ILog*> s_raw;
};

namespace Extensions {

// Shorthands: each forwards to the logger's own operation with null for the
// dictionary not given. A null logger is ignored, so code that runs before
// start-up (or in a test without analytics) does not crash.
class ILogMethods {
 public:
  static void LogEvent(ILog* logger, Text eventCategory, Text eventAction) noexcept;
  static void LogEvent(ILog* logger, Text eventCategory, Text eventAction, const StringParameters& parameters) noexcept;
  static void LogEvent(ILog* logger, Text eventCategory, Text eventAction, const IntParameters& parameters) noexcept;
  static void TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction) noexcept;
  static void TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction,
                                const StringParameters& parameters) noexcept;
  // The logger adds "durationSeconds" to a copy; `parameters` is unchanged.
  static void TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction,
                                const IntParameters& parameters) noexcept;
};

}  // namespace Extensions

// A parameter whose key names a credential ("apiClientKey", "token",
// "password", ...). Its value never reaches a hit or a log line: loggers
// record kRedacted (texts) or 0 (numbers) in its place.
bool IsSecretParameterKey(std::string_view key);
inline constexpr std::string_view kRedacted = "[redacted]";

}  // namespace Qanalytics
