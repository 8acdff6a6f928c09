/*
 * Puts itself in front of the engine log's current handler: every entry is passed on, and
 * exceptions from the installing thread also go to the reporter.
 */
#include "framework/logging/log_handler.h"

namespace Skitmaster {

LogHandler::LogHandler(engine::LogHandler defaultLogHandler, ExceptionReporter reporter)
    : _defaultLogHandler(std::move(defaultLogHandler)),
      _reporter(std::move(reporter)),
      _thread(std::this_thread::get_id()) {}

std::shared_ptr<LogHandler> LogHandler::Install(ExceptionReporter reporter) {
  // Starts without a handler to pass on to, because SetHandler returns the earlier one only when
  // the new one is installed. The lambda holds the shared pointer, so the handler lives as long as
  // the log keeps it.
  auto handler = std::shared_ptr<LogHandler>(new LogHandler({}, std::move(reporter)));
  handler->_defaultLogHandler = engine::Log::SetHandler([handler](const engine::LogEntry& entry) {
    if (entry.type == engine::LogType::Exception) {
      handler->LogException(entry);
    } else {
      handler->LogFormat(entry);
    }
  });
  if (!handler->_defaultLogHandler) handler->_defaultLogHandler = engine::Log::DefaultHandler();
  return handler;
}

void LogHandler::LogFormat(const engine::LogEntry& entry) const {
  if (_defaultLogHandler) _defaultLogHandler(entry);
}

void LogHandler::LogException(const engine::LogEntry& entry) const {
  if (_defaultLogHandler) _defaultLogHandler(entry);
  if (!_reporter || std::this_thread::get_id() != _thread) return;
  // A report that itself logs an exception must not report again.
  thread_local bool reporting = false;
  if (reporting) return;
  reporting = true;
  // Catching everything also makes sure `reporting` is cleared below; left set, it would silence
  // every later report on this thread.
  try {
    _reporter(entry);
  } catch (...) {
    // The reporter must never disturb the code that logged.
  }
  reporting = false;
}

}  // namespace Skitmaster
