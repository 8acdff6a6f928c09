#pragma once
// The engine log: the one log of the app. Thread-safe; the handler can be
// replaced, and a new handler may forward to the one it replaced.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

const char* LogTypeName(LogType type);

struct LogEntry {
  LogType type = LogType::Info;
  std::string message;
  std::string stackTrace;  // empty for plain messages
  bool mainThread = true;
};

using LogHandler = std::function<void(const LogEntry&)>;

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // Logs an exception with its message and the stack trace captured where it
  // was thrown (engine::Exception) or, failing that, where it was caught.
  static void Exception(const std::exception& e);
  static void Exception(std::exception_ptr e);

  static void Write(LogEntry entry);

  // Installs a handler and returns the one it replaces, so that the new
  // handler can forward to it. An empty handler restores the default.
  static LogHandler SetHandler(LogHandler handler);
  static LogHandler DefaultHandler();

  // The thread that counts as the main thread (the one that runs frames).
  static void MarkMainThread();
  static bool OnMainThread();
};

// Runs `f`; an exception that escapes it is logged, not thrown. Used at the
// boundaries where the frame loop calls app code.
template <typename F>
void Guarded(F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Error("a non-standard exception was caught and dropped");
  }
}

}  // namespace engine
