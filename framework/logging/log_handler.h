#pragma once
// The log handler that start-up installs: everything goes on to the handler
// that was installed before, and exceptions logged on the thread that made
// the handler (the main thread) are also handed to the exception reporter
// (the analytics logger's error report).
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/log.h"

namespace Skitmaster {

class LogHandler : public std::enable_shared_from_this<LogHandler> {
 public:
  using ExceptionReporter = std::function<void(const engine::LogEntry& entry)>;

  // Makes a handler over the engine log's current one and installs it.
  static std::shared_ptr<LogHandler> Install(ExceptionReporter reporter);

  void LogFormat(const engine::LogEntry& entry) const;
  void LogException(const engine::LogEntry& entry) const;

 private:
  LogHandler(engine::LogHandler defaultLogHandler, ExceptionReporter reporter);

  engine::LogHandler _defaultLogHandler;
  ExceptionReporter _reporter;
  std::thread::id _thread;
};

}  // namespace Skitmaster
